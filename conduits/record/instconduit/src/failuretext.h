#pragma once
// Why a file could not be installed, as a plain log line under "Install failed".
#include <QString>
#include <cstdint>

namespace instconduit {

// A result of the handheld or the link: its code in hexadecimal and, where known, what it
// means ("     The handheld answered 0x4014: it has no room left.").
QString handheldFailure(int32_t code);
// Any other reason (the file's), as a log line.
QString failureLine(const QString& reason);

}  // namespace instconduit

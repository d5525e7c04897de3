#pragma once
// A file copied whole before anything of it reaches the target: a copy cut short leaves
// the target as it was and no temporary file.
#include <QString>

namespace backconduit {

// False with a message naming the file that could not be read or written.
bool copyFileAtomically(const QString& from, const QString& to, QString* error = nullptr);

}  // namespace backconduit

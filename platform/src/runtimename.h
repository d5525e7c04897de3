#pragma once
// File names in the runtime folder for names that programs choose freely (lock names,
// window classes, window titles): letters, digits, '.', '_' and '-' are kept, anything
// else becomes '_'; a name that had to change, or is long, gets a short hash of the
// original so that two names never share a file.
#include <QString>

namespace platform::detail {

QString runtimeFileName(const QString& prefix, const QString& name, const QString& suffix);

}  // namespace platform::detail

#pragma once
// Atomic replacement of a data file: the bytes go to a temporary file next to the
// target, are flushed to disk, and the temporary file is renamed over the target. A
// failure at any step leaves the previous file exactly as it was.
#include <QByteArray>
#include <QString>

namespace platform {

// On failure returns false and, when error is given, a message naming the file.
bool writeFileAtomically(const QString& path, const QByteArray& bytes, QString* error = nullptr);

// Reads a whole file. On failure returns false with a message naming the file.
bool readWholeFile(const QString& path, QByteArray* bytes, QString* error = nullptr);

}  // namespace platform

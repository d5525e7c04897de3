/*
 * Copies a file in pieces through an atomic writer, so the target changes only at the final
 * commit.
 */
#include "filecopy.h"

#include <QFile>

#include "platform/atomicfile.h"

namespace backconduit {

bool copyFileAtomically(const QString& from, const QString& to, QString* error) {
  QFile in(from);
  if (!in.open(QIODevice::ReadOnly)) {
    if (error) *error = QStringLiteral("%1: %2").arg(from, in.errorString());
    return false;
  }
  platform::AtomicFile out(to);
  if (!out.open()) {
    if (error) *error = out.errorString();
    return false;
  }
  QByteArray chunk;
  // Pieces of 1 MiB (1 << 20 bytes) keep memory use bounded for large files.
  while (!(chunk = in.read(1 << 20)).isEmpty()) {
    if (!out.write(chunk)) {
      if (error) *error = out.errorString();
      return false;
    }
  }
  // An empty read means either the end or an error, so this must be checked before the commit;
  // otherwise a partly read source would replace the target.
  if (in.error() != QFileDevice::NoError) {
    if (error) *error = QStringLiteral("%1: %2").arg(from, in.errorString());
    return false;
  }
  if (!out.commit()) {
    if (error) *error = out.errorString();
    return false;
  }
  return true;
}

}  // namespace backconduit

/*
 * Tells whether a file starts with a given magic number, then lets an optional callback check what
 * follows it.
 */
#include "deskcore/archiveheader.h"

#include <QFile>

#include "platform/archive.h"

namespace deskcore {

bool HasArchiveHeader(const QString& path, QIODevice::OpenMode mode, uint32_t magic, qsizetype headSize,
                      const ArchiveHeaderRest& rest) {
  QFile file(path);
  // ExistingOnly keeps a write mode from creating the file being probed.
  if (!file.open(mode | QIODevice::ExistingOnly)) return false;
  platform::ArchiveReader in(file.read(headSize));
  const uint32_t found = in.readU32();
  if (!in.ok() || found != magic) return false;
  if (rest && !rest(in)) return false;
  return in.ok();
}

}  // namespace deskcore

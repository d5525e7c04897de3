/*
 * Keeps a small text file that holds two numbers about a run, its sync type and its copy value.
 * Writing goes through an atomic file. Reading tells an absent mark from a damaged one, so a
 * caller still learns that a mark was there when its contents are unusable.
 */
#include "conduitmonitor/runmark.h"

#include <QFile>
#include <QFileInfo>

#include "platform/atomicfile.h"

namespace conduitmonitor {

namespace {
const QByteArray kMarkHeader = "Orvo conduit run\n";
}

QString sidePath(const QString& folder, const QString& fileName, const QString& extension) {
  // Only the last extension is replaced: "a.b.dat" with ".run" gives "a.b.run". The folder must
  // bring its own trailing separator.
  const int dot = fileName.lastIndexOf(QLatin1Char('.'));
  const QString base = dot < 0 ? fileName : fileName.left(dot);
  return folder + base + extension;
}

RunMark readRunMark(const QString& path) {
  RunMark mark;
  const QFileInfo info(path);
  if (!info.exists() && !info.isSymLink()) return mark;
  mark.present = true;
  QByteArray bytes;
  if (!info.isFile() || !platform::readWholeFile(path, &bytes) || !bytes.startsWith(kMarkHeader)) {
    mark.damaged = true;
    return mark;
  }
  const QList<QByteArray> words = bytes.mid(kMarkHeader.size()).trimmed().split(' ');
  bool typeOk = false;
  bool copyOk = false;
  if (words.size() == 2) {
    mark.syncType = words[0].toInt(&typeOk);
    mark.copy = words[1].toInt(&copyOk);
  }
  // "1 2" passes, while "1 1" or a single word resets both numbers and marks the file damaged.
  if (!typeOk || !copyOk || mark.syncType < 0 || mark.syncType > 3 ||
      (mark.copy != 0 && mark.copy != 2 && mark.copy != 3)) {
    mark.damaged = true;
    mark.syncType = -1;
    mark.copy = 0;
  }
  return mark;
}

bool writeRunMark(const QString& path, const RunMark& mark, QString* error,
                  platform::AtomicFile::Flush flush) {
  const QByteArray bytes =
      kMarkHeader + QByteArray::number(mark.syncType) + ' ' + QByteArray::number(mark.copy) + '\n';
  platform::AtomicFile file(path);
  if (file.open() && file.write(bytes) && file.commit(flush)) return true;
  if (error) *error = file.errorString();
  return false;
}

bool removeRunMark(const QString& path) { return !QFileInfo::exists(path) || QFile::remove(path); }

}  // namespace conduitmonitor

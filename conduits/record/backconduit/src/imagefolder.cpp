/*
 * Lists a folder's images and picks the file each database is stored in, so that two databases on
 * the handheld do not share one. The listing is taken once at construction, and claims are struck
 * from a second copy of it. Name choice also looks at the disk, so files written during the run
 * count.
 */
#include "imagefolder.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>

#include "hdbimage/image.h"

namespace backconduit {

namespace {

// Both creator and name must match; the same name under another creator is a different database.
bool onHandheld(const hdbimage::Header& h, const std::vector<SyncDbInfo>& handheld) {
  for (const SyncDbInfo& db : handheld) {
    if (db.creator == h.creator &&
        QByteArray(db.name, qsizetype(qstrnlen(db.name, sizeof db.name))) == h.name)
      return true;
  }
  return false;
}

}  // namespace

QStringList imageFilesIn(const QString& folder) {
  QStringList out;
  for (const QFileInfo& f :
       QDir(folder).entryInfoList(QDir::Files | QDir::NoSymLinks | QDir::Hidden, QDir::Name)) {
    if (hdbimage::isImageFileName(f.fileName())) out << f.fileName();
  }
  return out;
}

ImageFolder::ImageFolder(const QString& folder)
    : folder_(folder), listed_(imageFilesIn(folder)), unclaimed_(listed_) {}

// An exact match wins; only then is a listed file differing in case used. With neither, the name
// comes back as given.
QString ImageFolder::existing(const QString& fileName) const {
  if (listed_.contains(fileName) || QFileInfo::exists(folder_ + fileName)) return fileName;
  for (const QString& f : listed_) {
    if (f.compare(fileName, Qt::CaseInsensitive) == 0) return f;
  }
  return fileName;
}

QString ImageFolder::fileFor(const QByteArray& name, uint32_t creator, uint16_t attributes,
                             const std::vector<SyncDbInfo>& handheld) const {
  const QString base = existing(hdbimage::imageFileName(name, attributes));
  hdbimage::Header h;
  // The image file name is taken unless it holds another database still on the handheld;
  // one whose database is gone is written over as the format has it (and logged).
  if (!hdbimage::readHeader(folder_ + base, &h) || (h.name == name && h.creator == creator) ||
      !onHandheld(h, handheld))
    return base;
  // Else the numbered name that already holds this database, or the first that is free.
  const QString stem = base.chopped(4);
  const QRegularExpression numbered(
      QRegularExpression::anchoredPattern(QRegularExpression::escape(stem) + QStringLiteral("_[0-9]+") +
                                          QRegularExpression::escape(base.right(4))),
      QRegularExpression::CaseInsensitiveOption);
  // The folder is listed afresh, as listed_ lacks images written since the start.
  for (const QString& file : imageFilesIn(folder_)) {
    if (numbered.match(file).hasMatch() && hdbimage::readHeader(folder_ + file, &h) && h.name == name &&
        h.creator == creator)
      return file;
  }
  // Numbering starts at 2, the unnumbered file being the first; gaps are filled.
  for (int n = 2;; ++n) {
    const QString candidate = existing(stem + QStringLiteral("_%1").arg(n) + base.right(4));
    if (!QFileInfo::exists(folder_ + candidate)) return candidate;
  }
}

// The exact name is tried first so that, of two files differing only in case, the right one is
// struck off.
void ImageFolder::claim(const QString& fileName) {
  if (unclaimed_.removeOne(fileName)) return;
  for (qsizetype i = 0; i < unclaimed_.size(); ++i) {
    if (unclaimed_[i].compare(fileName, Qt::CaseInsensitive) == 0) {
      unclaimed_.removeAt(i);
      return;
    }
  }
}

}  // namespace backconduit

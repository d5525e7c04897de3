#pragma once
// The user's backup folder as the backup conduit sees it: the image files it held at the
// start of the run (regular files named *.HDB or *.HRC in any case, by name), which of
// them a handheld database has claimed, and the file each database's image goes to.
#include <QString>
#include <QStringList>
#include <vector>

#include "syncapi/syncapi.h"

namespace backconduit {

class ImageFolder {
 public:
  // `folder` ends with "/".
  explicit ImageFolder(const QString& folder);

  const QString& folder() const { return folder_; }
  // The file name for a database's image: its image file name (an existing file that
  // differs only in case stands for it), unless that file holds another database that
  // is also on the handheld (`handheld`): then the first of name_2.HDB, name_3.HDB ...
  // that holds this database, else the first that is free.
  QString fileFor(const QByteArray& name, uint32_t creator, uint16_t attributes,
                  const std::vector<SyncDbInfo>& handheld) const;
  // A database's image: no longer a candidate for the Archive folder.
  void claim(const QString& fileName);
  // The images no database claimed, by name.
  const QStringList& unclaimed() const { return unclaimed_; }

 private:
  QString existing(const QString& fileName) const;

  QString folder_;
  QStringList listed_;
  QStringList unclaimed_;
};

// Image files (regular files, not links) in a folder, by name.
QStringList imageFilesIn(const QString& folder);

}  // namespace backconduit

#pragma once
// The backup conduit's monitor: each database of the handheld's list, unless it is in ROM
// or its image is up to date, read whole and written as an image into the user's backup
// folder; images of databases gone from the handheld moved to the Archive folder; images
// the install conduit left in Temp007 taken over.
//
// An image is replaced only by a complete new one: the database is read into memory
// first and written atomically; if either fails the old image stays as it was and the
// handheld is not told of a backup.
#include <memory>
#include <vector>

#include "conduitmonitor/conduitmonitor.h"
#include "hdbimage/image.h"

namespace backconduit {

class ImageFolder;

class BackupMonitor : public conduitmonitor::ConduitMonitor {
 public:
  BackupMonitor(vexlink::ProgressCallback callback, const vexlink::SyncProperties& properties,
                const platform::ResourceModule* resources);
  ~BackupMonitor() override;

  long Backup() override;
  QString GetDisplayName() override;

 private:
  long BackUpDatabase(SyncDbInfo info);
  bool UpToDate(const SyncDbInfo& info, const QByteArray& name, const QString& path);
  bool SaveImage(const hdbimage::Image& image, const QString& path);
  void ArchiveDeleted();
  void TakeOverTemp007();

  std::vector<SyncDbInfo> handheld_;  // the handheld's databases, in list order
  std::unique_ptr<ImageFolder> images_;
  bool writeFailed_ = false;  // an image could not be written; the run fails at its end
};

// The six databases a handheld from ROM 3 on always has backed up (compared without
// regard to case).
bool isStandardDatabase(const QByteArray& name);

}  // namespace backconduit

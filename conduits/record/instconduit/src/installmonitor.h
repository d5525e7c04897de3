#pragma once
// The install conduit's monitor: the handheld database images of a folder (the user's
// Install folder, a backup folder to restore, a profile's folder, the update folder of a
// handheld's first operation) recreated on the handheld, each logged, the installed ones
// deleted when the folder's mode says so, and the install queue told when the user's
// files are done.
//
// A file is deleted only once it was installed; one that failed stays, with its reason
// in the log, and the queue keeps reporting it.
#include <QByteArray>
#include <QList>
#include <QString>

#include "conduitmonitor/conduitmonitor.h"
#include "handlerrecord.h"
#include "hdbimage/image.h"

namespace instconduit {

// Install modes, by bit.
enum Mode : int {
  kKeepFiles = 1,   // nothing is deleted, the queue is not told
  kWriteBack = 2,   // each installed image is written back with the handheld's dates
  kFlashBackup = 4  // the folder is a FlashBackup folder
};

class InstallMonitor : public conduitmonitor::ConduitMonitor {
 public:
  InstallMonitor(vexlink::ProgressCallback callback, const vexlink::SyncProperties& properties,
                 const platform::ResourceModule* resources);

  long Install() override;
  // "Restore" for a folder whose path holds "system", else "Install".
  QString GetDisplayName() override;

 private:
  long InstallFolder(const QString& folder, int mode);
  // 0, or the failure with *reason a log line saying why.
  long InstallFile(const QString& path, int mode, QString* reason);
  long CreateDatabase(hdbimage::Image& image, bool renamed, QString* reason);
  long WriteContents(uint8_t handle, const hdbimage::Image& image);
  long CloseAndReadDates(uint8_t handle, hdbimage::Image& image);
  void WriteCopies(const QString& path, const hdbimage::Image& image, int mode);
  void WriteCopy(const QString& target, const hdbimage::Image& image, bool replaceOnly);
  QList<QByteArray> TakenNames() const;

  HandlerRecord handler_;
  QString localFolder_;             // without the final "/"
  QList<QByteArray> createdNames_;  // databases this run made
  bool reboot_ = false;
};

}  // namespace instconduit

// The install run and the walk of a folder.
#include "installmonitor.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include "instqueue/installers.h"
#include "instqueue/instqueue.h"

namespace instconduit {

using conduitmonitor::isCommError;
namespace code = conduitmonitor::code;
namespace text = conduitmonitor::text;

namespace {

QString lastComponent(const QString& folder) { return QFileInfo(folder).fileName(); }

}  // namespace

InstallMonitor::InstallMonitor(vexlink::ProgressCallback callback, const vexlink::SyncProperties& properties,
                               const platform::ResourceModule* resources)
    : ConduitMonitor(callback, properties, resources) {
  localFolder_ = QDir::cleanPath(QString::fromUtf8(properties.localFolder));
}

// A run on a backup folder (or a system restore's) puts a handheld's databases back: the
// log says so.
QString InstallMonitor::GetDisplayName() {
  const QString last = lastComponent(localFolder_);
  const bool restore =
      last.compare(QLatin1String(vexlink::kBackupFolderName), Qt::CaseInsensitive) == 0 ||
      last.compare(QLatin1String(vexlink::kFlashBackupFolderName), Qt::CaseInsensitive) == 0 ||
      localFolder_.toLower().contains(log().text(text::kSystem).toLower());
  return log().text(restore ? text::kRestore : text::kInstall);
}

long InstallMonitor::Install() {
  uint32_t session = 0;
  if (const int32_t begin = SyncConduitBegin(&session)) return begin;
  log().started();
  handler_ = readHandlerRecord();

  if (properties().firstOperation == vexlink::kFirstOperationHandheld) {
    const uint32_t rom = systemInfo().romVersion;
    const QString version = QStringLiteral("%1.%2")
                                .arg(rom >> 24, 0, 16)
                                .arg((rom >> 16) & 0xFF, 2, 16, QLatin1Char('0'))
                                .toUpper();
    const QString update = QFileInfo(localFolder_).path() + QStringLiteral("/UPDATE/V") + version;
    InstallFolder(update, kKeepFiles);
  }
  int mode = kKeepFiles;
  if (properties().syncType != int(vexlink::SyncType::ProfileInstall)) {
    const QString last = lastComponent(localFolder_);
    if (!handler_.folder.isEmpty() && last.compare(handler_.folder, Qt::CaseInsensitive) == 0)
      mode = 0;
    else if (last.compare(QLatin1String(vexlink::kFlashBackupFolderName), Qt::CaseInsensitive) == 0)
      mode = kFlashBackup;
    else
      mode = kKeepFiles | kWriteBack;
  }
  const long result = InstallFolder(localFolder_, mode);
  if (result == 0 && !(mode & kKeepFiles)) InstQFileDone(properties().userName, handler_.areaCode);
  if (reboot_ && !isCommError(result)) SyncRebootSystem();
  if (result == kSyncErrRemoteMemory || result == kSyncErrInsufficientSpace)
    log().plain(log().text(log().memoryHint(systemInfo().romVersion)));
  log().closing(result == 0 ? code::kSuccess : code::kFailure);
  if (!isCommError(result)) SyncConduitEnd(session);
  return result;
}

// Installs the folder's images and those of its subfolders, in name order. A failure ends
// the walk (and the walks above it); an image that is not valid or whose database cannot
// be replaced is logged and the walk goes on. Only installed files are deleted. The
// result: the failure that ended the walk, else 0x400B when a database could not be
// replaced, else 4114 when an image was not valid, else 0.
long InstallMonitor::InstallFolder(const QString& folder, int mode) {
  const QFileInfoList entries = QDir(folder).entryInfoList(
      QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System, QDir::Name);
  QStringList installed;
  long stopped = 0;
  bool existed = false;
  bool invalid = false;
  const auto note = [&](long r) {
    if (r == kSyncErrAlreadyExists)
      existed = true;
    else if (r == hdbimage::kInvalidImage)
      invalid = true;
    else
      stopped = r;
  };
  for (const QFileInfo& entry : entries) {
    if (stopped != 0) break;
    if (entry.isSymLink()) continue;
    const QString path = entry.filePath();
    if (entry.isDir()) {
      const long r = InstallFolder(path, mode);
      if (r == 0 && !(mode & kKeepFiles)) QDir().rmdir(path);
      if (r != 0) note(r);
      continue;
    }
    if (!entry.isFile() || entry.suffix().isEmpty() ||
        !instqueue::filterMatches(handler_.filter, entry.fileName()))
      continue;
    QString reason;
    const long r = InstallFile(path, mode, &reason);
    if (r == 0) {
      log().plain(log().text(text::kInstalledFile) + path);
      installed << path;
      continue;
    }
    if (r == kSyncErrAlreadyExists) {
      log().entry(log().text(text::kAlreadyExists) + path, code::kInstallWarning);
    } else {
      log().entry(log().text(text::kInstallFailed) + path, code::kInstallWarning);
      log().plain(reason);
    }
    note(r);
  }
  if (!(mode & kKeepFiles)) {
    for (const QString& path : installed) QFile::remove(path);
  }
  if (stopped != 0) return stopped;
  if (existed) return kSyncErrAlreadyExists;
  return invalid ? long(hdbimage::kInvalidImage) : 0L;
}

}  // namespace instconduit

#include "backupmonitor.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include "backupstrings.h"
#include "databasereader.h"
#include "imagefolder.h"
#include "platform/atomicfile.h"
#include "platform/paths.h"

namespace backconduit {

using conduitmonitor::isCommError;
namespace code = conduitmonitor::code;

namespace {

constexpr uint8_t kOpenForBackup = kSyncModeRead;
constexpr uint8_t kOpenToClearFlags = kSyncModeRead | kSyncModeWrite;

QByteArray nameOf(const SyncDbInfo& info) {
  return QByteArray(info.name, qsizetype(qstrnlen(info.name, sizeof info.name)));
}

QString shown(const QByteArray& handheldName) { return QString::fromLatin1(handheldName); }

QString hex(uint32_t value) { return QString::number(value, 16); }

// The folder holding a folder ("/a/b/Backup/" gives "/a/b").
QString parentOf(const QString& folder) { return QFileInfo(QDir::cleanPath(folder)).path(); }

}  // namespace

bool isStandardDatabase(const QByteArray& name) {
  static const char* const kStandard[] = {"AddressDB", "CalbookDB", "ToDoDB",
                                          "MemoDB",    "ExpenseDB", "MailDB"};
  for (const char* s : kStandard) {
    if (qstricmp(name.constData(), s) == 0) return true;
  }
  return false;
}

BackupMonitor::BackupMonitor(vexlink::ProgressCallback callback, const vexlink::SyncProperties& properties,
                             const platform::ResourceModule* resources)
    : ConduitMonitor(callback, properties, resources) {}

BackupMonitor::~BackupMonitor() = default;

QString BackupMonitor::GetDisplayName() { return log().text(conduitmonitor::text::kSystem); }

long BackupMonitor::Backup() {
  uint32_t session = 0;
  if (const int32_t begin = SyncConduitBegin(&session)) return begin;
  log().started();
  QString folder = QString::fromUtf8(properties().localFolder);
  if (!folder.endsWith(QLatin1Char('/'))) folder += QLatin1Char('/');
  images_ = std::make_unique<ImageFolder>(folder);
  const vexlink::SyncProperties& props = properties();
  for (int i = 0; props.databaseList && i < props.remoteCount; ++i) {
    if (props.databaseList[i]) handheld_.push_back(*props.databaseList[i]);
  }

  long result = 0;
  for (const SyncDbInfo& info : handheld_) {
    if (result != 0) break;
    if (info.attributes & kSyncDbReadOnly) continue;
    result = BackUpDatabase(info);
  }
  ArchiveDeleted();
  TakeOverTemp007();
  if (result == 0 && writeFailed_) result = -1;
  log().closing(result == 0 ? code::kSuccess : code::kFailure);
  if (!isCommError(result)) SyncConduitEnd(session);
  return result;
}

long BackupMonitor::BackUpDatabase(SyncDbInfo info) {
  const int rom = romMajor();
  const QByteArray name = nameOf(info);
  const QString file = images_->fileFor(name, info.creator, info.attributes, handheld_);
  images_->claim(file);
  const QString path = images_->folder() + file;
  if (rom != 1 && UpToDate(info, name, path)) return 0;
  log().plain(log().formatted(text::kBackingUp, {shown(name), path}));
  if (rom >= 3) {
    const bool standard = isStandardDatabase(name);
    if (hdbimage::isLowerCaseCreator(info.creator) && !(info.attributes & kSyncDbBackup) && !standard)
      return 0;
    if (standard) info.attributes |= kSyncDbBackup;
  }
  // A record database never backed up has its change flags cleared on a ROM 2 handheld
  // (a resource database has none).
  const bool clearFlags = rom == 2 && info.lastBackup == 0 && !(info.attributes & kSyncDbResource);
  uint8_t handle = 0;
  if (const int32_t r = SyncOpenRemoteDb(name.constData(), uint8_t(info.card), &handle,
                                         clearFlags ? kOpenToClearFlags : kOpenForBackup))
    return r;
  uint16_t count = 0;
  if (const int32_t r = SyncGetDBRecordCount(handle, &count)) {
    if (!isCommError(r)) SyncCloseRemoteDb(handle);
    return r;
  }
  info.recordCount = count;
  hdbimage::Image image;
  const long read = readDatabase(handle, info, &image);
  if (read != 0 || !SaveImage(image, path)) {
    // The handheld must not record a backup that did not happen.
    const int32_t closed = isCommError(read) ? 0 : SyncCloseRemoteDb(handle);
    return read != 0 ? read : isCommError(closed) ? closed : 0;
  }
  if (rom >= 3) return SyncCloseDBEx(handle, kSyncCloseUpdateBackupDate);
  const long cleared = clearFlags ? SyncClearSyncFlags(handle) : 0;
  const int32_t closed = SyncCloseRemoteDb(handle);
  return cleared != 0 ? cleared : closed;
}

// Whether the existing image is this database's and current: same creator, name and
// dates, and the handheld has a backup date for it.
bool BackupMonitor::UpToDate(const SyncDbInfo& info, const QByteArray& name, const QString& path) {
  hdbimage::Header h;
  if (!hdbimage::readHeader(path, &h)) return false;
  if (h.creator != info.creator) {
    log().heading();
    log().entry(log().formatted(text::kOtherCreator, {hex(info.creator), path, hex(h.creator)}),
                code::kBackupWarning);
    return false;
  }
  if (h.name != name) {
    log().heading();
    log().entry(log().formatted(text::kOtherName, {shown(name), path, shown(h.name)}), code::kBackupWarning);
    return false;
  }
  if (h.created != info.created || h.modified != info.modified) return false;
  return info.lastBackup != 0;
}

// Writes the image over the old one; a failure is logged and fails the run at its end,
// the loop goes on.
bool BackupMonitor::SaveImage(const hdbimage::Image& image, const QString& path) {
  QString error;
  if (hdbimage::writeImageFile(path, image, &error)) return true;
  log().heading();
  log().entry(log().formatted(text::kUnableToSave, {shown(image.name), path}), code::kBackupWarning);
  log().plain(QStringLiteral("     ") + error);
  writeFailed_ = true;
  return false;
}

// Images whose database is gone from the handheld move to the Archive folder beside the
// backup folder; the copy is whole before the image leaves the backup folder.
void BackupMonitor::ArchiveDeleted() {
  if (images_->unclaimed().isEmpty()) return;
  const QString archive = parentOf(images_->folder()) + QStringLiteral("/Archive");
  for (const QString& file : images_->unclaimed()) {
    const QString path = images_->folder() + file;
    hdbimage::Header h;
    if (!hdbimage::readHeader(path, &h)) continue;
    uint8_t handle = 0;
    const int32_t r = SyncOpenRemoteDb(h.name.constData(), 0, &handle, kSyncModeRead);
    if (r == 0) {
      SyncCloseDBEx(handle, 0);
    } else if (r == kSyncErrNotFound) {
      if (!platform::makePrivateFolder(archive) ||
          !platform::copyFileAtomically(path, archive + QLatin1Char('/') + file) || !QFile::remove(path))
        continue;
      log().plain(log().formatted(text::kMovedToArchive, {file}));
    }
  }
}

// Images the install conduit left in Temp007 replace the backup folder's copy when newer
// (or when there is none); each leaves Temp007 once copied or found older, and the
// folder goes when empty.
void BackupMonitor::TakeOverTemp007() {
  const QString temp = images_->folder() + QStringLiteral("Temp007");
  const QFileInfo tempInfo(temp);
  if (!tempInfo.isDir() || tempInfo.isSymLink()) return;
  for (const QString& file : imageFilesIn(temp)) {
    const QString source = temp + QLatin1Char('/') + file;
    hdbimage::Header h;
    if (!hdbimage::readHeader(source, &h)) continue;
    const QString target = images_->folder() + images_->fileFor(h.name, h.creator, h.attributes, handheld_);
    const QFileInfo existing(target);
    const bool newer = !existing.exists() || QFileInfo(source).lastModified() > existing.lastModified();
    if (newer && !platform::copyFileAtomically(source, target)) continue;
    QFile::remove(source);
  }
  QDir().rmdir(temp);
}

}  // namespace backconduit

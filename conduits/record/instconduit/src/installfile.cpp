// Installing one image file: read and checked whole, the database made anew on the
// handheld, and the copies written afterwards.
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <cstring>

#include "conduitmonitor/codes.h"
#include "failuretext.h"
#include "freename.h"
#include "installmonitor.h"
#include "platform/atomicfile.h"
#include "platform/bytes.h"
#include "platform/paths.h"

namespace instconduit {

using conduitmonitor::isCommError;
using platform::fourCC;

namespace {

constexpr uint16_t kBackupAttribute = 0x0008;
constexpr uint16_t kRenameAttribute = 0x0010;
constexpr uint16_t kResetAttribute = 0x0020;
constexpr uint16_t kLargestBlock = 0xFFFF;

// Whether an existing file holds another database than the image's.
bool holdsAnother(const QString& path, const hdbimage::Image& image) {
  hdbimage::Header h;
  return hdbimage::readHeader(path, &h) && (h.name != image.name || h.creator != image.creator);
}

// The file of that name in the folder, or one whose name differs only in case.
QString fileIn(const QString& folder, const QString& fileName) {
  if (QFileInfo::exists(folder + QLatin1Char('/') + fileName)) return folder + QLatin1Char('/') + fileName;
  for (const QString& f : QDir(folder).entryList(QDir::Files)) {
    if (f.compare(fileName, Qt::CaseInsensitive) == 0) return folder + QLatin1Char('/') + f;
  }
  return folder + QLatin1Char('/') + fileName;
}

}  // namespace

QList<QByteArray> InstallMonitor::TakenNames() const {
  QList<QByteArray> names = createdNames_;
  for (int i = 0; i < properties().remoteCount; ++i) {
    if (const char* n = vexlink::RemoteNameAt(&properties(), i))
      names << QByteArray(n, qsizetype(strnlen(n, vexlink::kMaxRemoteNameLength + 1)));
  }
  return names;
}

long InstallMonitor::InstallFile(const QString& path, int mode, QString* reason) {
  if (QFileInfo(path).size() > hdbimage::kMaxImageFileSize) {
    *reason = failureLine(QStringLiteral("The file is larger than an image can be."));
    return hdbimage::kInvalidImage;
  }
  QByteArray bytes;
  QString error;
  try {
    if (!platform::readWholeFile(path, &bytes, &error)) {
      *reason = failureLine(error);
      return -1;
    }
  } catch (const std::bad_alloc&) {
    *reason = handheldFailure(conduitmonitor::kErrAppInfoMemory);
    return conduitmonitor::kErrAppInfoMemory;
  }
  if (bytes.isEmpty()) {
    *reason = failureLine(QStringLiteral("The file is empty."));
    return -1;
  }
  hdbimage::Image image;
  if (hdbimage::decode(bytes, &image, &error) != 0) {
    *reason = failureLine(error);
    return hdbimage::kInvalidImage;
  }
  if (!image.isResourceDb() && image.appInfo.size() > kLargestBlock) {
    *reason = failureLine(QStringLiteral("Its application info block is larger than a handheld takes."));
    return hdbimage::kInvalidImage;
  }
  // A name that fills the whole field is the handheld's 31 characters.
  image.name = image.name.left(kMaxDatabaseName);
  bool renamed = false;
  if ((image.creator == fourCC("graf") && image.type == fourCC("macr")) ||
      (image.attributes & kRenameAttribute)) {
    reboot_ = true;
    QByteArray name = image.name;
    if (!freeName(&name, TakenNames())) {
      *reason = failureLine(QStringLiteral("Every name it could take is in use on the handheld."));
      return -1;
    }
    renamed = name != image.name;
    image.name = name;
  }
  if (const long r = CreateDatabase(image, renamed, reason)) return r;
  createdNames_ << image.name;
  WriteCopies(path, image, mode);
  return 0;
}

// Makes the database (replacing one of the image's own name), writes its contents and
// takes the handheld's dates into the image. A database partly written is deleted.
long InstallMonitor::CreateDatabase(hdbimage::Image& image, bool renamed, QString* reason) {
  // A name the walk made is free: nothing of that name is deleted.
  if (!renamed) SyncDeleteRemoteDb(image.name.constData(), 0);
  if (!hdbimage::isLowerCaseCreator(image.creator)) image.attributes |= kBackupAttribute;
  SyncCreateDbBlock create{};
  create.creator = image.creator;
  create.type = image.type;
  create.flags = image.attributes;
  create.version = image.version;
  create.cardNumber = 0;
  std::memcpy(create.name, image.name.constData(), size_t(image.name.size()));
  if (const int32_t r = SyncCreateRemoteDb(&create)) {
    *reason = handheldFailure(r);
    return r;
  }
  if ((image.attributes & kResetAttribute) || image.type == fourCC("extn") || image.type == fourCC("ptch"))
    reboot_ = true;
  uint8_t handle = create.handle;
  long r = WriteContents(handle, image);
  if (r == 0) {
    r = CloseAndReadDates(handle, image);
    handle = 0;
  }
  if (r != 0) {
    *reason = handheldFailure(int32_t(r));
    if (!isCommError(r)) {
      if (handle != 0) SyncCloseRemoteDb(handle);
      SyncDeleteRemoteDb(image.name.constData(), 0);
    }
  }
  return r;
}

long InstallMonitor::WriteContents(uint8_t handle, const hdbimage::Image& image) {
  if (!image.isResourceDb() && !image.appInfo.isEmpty()) {
    SyncAppBlock block{};
    std::memcpy(block.name, image.name.constData(), size_t(image.name.size()));
    block.buffer = reinterpret_cast<uint8_t*>(const_cast<char*>(image.appInfo.constData()));
    block.bufferSize = uint16_t(image.appInfo.size());
    block.dataSize = uint16_t(image.appInfo.size());
    if (const int32_t r = SyncWriteAppBlock(handle, &block)) return r;
  }
  for (const hdbimage::ResourceEntry& e : image.resources) {
    if (!image.isResourceDb()) break;
    SyncResourceBlock block{};
    block.handle = handle;
    block.type = e.type;
    block.id = e.id;
    block.buffer = reinterpret_cast<uint8_t*>(const_cast<char*>(e.data.constData()));
    block.bufferSize = uint16_t(e.data.size());
    block.dataSize = uint32_t(e.data.size());
    if (const int32_t r = SyncWriteRemoteResource(&block)) return r;
  }
  for (const hdbimage::RecordEntry& e : image.records) {
    if (image.isResourceDb()) break;
    SyncRecordBlock block{};
    block.handle = handle;
    block.recordId = romMajor() > 1 ? e.uniqueId : 0;
    block.attributes = e.attributes & 0xF0;
    block.category = e.category & 0x0F;
    block.buffer = reinterpret_cast<uint8_t*>(const_cast<char*>(e.data.constData()));
    block.bufferSize = uint16_t(e.data.size());
    block.dataSize = uint32_t(e.data.size());
    const int32_t r = SyncWriteRemoteRecord(&block);
    // A record without data that the handheld refuses is passed over.
    if (r != 0 && (!e.data.isEmpty() || isCommError(r))) return r;
  }
  return 0;
}

// Closes the database; from ROM 3.0 on it is opened again for the dates the handheld
// gave it.
long InstallMonitor::CloseAndReadDates(uint8_t handle, hdbimage::Image& image) {
  if (systemInfo().romVersion < 0x03000000) return SyncCloseRemoteDb(handle);
  if (const int32_t r = SyncCloseDBEx(handle, kSyncCloseUpdateBackupDate)) return r;
  uint8_t reopened = 0;
  if (const int32_t r = SyncOpenRemoteDb(image.name.constData(), 0, &reopened, kSyncModeRead)) return r;
  SyncDbInfo info{};
  const int32_t r = SyncReadOpenDbInfo(reopened, &info);
  if (r == 0) {
    image.created = info.created;
    image.modified = info.modified;
  }
  const int32_t closed = SyncCloseDBEx(reopened, 0);
  return r != 0 ? r : closed;
}

// The image with its new head: written back into the folder (write-back mode), or, for a
// database the handheld backs up, into the backup folder's Temp007 (or over the backup
// folder's own copy from a FlashBackup folder). A file that holds another database is
// never replaced.
void InstallMonitor::WriteCopies(const QString& path, const hdbimage::Image& image, int mode) {
  const QString fileName = hdbimage::imageFileName(image.name, image.attributes);
  if (mode & kWriteBack) {
    const QString source = QFileInfo(path).fileName();
    const QString target =
        source.compare(fileName, Qt::CaseInsensitive) == 0 ? path : fileIn(QFileInfo(path).path(), fileName);
    WriteCopy(target, image, false);
    return;
  }
  if (!(image.attributes & kBackupAttribute)) return;
  const QString backup =
      QFileInfo(localFolder_).path() + QLatin1Char('/') + QLatin1String(vexlink::kBackupFolderName);
  if (mode & kFlashBackup) {
    WriteCopy(fileIn(backup, fileName), image, true);
    return;
  }
  const QString temp = backup + QStringLiteral("/Temp007");
  QString error;
  if (!platform::makePrivateFolder(backup, &error) || !platform::makePrivateFolder(temp, &error)) {
    log().plain(failureLine(error));
    return;
  }
  WriteCopy(temp + QLatin1Char('/') + fileName, image, false);
}

void InstallMonitor::WriteCopy(const QString& target, const hdbimage::Image& image, bool replaceOnly) {
  const bool exists = QFileInfo::exists(target);
  if (replaceOnly && !exists) return;
  if (exists && holdsAnother(target, image)) {
    log().plain(failureLine(QStringLiteral("%1 holds another database: no copy was written.").arg(target)));
    return;
  }
  QString error;
  if (!hdbimage::writeImageFile(target, image, &error)) log().plain(failureLine(error));
}

}  // namespace instconduit

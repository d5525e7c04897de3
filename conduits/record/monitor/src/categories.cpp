// Categories: matching the desktop's and the handheld's lists before the record pass,
// and the archive file of each category after it.
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMap>
#include <cstdio>
#include <cstring>
#include <memory>

#include "monitor_p.h"

namespace conduitmonitor {

using rectables::CatOK;
using rectables::CBaseIterator;
using rectables::CBaseRecord;
using rectables::CBaseTable;
using rectables::CCategory;
using rectables::CCategoryMgr;

namespace {

std::vector<CCategory*> categoriesOf(const CCategoryMgr& list) {
  std::vector<CCategory*> out;
  for (int i = 0; i < list.GetCount(); ++i) out.push_back(list.GetAt(i));
  return out;
}

// The suffix of an archive file while it is written; renamed over the archive once every
// archive of the run was written.
const QString kNewArchiveSuffix = QStringLiteral(".orvo-new");

}  // namespace

void ConduitMonitor::CopyCategoriesToDesktop() {
  CCategoryMgr* desktopList = desktop_->GetCategoryManager();
  desktopList->DeleteAllCategories();
  for (CCategory* h : categoriesOf(*handheldCategories_)) {
    auto copy = std::make_unique<CCategory>(h->GetIndex(), h->GetID(), h->GetName());
    copy->SetNameDirty(0);
    desktopList->Add(std::move(copy));
  }
}

long ConduitMonitor::WriteCategoriesToHandheld(const CCategoryMgr& list) {
  converter_->CategoriesToAppInfo(list, appInfo_);
  if (appInfo_.isEmpty()) return kErrNoAppInfoToWrite;
  // The handheld holds these bytes already: the write would change nothing there, and
  // each write costs the handheld a flush.
  if (appInfoOnHandheld_ && *appInfoOnHandheld_ == appInfo_) return 0;
  SyncAppBlock block{};
  const QByteArray name = remoteName().toLatin1();
  std::memcpy(block.name, name.constData(), static_cast<size_t>(name.size()));
  block.buffer = reinterpret_cast<uint8_t*>(appInfo_.data());
  block.bufferSize = static_cast<uint16_t>(appInfo_.size());
  block.dataSize = static_cast<uint16_t>(appInfo_.size());
  const int32_t written = SyncWriteAppBlock(handle_, &block);
  if (written == 0) appInfoOnHandheld_ = appInfo_;
  return written;
}

void ConduitMonitor::RemapCategories(const std::vector<std::pair<int, int>>& remap) {
  if (remap.empty()) return;
  auto record = NewRecordOn(*desktop_);
  CBaseIterator it(*desktop_);
  for (long r = it.FindFirst(*record, 0); r == 0; r = it.FindNext(*record, 0)) {
    const int category = record->GetCategoryId();
    for (const auto& [from, to] : remap) {
      if (from != category) continue;
      if (to != -1) {
        // The move follows the category; it is no change of the record's own.
        const int state = record->GetStatus();
        record->SetCategoryId(to);
        record->SetStatus(state);
      }
      break;
    }
  }
}

long ConduitMonitor::SyncCategories() {
  CCategoryMgr& desktopList = *desktop_->GetCategoryManager();
  CCategoryMgr& handheldList = *handheldCategories_;
  const int type = props_.syncType;
  if (type == 2) {
    CopyCategoriesToDesktop();
    return 0;
  }
  if (type == 3) return WriteCategoriesToHandheld(desktopList);

  const bool slow = type == 1;
  const int first = props_.firstOperation;
  for (CCategory* h : categoriesOf(handheldList)) {
    if (first == vexlink::kFirstOperationDesktopUser || slow) h->SetNameDirty(1);
  }
  if (first == vexlink::kFirstOperationHandheld) {
    for (CCategory* d : categoriesOf(desktopList)) d->SetNameDirty(1);
  }

  // Categories deleted on the desktop: their handheld records go to Unfiled.
  for (CCategory* h : categoriesOf(handheldList)) {
    if (h->GetNameDirty() || h->GetIndex() == 0) continue;
    CCategory* found = nullptr;
    if (desktopList.FindName(h->GetName(), found) == CatOK) continue;
    if (first != vexlink::kFirstOperationHandheld && desktopList.FindID(h->GetID(), found) == CatOK) continue;
    const int32_t moved = SyncChangeCategory(handle_, static_cast<uint8_t>(h->GetIndex()), 0);
    if (isCommError(moved)) return moved;
    if (moved == 0) {
      log_.categoryDeleted(true, h->GetName());
      handheldList.Delete(h->GetIndex());
    } else {
      log_.categoryNotMoved(h->GetName());
    }
  }

  std::vector<std::pair<int, int>> remap;
  for (CCategory* d : categoriesOf(desktopList)) {
    if (d->GetIndex() == 0) continue;
    CCategory* h = nullptr;
    if (handheldList.FindName(d->GetName(), h) == CatOK) {
      if (h->GetIndex() == d->GetIndex()) continue;
      CCategory* c = nullptr;
      if (handheldList.FindID(d->GetID(), c) == CatOK && c != h && c->GetIndex() != 0) {
        const int32_t moved = SyncChangeCategory(handle_, static_cast<uint8_t>(c->GetIndex()),
                                                 static_cast<uint8_t>(h->GetIndex()));
        if (isCommError(moved)) return moved;
        if (moved == 0)
          log_.categoryDeleted(true, c->GetName());
        else
          log_.categoryNotMoved(c->GetName());
        handheldList.Delete(c->GetIndex());
      }
      remap.emplace_back(d->GetIndex(), h->GetIndex());
      continue;
    }
    if (handheldList.FindID(d->GetID(), h) == CatOK && h->GetIndex() != 0) {
      if (d->GetNameDirty()) h->SetName(d->GetName());
      // The records follow the category to its handheld slot, renamed or not.
      if (h->GetIndex() != d->GetIndex()) remap.emplace_back(d->GetIndex(), h->GetIndex());
      continue;
    }
    if (d->GetNameDirty()) {
      int index = d->GetIndex();
      CCategory* taken = nullptr;
      if (handheldList.FindIndex(index, taken) == CatOK) {
        index = handheldList.GetFreeIndex();
        remap.emplace_back(d->GetIndex(), index < 0 ? 0 : index);
      }
      if (index < 0) {
        log_.only15Categories(d->GetName());
        continue;
      }
      handheldList.Add(std::make_unique<CCategory>(index, d->GetID(), d->GetName()));
      continue;
    }
    remap.emplace_back(d->GetIndex(), 0);
    log_.categoryDeleted(false, d->GetName());
  }
  RemapCategories(remap);
  CategoriesSynced(handheldList);
  CopyCategoriesToDesktop();
  return WriteCategoriesToHandheld(handheldList);
}

// ---------------------------------------------------------------- archives

// Archived records go to one file per category. Every file is written beside its
// archive first and renamed over it only when all were written, so that a failure
// loses no record and leaves every archive as it was; a damaged archive is never written
// over. A record already in its archive (same id and data) is not added again.
long ConduitMonitor::WriteCategoryArchives() {
  archiveError_.clear();
  if (!archive_ || archive_->GetRecordCount() == 0) return 0;
  QMap<QString, std::shared_ptr<CBaseTable>> files;
  auto record = NewRecordOn(*archive_);
  CBaseIterator it(*archive_);
  it.SortByCatId();
  long result = 0;
  for (long r = it.FindFirst(*record, 0); r == 0 && result == 0; r = it.FindNext(*record, 0)) {
    CCategory* category = nullptr;
    const bool named = desktop_->GetCategoryManager()->FindIndex(record->GetCategoryId(), category) == CatOK;
    QString base = named ? category->GetFileName() : QStringLiteral("Unfiled");
    MakeSafeFileName(base);
    const QString path = archivePath(base);
    std::shared_ptr<CBaseTable>& table = files[path];
    if (!table) {
      std::unique_ptr<CBaseTable> made;
      if (CreateTable(made) != 0 || !made) {
        result = kErrDesktopTable;
        break;
      }
      const long rc = made->OpenFrom(path, 0);
      if (rc != 0 && rc != rectables::RT_NEW_TABLE) {
        archiveError_ = made->errorString();
        result = rc;
        break;
      }
      if (rc == 0) made->PurgeDeletedRecords();
      table = std::move(made);
    }
    const int state = record->GetStatus();
    record->SetCategoryId(0);
    record->SetStatus(state);
    CBaseIterator inFile(*table);
    auto existing = NewRecordOn(*table);
    if (record->GetRecordId() != 0 && inFile.FindByRecordId(record->GetRecordId(), *existing, 0) == 0 &&
        *existing == *record)
      continue;
    if (AppendRecord(*record, *table) != 0) {
      log_.notCopiedToDesktop(DescribeRecord(*record));
      result = kErrAppend;
    }
  }
  QStringList written;
  for (auto f = files.begin(); f != files.end() && result == 0; ++f) {
    const QString temporary = f.key() + kNewArchiveSuffix;
    const long rc = f.value()->SaveTo(temporary);
    if (rc != 0) {
      archiveError_ = f.value()->errorString();
      result = rc;
    } else {
      written << f.key();
    }
  }
  if (result != 0) {
    for (const QString& path : written) QFile::remove(path + kNewArchiveSuffix);
    if (archiveError_.isEmpty()) archiveError_ = QStringLiteral("The archive files could not be written.");
    return result;
  }
  for (const QString& path : written) {
    if (std::rename(QFile::encodeName(path + kNewArchiveSuffix).constData(),
                    QFile::encodeName(path).constData()) != 0) {
      QFile::remove(path + kNewArchiveSuffix);
      archiveError_ = QStringLiteral("%1 could not be replaced.").arg(path);
      result = rectables::RT_ERR_WRITE;
    }
  }
  if (result == 0) archive_->PurgeAllRecords();
  return result;
}

// Archives that could not be written: their records stay in the desktop file, marked
// archived, to be archived by the next run.
void ConduitMonitor::PutArchivedBack() {
  auto record = NewRecordOn(*archive_);
  auto desktop = NewRecordOn(*desktop_);
  CBaseIterator it(*archive_);
  CBaseIterator inDesktop(*desktop_);
  for (long r = it.FindFirst(*record, 0); r == 0; r = it.FindNext(*record, 0)) {
    const bool leaving = record->GetRecordId() != 0 &&
                         inDesktop.FindByRecordId(record->GetRecordId(), *desktop, 0) == 0 &&
                         (desktop->IsDeleted() || desktop->IsPending());
    if (leaving) {
      desktop->Assign(*record);
    } else if (desktop_->AppendDuplicateRecord(*record, *desktop, 1) != 0) {
      continue;
    }
    desktop->SetStatus(rectables::RS_NONE);
    desktop->SetArchiveBit(1);
  }
  archive_->PurgeAllRecords();
}

}  // namespace conduitmonitor

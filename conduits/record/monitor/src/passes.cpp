// The record passes: the two one-way copies, fast and slow sync, the conflict rules and
// the sending of the desktop's changes.
#include <cstring>

#include "monitor_p.h"
#include "platform/logtext.h"

namespace conduitmonitor {

using rectables::CBaseIterator;
using rectables::CBaseRecord;
using rectables::CBaseTable;
using rectables::RS_ADDED;
using rectables::RS_DELETED;
using rectables::RS_MODIFIED;
using rectables::RS_NONE;
using rectables::RS_PENDING;

long ConduitMonitor::RunPass() {
  switch (props_.syncType) {
    case 2:
      return CopyHandheldToDesktop();
    case 3:
      return CopyDesktopToHandheld();
    case 0:
      return FastSync();
    case 1:
      return SlowSync();
    default:
      return kErrSyncType;
  }
}

// ---------------------------------------------------------------- reading the handheld

// One read into the record buffer. A record larger than the buffer is read again with
// room for the largest record the link carries.
long ConduitMonitor::ReadHandheldRecord(SyncRecordBlock& block, bool byIndex, uint16_t index) {
  if (recordBuffer_.empty()) {
    try {
      recordBuffer_.assign(static_cast<size_t>(recordBufferSize_), 0);
    } catch (const std::bad_alloc&) {
      return kErrRecordBuffer;
    }
  }
  for (int attempt = 0;; ++attempt) {
    block = SyncRecordBlock{};
    block.handle = handle_;
    block.index = index;
    block.buffer = recordBuffer_.data();
    block.bufferSize = static_cast<uint16_t>(recordBuffer_.size());
    const int32_t r = byIndex ? SyncReadRecordAt(&block) : SyncReadNextChanged(&block);
    if (r != kSyncErrBufferTooSmall || attempt > 0 || recordBuffer_.size() >= size_t(kLargestRecord)) {
      if (r == 0 && block.dataSize > block.bufferSize) return kSyncErrBufferTooSmall;
      return r;
    }
    recordBuffer_.assign(size_t(kLargestRecord), 0);
  }
}

long ConduitMonitor::ConvertHandheld(SyncRecordBlock& block, CBaseRecord& record) {
  const long rc = converter_->FromHandheld(block, record);
  // The buffer is cleared after each record, so that nothing of it reaches the next one.
  std::memset(recordBuffer_.data(), 0, std::min<size_t>(block.dataSize, recordBuffer_.size()));
  if (rc != 0 && CheckConversion(rc, record) != 0) return kErrFromHandheld;
  return 0;
}

long ConduitMonitor::SetUpPass(bool slow) {
  if (!handheldTable_) return kErrHandheldTable;
  pass_ = std::make_unique<Pass>(*desktop_, baseline_ ? *baseline_ : *handheldTable_);
  pass_->slow = slow;
  // A pass meets about as many handheld records as the desktop holds.
  pass_->seen.reserve(size_t(desktop_->GetRecordCount()));
  pass_->baselineHolds = slow && baseline_ && baseline_->GetRecordCount() > 0;
  pass_->handheld = NewRecordOn(*handheldTable_);
  if (handheldTable_->AppendBlankRecord(*pass_->handheld) != 0) return kErrHandheldTable;
  pass_->desktop = NewRecordOn(*desktop_);
  pass_->baseline = NewRecordOn(baseline_ ? *baseline_ : *handheldTable_);
  // Look-ups by id go through the tables' id order, taken once for the pass.
  if (desktop_->GetRecordCount() > 0 && pass_->desktopIt.SortByRecordId() != 0) return kErrSort;
  if (pass_->baselineHolds && pass_->baselineIt.SortByRecordId() != 0) return kErrSort;
  if (slow && previousMark_.present) {
    CBaseIterator it(*desktop_);
    for (long r = it.FindFirst(*pass_->desktop, 0); r == 0; r = it.FindNext(*pass_->desktop, 0)) {
      if (pass_->desktop->IsAdded() && !pass_->desktop->IsArchived())
        pass_->newRows.push_back(pass_->desktop->GetOffset());
    }
  }
  return 0;
}

// A run cut short after it wrote new desktop records to the handheld, but before the
// desktop file kept the ids they got there, leaves each of them new on the desktop and
// present on the handheld. The repeated run pairs such a handheld record with a new
// desktop record of the same content instead of adding it to each side again.
bool ConduitMonitor::PairWithNewDesktopRecord(CBaseRecord& handheld) {
  CBaseIterator it(*desktop_);
  for (auto row = pass_->newRows.begin(); row != pass_->newRows.end(); ++row) {
    if (it.GetAt(*pass_->desktop, *row) != 0 || !(*pass_->desktop == handheld)) continue;
    pass_->desktop->SetRecordId(handheld.GetRecordId());
    pass_->desktop->SetStatus(RS_NONE);
    pass_->newRows.erase(row);
    return true;
  }
  return false;
}

// Reads every record the pass has to read and puts each through the conflict rules. A
// read that fails for any reason but the end of the records ends the pass with that
// code: nothing is then concluded from records not read.
long ConduitMonitor::ReadHandheldRecords(bool byIndex) {
  SyncRecordBlock block{};
  for (uint32_t index = 0; index <= 0xFFFF; ++index) {
    const long r = ReadHandheldRecord(block, byIndex, static_cast<uint16_t>(index));
    if (r == kSyncErrNotFound) return 0;
    if (r != 0) {
      log_.nextNotRead();
      return r;
    }
    CBaseRecord& handheld = *pass_->handheld;
    if (const long c = ConvertHandheld(block, handheld)) return c;
    if (!pass_->seen.insert(handheld.GetRecordId())) {
      log_.heading();
      log_.plain(QStringLiteral("   - The handheld holds more than one record with the id %1; the repeated "
                                "one is left on the handheld:")
                     .arg(handheld.GetRecordId()));
      log_.plain(platform::escapeControls(DescribeRecord(handheld)));
      continue;
    }
    if (const long c = CompareRecords(handheld, *pass_->desktop, *pass_->baseline)) return c;
  }
  return 0;
}

// ---------------------------------------------------------------- one-way copies

long ConduitMonitor::CopyHandheldToDesktop() {
  if (!handheldTable_) return kErrHandheldTable;
  auto handheld = NewRecordOn(*handheldTable_);
  if (handheldTable_->AppendBlankRecord(*handheld) != 0) return kErrHandheldTable;
  SyncRecordBlock block{};
  for (uint32_t index = 0;; ++index) {
    const long r = index > 0xFFFF ? kSyncErrNotFound : ReadHandheldRecord(block, true, uint16_t(index));
    if (r == kSyncErrNotFound) break;
    if (r != 0) {
      log_.nextNotRead();
      return r;
    }
    if (const long c = ConvertHandheld(block, *handheld)) return c;
    if (handheld->IsArchived()) {
      if (const long a = AppendToArchive(*handheld)) return a;
    } else if (!handheld->IsDeleted()) {
      handheld->SetStatus(RS_NONE);
      if (AppendRecord(*handheld, *desktop_) != 0) {
        log_.notCopiedToDesktop(DescribeRecord(*handheld));
        return kErrAppend;
      }
    }
  }
  // Everything was read: the desktop table is the handheld's whole database.
  mergeComplete_ = true;
  const int32_t purge = SyncPurgeDeleted(handle_);
  if (purge != 0) {
    log_.notPurged();
    if (isCommError(purge)) return purge;
  }
  return 0;
}

long ConduitMonitor::CopyDesktopToHandheld() {
  mergeComplete_ = true;  // nothing of the handheld is read
  const int32_t cleared = SyncDeleteAllRecords(handle_);
  if (cleared != 0) return isCommError(cleared) ? long(cleared) : long(kErrDeleteAll);
  auto record = NewRecordOn(*desktop_);
  CBaseIterator it(*desktop_);
  bool unconvertible = false;
  for (long r = it.FindFirst(*record, 0); r == 0; r = it.FindNext(*record, 0)) {
    if (record->IsArchived()) {
      if (const long a = AppendToArchive(*record)) return a;
      record->SetStatus(RS_DELETED);
      continue;
    }
    if (record->IsDeleted()) continue;
    const int previous = record->GetStatus();
    record->SetStatus(RS_NONE);
    const long w = WriteNewRecord(*record);
    if (w == 0) {
      Remember(*record, previous);
      continue;
    }
    log_.notCopiedToHandheld(DescribeRecord(*record), systemInfo_.romVersion);
    if (w == kErrToHandheld) {
      // It can never go as it is: it waits on the desktop, the others go on.
      record->SetStatus(RS_ADDED);
      unconvertible = true;
      continue;
    }
    record->SetStatus(previous);
    return w;
  }
  desktop_->PurgeDeletedRecords();
  return unconvertible ? long(kErrToHandheld) : 0L;
}

// ---------------------------------------------------------------- fast and slow sync

long ConduitMonitor::FastSync() {
  if (const long r = SetUpPass(false)) return r;
  if (const long r = ReadHandheldRecords(false)) return r;
  mergeComplete_ = true;
  auto record = NewRecordOn(*desktop_);
  return SendDesktopChanges(*record);
}

long ConduitMonitor::SlowSync() {
  if (baseline_) baseline_->OpenFrom(baselinePath(), 0);  // missing or damaged: empty
  if (const long r = SetUpPass(true)) return r;
  // A database this run made holds nothing, so nothing on the desktop was deleted there.
  if (!createdDatabase_) {
    auto record = NewRecordOn(*desktop_);
    CBaseIterator it(*desktop_);
    for (long r = it.FindFirst(*record, 0); r == 0; r = it.FindNext(*record, 0)) {
      if (!record->IsArchived() && record->IsNone()) record->SetStatus(RS_PENDING);
    }
  }
  if (const long r = ReadHandheldRecords(true)) return r;
  mergeComplete_ = true;
  auto record = NewRecordOn(*desktop_);
  return SendDesktopChanges(*record);
}

// ---------------------------------------------------------------- conflict rules

long ConduitMonitor::AppendToArchive(CBaseRecord& record) {
  record.SetStatus(RS_NONE);
  record.SetArchiveBit(0);
  if (AppendRecord(record, *archive_) != 0) {
    log_.notCopiedToDesktop(DescribeRecord(record));
    return kErrAppend;
  }
  return 0;
}

long ConduitMonitor::CompareRecords(CBaseRecord& handheld, CBaseRecord& desktop, CBaseRecord& baseline) {
  const uint32_t id = handheld.GetRecordId();
  const bool haveDesktop = id != 0 && pass_->desktopIt.FindByRecordId(id, desktop, 0) == 0;
  const bool haveBaseline =
      pass_->baselineHolds && id != 0 && pass_->baselineIt.FindByRecordId(id, baseline, 0) == 0;

  if (handheld.IsArchived()) {
    if (!haveDesktop) return AppendToArchive(handheld);
    if (desktop.IsModified()) {
      if (pass_->slow && handheld.IsNone() && (!haveBaseline || !(baseline == handheld))) {
        handheld.SetStatus(RS_MODIFIED);
        RecordChanged(handheld, 0);
      }
      if (!handheld.IsModified()) {
        log_.modifiedAndDeleted(DescribeRecord(desktop));
        RecordChanged(desktop, 1);
        return 0;
      }
      if (handheld == desktop) {
        if (const long a = AppendToArchive(handheld)) return a;
        desktop.SetStatus(RS_PENDING);
        desktop.SetArchiveBit(0);
        return 0;
      }
      desktop.SetRecordId(0);
      desktop.SetStatus(RS_ADDED);
      desktop.SetArchiveBit(0);
      handheld.SetStatus(RS_MODIFIED);
      handheld.SetArchiveBit(0);
      if (AppendRecord(handheld, *desktop_) != 0) {
        log_.notCopiedToDesktop(DescribeRecord(handheld));
        return kErrAppend;
      }
      log_.bothModifiedNotArchived(DescribeRecord(handheld));
      RecordChanged(handheld, 0);
      return 0;
    }
    if (const long a = AppendToArchive(handheld)) return a;
    desktop.SetStatus(RS_PENDING);
    desktop.SetArchiveBit(0);
    return 0;
  }

  if (handheld.IsDeleted()) {
    if (!haveDesktop) return 0;
    if (desktop.IsArchived()) {
      if (const long a = AppendToArchive(desktop)) return a;
      desktop.SetStatus(RS_PENDING);
    } else if (desktop.IsModified()) {
      log_.modifiedAndDeleted(DescribeRecord(desktop));
      RecordChanged(desktop, 1);
    } else {
      desktop.SetStatus(RS_PENDING);
    }
    return 0;
  }

  if (!haveDesktop) {
    handheld.SetStatus(RS_NONE);
    handheld.SetArchiveBit(0);
    if (!pass_->newRows.empty() && PairWithNewDesktopRecord(handheld)) return 0;
    if (AppendRecord(handheld, *desktop_) != 0) {
      log_.notCopiedToDesktop(DescribeRecord(handheld));
      return kErrAppend;
    }
    RecordChanged(handheld, 0);
    RecordAddedAt(handheld, desktop_->GetRecordCount() - 1);
    return 0;
  }
  return CompareOther(handheld, desktop, haveBaseline, baseline);
}

// A handheld record neither archived nor deleted, with its desktop record.
long ConduitMonitor::CompareOther(CBaseRecord& handheld, CBaseRecord& desktop, bool haveBaseline,
                                  CBaseRecord& baseline) {
  if (handheld.IsNone() && (!haveBaseline || !(baseline == handheld))) {
    handheld.SetStatus(RS_MODIFIED);
    RecordChanged(handheld, 0);
  }
  if (handheld.IsModified()) {
    if (!desktop.IsModified()) {
      RecordChanged(handheld, 0);
      if (desktop.IsDeleted() || desktop.IsArchived()) {
        log_.modifiedAndDeleted(DescribeRecord(handheld));
        RecordChanged(handheld, 0);
      }
      handheld.SetStatus(RS_NONE);
      desktop.Assign(handheld);
      long row = 0;
      if (pass_->desktopIt.GetCurrentRowPosition(row) == 0) RecordReplacedAt(desktop, row);
      return 0;
    }
    if (handheld == desktop) {
      if (desktop.IsArchived()) {
        if (const long a = AppendToArchive(desktop)) return a;
        desktop.SetStatus(RS_DELETED);
      } else if (!desktop.IsDeleted()) {
        desktop.SetStatus(RS_NONE);
        RecordChanged(desktop, 1);
      }
      return 0;
    }
    // Changed on both sides, differently: both survive, the desktop's as a new record.
    desktop.SetRecordId(0);
    desktop.SetStatus(RS_ADDED);
    desktop.SetArchiveBit(0);
    handheld.SetStatus(RS_NONE);
    if (AppendRecord(handheld, *desktop_) != 0) {
      log_.notCopiedToDesktop(DescribeRecord(handheld));
      return kErrAppend;
    }
    RecordChanged(handheld, 0);
    RecordAddedAt(handheld, desktop_->GetRecordCount() - 1);
    log_.bothModified(DescribeRecord(handheld));
    return 0;
  }
  if (handheld.IsNone()) {
    if (desktop.IsArchived()) {
      if (const long a = AppendToArchive(desktop)) return a;
      desktop.SetStatus(RS_DELETED);
    } else if (desktop.IsPending()) {
      desktop.SetStatus(RS_NONE);
    }
  }
  return 0;
}

// ---------------------------------------------------------------- the desktop's changes

long ConduitMonitor::DeleteOnHandheld(CBaseRecord& record) {
  if (record.GetRecordId() == 0) return 0;
  const int32_t r = SyncDeleteRemoteRecord(handle_, record.GetRecordId());
  if (r != 0 && isCommError(r)) {
    log_.notDeletedOnHandheld(DescribeRecord(record));
    return r;
  }
  return 0;
}

long ConduitMonitor::WriteRecord(CBaseRecord& record, bool asNew) {
  if (recordBuffer_.empty()) {
    try {
      recordBuffer_.assign(static_cast<size_t>(recordBufferSize_), 0);
    } catch (const std::bad_alloc&) {
      return asNew ? kErrNewRecordBuffer : kErrChangedRecordBuffer;
    }
  }
  SyncRecordBlock block{};
  block.handle = handle_;
  block.buffer = recordBuffer_.data();
  block.bufferSize = static_cast<uint16_t>(std::min<size_t>(recordBuffer_.size(), size_t(recordBufferSize_)));
  std::memset(block.buffer, 0, block.bufferSize);
  if (converter_->ToHandheld(record, block) != 0 || block.dataSize > block.bufferSize) return kErrToHandheld;
  block.handle = handle_;
  const int32_t r = SyncWriteRemoteRecord(&block);
  if (r == 0 && asNew) record.SetRecordId(block.recordId);
  return r;
}

long ConduitMonitor::WriteNewRecord(CBaseRecord& record) { return WriteRecord(record, true); }

long ConduitMonitor::WriteChangedRecord(CBaseRecord& record) { return WriteRecord(record, false); }

long ConduitMonitor::SendDesktopChanges(CBaseRecord& record) {
  CBaseIterator it(*desktop_);
  if (desktop_->GetRecordCount() > 0 && it.SortByRecordStatus() != 0) return kErrSort;
  long result = 0;
  bool stopped = false;
  long r = it.FindFirst(record, 0);
  for (; r == 0; r = it.FindNext(record, 0)) {
    if (record.IsArchived()) {
      if ((result = AppendToArchive(record)) != 0) break;
      // Gone from the desktop as soon as it is in the archive table.
      record.SetStatus(RS_DELETED);
      if ((result = DeleteOnHandheld(record)) != 0) break;
    } else if (record.IsDeleted()) {
      if ((result = DeleteOnHandheld(record)) != 0) break;
    } else if (record.IsPending()) {
      record.SetStatus(RS_DELETED);
    } else {
      stopped = true;
      break;
    }
  }
  if (result == 0) {
    const int32_t purge = SyncPurgeDeleted(handle_);
    if (purge != 0) {
      log_.notPurged();
      result = purge;
    }
  }
  bool unconvertible = false;
  long refused = 0;  // a changed record the handheld would not take: it goes next time
  for (; result == 0 && stopped && r == 0; r = it.FindNext(record, 0)) {
    const int previous = record.GetStatus();
    if (previous != RS_ADDED && previous != RS_MODIFIED) break;
    record.SetStatus(RS_NONE);
    const long w = previous == RS_ADDED ? WriteNewRecord(record) : WriteChangedRecord(record);
    if (w == 0) {
      Remember(record, previous);
      long row = 0;
      if (previous == RS_ADDED) {
        if (it.GetCurrentRowPosition(row) == 0) RecordSentAt(record, row);
      } else {
        RecordChanged(record, 1);
      }
      continue;
    }
    record.SetStatus(previous);
    if (previous == RS_ADDED)
      log_.notCopiedToHandheld(DescribeRecord(record), systemInfo_.romVersion);
    else
      log_.notModifiedOnHandheld(DescribeRecord(record));
    if (w == kErrToHandheld) {
      // One record that can never go does not hold back the others.
      unconvertible = true;
      continue;
    }
    if (previous == RS_MODIFIED && (w == kSyncErrRemoteMemory || w == kSyncErrInsufficientSpace)) {
      if (refused == 0) refused = w;
      continue;
    }
    result = w;
  }
  if (result == 0 || result == kSyncErrRemoteMemory || result == kSyncErrInsufficientSpace)
    PurgeDesktopDeleted();
  // The run reports what did not reach the handheld; the desktop keeps it marked.
  if (result == 0) result = refused;
  if (result == 0 && unconvertible) result = kErrToHandheld;
  return result;
}

}  // namespace conduitmonitor

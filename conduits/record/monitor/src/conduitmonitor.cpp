// The monitor's run: dispatch, the database loop of a record run, opening both sides and
// what is saved at its end.
#include "conduitmonitor/conduitmonitor.h"

#include <QFileInfo>
#include <cstring>
#include <memory>

#include "conduitmonitor/categoryblock.h"
#include "conduitmonitor/runmark.h"
#include "monitor_p.h"
#include "platform/atomicfile.h"
#include "synclog/synclog.h"

namespace conduitmonitor {

using rectables::CBaseIterator;
using rectables::CBaseRecord;
using rectables::CBaseTable;

Q_LOGGING_CATEGORY(lcMonitor, "orvo.conduitmonitor", QtInfoMsg)

namespace {

template <size_t N>
void terminate(char (&field)[N]) {
  field[N - 1] = '\0';
}

// A result after which the end of the run (archives, desktop file, baseline, flags)
// goes ahead in full.
bool letsRunComplete(long result) {
  return result == 0 || result == kSyncErrRemoteMemory || result == kSyncErrInsufficientSpace ||
         result == kErrToHandheld;
}

}  // namespace

ConduitMonitor::ConduitMonitor(vexlink::ProgressCallback callback, const vexlink::SyncProperties& properties,
                               const platform::ResourceModule* resources)
    : props_(properties),
      callback_(callback),
      resources_(resources),
      log_(resources, [this] { return GetDisplayName().left(39); }),
      converter_(std::make_unique<RecordConverter>()) {
  // The record comes from outside: every text stays within its field.
  terminate(props_.localFolder);
  terminate(props_.localFile);
  terminate(props_.userName);
  terminate(props_.registryKey);
}

ConduitMonitor::~ConduitMonitor() = default;

int32_t ConduitMonitor::RunSync() {
  const bool recordRun = props_.syncType >= 0 && props_.syncType <= 3;
  if (recordRun) BeginRunMark();
  int32_t result = SyncReadSystemInfo(&systemInfo_);
  if (result == 0) {
    switch (props_.syncType) {
      case 0:
      case 1:
      case 2:
      case 3:
        result = static_cast<int32_t>(SyncRecords());
        break;
      case 4:
      case 7:
        result = static_cast<int32_t>(Install());
        break;
      case 5:
        result = static_cast<int32_t>(Backup());
        break;
      case 6:
        result = static_cast<int32_t>(DoNothing());
        break;
      default:
        result = kErrSyncType;
    }
  }
  if (recordRun) EndRunMark(result);
  return result;
}

// The mark goes down before the first request of a record run, so that a run cut at any
// point is repeated; the type and copy are set again once the desktop file is read.
void ConduitMonitor::BeginRunMark() {
  previousMark_ = readRunMark(runMarkPath());
  const int type = props_.syncType;
  MarkRun(type == 2 || type == 3 ? type : previousMark_.copy);
}

// A completed run removes the mark. A run that ended without touching the desktop file,
// for another reason than a cut line, leaves things as they were before it.
void ConduitMonitor::EndRunMark(long result) {
  if (runCompleted_) {
    removeRunMark(runMarkPath());
  } else if (!desktopRead_ && !isCommError(result)) {
    if (previousMark_.present && !previousMark_.damaged)
      writeRunMark(runMarkPath(), previousMark_);
    else if (!previousMark_.present)
      removeRunMark(runMarkPath());
  }
}

// ---------------------------------------------------------------- paths

QString ConduitMonitor::remoteName() const {
  const char* name = vexlink::RemoteNameAt(&props_, databaseIndex_);
  if (!name) return {};
  const size_t length = strnlen(name, vexlink::kMaxRemoteNameLength + 1);
  if (length > static_cast<size_t>(vexlink::kMaxRemoteNameLength)) return {};
  return QString::fromLatin1(name, static_cast<qsizetype>(length));
}

static QString folderOf(const char* field) {
  QString folder = QString::fromUtf8(field);
  if (!folder.isEmpty() && !folder.endsWith(QLatin1Char('/'))) folder += QLatin1Char('/');
  return folder;
}

QString ConduitMonitor::desktopFilePath() const {
  return folderOf(props_.localFolder) + QString::fromUtf8(props_.localFile);
}

QString ConduitMonitor::baselinePath() const {
  return sidePath(folderOf(props_.localFolder), QString::fromUtf8(props_.localFile), QStringLiteral(".bak"));
}

QString ConduitMonitor::runMarkPath() const {
  return sidePath(folderOf(props_.localFolder), QString::fromUtf8(props_.localFile), QStringLiteral(".run"));
}

QString ConduitMonitor::archivePath(const QString& categoryFileName) const {
  return folderOf(props_.localFolder) + categoryFileName + archiveExtension_;
}

// ---------------------------------------------------------------- dispatch targets

long ConduitMonitor::Install() { return -1; }
long ConduitMonitor::Backup() { return -1; }

long ConduitMonitor::DoNothing() {
  log_.plain(GetDisplayName() + QStringLiteral(" - ") + log_.text(text::kDoNothing));
  return 0;
}

long ConduitMonitor::SyncRecords() {
  uint32_t session = 0;
  const int32_t begin = SyncConduitBegin(&session);
  if (begin != 0) return begin;
  log_.started();
  closingCode_ = code::kSuccess;
  long result = 0;
  for (databaseIndex_ = 0; databaseIndex_ < databaseCount_ && result == 0; ++databaseIndex_) {
    createdDatabase_ = false;
    desktopRead_ = false;
    mergeComplete_ = false;
    copyUnderWay_ = 0;
    written_.clear();
    appInfo_.clear();
    appInfoOnHandheld_.reset();
    handheldCount_.reset();
    if (remoteName().isEmpty()) {
      log_.plain(QStringLiteral("   - No handheld database is named for this conduit."));
      result = -1;
      break;
    }
    result = OpenRemoteDatabase();
    if (result == 0) result = OpenDesktopTables();
    if (result == 0) result = PrepareFirstOperation();
    if (result == 0) result = ReadHandheldCategories();
    if (result == 0)
      result = converter_->AppInfoHook(appInfo_, *desktop_, props_.syncType, props_.firstOperation);
    if (result == 0) result = SyncCategories();
    if (result == 0) result = RunPass();
    if (result == 0 && (props_.syncType == 0 || props_.syncType == 1)) result = RepairCounts();
    qCDebug(lcMonitor) << "record run on" << remoteName() << "type" << props_.syncType << "result" << result
                       << "merge complete" << mergeComplete_;
    const bool comms = isCommError(result);
    if (!comms && desktop_) {
      result = CountCheck(result);
      if (SortDesktopRecords() != 0) log_.notSorted();
    }
    // Flags are cleared only when every handheld change was read and merged.
    if (desktopRead_ && mergeComplete_ && letsRunComplete(result)) {
      long saved = SaveLocalFiles(false);
      if (saved == 0) {
        saved = SyncClearSyncFlags(handle_);
        if (saved != 0) closingCode_ = code::kFailure;
      }
      if (saved == 0) {
        runCompleted_ = true;
      } else if (result == 0 || isCommError(saved)) {
        result = saved;
      }
    } else if (desktopRead_ && mergeComplete_) {
      // Cut short or failed after every handheld change was merged: keep what was merged,
      // with what went to the handheld marked to go again.
      SaveLocalFiles(true);
    }
    if (!isCommError(result) && handle_ != 0) {
      SyncCloseRemoteDb(handle_);
      handle_ = 0;
    }
  }
  if (result == kSyncErrNotFound && props_.syncType == 2)
    result = 0;
  else if (result != 0)
    closingCode_ = code::kFailure;
  qCDebug(lcMonitor) << "run ended with" << result << "closing code" << closingCode_;
  log_.closing(closingCode_);
  if (!isCommError(result)) SyncConduitEnd(session);
  return result;
}

// ---------------------------------------------------------------- opening

long ConduitMonitor::OpenRemoteDatabase() {
  const QByteArray name = remoteName().toLatin1();
  int32_t r = SyncOpenRemoteDb(name.constData(), 0, &handle_, 0xE0);
  if (r == kSyncErrNotFound) {
    if (props_.syncType == 2) return r;
    SyncCreateDbBlock create{};
    create.creator = props_.creator;
    create.type = props_.databaseType ? props_.databaseType : vexlink::kDatabaseTypeData;
    create.cardNumber = static_cast<uint8_t>(props_.cardNumber);
    std::memcpy(create.name, name.constData(), static_cast<size_t>(name.size()));
    r = SyncCreateRemoteDb(&create);
    if (r != 0) return r;
    handle_ = create.handle;
    createdDatabase_ = true;
  } else if (r != 0) {
    return r;
  }
  if (CreateTable(handheldTable_) != 0 || !handheldTable_) {
    SyncCloseRemoteDb(handle_);
    handle_ = 0;
    return kErrHandheldTable;
  }
  return 0;
}

long ConduitMonitor::OpenDesktopTables() {
  if (CreateTable(desktop_) != 0 || !desktop_) return kErrDesktopTable;
  bool fileExisted = false;
  if (props_.syncType != 2) {
    const long rc = desktop_->OpenFrom(desktopFilePath(), 0);
    if (rc == rectables::RT_NEW_TABLE) {
      if (props_.syncType == 0 || props_.syncType == 1) props_.syncType = 2;
    } else if (rc != 0) {
      log_.heading();
      log_.plain(QStringLiteral("     ") + desktop_->errorString());
      return kErrDesktopTable;
    } else {
      fileExisted = true;
    }
  }
  desktopRead_ = true;
  if (CreateTable(archive_) != 0 || !archive_) return kErrDesktopTable;
  if (const long r = AfterTablesOpened()) return r;
  ApplyRunMark(fileExisted);
  if (props_.syncType == 0 || props_.syncType == 1) {
    if (CreateTable(baseline_) != 0 || !baseline_) return kErrDesktopTable;
  }
  MarkRun(props_.syncType == 2 || props_.syncType == 3 ? props_.syncType : 0);
  return 0;
}

void ConduitMonitor::ApplyRunMark(bool desktopFileExisted) {
  const RunMark& mark = previousMark_;
  if (!mark.present || !desktopFileExisted) return;
  if ((props_.syncType == 0 || props_.syncType == 1) && mark.copy != 0) {
    props_.syncType = mark.copy;
    // A copy from the handheld starts from an empty desktop table.
    if (mark.copy == 2) desktop_->PurgeAllRecords();
    log_.runMarkFound(text::kLastCopyUnfinished);
  } else if (props_.syncType == 0) {
    props_.syncType = 1;
    log_.runMarkFound(text::kLastRunUnfinished);
  }
}

void ConduitMonitor::MarkRun(int copy) {
  copyUnderWay_ = copy;
  RunMark mark;
  mark.present = true;
  mark.syncType = props_.syncType;
  mark.copy = copy;
  if (markWritten_.present && markWritten_.syncType == mark.syncType && markWritten_.copy == mark.copy)
    return;
  // The mark must be on the disk before the run changes anything, but a mark of no copy
  // need not keep its bytes there: one that cannot be read says the same. Its flush of the
  // bytes is left out unless it names a copy or replaces one that does.
  const RunMark& replaced = markWritten_.present ? markWritten_ : previousMark_;
  const auto flush = mark.copy == 0 && replaced.copy == 0 ? platform::AtomicFile::Flush::NameOnly
                                                          : platform::AtomicFile::Flush::Whole;
  markWritten_ = mark;
  QString error;
  if (!writeRunMark(runMarkPath(), mark, &error, flush)) log_.plain(QStringLiteral("     ") + error);
}

long ConduitMonitor::AfterTablesOpened() { return 0; }

long ConduitMonitor::PrepareFirstOperation() {
  if (props_.firstOperation == vexlink::kFirstOperationHandheld) {
    const bool dropIds = romMajor() < 2;
    auto record = NewRecordOn(*desktop_);
    CBaseIterator it(*desktop_);
    for (long r = it.FindFirst(*record, 0); r == 0; r = it.FindNext(*record, 0)) {
      if (dropIds) record->SetRecordId(0);
      if (!record->IsDeleted()) record->SetStatus(rectables::RS_ADDED);
    }
  }
  if (props_.firstOperation == vexlink::kFirstOperationDesktopUser && props_.syncType == 0)
    props_.syncType = 1;
  return 0;
}

long ConduitMonitor::ReadHandheldCategories() {
  handheldCategories_ = std::make_unique<rectables::CCategoryMgr>();
  std::vector<uint8_t> buffer(800);
  SyncAppBlock block{};
  const QByteArray name = remoteName().toLatin1();
  std::memcpy(block.name, name.constData(), static_cast<size_t>(name.size()));
  block.buffer = buffer.data();
  block.bufferSize = static_cast<uint16_t>(buffer.size());
  if (!createdDatabase_) {
    const int32_t r = SyncReadAppBlock(handle_, &block);
    if (r != 0) return r;
    appInfo_ = QByteArray(reinterpret_cast<const char*>(buffer.data()),
                          std::min<int>(block.dataSize, static_cast<int>(buffer.size())));
    if (block.dataSize <= buffer.size()) appInfoOnHandheld_ = appInfo_;
  }
  const long r = converter_->AppInfoToCategories(appInfo_, *handheldCategories_);
  if (r != 0) return r;
  // Slot 0 is Unfiled on both sides, whether or not the handheld's block names it.
  rectables::CCategory* unfiled = nullptr;
  if (handheldCategories_->FindIndex(0, unfiled) != rectables::CatOK)
    handheldCategories_->Add(std::make_unique<rectables::CCategory>(0, 0, QStringLiteral("Unfiled")));
  return 0;
}

// ---------------------------------------------------------------- after the pass

long ConduitMonitor::RepairCounts() {
  const long desktopCount = DesktopRecordCount();
  uint16_t handheldCount = 0;
  const int32_t q = SyncGetDBRecordCount(handle_, &handheldCount);
  if (q != 0) return q;
  if (desktopCount == handheldCount) handheldCount_ = handheldCount;
  if (desktopCount > handheldCount) {
    log_.counts(text::kRepairFromDesktop, desktopCount, handheldCount);
    MarkRun(3);
    return CopyDesktopToHandheld();
  }
  if (desktopCount < handheldCount) {
    log_.counts(text::kRepairFromHandheld, desktopCount, handheldCount);
    // What the pass merged is kept before the table is emptied for the copy.
    if (const long saved = SaveLocalFiles(false)) return saved;
    MarkRun(2);
    desktop_->PurgeAllRecords();
    written_.clear();
    mergeComplete_ = false;
    return CopyHandheldToDesktop();
  }
  return 0;
}

long ConduitMonitor::CountCheck(long result) {
  const long desktopCount = DesktopRecordCount();
  uint16_t handheldCount = 0;
  if (handheldCount_) {
    handheldCount = *handheldCount_;
  } else if (handle_ != 0) {
    const int32_t q = SyncGetDBRecordCount(handle_, &handheldCount);
    if (q != 0) return result != 0 ? result : q;
  }
  if (desktopCount < handheldCount) {
    log_.counts(text::kFewerDesktopRecords, desktopCount, handheldCount);
    closingCode_ = code::kFailure;
  } else if (desktopCount > handheldCount) {
    log_.counts(text::kMoreDesktopRecords, desktopCount, handheldCount);
    closingCode_ = code::kFailure;
  }
  return result;
}

long ConduitMonitor::SortDesktopRecords() { return 0; }

long ConduitMonitor::DesktopRecordCount() { return desktop_ ? desktop_->GetRecordCount() : 0; }

long ConduitMonitor::PurgeDesktopDeleted() { return desktop_->PurgeDeletedRecords(); }

long ConduitMonitor::SaveDesktopFile(const QString& path) {
  const long rc = desktop_->SaveTo(path);
  if (rc != 0) log_.notSaved(desktop_->errorString());
  return rc;
}

long ConduitMonitor::SaveLocalFiles(bool revertWritten) {
  if (revertWritten) RevertWritten();
  long result = 0;
  const long archived = WriteCategoryArchives();
  if (archived != 0) {
    PutArchivedBack();
    log_.notArchived(archiveError_);
    closingCode_ = code::kFailure;
    result = archived;
  }
  const long saved = SaveDesktopFile(desktopFilePath());
  if (saved != 0) {
    closingCode_ = code::kFailure;
    return saved;
  }
  const long baseline = WriteBaseline();
  if (baseline != 0) {
    closingCode_ = code::kFailure;
    if (result == 0) result = baseline;
  }
  return result;
}

// The baseline holds what both sides agreed on: the saved table, except that a record
// still to go to the handheld keeps its previous baseline form, or is left out.
long ConduitMonitor::WriteBaseline() {
  {
    // Nothing waits to go to the handheld: the baseline is the desktop file as saved.
    auto record = NewRecordOn(*desktop_);
    CBaseIterator it(*desktop_);
    bool waiting = false;
    for (long r = it.FindFirst(*record, 0); r == 0 && !waiting; r = it.FindNext(*record, 0))
      waiting = record->IsAdded() || record->IsModified();
    if (!waiting) {
      // A second name of the file just saved: its bytes are neither read nor written and
      // flushed again (the save flushed them). The desktop file is only ever replaced
      // whole, so the baseline keeps these bytes when the desktop file is next saved.
      QString error;
      if (platform::linkFileAtomically(desktopFilePath(), baselinePath(), &error,
                                       platform::LinkedBytes::Flushed))
        return 0;
      log_.plain(QStringLiteral("     ") + error);
      return rectables::RT_ERR_WRITE;
    }
  }
  std::unique_ptr<CBaseTable> previous;
  std::unique_ptr<CBaseTable> next;
  if (CreateTable(previous) != 0 || CreateTable(next) != 0 || !previous || !next) return kErrDesktopTable;
  previous->OpenFrom(baselinePath(), 0);  // a damaged one counts as empty
  *next->GetCategoryManager() = *desktop_->GetCategoryManager();
  CBaseIterator previousIt(*previous);
  CBaseIterator it(*desktop_);
  auto record = NewRecordOn(*desktop_);
  auto earlier = NewRecordOn(*previous);
  for (long r = it.FindFirst(*record, 0); r == 0; r = it.FindNext(*record, 0)) {
    const CBaseRecord* source = record.get();
    if (record->IsAdded() || record->IsModified()) {
      if (record->GetRecordId() == 0 || previousIt.FindByRecordId(record->GetRecordId(), *earlier, 0) != 0)
        continue;
      source = earlier.get();
    }
    auto copy = NewRecordOn(*next);
    if (next->AppendDuplicateRecord(*source, *copy, 1) != 0) return kErrAppend;
    copy->SetStatus(rectables::RS_NONE);
  }
  const long rc = next->SaveTo(baselinePath());
  if (rc != 0) log_.plain(QStringLiteral("     ") + next->errorString());
  return rc;
}

void ConduitMonitor::Remember(CBaseRecord& record, int previousState) {
  auto same = NewRecordOn(*desktop_);
  CBaseIterator it(*desktop_);
  if (it.GetAt(*same, record.GetOffset()) == 0) written_.push_back({std::move(same), previousState});
}

void ConduitMonitor::RevertWritten() {
  // Latest first, so that a record written twice ends in the state it had before both.
  for (auto it = written_.rbegin(); it != written_.rend(); ++it) {
    if (it->record->IsBound()) it->record->SetStatus(it->previousState);
  }
  written_.clear();
}

// ---------------------------------------------------------------- tables and records

long ConduitMonitor::CreateTable(std::unique_ptr<CBaseTable>& table) {
  table.reset();
  return -1;
}

long ConduitMonitor::CreateRecord(std::unique_ptr<CBaseRecord>& record, CBaseTable&) {
  record.reset();
  return -1;
}

std::unique_ptr<CBaseRecord> ConduitMonitor::NewRecordOn(CBaseTable& table) {
  std::unique_ptr<CBaseRecord> record;
  if (CreateRecord(record, table) != 0 || !record) record = std::make_unique<CBaseRecord>(&table, 1);
  return record;
}

long ConduitMonitor::AppendRecord(CBaseRecord& record, CBaseTable& table) {
  auto copy = NewRecordOn(table);
  return table.AppendDuplicateRecord(record, *copy, 1) == 0 ? 0L : long(kErrAppend);
}

// ---------------------------------------------------------------- hooks

long ConduitMonitor::RecordChanged(CBaseRecord&, int) { return 0; }
long ConduitMonitor::CategoriesSynced(rectables::CCategoryMgr&) { return 0; }
long ConduitMonitor::RecordAddedAt(CBaseRecord&, long) { return 0; }
long ConduitMonitor::RecordReplacedAt(CBaseRecord&, long) { return 0; }
long ConduitMonitor::RecordSentAt(CBaseRecord&, long) { return 0; }
QString ConduitMonitor::DescribeRecord(const CBaseRecord&) { return {}; }
QString ConduitMonitor::GetDisplayName() { return {}; }
long ConduitMonitor::CheckConversion(long converterResult, CBaseRecord&) { return converterResult; }

void ConduitMonitor::MakeSafeFileName(QString& fileName) {
  static const char* const kReserved[] = {"nul",  "com4", "com3", "com2", "com1", "clock$",
                                          "lpt3", "lpt2", "lpt1", "prn",  "con",  "aux"};
  for (const char* name : kReserved) {
    if (fileName.compare(QLatin1String(name), Qt::CaseInsensitive) == 0) {
      fileName += QLatin1Char('_');
      return;
    }
  }
}

}  // namespace conduitmonitor

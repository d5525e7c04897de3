#pragma once
// The conduit monitor: the engine inside each record conduit. One ConduitMonitor is built
// for each OpenConduit call, runs exactly one synchronisation (RunSync) and is destroyed
// before OpenConduit returns. For the record sync types it keeps the first handheld
// database named in the sync properties in step with the conduit's desktop file:
// categories, the fast, slow or one-way record pass, conflict rules, the count check,
// archives, the desktop file, its baseline and the handheld's change flags.
//
// Nothing incomplete is saved: a run cut short or failed before every handheld record it
// had to read went through the conflict rules leaves the desktop file, its archives and
// baseline as they were, and the handheld's change flags set; a mark beside the desktop
// file makes the next run repeat the work (pairing the new desktop records the cut run
// may have written to the handheld with their copies there). Concrete conduits derive from it and replace the
// virtual operations (tables and records of their kind, the converter, install, backup).
#include <QByteArray>
#include <QString>
#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "conduitapi/conduit_api.h"
#include "conduitmonitor/codes.h"
#include "conduitmonitor/loglines.h"
#include "conduitmonitor/recordconverter.h"
#include "conduitmonitor/runmark.h"
#include "rectables/basetable.h"
#include "syncapi/syncapi.h"

namespace conduitmonitor {

class ConduitMonitor {
 public:
  ConduitMonitor(vexlink::ProgressCallback callback, const vexlink::SyncProperties& properties,
                 const platform::ResourceModule* resources);
  virtual ~ConduitMonitor();
  ConduitMonitor(const ConduitMonitor&) = delete;
  ConduitMonitor& operator=(const ConduitMonitor&) = delete;

  // The only entry OpenConduit calls; its result is OpenConduit's.
  int32_t RunSync();

  // ---- virtual operations (framework behaviour; conduits replace what they need)
  virtual long CreateTable(std::unique_ptr<rectables::CBaseTable>& table);
  virtual long CreateRecord(std::unique_ptr<rectables::CBaseRecord>& record, rectables::CBaseTable& table);
  virtual long AfterTablesOpened();
  virtual long OpenRemoteDatabase();
  virtual long OpenDesktopTables();
  virtual long AppendRecord(rectables::CBaseRecord& record, rectables::CBaseTable& table);
  virtual long WriteNewRecord(rectables::CBaseRecord& record);
  virtual long WriteChangedRecord(rectables::CBaseRecord& record);
  virtual long CopyHandheldToDesktop();
  virtual long CopyDesktopToHandheld();
  virtual long FastSync();
  virtual long SlowSync();
  // Replaces the file whole, its bytes flushed before it returns, never in place: the
  // baseline may be another name of it.
  virtual long SaveDesktopFile(const QString& path);
  virtual long PurgeDesktopDeleted();
  virtual long DesktopRecordCount();
  virtual long SendDesktopChanges(rectables::CBaseRecord& record);
  virtual long SortDesktopRecords();
  virtual long SyncCategories();
  virtual long PrepareFirstOperation();
  virtual long WriteCategoryArchives();
  virtual long RecordChanged(rectables::CBaseRecord& record, int desktopSide);
  virtual long CategoriesSynced(rectables::CCategoryMgr& handheldCategories);
  // Appends "_" to a reserved device name.
  virtual void MakeSafeFileName(QString& fileName);
  virtual long RecordAddedAt(rectables::CBaseRecord& record, long row);
  virtual long RecordReplacedAt(rectables::CBaseRecord& record, long row);
  virtual long RecordSentAt(rectables::CBaseRecord& record, long row);
  virtual long SyncRecords();
  virtual long Install();
  virtual long Backup();
  virtual long DoNothing();
  virtual long CompareRecords(rectables::CBaseRecord& handheld, rectables::CBaseRecord& desktop,
                              rectables::CBaseRecord& baseline);
  // One line describing a record for the log (at most 255 characters).
  virtual QString DescribeRecord(const rectables::CBaseRecord& record);
  // The conduit's name for the log (at most 39 characters).
  virtual QString GetDisplayName();
  // Non-zero: the handheld record is unusable.
  virtual long CheckConversion(long converterResult, rectables::CBaseRecord& record);

  // ---- what concrete conduits and tests read
  const vexlink::SyncProperties& properties() const { return props_; }
  int syncType() const { return props_.syncType; }
  const SyncSystemInfo& systemInfo() const { return systemInfo_; }
  // The handheld's ROM version's major number (the top byte of romVersion).
  int romMajor() const { return int(systemInfo_.romVersion >> 24); }
  LogLines& log() { return log_; }
  QString desktopFilePath() const;
  QString baselinePath() const;
  QString runMarkPath() const;
  QString archivePath(const QString& categoryFileName) const;

 protected:
  void setConverter(std::unique_ptr<RecordConverter> converter) { converter_ = std::move(converter); }
  void setArchiveExtension(const QString& extension) { archiveExtension_ = extension.left(7); }
  void setRecordBufferSize(int bytes) { recordBufferSize_ = bytes; }
  RecordConverter& converter() { return *converter_; }
  rectables::CBaseTable* desktopTable() const { return desktop_.get(); }
  uint8_t handle() const { return handle_; }
  QString remoteName() const;

 private:
  // A desktop record written to the handheld in this run, and its state before.
  struct Written {
    std::unique_ptr<rectables::CBaseRecord> record;
    int previousState;
  };
  struct Pass;

  long ReadHandheldCategories();
  long RunPass();
  long RepairCounts();
  long CountCheck(long result);
  void BeginRunMark();
  void EndRunMark(long result);
  void ApplyRunMark(bool desktopFileExisted);
  void MarkRun(int copy);
  long SaveLocalFiles(bool revertWritten);
  long WriteBaseline();
  void PutArchivedBack();
  void RevertWritten();
  void Remember(rectables::CBaseRecord& record, int previousState);
  long AppendToArchive(rectables::CBaseRecord& record);
  long ReadHandheldRecord(SyncRecordBlock& block, bool byIndex, uint16_t index);
  long ConvertHandheld(SyncRecordBlock& block, rectables::CBaseRecord& record);
  long DeleteOnHandheld(rectables::CBaseRecord& record);
  long WriteRecord(rectables::CBaseRecord& record, bool asNew);
  long ReadHandheldRecords(bool byIndex);
  long SetUpPass(bool slow);
  long CompareOther(rectables::CBaseRecord& handheld, rectables::CBaseRecord& desktop, bool haveBaseline,
                    rectables::CBaseRecord& baseline);
  bool PairWithNewDesktopRecord(rectables::CBaseRecord& handheld);
  std::unique_ptr<rectables::CBaseRecord> NewRecordOn(rectables::CBaseTable& table);
  void RemapCategories(const std::vector<std::pair<int, int>>& remap);
  void CopyCategoriesToDesktop();
  long WriteCategoriesToHandheld(const rectables::CCategoryMgr& list);

  vexlink::SyncProperties props_;
  vexlink::ProgressCallback callback_;
  const platform::ResourceModule* resources_;
  LogLines log_;
  std::unique_ptr<RecordConverter> converter_;
  std::unique_ptr<rectables::CBaseTable> desktop_;
  std::unique_ptr<rectables::CBaseTable> archive_;
  std::unique_ptr<rectables::CBaseTable> baseline_;
  std::unique_ptr<rectables::CBaseTable> handheldTable_;
  std::unique_ptr<rectables::CCategoryMgr> handheldCategories_;
  uint8_t handle_ = 0;
  QString archiveExtension_;
  QByteArray appInfo_;  // the handheld's application info block as read
  // The block the handheld holds, when it was read whole (or written) in this run.
  std::optional<QByteArray> appInfoOnHandheld_;
  // The handheld's record count when the count repair found it equal to the desktop's
  // and changed nothing: the count check after it needs no second request.
  std::optional<uint16_t> handheldCount_;
  int databaseCount_ = 1;
  int databaseIndex_ = 0;
  SyncSystemInfo systemInfo_{};
  int recordBufferSize_ = 4096;

  // The run's own bookkeeping.
  bool createdDatabase_ = false;  // this run made the handheld database
  bool desktopRead_ = false;      // the desktop table holds the file's records
  bool mergeComplete_ = false;    // every handheld record the pass read went through the rules
  int copyUnderWay_ = 0;          // 2 or 3 while a one-way copy runs
  int closingCode_ = code::kSuccess;
  RunMark previousMark_;          // the mark an earlier run left
  RunMark markWritten_;           // the mark this run wrote last
  bool runCompleted_ = false;     // step 12 ran in full: the mark goes
  std::vector<Written> written_;  // desktop records written to the handheld in this run
  std::vector<uint8_t> recordBuffer_;
  std::unique_ptr<Pass> pass_;  // the synchronising pass under way
  QString archiveError_;
};

// Runs one monitor for an OpenConduit call: -1 without a callback or record.
template <class Monitor, class... Extra>
int32_t runConduit(vexlink::ProgressCallback callback, vexlink::SyncProperties* properties,
                   const platform::ResourceModule* resources, Extra&&... extra) {
  if (!callback || !properties) return vexlink::kConduitNotRun;
  Monitor monitor(callback, *properties, resources, std::forward<Extra>(extra)...);
  return monitor.RunSync();
}

}  // namespace conduitmonitor

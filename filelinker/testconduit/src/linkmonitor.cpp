/*
 * Adds file links to the memo conduit's run in three stages that share imported_. Opening the
 * desktop tables imports the files of due links, writing new records collects their ids, and
 * FinishLinks stores those ids and the new update times. The link list and the record log belong
 * to the process and not to the monitor, so each stage loads or resets what it needs before using
 * it.
 */
#include "linkmonitor.h"

#include <QDir>
#include <QFileInfo>

#include "filelinker/filelinker.h"
#include "linktables.h"
#include "platform/localtime.h"
#include "transfermod/fieldmap.h"
#include "transfermod/fields.h"
#include "transfermod/importengine.h"
#include "transfermod/importorder.h"

namespace linkconduit {

using rectables::CBaseIterator;
using rectables::CBaseRecord;
using rectables::CMemoRecord;
using rectables::CMemoTable;

LinkMonitor::LinkMonitor(vexlink::ProgressCallback callback, const vexlink::SyncProperties& properties)
    : MemoMonitor(callback, properties, &resources()) {}

LinkMonitor::~LinkMonitor() = default;

QString LinkMonitor::folder() const { return QFileInfo(desktopFilePath()).path() + QLatin1Char('/'); }

// The base call comes first because the import writes into the table it opens. A failed import is
// only logged and does not change the result.
long LinkMonitor::OpenDesktopTables() {
  const long result = MemoMonitor::OpenDesktopTables();
  // A copy from the handheld replaces the desktop's records: the links wait for the next
  // operation.
  if (result == 0 && syncType() != 2) importDueLinks();
  return result;
}

void LinkMonitor::importDueLinks() {
  const int loaded = SubLoadInfo(folder() + QStringLiteral("Subsc.dat"));
  // Only 1 stops here with a message; other results go on to the search for due links.
  if (loaded == 1) {
    log().plain(text(kTextLinksUnreadable, {filelinker::lastErrorString()}));
    return;
  }
  CSubInfo link;
  for (int due = SubGetFirstPending(&link); due == 0; due = SubGetNextPending(&link)) {
    Imported imported{link.m_nIndex, link.m_strCategory, {}, {}};
    // The old records are dropped only after the new ones are in, so a refused file leaves the
    // earlier import in place.
    if (!importLink(link, &imported)) continue;
    dropPreviousRecords(link);
    log().plain(text(kTextImported,
                     {QString::number(imported.records.size()), link.m_strFilePath, link.m_strCategory}));
    imported_.push_back(std::move(imported));
  }
}

bool LinkMonitor::importLink(const CSubInfo& link, Imported* imported) {
  auto* table = dynamic_cast<CMemoTable*>(desktopTable());
  // Stays -1 without a memo table too, so both cases end in the same message.
  const int category = table ? ensureCategory(*table, link.m_strCategory) : -1;
  if (category < 0) {
    log().plain(text(kTextNoCategory, {link.m_strCategory}));
    return false;
  }
  const int format = isCommaSeparated(link.m_strFilePath) ? FORMAT_CSV : FORMAT_TEXT;
  CGetImportFields engine(APP_MEMO, format, DeviceMPMap, QString(), desktopFilePath(), kLinkCategoryField);
  ImpError result = engine.LoadImportData(format, link.m_strFilePath);
  if (result == IMP_SUCCESS && !transfermod::ApplyFieldOrder(engine, link.m_strFieldMapping))
    log().plain(text(kTextOrderIgnored, {link.m_strCategory}));
  // New rows go at the end, so this count divides old from new: with 10 records before and 3
  // imported, the new ones are at 10 to 12. A refusal discards from 10 on.
  const long start = table->GetRecordCount();
  if (result == IMP_SUCCESS) result = engine.WriteImportData(CHARSET_ANSI, table);
  if (result != IMP_SUCCESS) {
    // Nothing of a refused file stays.
    table->DiscardRecordsFrom(start);
    log().plain(text(kTextNotImported, {link.m_strFilePath, link.m_strCategory, engine.errorText()}));
    return false;
  }
  CBaseIterator rows(*table);
  for (long position = start; position < table->GetRecordCount(); ++position) {
    // Each row gets a record object of its own, kept in imported_ so that WriteNewRecord can
    // recognise the row later.
    auto record = std::make_unique<CMemoRecord>(table, 1);
    if (rows.GetAt(*record, position) != 0) continue;
    record->SetCategoryId(category);
    imported->records.push_back(std::move(record));
  }
  return true;
}

// Loading the link's log replaces the one shared log, which SubFindInLog then searches for each
// row.
void LinkMonitor::dropPreviousRecords(CSubInfo& link) {
  if (SubLogLoadRecordList(&link, folder()) == 2) return;
  CMemoRecord record(dynamic_cast<CMemoTable*>(desktopTable()), 1);
  CBaseIterator rows(*desktopTable());
  for (long found = rows.FindFirst(record); found == 0; found = rows.FindNext(record)) {
    // Only what this run did not bring.
    if (record.IsAdded() || SubFindInLog(record.GetRecordId()) < 0) continue;
    record.SetStatus(rectables::RS_DELETED);
  }
}

// The id is read only after the base call has succeeded, since it is the handheld that gives it.
long LinkMonitor::WriteNewRecord(CBaseRecord& record) {
  const long result = MemoMonitor::WriteNewRecord(record);
  if (result != 0) return result;
  for (Imported& link : imported_)
    for (const auto& made : link.records)
      if (record.IsSameRecord(*made)) link.ids.push_back(record.GetRecordId());
  return result;
}

// Reads the links afresh, then changes only those that still have the index and category they had
// at import.
void LinkMonitor::FinishLinks() {
  if (imported_.empty()) return;
  const QString links = folder() + QStringLiteral("Subsc.dat");
  if (SubLoadInfo(links) != 0) {
    log().plain(text(kTextLinksUnreadable, {filelinker::lastErrorString()}));
    return;
  }
  for (const Imported& done : imported_) {
    CSubInfo link;
    // The search goes on from the link after m_nIndex, so index 3 is reached by starting at 2, and
    // index 0 by starting at -1.
    link.m_nIndex = done.index - 1;
    if (SubGetNextSubscription(&link, 1) != 0 || link.m_nIndex != done.index ||
        link.m_strCategory != done.category)
      continue;
    // SubUpdateInfo below puts the name into the list, so a second new link in this loop is given
    // a different one.
    if (link.m_strLogFileName.isEmpty()) link.m_strLogFileName = freeLogName(folder());
    // Without the reset, the ids of the previous link would be saved in this link's log as well.
    SubLogReset();
    for (uint32_t id : done.ids) SubLogMarkRecord(id);
    if (SubLogSaveRecordList(&link, folder()) != 0 && !done.ids.empty())
      log().plain(text(kTextNotSaved, {filelinker::lastErrorString()}));
    link.m_timeLastUpdate = platform::currentTime();
    link.m_bForceUpdate = 0;
    SubUpdateInfo(done.index, &link);
  }
  if (SubSaveInfo(links) != 0) log().plain(text(kTextNotSaved, {filelinker::lastErrorString()}));
}

}  // namespace linkconduit

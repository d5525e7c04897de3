// The conduit's side of file links, as the File Link wizard calls it: what it imports and
// its categories, the field order of a comma-separated file, and its tables brought in
// step with the links after they were saved.
#include <QFileInfo>
#include <QString>
#include <cstring>
#include <vector>

#include "filelinker/filelinker.h"
#include "filelinker/subscription.h"
#include "linktables.h"
#include "platform/messagebox.h"
#include "rectables/memo.h"
#include "subscription.h"
#include "transfermod/filetypes.h"
#include "transfermod/impflds.h"

namespace linkconduit {

namespace {

using namespace filelinker;
using rectables::CBaseIterator;
using rectables::CMemoRecord;
using rectables::CMemoTable;

constexpr char kFilter[] = "Comma Separated (*.csv)|*.csv|Text (*.txt)|*.txt|";

QString field(const char* buffer, size_t size) {
  return QString::fromUtf8(buffer, qsizetype(strnlen(buffer, size - 1)));
}

// The whole characters of the text that fit the field with its terminator.
void putField(char* buffer, size_t size, const QString& text) {
  QByteArray bytes = text.toUtf8();
  while (size_t(bytes.size()) >= size) bytes = QString::fromUtf8(bytes.chopped(1)).toUtf8();
  std::memcpy(buffer, bytes.constData(), size_t(bytes.size()));
}

// The application's data as the buffer names it.
bool openTable(const char* buffer, CMemoTable* table, QString* path) {
  const QString folder = field(buffer + kFolderOffset, kFolderSize);
  if (folder.isEmpty()) return false;
  *path = folder + field(buffer + kDataFileOffset, kDataFileSize);
  return table->OpenFrom(*path) == 0;
}

// Marks deleted the records of the category, or with `onlyLogged` those of the link's
// record log that the user has not changed since.
void dropRecords(CMemoTable& table, int category, bool onlyLogged) {
  CMemoRecord record(&table, 1);
  CBaseIterator rows(table);
  for (long found = rows.FindFirst(record); found == 0; found = rows.FindNext(record)) {
    if (record.GetCategoryId() != category) continue;
    if (onlyLogged && (record.IsModified() || SubFindInLog(record.GetRecordId()) < 0)) continue;
    record.SetStatus(rectables::RS_DELETED);
  }
}

// A removed link's category and records, as its removal mode says.
void applyRemoval(CMemoTable& table, CSubInfo& link, const QString& folder) {
  rectables::CCategory* category = nullptr;
  if (table.GetCategoryManager()->FindName(link.m_strCategory, category) != rectables::CatOK) return;
  const int index = category->GetIndex();
  if (link.m_nRemoveMode == SubRemoveKeepEdited) {
    if (SubLogLoadRecordList(&link, folder) != 2) dropRecords(table, index, true);
  } else if (link.m_nRemoveMode == SubRemoveDeleteAll) {
    dropRecords(table, index, false);
    table.GetCategoryManager()->Delete(index);
  }
}

// An active link's category: renamed when the link was, made when missing.
void applyActive(CMemoTable& table, CSubInfo& link) {
  rectables::CCategoryMgr* categories = table.GetCategoryManager();
  rectables::CCategory* old = nullptr;
  if (link.m_bRenamed && categories->FindName(link.m_strOldCategory, old) == rectables::CatOK)
    categories->Rename(old->GetIndex(), link.m_strCategory);
  ensureCategory(table, link.m_strCategory);
  link.m_bRenamed = 0;
  link.m_strOldCategory = link.m_strCategory;
  SubUpdateInfo(link.m_nIndex, &link);
}

}  // namespace

int32_t configureSubscription(char* buffer) {
  CMemoTable table;
  QString path;
  if (!openTable(buffer, &table, &path)) return 1;
  std::memcpy(buffer + kFilterOffset, kFilter, sizeof kFilter);
  const rectables::CCategoryMgr* categories = table.GetCategoryManager();
  for (int i = 0; i < categories->GetCount() && size_t(i) < kCategorySlots; ++i)
    putField(buffer + kCategoryOffset + size_t(i) * kCategorySlotSize, kCategorySlotSize,
             categories->GetAt(i)->GetName());
  return 0;
}

int32_t updateTables(char* buffer) {
  CMemoTable table;
  QString path;
  if (!openTable(buffer, &table, &path)) return 1;
  const QString folder = field(buffer + kFolderOffset, kFolderSize);
  const QString links = folder + QStringLiteral("Subsc.dat");
  if (SubLoadInfo(links) == 1) return 1;
  std::vector<int> removed;
  CSubInfo link;
  for (int found = SubGetFirstSubscription(&link, 1); found == 0; found = SubGetNextSubscription(&link, 1)) {
    if (link.IsActive()) {
      applyActive(table, link);
    } else {
      applyRemoval(table, link, folder);
      removed.push_back(link.m_nIndex);
    }
  }
  // The table first: links are not forgotten before their records are dealt with.
  if (table.SaveTo(path) != 0) return 1;
  for (auto it = removed.rbegin(); it != removed.rend(); ++it) SubDeleteSubsc(*it, folder);
  // No links left and no file to delete is no failure.
  return SubSaveInfo(links) != 0 && QFileInfo::exists(links) ? 1 : 0;
}

int32_t importData(CSubInfo* link) {
  if (!link) return 1;
  CMemoTable table;  // the dialog only chooses the order; nothing is written into it
  ImpError loaded = IMP_SUCCESS;
  const QString file = link->m_strFilePath;
  CSubImpFlds dialog(nullptr, FORMAT_CSV, nullptr, &file, &table, kLinkCategoryField, loaded,
                     link->m_strFieldMapping);
  if (loaded != IMP_SUCCESS) {
    platform::AfxMessageBox(dialog.errorText(), platform::MB_OK | platform::MB_ICONEXCLAMATION);
    return 1;
  }
  if (dialog.DoModal() != platform::IDOK) return 1;
  dialog.GetFieldOrder(link->m_strFieldMapping);
  return 0;
}

}  // namespace linkconduit

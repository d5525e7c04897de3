/*
 * Holds deleted or archived records so that they can be put back, the oldest first. Add takes
 * ownership and notes the status before marking the record; Restore undoes the marks and hands
 * ownership back to the caller. Records still held at Clear or destruction are destroyed.
 */
#include "deskcore/undodelete.h"

#include <algorithm>

#include "rectables/basetable.h"

CUndoDeleteInfo::CUndoDeleteInfo() { m_records.reserve(10); }

CUndoDeleteInfo::~CUndoDeleteInfo() = default;

void CUndoDeleteInfo::Add(rectables::CBaseRecord* record, int archive) {
  if (!record) return;
  Kept kept;
  kept.status = record->GetStatus();
  kept.record.reset(record);
  m_records.push_back(std::move(kept));
  if (archive)
    record->SetArchiveBit(1);
  else
    record->SetStatus(rectables::RS_DELETED);
}

rectables::CBaseRecord* CUndoDeleteInfo::Restore() {
  if (m_records.empty()) return nullptr;
  // After Add(A) and Add(B), the first Restore returns A and the second B.
  Kept kept = std::move(m_records.front());
  m_records.erase(m_records.begin());
  kept.record->SetStatus(kept.status);
  kept.record->SetArchiveBit(0);
  return kept.record.release();
}

void CUndoDeleteInfo::Clear() { m_records.clear(); }

void CUndoDeleteInfo::ReplaceCategoryID(int category, int newCategory) {
  for (Kept& k : m_records) {
    if (k.record->GetCategoryId() != category) continue;
    // Moving the record must not count as an edit of it.
    const int status = k.record->GetStatus();
    k.record->SetCategoryId(newCategory);
    k.record->SetStatus(status);
  }
}

void CUndoDeleteInfo::DeleteAllInCategory(int category) {
  std::erase_if(m_records, [category](const Kept& k) { return k.record->GetCategoryId() == category; });
}

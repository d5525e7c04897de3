#pragma once
// The undo buffer of deleted records that a module document keeps: the records the user
// deleted, in the order they went, each with the state it had before.
#include <memory>
#include <vector>

#include "deskcore/deskcore_core_export.h"

namespace rectables {
class CBaseRecord;
}

class DESKCORE_CORE_EXPORT CUndoDeleteInfo {
 public:
  CUndoDeleteInfo();
  ~CUndoDeleteInfo();
  CUndoDeleteInfo(const CUndoDeleteInfo&) = delete;
  CUndoDeleteInfo& operator=(const CUndoDeleteInfo&) = delete;

  // Keeps the record (the buffer owns it from now on) with its current state, then marks
  // it: archived when archive is set, else deleted.
  void Add(rectables::CBaseRecord* record, int archive);
  // Gives back the earliest record kept, with its state restored and its archive bit
  // cleared; the caller owns it again. Null when nothing is kept.
  rectables::CBaseRecord* Restore();
  int IsEmpty() const { return m_records.empty(); }
  int GetCount() const { return static_cast<int>(m_records.size()); }
  // Deletes every kept record; the category stays.
  void Clear();

  // The category shown when the records were deleted (16 = all).
  void SetCategoryID(int category) { m_nCategoryID = category; }
  int GetCategoryID() const { return m_nCategoryID; }

  // A category is going: its kept records move to Unfiled, or to the category it was
  // merged into (state kept), or are dropped.
  void ReplaceCategoryID(int category) { ReplaceCategoryID(category, 0); }
  void ReplaceCategoryID(int category, int newCategory);
  void DeleteAllInCategory(int category);

 private:
  struct Kept {
    std::unique_ptr<rectables::CBaseRecord> record;
    int status = 0;
  };
  int m_nCategoryID = 16;
  std::vector<Kept> m_records;
};

#pragma once
// Record categories of a table: at most 16, each in a slot (index 0..15) with a small
// id that follows it through renames, a name of at most 15 characters and a flag that
// says the name was set on this side since the last Vexlink operation. Slot 0 is
// "Unfiled" in every new table.
#include <QString>
#include <memory>
#include <vector>

#include "rectables/rectables_export.h"

namespace rectables {

enum CatError : int {
  CatOK = 0,
  CatFull = 1,       // all 16 slots are taken
  CatDuplicate = 2,  // another category has this name
  CatSlotTaken = 3,  // the requested index is in use
  CatNotFound = 4,
  CatBadArgument = 5,
};

constexpr int kMaxCategories = 16;
constexpr int kMaxCategoryName = 15;

class RECTABLES_EXPORT CCategory {
 public:
  CCategory() = default;
  explicit CCategory(const QString& name);
  CCategory(int index, int id, const QString& name);

  QString GetName() const { return m_strName; }
  void GetName(QString& out) const { out = m_strName; }
  // Names longer than 15 characters are cut; setting a name marks it changed here.
  void SetName(const QString& name);
  int GetIndex() const { return m_nIndex; }
  void SetIndex(int index) { m_nIndex = index; }
  int GetID() const { return m_nID; }
  void SetID(int id) { m_nID = id; }
  int GetNameDirty() const { return m_bNameDirty; }
  void SetNameDirty(int dirty) { m_bNameDirty = dirty != 0; }
  // Base name for the category's archive file: the name with every character that is
  // not safe in a file name replaced, never empty, "." or "..".
  QString GetFileName() const;

 private:
  int m_nIndex = -1;  // -1: the manager picks a free slot
  int m_nID = 0;
  QString m_strName;
  bool m_bNameDirty = false;
};

class RECTABLES_EXPORT CCategoryMgr {
 public:
  CCategoryMgr();  // holds "Unfiled" at index 0
  CCategoryMgr(const CCategoryMgr& other);
  CCategoryMgr& operator=(const CCategoryMgr& other);
  ~CCategoryMgr();

  // Takes ownership of cat in every case (a refused category is deleted). An index of
  // -1 takes the first free slot; an id of 0 gets an unused id.
  CatError Add(CCategory* cat);
  CatError Add(std::unique_ptr<CCategory> cat) { return Add(cat.release()); }
  CatError Delete(int index);
  CatError Rename(int index, const QString& name);
  void DeleteAllCategories();
  // Name comparison ignores case.
  CatError FindName(const QString& name, CCategory*& out) const;
  CatError FindID(int id, CCategory*& out) const;
  CatError FindIndex(int index, CCategory*& out) const;
  int GetFreeIndex() const;  // -1 when every slot is taken

  // The categories in index order.
  int GetCount() const { return static_cast<int>(m_cats.size()); }
  CCategory* GetAt(int position) const;

  // Back to a single "Unfiled" category.
  void Reset();
  bool operator==(const CCategoryMgr& other) const;

 private:
  std::vector<std::unique_ptr<CCategory>> m_cats;  // sorted by index
};

}  // namespace rectables

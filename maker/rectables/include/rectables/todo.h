#pragma once
// The to-do table.
#include "rectables/basetable.h"
#include "rectables/rectables_export.h"

namespace rectables {

constexpr uint32_t kToDoFileMagic = 0x44540100;  // bytes 00 01 54 44

class RECTABLES_EXPORT CToDoTable : public CBaseTable {
 public:
  CToDoTable();
  ~CToDoTable() override;

 protected:
  detail::Kind TableKind() const override;
  std::shared_ptr<detail::RowBase> NewRow() const override;
  uint32_t FileMagic() const override { return kToDoFileMagic; }
  QByteArray FileKindName() const override { return "To Do"; }
};

class RECTABLES_EXPORT CToDoRecord : public CBaseRecord {
 public:
  CToDoRecord(CToDoTable* table, int flag = 1);
  CToDoRecord(CToDoTable& table, int flag = 1) : CToDoRecord(&table, flag) {}

  QString GetDescription() const;
  void GetDescription(QString& out) const { out = GetDescription(); }
  void SetDescription(QString text);
  QString GetNote() const;
  void GetNote(QString& out) const { out = GetNote(); }
  void SetNote(QString text);
  int IsNote() const;
  int GetPriority() const;
  // 1..5; other values are refused (RT_ERR_BAD_ARGUMENT).
  long SetPriority(int priority);
  // maxDate() when the item has no due date.
  TimeValue GetDueDate() const;
  void SetDueDate(TimeValue date);
  int IsCompleted() const;
  // With recordCompletionDate set, completing an item makes today its due date.
  void SetCompleted(int completed, int recordCompletionDate = 0);

 protected:
  detail::Kind RecordKind() const override;

 private:
  detail::ToDoRow& todo() const;
};

class RECTABLES_EXPORT CToDoIterator : public CBaseIterator {
 public:
  explicit CToDoIterator(CToDoTable* table) : CBaseIterator(table) {}
  explicit CToDoIterator(CToDoTable& table) : CBaseIterator(&table) {}
  // Priority, then due date.
  long SubSortByPriority();
  // Due date, then priority.
  long SubSortByDueDate();
  // Category name, then due date.
  long SubSortByCatDate();
  // Category name, then priority.
  long SubSortByCatPriority();
  // Loads the first record (in the chosen order) of a category; FindNext goes on after it
  // through every category.
  long FindByCategoryId(int categoryId, CToDoRecord& record, int skipDeleted = 1);
};

}  // namespace rectables

// The expense view's part in the document's Import and Export: merging imported records
// into the table and the list, handing over the selected expenses, and when Export is
// enabled.
#include "deskcore/ui/categorycombo.h"
#include "expbook/expensedoc.h"
#include "expbook/expenseview.h"
#include "platform/messagebox.h"
#include "rectables/expense.h"
#include "transfermod/transferstrings.h"

using rectables::CExpenseRecord;
using rectables::CExpenseTable;

// Each imported record is appended to the view's table and then sorted into the list, where the
// new rows end up selected.
void CExpenseView::MergeImported(CExpenseTable* imported) {
  ensureListFilled();
  if (m_bDetailsMode) ApplyDetails();
  m_list->DeselectAll();
  m_nCurrentRow = -1;
  CExpenseTable* table = hasTable() ? GetDocument()->GetExpenseTable() : nullptr;
  if (!table || !imported) return;
  const int shown = m_showCategory->GetSelID();
  bool full = false;
  CExpenseRecord record(imported, 1);
  rectables::CExpenseIterator it(imported);
  for (long rc = it.FindFirst(record, 0); rc == rectables::RT_OK; rc = it.FindNext(record, 0)) {
    if (record.IsDeleted() || record.IsArchived()) continue;
    auto copy = std::make_unique<CExpenseRecord>(table, 1);
    // A failed append ends the import. Records added so far stay, and the message waits until the
    // loop is over.
    if (table->AppendBlankRecord(*copy) != rectables::RT_OK) {
      full = true;
      break;
    }
    copy->Assign(record);
    // These settings follow Assign, which would otherwise put the imported values over them.
    copy->SetRecordId(0);
    copy->SetStatus(rectables::RS_ADDED);
    // With category 3 shown, every record goes into 3; with all shown, each keeps its own.
    copy->SetCategoryId(shown == CCategoryCombo::kAll ? record.GetCategoryId() : shown);
    // A hidden private record is already in the table by now; it is only kept out of the list.
    if (m_list->m_bHidePrivate && copy->IsPrivate()) continue;
    const int row = m_list->AddSorted(std::move(copy));
    m_list->SetSel(row, true);
  }
  if (full) platform::AfxMessageBox(TransferString(IDS_TABLE_FULL), platform::MB_OK);
  m_nCurrentRow = -1;
  SyncCurrentRow();
  m_list->viewport()->update();
}

void CExpenseView::CollectSelected(CExpenseTable* target) {
  ensureListFilled();
  if (m_bDetailsMode) ApplyDetails();
  if (!target) return;
  for (int row : m_list->GetSelectedRows()) {
    const CExpenseRecord* record = m_list->GetRecord(row);
    if (!record) continue;
    CExpenseRecord copy(target, 1);
    // A record that cannot be appended is left out, and the rest are still tried.
    if (target->AppendBlankRecord(copy) != rectables::RT_OK) continue;
    copy.Assign(*record);
  }
}

// One visible record in the whole table is enough; neither the selection nor the shown category
// counts.
bool CExpenseView::CanExport() const {
  CExpenseTable* table = hasTable() ? GetDocument()->GetExpenseTable() : nullptr;
  if (!table) return false;
  const bool hidePrivate = m_list->m_bHidePrivate != 0;
  CExpenseRecord record(table, 1);
  rectables::CExpenseIterator it(table);
  for (long rc = it.FindFirst(record, 0); rc == rectables::RT_OK; rc = it.FindNext(record, 0))
    if (!record.IsArchived() && !(hidePrivate && record.IsPrivate())) return true;
  return false;
}

// The expense list's commands on its selected rows: Cut, Copy, Paste, Delete and Select
// All, from the desktop program's Edit menu (through the view) and the list's own menu.
#include <QApplication>
#include <QClipboard>
#include <QMenu>
#include <QMimeData>

#include "deskcore/deskmessages.h"
#include "deskcore/options.h"
#include "deskcore/strings.h"
#include "deskcore/ui/purgedlg.h"
#include "deskcore/undodelete.h"
#include "expbook/expenseclip.h"
#include "expbook/expensedoc.h"
#include "expbook/expenselist.h"
#include "expbook/strings.h"
#include "platform/messagebox.h"
#include "platform/resources.h"
#include "rectables/expense.h"
#include "waitcursor.h"

using rectables::CExpenseRecord;

// Ties the command ids to methods, so the Edit menu and the list's own menu end in the same code.
// In the currency and type ranges the offset from the first id is the index chosen: first id plus
// 2 passes 2.
void CExpenseListBox::registerCommands() {
  onCommand(ID_EXPLIST_CUT, [this] { CutSelected(); });
  onCommand(ID_EXPLIST_COPY, [this] { CopySelected(); });
  onCommand(ID_EXPLIST_PASTE, [this] { PasteRecords(); });
  onCommand(ID_EXPLIST_DELETE, [this] { DeleteSelected(true); });
  onCommand(ID_EXPLIST_SELECT_ALL, [this] { SelectAllRows(); });
  // An empty handler, so this id is answered and does nothing.
  onCommand(ID_EXPLIST_NOTHING, [] {});
  onCommandRange(ID_EXPLIST_CURRENCY_FIRST, ID_EXPLIST_CURRENCY_LAST,
                 [this](uint32_t id) { OnCurrencyChosen(static_cast<int>(id - ID_EXPLIST_CURRENCY_FIRST)); });
  onCommandRange(ID_EXPLIST_TYPE_FIRST, ID_EXPLIST_TYPE_LAST,
                 [this](uint32_t id) { OnTypeChosen(static_cast<int>(id - ID_EXPLIST_TYPE_FIRST)); });
  // Every id of the date range opens the same date editing, so the offset is not used.
  onCommandRange(ID_EXPLIST_DATE_FIRST, ID_EXPLIST_DATE_LAST, [this](uint32_t) { OnDateEdit(); });
}

// Tests only that the format is offered, which is enough to enable Paste. PasteRecords checks the
// contents.
bool CExpenseListBox::ClipboardHasExpenses() {
  const QMimeData* data = QGuiApplication::clipboard()->mimeData();
  return data && data->hasFormat(QString::fromLatin1(expbook::kExpenseClipMimeType));
}

void CExpenseListBox::showContextMenu(const QPoint& globalPos) {
  QMenu menu(this);
  const bool selected = GetSelCount() > 0;
  struct Item {
    uint32_t text;
    uint32_t command;
    bool enabled;
  };
  const Item items[] = {
      {IDS_EXP_MENU_CUT, ID_EXPLIST_CUT, selected},
      {IDS_EXP_MENU_COPY, ID_EXPLIST_COPY, selected},
      {IDS_EXP_MENU_PASTE, ID_EXPLIST_PASTE, ClipboardHasExpenses()},
      {IDS_EXP_MENU_DELETE, ID_EXPLIST_DELETE, selected},
      {0, 0, false},
      {IDS_EXP_MENU_SELECT_ALL, ID_EXPLIST_SELECT_ALL, GetCount() > 0},
  };
  {
    platform::ResourceScope scope(&expbook::Resources());
    for (const Item& item : items) {
      // An entry with command 0 stands for a separator, so no real command may have the id 0.
      if (!item.command) {
        menu.addSeparator();
        continue;
      }
      QAction* action = menu.addAction(expbook::String(item.text));
      action->setData(item.command);
      action->setEnabled(item.enabled);
    }
  }
  // The flag is up only while the popup runs. It is lowered before the command is executed, so the
  // command's handler does not see a menu as still open. An id of 0 means that nothing was chosen.
  m_bContextMenu = true;
  const uint32_t id = expbook::RunPopup(menu, globalPos);
  m_bContextMenu = false;
  if (id) platform::ExecuteCommand(this, id);
}

// Puts the rows on the clipboard twice: as text lines for other programs, and as a block from
// which PasteRecords can rebuild the records.
void CExpenseListBox::CopySelected() {
  const std::vector<int> rows = GetSelectedRows();
  if (GetCount() == 0 || rows.empty()) return;
  expbook::WaitCursor wait;
  QStringList lines;
  expbook::CExpenseClipWriter writer;
  for (int row : rows) {
    const CExpenseRecord* record = GetRecord(row);
    if (!record) continue;
    lines << GetRecordText(*record);
    writer.WriteRecord(*record);
  }
  auto* data = new QMimeData;
  data->setText(lines.join(QStringLiteral("\r\n")));
  data->setData(QString::fromLatin1(expbook::kExpenseClipMimeType), writer.GetBlock());
  // The clipboard takes ownership of the data object, so it is not deleted here.
  QGuiApplication::clipboard()->setMimeData(data);
}

void CExpenseListBox::CutSelected() {
  // The copy has to come first, while the rows still hold their records. Unlike DeleteSelected,
  // Cut puts nothing in the undo object.
  CopySelected();
  m_bCutInProgress = true;
  if (GetCount() == 0 || !m_pDoc) return;
  const CDesktopOptions* options = DeskGetOptions();
  const bool archive = options && options->IsAutoArchive();
  m_bCutInProgress = false;
  const std::vector<int> rows = GetSelectedRows();
  if (rows.empty()) return;
  expbook::WaitCursor wait;
  setUpdatesEnabled(false);
  // Runs from the last row to the first because taking a row shifts those below it. With rows 2
  // and 5 selected, taking 5 first leaves 2 in place.
  for (auto it = rows.rbegin(); it != rows.rend(); ++it) {
    // The record now belongs to this loop and is destroyed at the end of the turn, so it is marked
    // as archived or deleted before that.
    std::unique_ptr<CExpenseRecord> record = TakeRow(*it);
    if (!record) continue;
    if (archive)
      record->SetArchiveBit(1);
    else
      record->SetStatus(rectables::RS_DELETED);
  }
  setUpdatesEnabled(true);
  viewport()->update();
  // Sent once for the whole set, after the last row is out and drawing is on again.
  postSignal(&CExpenseListBox::rowsRemoved);
}

void CExpenseListBox::DeleteSelected(bool ask) {
  if (GetCount() == 0 || !m_pDoc) return;
  const CDesktopOptions* options = DeskGetOptions();
  const bool confirm = options && options->IsConfirmOnDelete();
  int archive = options && options->IsAutoArchive();
  // The question comes only if both the caller and the user's option want it. Without options
  // nothing is asked and nothing is archived.
  if (ask && confirm && !m_bCutInProgress) {
    platform::ResourceScope scope(&expbook::Resources());
    CPurgeDlg dialog(expbook::String(IDS_EXP_DELETE_TITLE), expbook::String(IDS_EXP_DELETE_QUESTION),
                     expbook::String(IDS_EXP_DELETE_ARCHIVE), nullptr);
    // The option is only the starting value. What the user leaves in the dialog decides for this
    // deletion.
    dialog.m_bArchive = archive;
    dialog.m_bHideArchive = m_pDoc->IsArchive();
    if (dialog.DoModal() != platform::IDOK) {
      m_bCutInProgress = false;
      return;
    }
    archive = dialog.m_bArchive;
  }
  m_bCutInProgress = false;
  const std::vector<int> rows = GetSelectedRows();
  if (rows.empty()) return;
  expbook::WaitCursor wait;
  CUndoDeleteInfo* undo = m_pDoc->GetUndoObject();
  // Only the latest deletion is kept for undo. Clearing waits until there are rows to delete, so a
  // cancelled or empty deletion leaves the earlier undo as it was.
  undo->Clear();
  undo->SetCategoryID(m_nCategory);
  setUpdatesEnabled(false);
  for (auto it = rows.rbegin(); it != rows.rend(); ++it) {
    std::unique_ptr<CExpenseRecord> record = TakeRow(*it);
    // release hands the record over to the undo object, so it is not destroyed here as it is in
    // CutSelected.
    if (record) undo->Add(record.release(), archive);
  }
  setUpdatesEnabled(true);
  viewport()->update();
  postSignal(&CExpenseListBox::rowsRemoved);
}

void CExpenseListBox::PasteRecords() {
  rectables::CExpenseTable* table = m_pDoc ? m_pDoc->GetExpenseTable() : nullptr;
  if (!table) return;
  const QMimeData* data = QGuiApplication::clipboard()->mimeData();
  const QString format = QString::fromLatin1(expbook::kExpenseClipMimeType);
  if (!data || !data->hasFormat(format)) return;
  // The block may come from any program: it is checked whole before anything is added.
  expbook::CExpenseClipReader reader(data->data(format));
  if (!reader.ok()) {
    platform::AfxMessageBox(DeskcoreString(IDS_CLIPBOARD_UNREADABLE),
                            platform::MB_OK | platform::MB_ICONEXCLAMATION);
    return;
  }
  expbook::WaitCursor wait;
  setUpdatesEnabled(false);
  // With the old selection gone, the rows selected after the loop are exactly the pasted ones, and
  // the caret is placed by them.
  DeselectAll();
  bool full = false;
  for (int i = 0; i < reader.GetCount(); ++i) {
    auto record = std::make_unique<CExpenseRecord>(table, 1);
    // The table must accept a blank record before the contents are read into it. If it does not,
    // the loop stops, and the records already pasted stay.
    if (table->AppendBlankRecord(*record) != rectables::RT_OK) {
      full = true;
      break;
    }
    reader.ReadRecord(*record);
    // Set after ReadRecord, so the category shown in the list replaces the one from the clipboard.
    // Category 16 stands for All and is no real category, so such records get 0.
    record->SetCategoryId(m_nCategory == 16 ? 0 : m_nCategory);
    // Each row is selected at once because its index can shift when a later record is sorted in
    // above it. The selection is what finds the rows again afterwards.
    SetSel(AddSorted(std::move(record)), true);
  }
  // The caret goes to the topmost of the pasted rows.
  if (const std::vector<int> pasted = GetSelectedRows(); !pasted.empty()) SetCaretIndex(pasted.front());
  setUpdatesEnabled(true);
  viewport()->update();
  if (full)
    platform::AfxMessageBox(DeskcoreString(IDS_PASTE_TABLE_FULL),
                            platform::MB_OK | platform::MB_ICONEXCLAMATION);
  postSignal(&CExpenseListBox::selChanged);
  postSignal(&CExpenseListBox::showCurrent);
}

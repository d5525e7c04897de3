// The expense view's commands and their enabling, the signals of its controls, and the
// keyboard and mouse conventions of its surface: edit commands act on the list in list
// mode and on the focused text field in details mode.
#include <QApplication>
#include <QClipboard>
#include <QKeyEvent>
#include <QMimeData>
#include <QPushButton>

#include "deskcore/ui/bitmapbutton.h"
#include "deskcore/ui/categorycombo.h"
#include "deskcore/ui/customcheck.h"
#include "deskcore/ui/editdate.h"
#include "deskcore/ui/orvocombo.h"
#include "deskcore/ui/orvoedit.h"
#include "deskcore/undodelete.h"
#include "expbook/amountedit.h"
#include "expbook/expensedoc.h"
#include "expbook/expenseview.h"
#include "expbook/strings.h"
#include "platform/commands.h"
#include "platform/resources.h"
#include "rectables/expense.h"
#include "waitcursor.h"

// Ties command ids to the view's methods. Commands whose state depends on the list, the pane or
// the clipboard also get an update handler, which sets the enabling and text on the CommandUI it
// is handed.
void CExpenseView::registerCommands() {
  onCommand(ID_EXP_NEW, [this] { NewExpense(); });
  onCommand(ID_EXP_NEW_ITEM, [this] { NewExpense(); });
  onCommand(ID_EXP_SHOW, [this] { OnShowOptions(); });
  onCommand(ID_EXP_EDIT_CURRENCIES, [this] { OnEditCurrencies(); });
  onUpdate(ID_EXP_EXPORT, [this](platform::CommandUI& ui) { ui.Enable(CanExport()); });
  onCommand(ID_EXP_CATEGORIES, [this] { OnEditCategories(); });
  onUpdate(ID_EXP_CATEGORIES, [](platform::CommandUI& ui) { ui.Enable(true); });
  onCommand(ID_EXP_FIND, [this] { OnFind(); });
  // The six edit commands share one pair of handlers, so a new one needs a case in both
  // OnEditCommand and UpdateEditCommand; an id without a case falls to their default and does
  // nothing. The id is captured by value because the loop variable is gone by the time a command
  // runs.
  for (uint32_t id : {platform::ID_EDIT_CUT, platform::ID_EDIT_COPY, platform::ID_EDIT_PASTE,
                      platform::ID_EDIT_UNDO, uint32_t(ID_EXP_DELETE), uint32_t(ID_EXP_SELECT_ALL)}) {
    onCommand(id, [this, id] { OnEditCommand(id); });
    onUpdate(id, [this](platform::CommandUI& ui) { UpdateEditCommand(ui); });
  }
  onUpdate(ID_EXP_POSITION_PANE, [this](platform::CommandUI& ui) {
    const int count = m_list->GetCount();
    if (count == 0) {
      ui.SetText(QString());
      return;
    }
    // Rows count from 0 and the pane from 1: with row 4 first in the selection of a 10-row list,
    // the numbers are 5 and 10. Without a selection the anchor row stands in, and an anchor of -1
    // is raised to 0, which gives position 1.
    const std::vector<int> selected = m_list->GetSelectedRows();
    const int position = 1 + (selected.empty() ? std::max(m_list->GetAnchorIndex(), 0) : selected.front());
    platform::ResourceScope scope(&expbook::Resources());
    ui.SetText(expbook::FormatString(IDS_EXP_POSITION, {QString::number(position), QString::number(count)}));
  });
}

// The combo signal activated reports a choice by the person, and clicked is not sent by
// setChecked, so UpdateData can set these controls without running the handlers. Code that picks a
// combo entry itself has to call the handler too, as OnUndo does with OnCategoryChange.
void CExpenseView::connectControls() {
  connect(m_btnNew, &QPushButton::clicked, this, [this] { NewExpense(); });
  connect(m_btnShow, &QPushButton::clicked, this, [this] { OnShowOptions(); });
  connect(m_btnApply, &QPushButton::clicked, this, [this] { ApplyDetails(); });
  connect(m_btnDate, &QAbstractButton::clicked, this, [this] { OnDayPicker(); });
  connect(m_btnNote, &QAbstractButton::clicked, this, [this] { OnTextEditor(true); });
  connect(m_btnAttendees, &QAbstractButton::clicked, this, [this] { OnTextEditor(false); });
  connect(m_type, &QComboBox::activated, this, [this] { OnTypeChange(); });
  connect(m_currency, &QComboBox::activated, this, [this] { OnCurrencyChange(); });
  connect(m_showCategory, &QComboBox::activated, this, [this] { OnCategoryChange(); });
  connect(m_detailsCategory, &QComboBox::activated, this, [this] { OnDetailsCategoryChange(); });
  connect(m_private, &QAbstractButton::clicked, this, [this] { EnsureDetailsMode(); });
  // The list's reports: the posted ones arrive queued already, the others at once.
  connect(m_list, &CExpenseListBox::showCurrent, this, [this] { FillDetails(m_nCurrentRow); });
  connect(m_list, &CExpenseListBox::rowsRemoved, this, [this] { RowsRemoved(); });
  connect(m_list, &CExpenseListBox::selChanged, this, [this] { SyncCurrentRow(); });
  connect(m_list, &CExpenseListBox::editCurrent, this, [this] { EditCurrentRow(); });
  connect(m_list, &CExpenseListBox::typeChar, this, [this](QChar c) { TypeChar(c); });
}

// ------------------------------------------------------------------ edit commands

QWidget* CExpenseView::focusedTextField(bool editCommandsOnly) const {
  // Compares the application's focus widget with the pane's fields. The result is null while a
  // button, a combo or the list has the focus, so callers must test it.
  QWidget* focus = QApplication::focusWidget();
  if (!focus) return nullptr;
  for (QWidget* field : std::initializer_list<QWidget*>{m_amount, m_date, m_vendor, m_city})
    if (focus == field) return field;
  // With editCommandsOnly set, the note and attendees fields count as no field at all, because
  // their text is changed through a dialog and not by edit commands.
  if (!editCommandsOnly)
    for (QWidget* field : std::initializer_list<QWidget*>{m_attendees, m_note})
      if (focus == field) return field;
  return nullptr;
}

// The mode alone decides the target: list mode returns before the field code is reached, so a
// command cannot act on both sides.
void CExpenseView::OnEditCommand(uint32_t id) {
  if (!m_bDetailsMode) {
    switch (id) {
      case platform::ID_EDIT_CUT:
        m_list->CutSelected();
        break;
      case platform::ID_EDIT_COPY:
        m_list->CopySelected();
        break;
      case platform::ID_EDIT_PASTE:
        m_list->PasteRecords();
        break;
      case platform::ID_EDIT_UNDO:
        OnUndo();
        break;
      case ID_EXP_DELETE:
        m_list->DeleteSelected(true);
        break;
      case ID_EXP_SELECT_ALL:
        // Emitting selChanged runs SyncCurrentRow at once, so the current row and the pane agree
        // with the enlarged selection.
        platform::ExecuteCommand(m_list, ID_EXPLIST_SELECT_ALL);
        emit m_list->selChanged();
        break;
      default:
        break;
    }
    return;
  }
  // The cast also passes null through, so a command given in details mode with the focus outside
  // the four editable fields ends here.
  auto* field = qobject_cast<COrvoEdit*>(focusedTextField(true));
  if (!field) return;
  switch (id) {
    case platform::ID_EDIT_CUT:
      if (!field->BlockMouse()) field->cut();
      break;
    case platform::ID_EDIT_COPY:
      field->copy();
      break;
    case platform::ID_EDIT_PASTE:
      field->Paste();
      break;
    case platform::ID_EDIT_UNDO:
      field->undo();
      break;
    case ID_EXP_DELETE:
      // textCursor() returns a copy, but removing text through it edits the document itself, so
      // the cursor need not be set back. Without a selection nothing is removed.
      field->textCursor().removeSelectedText();
      break;
    case ID_EXP_SELECT_ALL:
      field->selectAll();
      field->ensureCursorVisible();
      break;
    default:
      break;
  }
}

void CExpenseView::UpdateEditCommand(platform::CommandUI& ui) {
  QWidget* textField = focusedTextField(false);
  auto* field = qobject_cast<COrvoEdit*>(textField);
  const bool hasSelection = field && field->textCursor().hasSelection();
  switch (ui.id()) {
    case platform::ID_EDIT_CUT:
    case platform::ID_EDIT_COPY:
      if (m_bDetailsMode) {
        if (field) ui.Enable(hasSelection);
      } else {
        ui.Enable(m_list->GetSelCount() > 0);
      }
      break;
    // A field needs plain text on the clipboard, while the list needs expense records there and a
    // table to put them in.
    case platform::ID_EDIT_PASTE:
      if (m_bDetailsMode)
        ui.Enable(field && QGuiApplication::clipboard()->mimeData() &&
                  QGuiApplication::clipboard()->mimeData()->hasText());
      else
        ui.Enable(CExpenseListBox::ClipboardHasExpenses() && hasTable());
      break;
    case platform::ID_EDIT_UNDO: {
      platform::ResourceScope scope(&expbook::Resources());
      // The plain label is set first on each update, so the text for undoing a delete does not
      // linger once a field takes over the command or the undo store is empty.
      ui.SetText(expbook::String(IDS_EXP_UNDO));
      if (auto* edit = qobject_cast<COrvoEdit*>(focusedTextField(true))) {
        ui.Enable(edit->document()->isUndoAvailable() && m_bDirty);
        break;
      }
      CExpenseDoc* doc = GetDocument();
      if (doc && !doc->GetUndoObject()->IsEmpty()) {
        ui.SetText(expbook::String(IDS_EXP_UNDO_DELETE));
        ui.Enable(true);
      } else {
        ui.Enable(false);
      }
      break;
    }
    case ID_EXP_DELETE:
      ui.Enable(m_bDetailsMode ? field != nullptr : m_list->GetSelCount() > 0);
      break;
    case ID_EXP_SELECT_ALL:
      ui.Enable(m_bDetailsMode ? field != nullptr : m_list->GetCount() > 0);
      break;
    default:
      break;
  }
}

// Puts the deleted records back into the list and leaves them selected. The list does not repaint
// until all rows are in.
void CExpenseView::OnUndo() {
  CExpenseDoc* doc = GetDocument();
  if (!doc || doc->GetUndoObject()->IsEmpty()) return;
  CUndoDeleteInfo* undo = doc->GetUndoObject();
  expbook::WaitCursor wait;
  m_list->setUpdatesEnabled(false);
  // The records return to the category they were deleted from, so that category is shown first.
  // Selecting it in code does not count as a choice by the person, hence the direct call to
  // OnCategoryChange.
  if (undo->GetCategoryID() != GetCategory()) {
    m_showCategory->SelCatID(undo->GetCategoryID());
    OnCategoryChange();
  }
  m_list->DeselectAll();
  // Restore hands over one record at a time and ends with null. Each one is owned here until the
  // list takes it; a record of another type fails the cast, leaves the unique_ptr empty and has to
  // be deleted by hand.
  while (rectables::CBaseRecord* restored = undo->Restore()) {
    std::unique_ptr<rectables::CExpenseRecord> record(dynamic_cast<rectables::CExpenseRecord*>(restored));
    if (!record) {
      delete restored;
      continue;
    }
    const int row = m_list->AddSorted(std::move(record));
    m_list->SetSel(row, true);
  }
  // Row -1 cannot be part of the selection, so SyncCurrentRow is forced to take the first selected
  // row and fill the pane from it.
  m_nCurrentRow = -1;
  SyncCurrentRow();
  m_list->setUpdatesEnabled(true);
}

// ------------------------------------------------------------------ clicks and keys

void CExpenseView::clickListSide() {
  // A failed save keeps the pane open for correction. The mode is left before the list gets the
  // focus, because m_bDirty is still set then and the FocusIn branch of eventFilter would
  // otherwise save a second time.
  if (m_bDirty && !SaveDetails()) return;
  LeaveDetailsMode();
  m_list->viewport()->update();
  m_list->setFocus();
  m_bDirty = false;
}

void CExpenseView::clickDetailsSide(const QPoint&) {
  EnterDetailsMode();
  m_list->viewport()->update();
  // Without a current row there is nothing to edit, so a new expense is started, which sets
  // m_bDirty itself. Marking an existing row dirty makes the next move to the list save it.
  if (m_nCurrentRow < 0)
    NewExpense();
  else
    m_bDirty = true;
  m_amount->setFocus();
}

// Focus moves drive the mode: a pane field enters details mode, while the list or the category
// combo above it saves and leaves. Returning true swallows an event, and the rest goes on to the
// base class.
bool CExpenseView::eventFilter(QObject* watched, QEvent* event) {
  switch (event->type()) {
    case QEvent::FocusIn: {
      if (watched == m_list || watched == m_showCategory) {
        if (!LeaveDetailsModeSaving()) return false;
      } else if (watched == m_amount || watched == m_date || watched == m_vendor || watched == m_city ||
                 watched == m_attendees || watched == m_note || watched == m_currency || watched == m_type ||
                 watched == m_payment || watched == m_detailsCategory) {
        EnsureDetailsMode();
        if (watched == m_note) m_nFindField = IDC_NOTE;
      }
      break;
    }
    case QEvent::FocusOut:
      if (watched == m_date) OnDateKillFocus();
      break;
    case QEvent::KeyPress: {
      auto* key = static_cast<QKeyEvent*>(event);
      const bool enter = key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter;
      // Enter on one of the view's buttons runs that button: no button is the default.
      if (enter) {
        for (QAbstractButton* button : std::initializer_list<QAbstractButton*>{
                 m_btnShow, m_btnApply, m_btnNew, m_btnDate, m_btnNote, m_btnAttendees}) {
          if (watched == button) {
            button->click();
            return true;
          }
        }
      }
      // Qt reports Shift+Tab as Backtab, so plain Tab goes forward and the other combinations go
      // back. The key is consumed, and the date field does not see it.
      if (watched == m_date && (key->key() == Qt::Key_Tab || key->key() == Qt::Key_Backtab)) {
        focusNextPrevChild(key->key() == Qt::Key_Tab && !(key->modifiers() & Qt::ShiftModifier));
        return true;
      }
      break;
    }
    case QEvent::MouseButtonPress:
      // The typing-blocked fields hand their clicks to their buttons.
      if (watched == m_note->viewport()) {
        // Mouse events of a scrolling text field arrive at its viewport, which is why that is the
        // object compared. clickDetailsSide ends by focusing the amount, so the button must take
        // the focus after it.
        if (!m_bDetailsMode) clickDetailsSide(QPoint());
        m_btnNote->setFocus();
        return true;
      }
      if (watched == m_attendees->viewport()) {
        if (!m_bDetailsMode) clickDetailsSide(QPoint());
        m_btnAttendees->setFocus();
        return true;
      }
      break;
    case QEvent::MouseButtonDblClick:
      if (watched == m_note->viewport()) {
        OnTextEditor(true);
        return true;
      }
      if (watched == m_attendees->viewport()) {
        OnTextEditor(false);
        return true;
      }
      break;
    default:
      break;
  }
  return CComponentView::eventFilter(watched, event);
}

void CExpenseView::SystemParametersChanged() {
  // The pane's texts are made when it is filled, so after a change of system settings they are
  // made again from the record.
  if (m_nCurrentRow >= 0) FillDetails(m_nCurrentRow);
  CComponentView::SystemParametersChanged();
}

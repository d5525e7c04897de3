// The expense list's mouse and keyboard: the click state machine with drags onto drag
// targets, the in-place edits of a row's note, type, currency and date, and the
// selection rules of a click.
#include <QApplication>
#include <QKeyEvent>
#include <QMenu>
#include <QMouseEvent>

#include "deskcore/currency.h"
#include "deskcore/strings.h"
#include "deskcore/ui/daypickerdlg.h"
#include "deskcore/ui/dragtargets.h"
#include "deskcore/ui/noteeditdlg.h"
#include "deskcore/ui/orvocombo.h"
#include "expbook/expensedoc.h"
#include "expbook/expenselist.h"
#include "expbook/listformat.h"
#include "expbook/strings.h"
#include "platform/messagebox.h"
#include "platform/ui/application.h"
#include "rectables/expense.h"
#include "waitcursor.h"

using rectables::CExpenseRecord;

namespace expbook {

namespace {
// The static is created on first use and starts out empty, which RunPopup takes as the sign to
// show the real menu.
PopupRunner& popupRunner() {
  static PopupRunner runner;
  return runner;
}
}  // namespace

// Hands back the runner that was set before, so a caller can put it back when done.
PopupRunner setPopupRunner(PopupRunner runner) { return std::exchange(popupRunner(), std::move(runner)); }

// Returns the chosen action's data as a command id. 0 means the menu was dismissed, so no entry
// may use 0 as its id.
uint32_t RunPopup(QMenu& menu, const QPoint& globalPos) {
  if (popupRunner()) return popupRunner()(menu, globalPos);
  const QAction* chosen = menu.exec(globalPos);
  return chosen ? chosen->data().toUInt() : 0;
}

}  // namespace expbook

namespace {
QWidget* mainWindow() {
  platform::Application* app = platform::Application::instance();
  return app ? app->mainWindow() : nullptr;
}
}  // namespace

void CExpenseListBox::mousePressEvent(QMouseEvent* event) {
  if (event->button() == Qt::LeftButton) {
    leftButtonDown(event);
  } else if (event->button() == Qt::RightButton) {
    rightButtonDown(event);
  } else {
    QListView::mousePressEvent(event);
  }
}

// Records the pressed cell and chooses between three courses: hold the click back until release,
// select a Shift range, or let QListView select at once. leftButtonUp later compares its own cell
// with the one stored here to decide whether an edit starts.
void CExpenseListBox::leftButtonDown(QMouseEvent* event) {
  m_bIgnoreClick = 0;
  if (!m_bActive) {
    // The first click into the list while the details pane is edited only comes back
    // to the list, and only when the edit could be saved.
    if (m_pOwner && !m_pOwner->LeaveDetailsModeSaving()) return;
    m_bIgnoreClick = 1;
  }
  const QPoint pos = event->position().toPoint();
  const int row = RowFromPoint(pos);
  const int column = HitTestColumn(pos);
  const CExpenseRecord* record = GetRecord(row);
  m_nDownRow = row;
  m_nDownColumn = column;
  // A click that moves to another row only selects it; amount, currency, type and date open on a
  // later click on the caret row. The note column is exempt and opens on the first click.
  if (record && column != kNoteColumn && row != GetCaretIndex()) m_bIgnoreClick = 1;
  if (record && column >= kAmountColumn && column <= kDateColumn) {
    if (GetSel(row) && hasFocus()) {
      // Held back until the button goes up, so that the selection can be dragged.
      m_nDragRow = row;
      m_bPendingClick = true;
      m_downKeys = event->modifiers();
      m_bCaptured = true;
      return;
    }
    // The row is not part of a focused selection, so nothing needs holding back: the press selects
    // right away below, and a drag may still begin from this row.
    m_bMayDrag = true;
    m_nDragRow = row;
  } else if (!(record && column == kNoteColumn)) {
    // Outside the editable cells the column is dropped, so the release starts no edit.
    m_nDownColumn = kNoColumn;
  }
  if ((event->modifiers() & Qt::ShiftModifier) && row >= 0 && GetSelCount() > 0) {
    // A Shift click selects from the anchor to the row and, without Ctrl, nothing else,
    // whatever Ctrl clicks came before.
    SelectRowOnClick(row, event->modifiers(), false);
    return;
  }
  QListView::mousePressEvent(event);
  // Plain and Ctrl presses move the anchor; a Shift press leaves it, so that repeated Shift clicks
  // extend from the same row.
  if (!(event->modifiers() & Qt::ShiftModifier) && row >= 0) m_nAnchor = row;
}

void CExpenseListBox::mouseMoveEvent(QMouseEvent* event) {
  // With no left-button gesture under way the move belongs to QListView, except while the right
  // button is down. During a gesture QListView sees no moves, which keeps its own drag selection
  // from changing the selected rows.
  if (!m_bCaptured && !m_bMayDrag && !m_bDragging) {
    if (!m_bRightDown) QListView::mouseMoveEvent(event);
    return;
  }
  const QPoint pos = event->position().toPoint();
  if (!m_bPendingClick && !m_bMayDrag) {
    if (m_bDragging) updateDropFeedback(pos);
    return;
  }
  // A drag begins when the pointer leaves the pressed row, not after a set distance. Clearing
  // m_bPendingClick here matters: otherwise the release would run SelectRowOnClick and could
  // reduce the selection before CopySelected uses it.
  if ((event->buttons() & Qt::LeftButton) && RowFromPoint(pos) != m_nDragRow) {
    m_bCaptured = true;
    setCursor(Qt::DragCopyCursor);
    m_bPendingClick = false;
    m_bMayDrag = false;
    m_bDragging = true;
  }
  if (m_bDragging) updateDropFeedback(pos);
}

// The copy cursor shows over a target and anywhere else inside the owner; outside it, or without
// an owner, the cursor is the forbidden one. The target found, or null, goes on to setDropTarget.
void CExpenseListBox::updateDropFeedback(const QPoint& point) {
  CDragReceptacle* target = m_pOwner ? m_pOwner->ReceptacleFromPoint(point) : nullptr;
  if (target) {
    setCursor(Qt::DragCopyCursor);
  } else {
    const bool inside = m_pOwner && m_pOwner->IsInsideOwner(point);
    setCursor(inside ? Qt::DragCopyCursor : Qt::ForbiddenCursor);
  }
  setDropTarget(target);
}

void CExpenseListBox::setDropTarget(CDragReceptacle* target) {
  // Moves arrive constantly during a drag, so an unchanged target returns early and is not redrawn
  // each time.
  if (target == m_pDropTarget) return;
  if (target) {
    target->SetFocus(1);
    if (m_pOwner) m_pOwner->RedrawReceptacle(target);
  }
  // The old target is still in m_pDropTarget here, so its focus mark must be removed before the
  // member is overwritten. Passing null only does this half.
  if (m_pDropTarget) {
    m_pDropTarget->SetFocus(0);
    if (m_pOwner) m_pOwner->RedrawReceptacle(m_pDropTarget);
  }
  m_pDropTarget = target;
}

void CExpenseListBox::mouseReleaseEvent(QMouseEvent* event) {
  if (event->button() == Qt::LeftButton) {
    leftButtonUp(event);
  } else if (event->button() == Qt::RightButton) {
    rightButtonUp(event);
  } else {
    QListView::mouseReleaseEvent(event);
  }
}

// Ends whatever the press began, in order: the held-back click, the drop, then a possible in-place
// edit. The gesture flags are cleared before QListView gets the event.
void CExpenseListBox::leftButtonUp(QMouseEvent* event) {
  const QPoint pos = event->position().toPoint();
  if (m_bPendingClick) {
    m_bPendingClick = false;
    // The row and modifier keys are those of the press, so letting go of Ctrl before the button
    // does not change the outcome.
    SelectRowOnClick(m_nDragRow, m_downKeys, false);
  }
  CDragReceptacle* dropOn = nullptr;
  if (m_bDragging) {
    unsetCursor();
    // Removes the highlight first; the drop target is then looked up afresh from the release
    // point.
    setDropTarget(nullptr);
    dropOn = m_pOwner ? m_pOwner->ReceptacleFromPoint(pos) : nullptr;
    m_bDragging = false;
  }
  m_bMayDrag = false;
  m_bCaptured = false;
  QListView::mouseReleaseEvent(event);
  if (dropOn) {
    // Whatever the target, the rows go to the clipboard: the target's program takes
    // them from there.
    expbook::WaitCursor wait;
    CopySelected();
  }

  const int row = RowFromPoint(pos);
  const int column = HitTestColumn(pos);
  // The pressed cell is read and reset in one step, so one press can serve only one release.
  const int downRow = std::exchange(m_nDownRow, -1);
  const int downColumn = std::exchange(m_nDownColumn, kNoColumn);
  CExpenseRecord* record = GetRecord(row);
  // An edit needs press and release in the same cell of an existing row, and a press that was not
  // marked as selecting only.
  if (!m_bIgnoreClick && row == downRow && record && column == downColumn) {
    switch (column) {
      case kNoteColumn:
        editNote(row);
        break;
      case kAmountColumn:
        // No editor opens here for the amount; only the row is noted.
        m_nEditRow = row;
        break;
      case kCurrencyColumn:
        // Distance expenses take the fixed kDistanceCurrency (see AmountCurrency), so there is no
        // currency to choose.
        if (record->GetExpenseType() != rectables::kDistanceType) {
          m_nEditRow = row;
          showCurrencyMenu(row, pos);
        }
        break;
      case kTypeColumn:
        m_nEditRow = row;
        showTypeMenu(row, pos);
        break;
      case kDateColumn:
        m_nEditRow = row;
        OnDateEdit();
        break;
      default:
        break;
    }
  }
  m_bIgnoreClick = 0;
  if (downColumn >= kNoteColumn && downColumn <= kDateColumn) emit selChanged();
}

void CExpenseListBox::mouseDoubleClickEvent(QMouseEvent* event) {
  if (RowFromPoint(event->position().toPoint()) >= 0) postSignal(&CExpenseListBox::editCurrent);
  QListView::mouseDoubleClickEvent(event);
}

void CExpenseListBox::rightButtonDown(QMouseEvent* event) {
  // A right press during a left-button gesture is ignored. m_bRightDown then stays unset, so the
  // matching release opens no menu either.
  if (m_bPendingClick || m_bDragging || m_bMayDrag) return;
  setFocus(Qt::MouseFocusReason);
  const int row = RowFromPoint(event->position().toPoint());
  // Passing true for rightButton keeps a multiple selection whole when the click lands inside it,
  // so the context menu can act on all those rows.
  if (row >= 0) SelectRowOnClick(row, event->modifiers(), true);
  m_bRightDown = true;
}

void CExpenseListBox::rightButtonUp(QMouseEvent* event) {
  if (!m_bRightDown) return;
  m_bRightDown = false;
  // Moving off the list before letting go cancels the menu.
  if (rect().contains(event->position().toPoint()))
    showContextMenu(event->globalPosition().toPoint() + QPoint(0, 3));
}

void CExpenseListBox::keyPressEvent(QKeyEvent* event) {
  const Qt::KeyboardModifiers mods = event->modifiers();
  if (event->key() == Qt::Key_Delete && (mods & Qt::ShiftModifier)) {
    DeleteSelected(false);
    return;
  }
  const QString text = event->text();
  // Plain typing is passed on as typeChar, with Shift allowed for capitals. A space is neither
  // letter, number, punctuation nor symbol, so it still reaches QListView. The queued call emits
  // the signal only after this key event has been handled.
  if (!(mods & (Qt::ControlModifier | Qt::AltModifier)) && text.size() == 1) {
    const QChar c = text[0];
    if (c.isLetterOrNumber() || c.isPunct() || c.isSymbol()) {
      QMetaObject::invokeMethod(
          this, [this, c] { emit typeChar(c); }, Qt::QueuedConnection);
      return;
    }
  }
  // Copy, cut, paste and undo belong to the desktop program's Edit menu.
  if (event->matches(QKeySequence::Copy) || event->matches(QKeySequence::Cut) ||
      event->matches(QKeySequence::Paste) || event->matches(QKeySequence::Undo)) {
    event->ignore();
    return;
  }
  // The caret is compared before and after because QListView decides which keys move it. Shift
  // keeps the anchor, so a later Shift click still extends from the old start.
  const int before = GetCaretIndex();
  QListView::keyPressEvent(event);
  if (GetCaretIndex() != before) {
    if (!(mods & Qt::ShiftModifier)) m_nAnchor = GetCaretIndex();
    emit selChanged();
  }
}

bool CExpenseListBox::event(QEvent* event) {
  if (event->type() == QEvent::ShortcutOverride) {
    // Shift+Delete is the list's own; the Edit menu's shortcuts go to the program.
    auto* key = static_cast<QKeyEvent*>(event);
    if (key->key() == Qt::Key_Delete && (key->modifiers() & Qt::ShiftModifier)) {
      // Accepting the override makes Qt deliver the key as an ordinary press, which keyPressEvent
      // then handles, instead of triggering a shortcut.
      event->accept();
      return true;
    }
  }
  return QListView::event(event);
}

// ------------------------------------------------------------------ selection on a click

void CExpenseListBox::SelectRowOnClick(int row, Qt::KeyboardModifiers keys, bool rightButton) {
  if (GetSelCount() == 0) return;
  const bool wasSelected = GetSel(row);
  // Saved before the anchor moves to the clicked row, because the Shift branch needs the old one
  // and restores it. Without an anchor the range is the clicked row alone.
  const int oldAnchor = m_nAnchor >= 0 ? m_nAnchor : row;
  SetCaretIndex(row);
  m_nAnchor = row;
  const bool ctrl = keys & Qt::ControlModifier;
  if (keys & Qt::ShiftModifier) {
    const int first = std::min(oldAnchor, row), last = std::max(oldAnchor, row);
    if (!ctrl)
      for (int r : GetSelectedRows())
        if (r < first || r > last) SetSel(r, false);
    for (int r = first; r <= last; ++r) SetSel(r, true);
    m_nAnchor = oldAnchor;
  } else if (!wasSelected) {
    if (!ctrl) DeselectAll();
    SetSel(row, true);
  } else if (ctrl) {
    SetSel(row, false);
  } else if (!rightButton) {
    DeselectAll();
    SetSel(row, true);
  }
  emit selChanged();
}

// ------------------------------------------------------------------ in-place edits

QPoint CExpenseListBox::menuPoint(int row, int x) const {
  // QRect::bottom() is the last pixel line inside the row, so +1 steps just below it and +3 leaves
  // a small gap.
  return viewport()->mapToGlobal(QPoint(x, GetItemRect(row).bottom() + 1 + 3));
}

// Works on the row passed in, not on m_nEditRow. CompareRecords does not look at the note, so the
// row is only repainted, not sorted again.
void CExpenseListBox::editNote(int row) {
  CExpenseRecord* record = GetRecord(row);
  if (!record) return;
  CNoteEditDlg dialog(DeskcoreString(IDS_NOTE), mainWindow());
  dialog.m_strNote = record->GetNote();
  if (dialog.DoModal() != platform::IDOK) return;
  record->SetNote(dialog.m_strNote);
  InvalidateRow(row);
  postSignal(&CExpenseListBox::showCurrent);
}

void CExpenseListBox::showCurrencyMenu(int row, const QPoint& at) {
  CExpenseRecord* record = GetRecord(row);
  const rectables::CExpenseTable* table = m_pDoc ? m_pDoc->GetExpenseTable() : nullptr;
  if (!record || !table || !m_pCurrencyCombo) return;
  QMenu menu(this);
  for (int i = 0; i < m_pCurrencyCombo->count(); ++i) {
    const int index = m_pCurrencyCombo->itemData(i).toInt();
    rectables::CCurInfo info;
    // Currencies that cannot be looked up or have no country text are left out. The ids keep
    // counting combo entries, so a gap does not shift the later ones.
    if (table->GetCurrencyInfo(index, info) != 0 || info.GetCountryString().isEmpty()) continue;
    QAction* item =
        menu.addAction(info.GetSymbolString() + QStringLiteral(" (") + info.GetCountryString() + u')');
    // The id carries the position in the combo box, which is what OnCurrencyChosen expects, not
    // the currency index kept as item data.
    item->setData(ID_EXPLIST_CURRENCY_FIRST + static_cast<uint32_t>(i));
    item->setCheckable(true);
    item->setChecked(index == record->GetCurrency());
  }
  if (const uint32_t id = expbook::RunPopup(menu, menuPoint(row, at.x()))) platform::ExecuteCommand(this, id);
}

void CExpenseListBox::showTypeMenu(int row, const QPoint& at) {
  CExpenseRecord* record = GetRecord(row);
  const rectables::CExpenseTable* table = m_pDoc ? m_pDoc->GetExpenseTable() : nullptr;
  if (!record || !table || !m_pTypeCombo) return;
  QMenu menu(this);
  for (int i = 0; i < m_pTypeCombo->count(); ++i) {
    const int type = m_pTypeCombo->itemData(i).toInt();
    QAction* item = menu.addAction(table->GetExpenseTypeString(type));
    // Unlike the currency menu, the id carries the type value itself, so OnTypeChosen needs no
    // combo lookup.
    item->setData(ID_EXPLIST_TYPE_FIRST + static_cast<uint32_t>(type));
    item->setCheckable(true);
    item->setChecked(type == record->GetExpenseType());
  }
  if (const uint32_t id = expbook::RunPopup(menu, menuPoint(row, at.x()))) platform::ExecuteCommand(this, id);
}

// Stores the currency and rewrites the amount text for that currency's language. No exchange rate
// is involved. The sort keys are untouched, so the row keeps its place.
void CExpenseListBox::OnCurrencyChosen(int entry) {
  CExpenseRecord* record = GetRecord(m_nEditRow);
  const rectables::CExpenseTable* table = m_pDoc ? m_pDoc->GetExpenseTable() : nullptr;
  if (!record || !table || !m_pCurrencyCombo || entry >= m_pCurrencyCombo->count()) return;
  const int currency = m_pCurrencyCombo->itemData(entry).toInt();
  if (currency == record->GetCurrency()) return;
  record->SetCurrency(currency);
  rectables::CCurInfo info;
  table->GetCurrencyInfo(currency, info);
  record->SetAmount(FormatAmount(record->GetAmount(), static_cast<unsigned>(info.GetLangID()), 7, 1));
  InvalidateRow(m_nEditRow);
  postSignal(&CExpenseListBox::selChanged);
  postSignal(&CExpenseListBox::showCurrent);
}

void CExpenseListBox::OnTypeChosen(int type) {
  CExpenseRecord* record = GetRecord(m_nEditRow);
  const rectables::CExpenseTable* table = m_pDoc ? m_pDoc->GetExpenseTable() : nullptr;
  if (!record || !table || type == record->GetExpenseType()) return;
  const int old = record->GetExpenseType();
  record->SetExpenseType(type);
  // Shared by both switches to and from distance; other type changes leave the amount text as it
  // is.
  auto rewriteAmount = [&](int currency) {
    rectables::CCurInfo info;
    table->GetCurrencyInfo(currency, info);
    record->SetAmount(FormatAmount(record->GetAmount(), static_cast<unsigned>(info.GetLangID()), 7, 1));
    postSignal(&CExpenseListBox::selChanged);
    postSignal(&CExpenseListBox::showCurrent);
  };
  if (type == rectables::kDistanceType) {
    // The record's stored currency is left alone, since AmountCurrency ignores it for this type.
    rewriteAmount(rectables::kDistanceCurrency);
  } else if (old == rectables::kDistanceType) {
    int currency = table->GetDefaultCurrency();
    // A default outside the accepted range falls back to 0. With 20 standard currencies, 23 is
    // still accepted and 24 becomes 0.
    if (currency < 0 || currency > table->GetStandardCurrencyCount() + 3) currency = 0;
    record->SetCurrency(currency);
    rewriteAmount(currency);
  }
  ResortEditedRow();
}

void CExpenseListBox::OnDateEdit() {
  CExpenseRecord* record = GetRecord(m_nEditRow);
  if (!record) return;
  const platform::TimeValue old = record->GetDate();
  // An expense marked as having no date opens the picker on today instead of on the marker date.
  CDayPickerDlg dialog(old == rectables::maxDate() ? platform::currentTime() : old, nullptr);
  if (dialog.DoModal() != platform::IDOK) return;
  // The day is stored as its last second, 23:59:59 local time. Confirming the same day therefore
  // counts as no change only if the old value had that time too.
  const platform::TimeValue chosen =
      platform::makeLocal(dialog.m_nYear, dialog.m_nMonth, dialog.m_nDay, 23, 59, 59);
  if (chosen == old) return;
  // The last day the desktop keeps is also the mark of "no date": it cannot be chosen.
  if (chosen >= rectables::maxDate()) {
    platform::AfxMessageBox(DeskcoreString(IDS_INVALID_DATE), platform::MB_OK | platform::MB_ICONEXCLAMATION);
    return;
  }
  record->SetDate(chosen);
  ResortEditedRow();
}

// Type and date are sort keys, so after a change the record is taken out and inserted again. The
// same object moves through the unique_ptr, but its row number may differ, so selection, caret and
// m_nEditRow must all be set from the value AddSorted returns.
void CExpenseListBox::ResortEditedRow() {
  std::unique_ptr<CExpenseRecord> record = TakeRow(m_nEditRow);
  if (!record) return;
  const int row = AddSorted(std::move(record));
  DeselectAll();
  SetSel(row, true);
  SetCaretIndex(row);
  m_nEditRow = row;
  postSignal(&CExpenseListBox::selChanged);
  postSignal(&CExpenseListBox::showCurrent);
}

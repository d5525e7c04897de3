// The expense view's find: one record matcher over amount, vendor, city, attendees and
// note, used by the view's own find dialog (this list, then the other categories) and by
// the desktop program's find across modules; go-to of a found record; the drag targets'
// double click.
#include <QMessageBox>
#include <QTextCursor>

#include "deskcore/currency.h"
#include "deskcore/globalfind.h"
#include "deskcore/strings.h"
#include "deskcore/textutil.h"
#include "deskcore/ui/bitmapbutton.h"
#include "deskcore/ui/categorycombo.h"
#include "deskcore/ui/findreplacedlg.h"
#include "deskcore/ui/orvoedit.h"
#include "expbook/amountedit.h"
#include "expbook/expensedoc.h"
#include "expbook/expenseview.h"
#include "expbook/listformat.h"
#include "expbook/strings.h"
#include "platform/messagebox.h"
#include "platform/resources.h"
#include "rectables/expense.h"
#include "waitcursor.h"

using rectables::CExpenseRecord;

namespace {

// The fields in the matcher's order.
constexpr int kFindFields[] = {CExpenseView::IDC_AMOUNT, CExpenseView::IDC_VENDOR, CExpenseView::IDC_CITY,
                               CExpenseView::IDC_ATTENDEES, CExpenseView::IDC_NOTE};

}  // namespace

// The search runs through kFindFields from m_nFindField on, and start counts only in that first
// field. A hit stores its field in m_nFindField and returns the position in the whole field text,
// which is what lets FindInList go on from there. On -1 m_nFindField stays as it was, so callers
// that want a full search set it to IDC_AMOUNT first.
int CExpenseView::MatchRecord(const CExpenseRecord& record, const QString& text, int matchCase,
                              int wholeWords, int start) {
  const rectables::CExpenseTable* table = hasTable() ? GetDocument()->GetExpenseTable() : nullptr;
  if (!table || text.isEmpty()) return -1;
  auto fieldText = [&](int id) -> QString {
    switch (id) {
      case IDC_AMOUNT:
        // As the details pane shows it.
        return expbook::AmountForEdit(record.GetAmount());
      case IDC_VENDOR:
        return record.GetVendor();
      case IDC_CITY:
        return record.GetCity();
      case IDC_ATTENDEES:
        return record.GetAttendees();
      default:
        return record.GetNote();
    }
  };
  // With m_nFindField at IDC_CITY first becomes 2: city is searched from start, attendees and note
  // from 0, amount and vendor not at all.
  size_t first = 0;
  while (first < std::size(kFindFields) && kFindFields[first] != m_nFindField) ++first;
  // A control that is not a find field would leave nothing to search, so the search begins at the
  // amount.
  if (first == std::size(kFindFields)) first = 0;
  for (size_t i = first; i < std::size(kFindFields); ++i) {
    const QString field = fieldText(kFindFields[i]);
    // A start past the end is cut to the field's length: 9 in a field of five characters gives 5,
    // an empty rest, and the search moves on to the next field.
    const int from = i == first ? std::clamp(start, 0, static_cast<int>(field.size())) : 0;
    const int at = CompareStrings(text, field.mid(from), matchCase, wholeWords, from > 0 ? 1 : 0);
    if (at >= 0) {
      m_nFindField = kFindFields[i];
      // The position found counts from the cut. In "Cab to Cab" with from 3 the second "Cab" is at
      // 4 of the rest, so 7 is returned.
      return at + from;
    }
  }
  return -1;
}

// A result of 1 means that the caller must stop: either a match is shown, or the edited details
// could not be saved. Only 0 means that no row from the start row down matched; the search does
// not wrap to the top.
int CExpenseView::FindInList(int matchCase, int wholeWords, int newSearch) {
  if (m_bDirty && !SaveDetails()) return 1;
  expbook::WaitCursor wait;
  // A repeated find goes on behind the selection, which is where the last match was marked. A
  // control that is no COrvoEdit leaves the offset at 0.
  int offset = 0;
  if (auto* field = qobject_cast<COrvoEdit*>(platform::findControl(this, m_nFindField)))
    offset = field->textCursor().selectionEnd();
  int startRow = m_nCurrentRow;
  if (newSearch) {
    offset = 0;
    m_nFindField = IDC_AMOUNT;
    startRow = 0;
  }
  // No current row, such as -1, means a start at the top.
  if (startRow < 0 || startRow >= m_list->GetCount()) startRow = 0;
  for (int row = startRow; row < m_list->GetCount(); ++row) {
    const CExpenseRecord* record = m_list->GetRecord(row);
    const int at = record ? MatchRecord(*record, m_strFindText, matchCase, wholeWords, offset) : -1;
    // The start field and offset belong to the first row only. Without this reset the next row
    // would be searched from the middle, and matches in its earlier fields would be missed.
    if (at < 0) {
      m_nFindField = IDC_AMOUNT;
      offset = 0;
      continue;
    }
    if (row != m_nCurrentRow) {
      m_list->DeselectAll();
      ShowRow(row);
      SyncCurrentRow();
    } else {
      ShowRow(row);
    }
    EnterDetailsMode();
    // With m_bDirty set, the next FindInList goes through SaveDetails before it searches.
    m_bDirty = true;
    auto* field = qobject_cast<COrvoEdit*>(platform::findControl(this, m_nFindField));
    if (field) {
      // The field is filled by now; the match is selected in it.
      field->setFocus();
      QTextCursor cursor = field->textCursor();
      // Both ends are cut to the text in the control, since QTextCursor ignores a position out of
      // range. The anchor goes to the start and the cursor to the end, so selectionEnd gives the
      // next find its offset.
      cursor.setPosition(std::min(at, static_cast<int>(field->toPlainText().size())));
      cursor.setPosition(std::min(at + static_cast<int>(m_strFindText.size()),
                                  static_cast<int>(field->toPlainText().size())),
                         QTextCursor::KeepAnchor);
      // textCursor() returns a copy, so the selection shows only once it is set back.
      field->setTextCursor(cursor);
      field->ensureCursorVisible();
    }
    // The id is copied because m_nFindField can change before the queued call runs.
    const int id = m_nFindField;
    QMetaObject::invokeMethod(
        this, [this, id] { OnMessage(WM_EXPVIEW_FOCUSFIELD, static_cast<platform::WPARAM>(id), 0); },
        Qt::QueuedConnection);
    return 1;
  }
  return 0;
}

// The table is scanned only to learn whether a category holds a match. The category is then shown
// and FindInList searches its rows from the top, so that the matches come in the list's order.
int CExpenseView::FindInOtherCategories(int matchCase, int wholeWords) {
  rectables::CExpenseTable* table = hasTable() ? GetDocument()->GetExpenseTable() : nullptr;
  if (!table) return 0;
  const int shownRow = m_showCategory->currentIndex();
  // While the start category is still shown, the walk begins at the top of the combo; later it
  // goes on below the category shown. If the first hit was in row 1, the next call starts at row
  // 2.
  int row = GetCategory() == m_nFindStartCategory ? 0 : shownRow + 1;
  for (; row < m_showCategory->count() - 1; ++row) {
    const int category = m_showCategory->GetID(row);
    // The start category has been searched by FindInList before this is called.
    if (category == m_nFindStartCategory || category == 16) continue;
    CExpenseRecord record(table, 1);
    rectables::CExpenseIterator it(table);
    bool found = false;
    for (long rc = it.FindFirst(record, 1); rc == 0 && !found; rc = it.FindNext(record, 1)) {
      if (record.IsArchived() || record.GetCategoryId() != category) continue;
      if (record.IsPrivate() && m_list->m_bHidePrivate) continue;
      // A match leaves its field in m_nFindField, and MatchRecord starts there, so it is set back
      // for each record.
      m_nFindField = IDC_AMOUNT;
      found = MatchRecord(record, m_strFindText, matchCase, wholeWords, 0) >= 0;
    }
    if (!found) continue;
    m_showCategory->setCurrentIndex(row);
    OnCategoryChange();
    return FindInList(matchCase, wholeWords, 1);
  }
  return 0;
}

void CExpenseView::OnFind() {
  // One find dialog at a time: a second Find brings the open one to the front.
  if (m_pFindDlg) {
    m_pFindDlg->activateWindow();
    m_pFindDlg->setFocus();
    return;
  }
  auto* dialog = new COrvoFindReplaceDlg;
  m_pFindDlg = dialog;
  connect(dialog, &COrvoFindReplaceDlg::findReplace, this, [this] { OnFindReplace(); });
  QString title;
  {
    platform::ResourceScope scope(&expbook::Resources());
    title = expbook::String(IDS_EXP_FIND_TITLE);
  }
  dialog->Create(true, QString(), QString(),
                 COrvoFindReplaceDlg::FR_DOWN | COrvoFindReplaceDlg::FR_HIDEUPDOWN, this);
  dialog->setWindowTitle(title);
  // With the remembered text empty, the first find from this dialog counts as a new search.
  m_strFindText.clear();
  m_nFindField = IDC_AMOUNT;
}

void CExpenseView::OnFindReplace() {
  COrvoFindReplaceDlg* dialog = m_pFindDlg;
  if (!dialog) return;
  // The closing dialog reports here too. Clearing m_pFindDlg lets OnFind open a new one.
  if (dialog->IsTerminating()) {
    if (m_note->textCursor().hasSelection()) {
      QTextCursor cursor = m_note->textCursor();
      cursor.clearSelection();
      m_note->setTextCursor(cursor);
      m_note->ensureCursorVisible();
      m_btnNote->setFocus();
    }
    m_pFindDlg = nullptr;
    return;
  }
  if (!dialog->FindNext()) return;
  const QString text = dialog->GetFindString();
  if (text.isEmpty()) return;
  const int matchCase = dialog->MatchCase() ? 1 : 0;
  const int wholeWords = dialog->MatchWholeWord() ? 1 : 0;
  // Only a changed text starts a new search; changing just the case or whole word option goes on
  // from the current match. The category shown now is remembered, so that the search of the others
  // can leave it out.
  const bool newSearch = text != m_strFindText;
  if (newSearch) {
    m_strFindText = text;
    m_nFindStartCategory = GetCategory();
  }
  // This also ends the find when the details could not be saved, so no "not found" message appears
  // then.
  if (FindInList(matchCase, wholeWords, newSearch ? 1 : 0)) return;
  if (m_nFindStartCategory != 16 && FindInOtherCategories(matchCase, wholeWords)) return;
  QString message;
  {
    platform::ResourceScope scope(&expbook::Resources());
    message = newSearch ? expbook::FormatString(IDS_EXP_NOT_FOUND, {text})
                        : DeskcoreString(IDS_NO_MORE_OCCURRENCES).arg(text);
  }
  dialog->SetErrorText(message);
  // The call is queued with the dialog as its context, so Qt drops it if the dialog is gone by
  // then.
  QMetaObject::invokeMethod(
      dialog,
      [dialog] { dialog->OnMessage(platform::WM_COMMAND, COrvoFindReplaceDlg::kTextNotFoundCommand, 0); },
      Qt::QueuedConnection);
  // After the message the same text counts as new, so another Find starts again from the top of
  // the list.
  m_strFindText.clear();
}

// ------------------------------------------------------------------ the program's find

void CExpenseView::ResetGlobalFind() { m_nGlobalFindPos = 0; }

// Each call returns one record and remembers where to go on; 0 means no further match.
// ResetGlobalFind starts the walk over. The details are left first, so that edits are saved before
// the table is read.
int CExpenseView::GlobalFind(CGlobalFindInfo* info, const QString& text, int matchCase, int wholeWords) {
  LeaveDetailsModeSaving();
  rectables::CExpenseTable* table = hasTable() ? GetDocument()->GetExpenseTable() : nullptr;
  if (!table || !info) return 0;
  rectables::CExpenseIterator it(table);
  CExpenseRecord record(table, 1);
  for (long position = m_nGlobalFindPos; position < table->GetRecordCount(); ++position) {
    if (it.GetAt(record, position) != rectables::RT_OK) break;
    if (record.IsArchived() || record.IsDeleted() || (record.IsPrivate() && m_list->m_bHidePrivate)) continue;
    // Every record is searched from the amount, and one with matches in several fields is still
    // reported once.
    m_nFindField = IDC_AMOUNT;
    if (MatchRecord(record, text, matchCase, wholeWords, 0) < 0) continue;
    info->m_lItemId = position;
    QString type = table->GetExpenseTypeString(record.GetExpenseType());
    // Only the part before a carriage return is kept. Without one indexOf gives -1, and left(-1)
    // returns the whole string.
    info->m_strText = type.left(type.indexOf(u'\r'));
    rectables::CCurInfo currency = expbook::AmountCurrencyInfo(record, *table);
    info->m_strDetail = FormatAmount(record.GetAmount(), static_cast<unsigned>(currency.GetLangID()), 7, 0);
    // A hit at position 4 stores 5, so the next call does not find the same record again.
    m_nGlobalFindPos = static_cast<int>(position) + 1;
    return 1;
  }
  return 0;
}

int CExpenseView::GotoItem() {
  ensureListFilled();
  int result = 0;
  rectables::CExpenseTable* table = hasTable() ? GetDocument()->GetExpenseTable() : nullptr;
  const long position = GetGotoItem();
  CExpenseRecord record(table, 1);
  if (table && position >= 0 &&
      rectables::CExpenseIterator(table).GetAt(record, position) == rectables::RT_OK) {
    // The record must be in the list to be selected, so its category is shown first where another
    // one is on view.
    if (GetCategory() != 16 && GetCategory() != record.GetCategoryId()) {
      m_showCategory->SelCatID(record.GetCategoryId());
      OnCategoryChange();
    }
    for (int row = 0; row < m_list->GetCount(); ++row) {
      const CExpenseRecord* shown = m_list->GetRecord(row);
      // List rows are sorted and filtered, so the record is recognised by its table position, not
      // by its row.
      if (!shown || shown->GetOffset() != position) continue;
      m_list->DeselectAll();
      m_list->SetSel(row, true);
      m_list->SetCaretIndex(row);
      SyncCurrentRow();
      m_nFindField = IDC_AMOUNT;
      m_strFindText = GetFindText();
      // With newSearch 0 the search starts at the row just selected. Its result is not needed: the
      // record is shown even if the text is no longer in it.
      FindInList(IsFindMatchCase(), IsFindWholeWord(), 0);
      result = 1;
      break;
    }
  }
  // The request is cleared whether or not the record was found, so that it is not carried out
  // twice.
  SetGotoItem(-1, QString());
  return result;
}

// ------------------------------------------------------------------ drag targets

void CExpenseView::OnTargetDoubleClick(CDragReceptacle* target) {
  // With edited details open, the double click only beeps and starts nothing.
  if (m_bDirty) {
    platform::MessageBeep(0);
    return;
  }
  expbook::WaitCursor wait;
  if (target->GetAppName() == QStringLiteral("CLIPBOARD"))
    ActivateClipboardViewer(m_list->GetSelCount());
  else
    target->StartApplication();
}

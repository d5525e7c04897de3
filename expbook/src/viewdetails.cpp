// The expense view's details pane: the edit buffer, filling it from a row, starting a new
// expense, saving it back into the table, the date checks, the type rule for distance
// entries, the note and attendees editors, and the list and details modes.
#include <QApplication>
#include <QCollator>
#include <QScrollBar>
#include <QTextBlock>

#include "deskcore/currency.h"
#include "deskcore/intltime.h"
#include "deskcore/strings.h"
#include "deskcore/ui/categorycombo.h"
#include "deskcore/ui/customcheck.h"
#include "deskcore/ui/daypickerdlg.h"
#include "deskcore/ui/editdate.h"
#include "deskcore/ui/noteeditdlg.h"
#include "deskcore/ui/orvocombo.h"
#include "deskcore/ui/orvoedit.h"
#include "expbook/amountedit.h"
#include "expbook/expensedoc.h"
#include "expbook/expenseview.h"
#include "expbook/listformat.h"
#include "expbook/strings.h"
#include "platform/messagebox.h"
#include "platform/resources.h"
#include "platform/ui/application.h"
#include "rectables/expense.h"

using rectables::CExpenseRecord;

namespace {

// The last second of today in local time, the form in which endOfDay also leaves a date. Two dates
// on the same day thus compare equal whatever the hour they came from.
platform::TimeValue todayAtEnd() {
  const platform::LocalParts now = platform::splitLocal(platform::currentTime());
  return platform::makeLocal(now.year, now.month, now.day, 23, 59, 59);
}

// The same day at 23:59:59, as every path of the module stores dates.
platform::TimeValue endOfDay(platform::TimeValue time) {
  const platform::LocalParts p = platform::splitLocal(time);
  return platform::makeLocal(p.year, p.month, p.day, 23, 59, 59);
}

QString shortDate(platform::TimeValue time) { return CIntlTime(time).FormatDate(SHORT_DATE); }
QString weekdayName(platform::TimeValue time) { return CIntlTime(time).FormatDate(DAY_NAME); }

// Finds the row whose item data equals the value, or -1, which setCurrentIndex takes as no choice.
// Rows follow the display order and codes the table, so the two must not be mixed.
int rowOfData(const QComboBox* combo, int value) {
  for (int i = 0; i < combo->count(); ++i)
    if (combo->itemData(i).toInt() == value) return i;
  return -1;
}

QWidget* mainWindow() {
  platform::Application* app = platform::Application::instance();
  return app ? app->mainWindow() : nullptr;
}

}  // namespace

// ------------------------------------------------------------------ the buffer

void CExpenseView::UpdateData(bool save) {
  // Saving copies controls to members, otherwise members go to the controls. Currency is kept as
  // its code but type and payment as combo rows, so those two members lose their meaning when
  // their combo is refilled.
  if (save) {
    m_nCurrency = m_currency->currentIndex() >= 0 ? m_currency->currentData().toInt() : -1;
    m_nTypeRow = m_type->currentIndex();
    m_nPaymentRow = m_payment->currentIndex();
    m_strAmount = m_amount->GetWindowText();
    m_strDate = m_date->GetWindowText();
    m_strWeekday = m_weekday->GetWindowText();
    m_strVendor = m_vendor->GetWindowText();
    m_strCity = m_city->GetWindowText();
    m_strAttendees = m_attendees->GetWindowText();
    m_strNote = m_note->GetWindowText();
    m_bPrivate = m_private->isChecked() ? 1 : 0;
    return;
  }
  m_currency->setCurrentIndex(rowOfData(m_currency, m_nCurrency));
  // A row beyond the combo's end, left from an earlier filling, shows as no choice.
  m_type->setCurrentIndex(m_nTypeRow < m_type->count() ? m_nTypeRow : -1);
  m_payment->setCurrentIndex(m_nPaymentRow < m_payment->count() ? m_nPaymentRow : -1);
  auto set = [](COrvoEdit* edit, const QString& text) {
    if (edit->GetWindowText() != text) edit->SetWindowText(text);
  };
  set(m_amount, m_strAmount);
  set(m_date, m_strDate);
  set(m_weekday, m_strWeekday);
  set(m_vendor, m_strVendor);
  set(m_city, m_strCity);
  set(m_attendees, m_strAttendees);
  set(m_note, m_strNote);
  m_private->setChecked(m_bPrivate != 0);
}

// Codes without a name are skipped, so a row can differ from its code: if code 2 has no name, code
// 3 may sit in row 2. The code is therefore stored as item data and read back through
// currentTypeCode.
void CExpenseView::fillTypeCombo() {
  m_type->clear();
  const rectables::CExpenseTable* table = hasTable() ? GetDocument()->GetExpenseTable() : nullptr;
  if (!table) return;
  for (int code = 0; code < table->GetExpenseTypeCount(); ++code) {
    const QString name = table->GetExpenseTypeString(code);
    if (name.isEmpty()) continue;
    const int row = m_type->AddString(name);
    if (row >= 0) m_type->setItemData(row, code);
  }
  m_type->setCurrentIndex(-1);
}

void CExpenseView::fillPaymentCombo() {
  m_payment->clear();
  const rectables::CExpenseTable* table = hasTable() ? GetDocument()->GetExpenseTable() : nullptr;
  if (!table) return;
  // The payments but the last in sorted order, the last ("Unfiled" kind) at the end.
  const int n = table->GetPaymentTypeCount();
  // Only codes 0 to n - 2 are sorted; with 5 payments, 0 to 3 are ordered by name and 4 is
  // appended afterwards. Names are compared by the locale's rules without regard to case.
  std::vector<int> codes;
  for (int code = 0; code + 1 < n; ++code) codes.push_back(code);
  QCollator collator;
  collator.setCaseSensitivity(Qt::CaseInsensitive);
  std::stable_sort(codes.begin(), codes.end(), [&](int a, int b) {
    return collator.compare(table->GetPaymentTypeString(a), table->GetPaymentTypeString(b)) < 0;
  });
  codes.push_back(n - 1);
  for (int code : codes) m_payment->addItem(table->GetPaymentTypeString(code), code);
  m_payment->setCurrentIndex(-1);
}

// Refilling changes which rows exist, so the payment row is looked up again and set to the
// default. A caller wanting another payment sets the row afterwards, as FillDetails does.
void CExpenseView::refillPayment() {
  fillPaymentCombo();
  m_nPaymentRow = paymentRowOf(rectables::kDefaultPayment);
  m_payment->setCurrentIndex(m_nPaymentRow);
  m_payment->setEnabled(true);
  m_bPaymentFilled = true;
}

int CExpenseView::typeRowOf(int type) const { return rowOfData(m_type, type); }
int CExpenseView::paymentRowOf(int payment) const { return rowOfData(m_payment, payment); }

int CExpenseView::currentTypeCode() const {
  return m_nTypeRow >= 0 && m_nTypeRow < m_type->count() ? m_type->itemData(m_nTypeRow).toInt() : -1;
}

// Distance entries have no currency or payment to choose: the distance control takes the
// currency's place and the payment combo is emptied and disabled. m_bPaymentFilled remembers that
// state, so switching between two ordinary types keeps the payment already chosen.
void CExpenseView::applyTypeRule(bool distance) {
  m_bTypeIsDistance = distance;
  if (distance) {
    m_currency->hide();
    m_distance->setVisible(m_bCurrencyControls);
    if (m_bPaymentFilled) {
      m_payment->clear();
      m_payment->setEnabled(false);
      m_bPaymentFilled = false;
    }
    m_nPaymentRow = -1;
  } else {
    m_currency->setVisible(m_bCurrencyControls);
    m_distance->hide();
    if (!m_bPaymentFilled) refillPayment();
  }
}

// A negative time or maxDate stands for no date and leaves both texts empty. Only the buffer
// changes here; callers bring it to the controls.
void CExpenseView::setDateTexts(platform::TimeValue time) {
  if (time < 0 || time == rectables::maxDate()) {
    m_strDate.clear();
    m_strWeekday.clear();
    return;
  }
  m_strDate = shortDate(time);
  m_strWeekday = weekdayName(time);
}

void CExpenseView::scrollToFirstText(COrvoEdit* edit) {
  // The first line holding something other than blanks and line breaks goes to the top.
  QTextBlock block = edit->document()->firstBlock();
  int line = 0;
  for (; block.isValid(); block = block.next(), ++line)
    if (!block.text().trimmed().isEmpty()) break;
  // A text with no visible characters runs the loop to its end, so the position goes back to the
  // top.
  if (!block.isValid()) line = 0;
  edit->verticalScrollBar()->setValue(line);
}

// ------------------------------------------------------------------ fill, clear, new

void CExpenseView::FillDetails(int row) {
  // Callers set m_nCurrentRow themselves. The row of an unsaved new expense has no record, so the
  // call returns and what was typed in the pane stays.
  const CExpenseRecord* record = m_list->GetRecord(row);
  const rectables::CExpenseTable* table = hasTable() ? GetDocument()->GetExpenseTable() : nullptr;
  if (!record || !table) return;
  m_nCurrency = record->GetCurrency();
  // The stored amount is kept beside the form shown for editing. SaveDetails compares the two to
  // learn whether the person changed it.
  m_strFilledAmount = record->GetAmount();
  m_strAmount = expbook::AmountForEdit(m_strFilledAmount);
  m_nTypeRow = typeRowOf(record->GetExpenseType());
  m_nDetailsCategory = record->GetCategoryId();
  m_detailsCategory->SelCatID(m_nDetailsCategory);
  // The type rule comes before the payment lookup below, because it may empty or refill the
  // payment combo and a row found earlier would be wrong.
  applyTypeRule(record->GetExpenseType() == rectables::kDistanceType);
  setDateTexts(record->GetDate());
  if (record->GetDate() == rectables::maxDate())
    m_date->SetBlank();
  else
    m_date->SetDate(record->GetDate());
  m_nPaymentRow = m_bPaymentFilled ? paymentRowOf(record->GetPaymentType()) : -1;
  m_strVendor = record->GetVendor();
  m_strCity = record->GetCity();
  m_strAttendees = record->GetAttendees();
  m_strNote = record->GetNote();
  m_bPrivate = record->IsPrivate() ? 1 : 0;
  UpdateData(false);
  scrollToFirstText(m_note);
  scrollToFirstText(m_attendees);
}

// Empties the buffer and the controls and ends with no current row. It does not touch m_bDirty,
// which stays with the caller.
void CExpenseView::ClearDetails() {
  m_nCurrency = -1;
  m_nTypeRow = -1;
  m_nPaymentRow = -1;
  m_strAmount.clear();
  m_strDate.clear();
  m_strWeekday.clear();
  m_strVendor.clear();
  m_strCity.clear();
  m_strAttendees.clear();
  m_strNote.clear();
  m_strFilledAmount.clear();
  m_bPrivate = 0;
  m_detailsCategory->setCurrentIndex(-1);
  m_currency->setCurrentIndex(-1);
  UpdateData(false);
  m_nCurrentRow = -1;
}

// Starts an expense as a list row without a record; SaveDetails creates the record. Pending edits
// are saved first, and if that fails nothing new is started. Callers such as TypeChar read
// m_bDirty afterwards to learn whether it worked.
void CExpenseView::NewExpense() {
  if (m_bDirty && !SaveDetails()) return;
  if (!hasTable()) return;
  const rectables::CExpenseTable* table = GetDocument()->GetExpenseTable();
  m_bPrivate = 0;
  m_nTypeRow = -1;
  // This refills the payment combo if the last entry was a distance, so it has to run before the
  // default payment is looked up.
  applyTypeRule(false);
  m_nPaymentRow = paymentRowOf(rectables::kDefaultPayment);
  m_strAmount.clear();
  m_strFilledAmount.clear();
  m_strVendor.clear();
  m_strCity.clear();
  m_strAttendees.clear();
  m_strNote.clear();
  const int shown = GetCategory();
  // An expense can be stored only under categories 0 to 15, as SaveDetails checks, so a shown
  // value of 16 becomes 0 and a shown 5 stays 5.
  m_nDetailsCategory = shown == 16 ? 0 : shown;
  m_detailsCategory->SelCatID(m_nDetailsCategory);
  const platform::TimeValue today = todayAtEnd();
  m_date->SetDate(today);
  m_nCurrency = table->GetDefaultCurrency();
  setDateTexts(today);
  UpdateData(false);

  const int row = m_list->InsertRow(m_list->GetNewRecordRow(), nullptr);
  m_list->DeselectAll();
  // The current row is set before the amount gets the focus: the FocusIn branch calls
  // EnsureDetailsMode, which would start another expense if it found no row.
  m_nCurrentRow = row;
  ShowRow(row);
  m_amount->setFocus();
  m_bDirty = true;
}

// ------------------------------------------------------------------ save

void CExpenseView::showDateMessage(bool quiet) {
  const QString text = DeskcoreString(IDS_INVALID_DATE);
  if (quiet) {
    // Nothing may wait on the person here (a Vexlink operation): the message comes once
    // the event loop runs again.
    QMetaObject::invokeMethod(
        this, [text] { platform::AfxMessageBox(text, platform::MB_OK | platform::MB_ICONEXCLAMATION); },
        Qt::QueuedConnection);
    return;
  }
  platform::AfxMessageBox(text, platform::MB_OK | platform::MB_ICONEXCLAMATION);
}

// Brings back the date of the record, or today for a new row that has no record yet, and puts the
// focus on the date so it can be entered again.
void CExpenseView::resetDate() {
  const CExpenseRecord* record = m_list->GetRecord(m_nCurrentRow);
  const platform::TimeValue date = record ? record->GetDate() : todayAtEnd();
  if (date == rectables::maxDate())
    m_date->SetBlank();
  else
    m_date->SetDate(date);
  setDateTexts(date);
  m_weekday->SetWindowText(m_strWeekday);
  m_date->setFocus();
}

int CExpenseView::ValidateDetailsDate() {
  platform::TimeValue entered = 0;
  if (m_nCurrentRow < 0 || m_nCurrentRow >= m_list->GetCount()) return 1;
  // The day is also tested at its last second, since that is the value stored: it must stay below
  // maxDate, which marks a blank date.
  if (m_date->GetDateEntered(entered) == 1 && entered != rectables::maxDate() &&
      endOfDay(entered) < rectables::maxDate())
    return 1;
  showDateMessage(false);
  resetDate();
  return 0;
}

// Picks the row to show after one was taken out. The index is kept, so after taking row 3 of 5 the
// former row 4 is shown; after taking row 4, the last, it drops to row 3.
void CExpenseView::clampAndShow() {
  if (m_list->GetCount() == 0) {
    ClearDetails();
    return;
  }
  m_nCurrentRow = std::min(m_nCurrentRow, m_list->GetCount() - 1);
  m_nCurrentRow = std::max(m_nCurrentRow, 0);
  m_list->DeselectAll();
  ShowRow(m_nCurrentRow);
  FillDetails(m_nCurrentRow);
}

// Returns 1 when the caller may go on and 0 when the pane must stay open. Having no current row or
// no table counts as success. m_bDirty is left as it is, so callers clear it once they have seen a
// 1.
int CExpenseView::SaveDetails(bool quiet) {
  if (m_nCurrentRow < 0 || m_nCurrentRow >= m_list->GetCount() || !hasTable()) return 1;
  rectables::CExpenseTable* table = GetDocument()->GetExpenseTable();
  UpdateData(true);
  CExpenseRecord* record = m_list->GetRecord(m_nCurrentRow);

  // Nothing chosen and nothing typed: the expense is dropped.
  if (m_nTypeRow < 0 && m_strAmount.isEmpty() && m_strVendor.isEmpty() && m_strCity.isEmpty() &&
      m_strAttendees.isEmpty() && m_strNote.isEmpty()) {
    // The row leaves the list in either case. A row that was not saved before yields null, and
    // only an existing record is marked deleted before it is released.
    std::unique_ptr<CExpenseRecord> dropped = m_list->TakeRow(m_nCurrentRow);
    if (dropped) dropped->SetStatus(rectables::RS_DELETED);
    clampAndShow();
    return 1;
  }

  platform::TimeValue entered = 0;
  const bool dateOk = m_date->GetDateEntered(entered) == 1 && entered != rectables::maxDate() &&
                      endOfDay(entered) < rectables::maxDate();
  if (!dateOk) {
    resetDate();
    showDateMessage(quiet);
    return 0;
  }

  // The table gets a record only now, after the date has passed, so an abandoned new row leaves
  // nothing behind in it. The list takes ownership, which is why the pointer is read back from it.
  if (!record) {
    auto made = std::make_unique<CExpenseRecord>(table, 1);
    if (table->AppendBlankRecord(*made) != rectables::RT_OK) {
      // The table is full: the pane keeps what was typed, and the person learns why.
      const QString text = expbook::String(IDS_EXP_TABLE_FULL);
      if (quiet)
        QMetaObject::invokeMethod(
            this, [text] { platform::AfxMessageBox(text, platform::MB_OK | platform::MB_ICONEXCLAMATION); },
            Qt::QueuedConnection);
      else
        platform::AfxMessageBox(text, platform::MB_OK | platform::MB_ICONEXCLAMATION);
      return 0;
    }
    m_list->SetRecord(m_nCurrentRow, std::move(made));
    record = m_list->GetRecord(m_nCurrentRow);
  }

  const int category = m_detailsCategory->GetSelID();
  record->SetCategoryId(category >= 0 && category < 16 ? category : m_nDetailsCategory);
  record->SetDate(endOfDay(entered));
  int type = currentTypeCode();
  // The expense is stored even without a type, under kNoTypeChosen, and the buffer's row is moved
  // to match so the combo shows what was saved.
  if (type < 0) {
    type = rectables::kNoTypeChosen;
    m_nTypeRow = typeRowOf(type);
  }
  record->SetExpenseType(type);
  const int currency = m_nCurrency;
  // An unchanged amount keeps its stored text; an edited one is read as digits and one
  // separator, then written with "." as the decimal point.
  QString amount;
  if (!m_strAmount.isEmpty()) {
    if (m_strAmount == expbook::AmountForEdit(m_strFilledAmount)) {
      amount = m_strFilledAmount;
    } else {
      rectables::CCurInfo info;
      // The currency's language tells which separator to expect. A distance entry uses
      // kDistanceCurrency because its currency combo is hidden.
      table->GetCurrencyInfo(type == rectables::kDistanceType ? rectables::kDistanceCurrency : currency,
                             info);
      amount = expbook::AmountFromEdit(m_strAmount, static_cast<unsigned>(info.GetLangID()));
    }
  }
  // Both forms are renewed from the stored text, so saving again without a change takes the
  // unchanged branch above.
  m_strFilledAmount = amount;
  m_strAmount = expbook::AmountForEdit(amount);
  record->SetAmount(amount);
  record->SetCurrency(currency);
  record->SetVendor(m_strVendor);
  record->SetCity(m_strCity);
  record->SetAttendees(m_strAttendees);
  record->SetNote(m_strNote);
  record->SetPrivate(m_bPrivate != 0);
  // This resets only the buffer, after the record has received its currency; the currency combo
  // shows the default if the type is changed back.
  if (type == rectables::kDistanceType) m_nCurrency = table->GetDefaultCurrency();
  const int payment =
      m_nPaymentRow >= 0 ? m_payment->itemData(m_nPaymentRow).toInt() : rectables::kDefaultPayment;
  record->SetPaymentType(type == rectables::kDistanceType && m_nPaymentRow < 0 ? rectables::kDefaultPayment
                                                                               : payment);
  setDateTexts(record->GetDate());

  // The new values may hide the record in the current list or move it. The branches below may
  // release it, so the record pointer must not be used after this point.
  if (!m_list->IsRecordShown(*record)) {
    m_list->TakeRow(m_nCurrentRow);
    clampAndShow();
  } else if (!m_list->IsInSortPosition(m_nCurrentRow)) {
    std::unique_ptr<CExpenseRecord> moved = m_list->TakeRow(m_nCurrentRow);
    const int row = m_list->AddSorted(std::move(moved));
    m_nCurrentRow = row;
    m_list->DeselectAll();
    ShowRow(row);
    m_list->InvalidateRow(row);
  } else {
    m_list->InvalidateRow(m_nCurrentRow);
  }
  // Shows the amount and date in the form they were saved, or the neighbouring row that
  // clampAndShow has loaded.
  UpdateData(false);
  return 1;
}

void CExpenseView::ApplyDetails() {
  if (m_bDirty && !SaveDetails()) return;
  // Cleared before the focus moves, because focusing the list leaves details mode through
  // eventFilter, which would save once more if the flag were still set.
  m_bDirty = false;
  m_list->setFocus();
}

// ------------------------------------------------------------------ modes and rows

void CExpenseView::EnterDetailsMode() {
  m_bDetailsMode = true;
  // A multiple selection is reduced to the edited row: ShowRow selects the current row again after
  // the rest is cleared.
  m_list->DeselectAll();
  if (m_nCurrentRow >= 0) ShowRow(m_nCurrentRow);
  m_list->SetActive(0);
}

void CExpenseView::LeaveDetailsMode() {
  m_bDetailsMode = false;
  m_list->SetActive(1);
}

// With a current row, entering a field is enough to mark it dirty, even before anything is typed.
// Without one a new expense is started.
void CExpenseView::EnsureDetailsMode() {
  if (!m_bDetailsMode) EnterDetailsMode();
  if (m_nCurrentRow >= 0)
    m_bDirty = true;
  else if (!m_bDirty)
    NewExpense();
}

// False means the save failed: the mode and m_bDirty stay as they were, so the person can correct
// the entry.
bool CExpenseView::LeaveDetailsModeSaving() {
  if (!m_bDetailsMode) return true;
  if (m_bDirty && !SaveDetails()) return false;
  LeaveDetailsMode();
  m_bDirty = false;
  return true;
}

void CExpenseView::EditCurrentRow() {
  if (m_nCurrentRow < 0) return;
  EnterDetailsMode();
  m_list->viewport()->update();
  m_bDirty = true;
  m_amount->setFocus();
}

// Brings the current row in line with the list's selection. With nothing selected, the current row
// is kept within the list and selected again, or row 0 is taken if there was none.
void CExpenseView::SyncCurrentRow() {
  const int count = m_list->GetCount();
  if (count == 0) {
    ClearDetails();
    return;
  }
  const std::vector<int> selected = m_list->GetSelectedRows();
  if (selected.empty()) {
    if (m_nCurrentRow >= count) m_nCurrentRow = count - 1;
    if (m_nCurrentRow >= 0) {
      ShowRow(m_nCurrentRow);
    } else {
      m_list->SetSel(0, true);
      m_list->SetCaretIndex(0);
      m_nCurrentRow = 0;
    }
    FillDetails(m_nCurrentRow);
    return;
  }
  // If the current row is still among the selected ones the pane is not refilled, which keeps
  // typed text when the selection only grows.
  if (std::find(selected.begin(), selected.end(), m_nCurrentRow) != selected.end()) return;
  m_nCurrentRow = selected.front();
  FillDetails(m_nCurrentRow);
}

void CExpenseView::RowsRemoved() {
  if (m_list->GetCount() == 0) {
    ClearDetails();
    return;
  }
  m_nCurrentRow = std::min(m_nCurrentRow, m_list->GetCount() - 1);
  if (m_nCurrentRow >= 0) ShowRow(m_nCurrentRow);
  // The row number may now belong to another record. Dropping it makes SyncCurrentRow refill the
  // pane from the row just selected instead of returning early.
  m_nCurrentRow = -1;
  SyncCurrentRow();
}

// Scrolls only if the row is not fully visible, and then leaves one row above it for context: row
// 7 puts row 6 on top. In a view with room for one row, the row itself goes on top.
void CExpenseView::ShowRow(int row) {
  if (row < 0 || row >= m_list->GetCount()) return;
  const QRect item = m_list->GetItemRect(row);
  if (!m_list->viewport()->rect().contains(item)) {
    const int top = m_list->VisibleRows() >= 2 && row > 0 ? row - 1 : row;
    m_list->SetTopIndex(top);
  }
  m_list->SetSel(row, true);
  m_list->SetCaretIndex(row);
}

// Typing in the list starts a new expense with that character. Blanks and control characters are
// ignored, and if no expense was started the character is dropped.
void CExpenseView::TypeChar(QChar c) {
  if (!(c.isLetterOrNumber() || c.isPunct() || c.isSymbol()) || !hasTable()) return;
  EnterDetailsMode();
  m_bDirty = false;
  NewExpense();
  if (!m_bDirty) return;
  // The key goes to the amount as an ordinary key press, so the field applies its own input
  // handling to the first character as well.
  QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(c));
  QApplication::sendEvent(m_amount, &press);
}

// ------------------------------------------------------------------ field events

void CExpenseView::OnTypeChange() {
  const int row = m_type->currentIndex();
  // The old type has to be read before m_nTypeRow changes, since currentTypeCode works from that
  // member.
  const bool wasDistance = currentTypeCode() == rectables::kDistanceType;
  m_nTypeRow = row;
  const bool distance = currentTypeCode() == rectables::kDistanceType;
  if (wasDistance != distance) applyTypeRule(distance);
}

void CExpenseView::OnCurrencyChange() {
  const rectables::CExpenseTable* table = hasTable() ? GetDocument()->GetExpenseTable() : nullptr;
  if (!table) return;
  m_nCurrency =
      m_currency->currentIndex() >= 0 ? m_currency->currentData().toInt() : table->GetDefaultCurrency();
  const QString shown = m_amount->GetWindowText();
  if (shown.isEmpty()) return;
  // The amount is rewritten for the digits of the new currency.
  rectables::CCurInfo info;
  table->GetCurrencyInfo(m_nCurrency, info);
  // The converted amount also becomes the filled one, so SaveDetails sees no further edit and does
  // not convert it again.
  m_strFilledAmount = expbook::AmountFromEdit(shown, static_cast<unsigned>(info.GetLangID()));
  m_strAmount = expbook::AmountForEdit(m_strFilledAmount);
  m_amount->SetWindowText(m_strAmount);
}

void CExpenseView::OnDateKillFocus() {
  const QString text = m_date->GetWindowText();
  int year = 0, month = 0, day = 0;
  CIntlTime parser;
  if (text.isEmpty() ||
      !parser.ParseDateFromFormat(parser.GetDateFormatA(SHORT_DATE), text, '/', year, month, day)) {
    m_weekday->SetWindowText(QString());
    return;
  }
  // Short years are widened in two steps: 85 becomes 1985 and stays, while 24 becomes 1924 and
  // then 2024. Years from 1970 on are left alone.
  if (year < 1900) year += 1900;
  if (year < 1970) year += 100;
  const platform::TimeValue time = platform::makeLocal(year, month, day, 23, 59, 59);
  setDateTexts(time);
  m_date->SetWindowText(m_strDate);
  m_weekday->SetWindowText(m_strWeekday);
}

void CExpenseView::OnDayPicker() {
  UpdateData(true);
  EnsureDetailsMode();
  platform::TimeValue start = todayAtEnd();
  platform::TimeValue entered = 0;
  // The picker opens on the date in the field, or on today if that is missing or blank.
  if (m_date->GetDateEntered(entered) == 1 && entered != rectables::maxDate()) start = endOfDay(entered);
  CDayPickerDlg dialog(start, nullptr);
  if (dialog.DoModal() != platform::IDOK) return;
  const platform::TimeValue chosen =
      platform::makeLocal(dialog.m_nYear, dialog.m_nMonth, dialog.m_nDay, 23, 59, 59);
  m_date->SetDate(chosen);
  setDateTexts(chosen);
  m_weekday->SetWindowText(m_strWeekday);
}

void CExpenseView::OnTextEditor(bool note) {
  EnsureDetailsMode();
  // No current row at this point means a new expense could not be started, so there is nothing to
  // attach the text to.
  if (!m_bDirty && m_nCurrentRow < 0) {
    platform::MessageBeep(0);
    return;
  }
  COrvoEdit* field = note ? m_note : m_attendees;
  QString& text = note ? m_strNote : m_strAttendees;
  text = field->GetWindowText();
  std::unique_ptr<CNoteEditDlg> dialog;
  if (note) {
    dialog = std::make_unique<CNoteEditDlg>(DeskcoreString(IDS_NOTE), mainWindow());
  } else {
    platform::ResourceScope scope(&expbook::Resources());
    dialog = std::make_unique<CAttendeesEditDlg>(expbook::String(IDS_EXP_ATTENDEES), mainWindow());
  }
  dialog->m_strNote = text;
  // On cancel the field is left alone, and the buffer holds the text read from it above. On OK
  // both get the new text; the record receives it with the next SaveDetails.
  if (dialog->DoModal() != platform::IDOK) return;
  text = dialog->m_strNote;
  field->SetWindowText(text);
  scrollToFirstText(field);
}

/*
 * Implements an edit field for a date, which holds its year, month and day as numbers beside the
 * text. When focus leaves, ReadFormat parses the text into the numbers and WriteFormat puts them
 * back in the short date format. The outcome goes out as the dateEntered signal, which the
 * constructor also turns into a message to the nearest parent that takes messages. Key presses and
 * releases are offered to that same target before the edit acts on them. In the parts and in
 * GetDate, -1 means that there is no value.
 */
#include "deskcore/ui/editdate.h"

#include <QDialog>
#include <QKeyEvent>

#include "deskcore/intltime.h"
#include "deskcore/localeformat.h"
#include "deskcore/ui/notifytarget.h"
#include "deskcore/ui/uimessages.h"
#include "deskcore/ui/uistrings.h"
#include "platform/messagebox.h"
#include "rectables/rtypes.h"

using namespace deskcore::ui;

CEditDate::CEditDate(QWidget* parent) : COrvoEdit(parent) {
  connect(this, &CEditDate::dateEntered, this, [this](Entered what, platform::TimeValue value) {
    // One number carries three outcomes: the time for a date, -1 for no date, and 0 for text that
    // couldn't be read.
    const platform::TimeValue sent = what == Entered::Date ? value : what == Entered::NoDate ? -1 : 0;
    platform::SendMessage(NotifyTargetOf(this), WM_EDITDATE_CHANGED, 0, static_cast<platform::LPARAM>(sent));
  });
}

CEditDate::~CEditDate() = default;

void CEditDate::SetBlank() { SetWindowText(m_strBlank); }

int CEditDate::IsBlank() const { return GetWindowText() == m_strBlank ? 1 : 0; }

void CEditDate::SetDate(platform::TimeValue time) {
  // The time is remembered even if it is zero or less and so isn't shown. WriteFormat then uses
  // the current time when it has to replace an invalid date.
  m_lLastSet = time;
  if (time <= 0) return;
  const platform::LocalParts p = platform::splitLocal(time);
  m_nYear = p.year;
  m_nMonth = p.month;
  m_nDay = p.day;
  WriteFormat(1);
}

void CEditDate::SetDate(int year, int month, int day) {
  // This is only a rough range check. 31 February passes it and is caught by WriteFormat, which
  // reports it unless the field is blank.
  if (month < 1 || month > 12 || day < 1 || day > 31) return;
  m_nYear = year;
  m_nMonth = month;
  m_nDay = day;
  WriteFormat(1);
}

bool CEditDate::isValid(const Parts& p) {
  if (p.year < platform::kFirstDesktopYear || p.year > platform::kLastDesktopYear) return false;
  // The month has to be checked before daysInMonth is asked about it.
  if (p.month < 1 || p.month > 12) return false;
  return p.day >= 1 && p.day <= platform::daysInMonth(p.year, p.month);
}

int CEditDate::IsValidDate() const { return isValid({m_nYear, m_nMonth, m_nDay}) ? 1 : 0; }

platform::TimeValue CEditDate::GetDate() const {
  if (!IsValidDate()) return -1;
  return platform::makeLocal(m_nYear, m_nMonth, m_nDay);
}

QString CEditDate::GetDay() const {
  if (IsBlank() || !IsValidDate()) return {};
  CIntlTime t(m_nYear, m_nMonth, m_nDay, 0, 0, 0);
  return t.FormatDate(DAY_NAME);
}

bool CEditDate::parseText(const QString& text, Parts& parts) const {
  const auto parsed = deskcore::localeformat::parseDate(deskcore::localeformat::userLocale(), text);
  if (!parsed) return false;
  int year = parsed->year;
  if (parsed->yearDigits == 0) {
    year = platform::splitLocal(platform::currentTime()).year;
  } else if (parsed->yearDigits <= 2) {
    // Only a year typed short gets a century; a full year is taken as typed.
    if (year < 1900) year += 1900;
    // Two-digit years land between 1970 and 2069: 75 becomes 1975 and stays, while 69 becomes 1969
    // and then 2069.
    if (year < 1970) year += 100;
  }
  parts = Parts{year, parsed->month, parsed->day};
  return true;
}

// Tests the text without touching the parts or the display. On failure value holds maxDate. A
// blank field also gives maxDate, and whether it counts as success depends on m_bAllowBlank.
int CEditDate::GetDateEntered(platform::TimeValue& value) const {
  value = rectables::maxDate();
  if (IsBlank()) return m_bAllowBlank;
  Parts parts;
  if (!parseText(GetWindowText(), parts) || !isValid(parts)) return 0;
  value = platform::makeLocal(parts.year, parts.month, parts.day);
  return 1;
}

// A result of 1 says that the text was blank or could be parsed, not that the date is valid. After
// a blank or unreadable text the three parts are -1.
int CEditDate::ReadFormat() {
  m_nYear = m_nMonth = m_nDay = -1;
  if (IsBlank()) return 1;
  Parts parts;
  if (!parseText(GetWindowText(), parts)) return 0;
  m_nYear = parts.year;
  m_nMonth = parts.month;
  m_nDay = parts.day;
  return 1;
}

// Writes the parts as text. It returns 0 only after it has reported an invalid date and put
// another in its place; with reportError at 0 an invalid date leaves the text alone and still
// gives 1.
int CEditDate::WriteFormat(int reportError) {
  const bool blank = IsBlank();
  // Missing parts are taken from today, but not for a blank field, which would otherwise turn into
  // today's date.
  if (!blank) {
    const platform::LocalParts now = platform::splitLocal(platform::currentTime());
    if (m_nYear == -1) m_nYear = now.year;
    if (m_nMonth == -1) m_nMonth = now.month;
    if (m_nDay == -1) m_nDay = now.day;
  }
  if (IsValidDate()) {
    CIntlTime t(m_nYear, m_nMonth, m_nDay, 0, 0, 0);
    SetWindowText(t.FormatDate(SHORT_DATE));
    return 1;
  }
  if (reportError && !blank) {
    platform::MessageBox(this, LoadUiString(IDS_INVALID_DATE), platform::applicationCaption(),
                         platform::MB_OK | platform::MB_ICONEXCLAMATION);
    const platform::TimeValue shown = m_lLastSet > 0 ? m_lLastSet : platform::currentTime();
    const platform::LocalParts p = platform::splitLocal(shown);
    // The parts follow the date put back, so that they agree with the text.
    m_nYear = p.year;
    m_nMonth = p.month;
    m_nDay = p.day;
    CIntlTime t(p.year, p.month, p.day, 0, 0, 0);
    SetWindowText(t.FormatDate(SHORT_DATE));
    // The date now shown differs from the one that was refused, so listeners are told about the
    // replacement.
    emit dateEntered(Entered::Date, shown);
    selectAll();
    return 0;
  }
  return 1;
}

void CEditDate::reportParts() {
  const platform::TimeValue value = GetDate();
  emit dateEntered(value == -1 ? Entered::NoDate : Entered::Date, value);
}

void CEditDate::showBlankWhenEmpty() {
  if (toPlainText().isEmpty() && !m_strBlank.isEmpty()) {
    SetBlank();
    selectAll();
  }
}

// Translates Qt key codes to Windows virtual key codes, which the key messages carry. Qt::Key_C
// gives 0x41 + 2, or 0x43. A key without an entry gives 0, and no message is sent for it.
int CEditDate::VirtualKey(const QKeyEvent* e) {
  const int key = e->key();
  if (key >= Qt::Key_0 && key <= Qt::Key_9) return 0x30 + (key - Qt::Key_0);
  if (key >= Qt::Key_A && key <= Qt::Key_Z) return 0x41 + (key - Qt::Key_A);
  if (key >= Qt::Key_F1 && key <= Qt::Key_F24) return 0x70 + (key - Qt::Key_F1);
  const bool keypad = e->modifiers() & Qt::KeypadModifier;
  switch (key) {
    case Qt::Key_Backspace:
      return 0x08;
    case Qt::Key_Tab:
    case Qt::Key_Backtab:
      return 0x09;
    case Qt::Key_Return:
    case Qt::Key_Enter:
      return 0x0D;
    case Qt::Key_Shift:
      return 0x10;
    case Qt::Key_Control:
      return 0x11;
    case Qt::Key_Alt:
      return 0x12;
    case Qt::Key_Escape:
      return 0x1B;
    case Qt::Key_Space:
      return 0x20;
    case Qt::Key_PageUp:
      return 0x21;
    case Qt::Key_PageDown:
      return 0x22;
    case Qt::Key_End:
      return 0x23;
    case Qt::Key_Home:
      return 0x24;
    case Qt::Key_Left:
      return 0x25;
    case Qt::Key_Up:
      return 0x26;
    case Qt::Key_Right:
      return 0x27;
    case Qt::Key_Down:
      return 0x28;
    case Qt::Key_Insert:
      return 0x2D;
    case Qt::Key_Delete:
      return 0x2E;
    // Qt uses one code for both plus keys, so the keypad modifier has to tell them apart.
    case Qt::Key_Plus:
      return keypad ? 0x6B : 0xBB;
    case Qt::Key_Minus:
      return keypad ? 0x6D : 0xBD;
    case Qt::Key_Asterisk:
      return 0x6A;
    case Qt::Key_Slash:
      return keypad ? 0x6F : 0xBF;
    case Qt::Key_Comma:
      return 0xBC;
    case Qt::Key_Period:
      return keypad ? 0x6E : 0xBE;
    case Qt::Key_Semicolon:
      return 0xBA;
    case Qt::Key_Equal:
      return 0xBB;
    default:
      return 0;
  }
}

void CEditDate::keyPressEvent(QKeyEvent* e) {
  const int vk = VirtualKey(e);
  // The target claims a key by answering with the number of the message itself. Other answers
  // leave the key to the edit.
  if (vk &&
      platform::SendMessage(NotifyTargetOf(this), WM_EDITDATE_KEYDOWN, static_cast<platform::WPARAM>(vk),
                            0) == static_cast<platform::LRESULT>(WM_EDITDATE_KEYDOWN))
    return;  // the parent claimed the key
  // Enter never reaches the base edit, so it can't put a line break into the date.
  if (e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter) {
    if (parentWidget() && qobject_cast<QDialog*>(window())) e->ignore();  // the dialog's OK
    return;                                                               // else swallowed
  }
  COrvoEdit::keyPressEvent(e);
  // This runs after the base class has changed the text. If the last character was deleted, the
  // blank pattern comes back, selected so that typing replaces it.
  if (e->key() == Qt::Key_Delete || !e->text().isEmpty()) showBlankWhenEmpty();
}

void CEditDate::keyReleaseEvent(QKeyEvent* e) {
  const int vk = VirtualKey(e);
  if (vk && platform::SendMessage(NotifyTargetOf(this), WM_EDITDATE_KEYUP, static_cast<platform::WPARAM>(vk),
                                  0) == static_cast<platform::LRESULT>(WM_EDITDATE_KEYUP))
    return;
  COrvoEdit::keyReleaseEvent(e);
}

void CEditDate::focusInEvent(QFocusEvent* e) {
  COrvoEdit::focusInEvent(e);
  selectAll();
}

void CEditDate::mouseDoubleClickEvent(QMouseEvent* e) {
  COrvoEdit::mouseDoubleClickEvent(e);
  selectAll();
}

void CEditDate::focusOutEvent(QFocusEvent* e) {
  if (!toPlainText().isEmpty()) {
    if (!ReadFormat()) {
      emit dateEntered(Entered::Unreadable, 0);  // no date: the text stays as typed
    } else {
      // No message box appears here. An impossible date keeps its text, and reportParts sends
      // NoDate because GetDate gives -1.
      WriteFormat(0);
      reportParts();
    }
  } else if (m_bAllowBlank || !m_strBlank.isEmpty()) {
    if (!m_bAllowBlank) SetBlank();
    // The field was emptied: it holds no date any more.
    m_nYear = m_nMonth = m_nDay = -1;
    reportParts();
  } else {
    ReadFormat();
    WriteFormat(1);
    reportParts();
  }
  COrvoEdit::focusOutEvent(e);
}

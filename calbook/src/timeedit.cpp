/*
 * Keeps an hour and minutes in step with the typed text. keyPressEvent sends character keys to
 * OnChar, which types them, steps the time or chooses a half of the day. ParseTime follows a typed
 * character, reads the whole text afresh and may rewrite it with a separator; steps and half-day
 * choices write the stored time back through ShowTime. The morning and afternoon flags outlive a
 * single parse, so an hour typed over "3:00 PM" still counts as afternoon.
 */
#include "timeedit.h"

#include <QKeyEvent>

#include "calbookstrings.h"
#include "deskcore/intltime.h"
#include "platform/messagebox.h"

namespace {

// The leading-digits rule: reading stops at the first character that is not a digit.
int LeadingNumber(const QString& text) {
  // The limit keeps the value at 1000009 or less, so a long run of digits cannot overflow. Text
  // without a leading digit gives 0.
  int value = 0;
  for (const QChar c : text) {
    if (!c.isDigit() || value > 100000) break;
    value = value * 10 + c.digitValue();
  }
  return value;
}

bool ShowsNone(const QString& upper) {
  return upper.contains(u'N') || upper.contains(u'O') || upper.contains(u'E');
}

// Can return 60, which ParseTime carries into the hour: 57 gives 55, 58 gives 60.
int RoundToFive(int minutes) {
  const int rest = minutes % 5;
  if (rest == 0) return minutes;
  return rest <= 2 ? minutes - rest : minutes + 5 - rest;
}

void WarningBeep() { platform::MessageBeep(platform::MB_ICONEXCLAMATION); }

}  // namespace

CTimeEdit::CTimeEdit(int afternoonThreshold, int ownerValue, QWidget* parent)
    : COrvoEdit(parent), m_nAfternoonThreshold(afternoonThreshold), m_nOwnerValue(ownerValue) {
  CIntlTime intl;
  m_strSeparator = intl.GetTimeSeperator();
  m_strAccepted = QStringLiteral("0123456789") + m_strSeparator;
  m_b24Hour = intl.Is24HrFormat();
}

CTimeEdit::~CTimeEdit() = default;

void CTimeEdit::SetHourMinute(int hour, int minute, bool show) {
  m_nHour = hour;
  m_nMinutes = minute;
  if (show) ShowTime();
}

void CTimeEdit::SetNoTime() {
  // With both flags clear, the next hour typed falls under the threshold rule again. The stored
  // hour and minutes stay as they were.
  m_bMorning = 0;
  m_bAfternoon = 0;
  SetWindowText(calbook::Text(calbook::IDS_TIME_NONE));
}

bool CTimeEdit::ShowTime() {
  if (m_nHour > 24 || m_nMinutes > 60) return false;
  CIntlTime time(1990, 1, 1, m_nHour, m_nMinutes, 0);
  SetWindowText(time.FormatTime());
  return true;
}

void CTimeEdit::ReplaceText(const QString& text) {
  SetWindowText(text);
  moveCursor(QTextCursor::End);
}

void CTimeEdit::NoteHalfOfDay(const QString& upper) {
  // The half noted first holds: a flag already set keeps the other letter from setting its own.
  if (upper.contains(u'P') && !m_bMorning) m_bAfternoon = 1;
  if (upper.contains(u'A') && !m_bAfternoon) m_bMorning = 1;
}

void CTimeEdit::ParseTime() {
  const QString text = GetWindowText().toUpper();
  const int len = int(text.size());
  const QChar separator = m_strSeparator.isEmpty() ? QChar(u':') : m_strSeparator.at(0);
  const int s = int(text.indexOf(separator));
  m_bSeparator = s >= 0;
  if (len == 0) {
    m_nHour = 0;
    m_nMinutes = 0;
    m_bValid = 0;
    return;
  }
  // "None" leaves the stored values alone, so an hour of -1 survives the parse.
  if (ShowsNone(text)) return;
  NoteHalfOfDay(text);
  // Minutes as they follow a separator: none 0, one digit tens, more the next two.
  const auto minutesAfter = [](const QString& rest) {
    if (rest.isEmpty()) return 0;
    if (rest.size() == 1) return 10 * LeadingNumber(rest);
    return LeadingNumber(rest.left(2));
  };
  if (len == 1) {
    if (text.at(0) == separator) {
      m_bValid = 0;
      SetWindowText(QString());
      return;
    }
    m_nHour = LeadingNumber(text);
    m_nMinutes = 0;
  } else if (s < 0 && len == 2) {
    const int n = LeadingNumber(text);
    if (n <= 12) {
      m_nHour = n;
      m_nMinutes = 0;
    } else if (m_b24Hour && n <= 24) {
      m_nHour = n;
      m_nMinutes = 0;
      m_bSeparator = 0;
    } else {
      // On a 12-hour clock "13" becomes "1:3" and is read as 1:30.
      ReplaceText(text.left(1) + separator + text.mid(1, 1));
      m_nHour = LeadingNumber(text.left(1));
      m_nMinutes = 10 * LeadingNumber(text.mid(1, 1));
      m_bSeparator = 1;
    }
  } else if (s < 0) {
    if (text.contains(u'A') || text.contains(u'M') || text.contains(u'P')) {
      ReplaceText(text.left(1));
      m_nHour = LeadingNumber(text.left(1));
      m_nMinutes = 0;
    } else {
      // "123" becomes "12:3", read as 12:30.
      ReplaceText(text.left(2) + separator + text.mid(2));
      m_nHour = LeadingNumber(text.left(2));
      m_nMinutes = minutesAfter(text.mid(2));
    }
    m_bSeparator = 1;
  } else {
    m_nHour = LeadingNumber(text.left(s));
    m_nMinutes = minutesAfter(text.mid(s + 1));
  }
  // With a threshold of 8 and no flag, 7 becomes 19 and 9 stays 9. With a flag, 12 in the morning
  // becomes 0 and 3 in the afternoon 15.
  if (!m_b24Hour) {
    if (!m_bMorning && !m_bAfternoon) {
      if (m_nHour < m_nAfternoonThreshold) m_nHour += 12;
    } else if (m_bMorning) {
      if (m_nHour >= 12) m_nHour -= 12;
    } else if (m_nHour < 12) {
      m_nHour += 12;
    }
  }
  m_bValid = 1;
  m_nMinutes = RoundToFive(m_nMinutes);
  // 9:58 has been rounded to 9:60 and becomes 10:00 here.
  if (m_nMinutes >= 60) {
    m_nHour += 1;
    m_nMinutes -= 60;
  }
  // Hour and minutes are compared as one number, so 24:00 (2400) falls back to 23:55.
  if (m_nHour * 100 + m_nMinutes > 2355) {
    m_nHour = 23;
    m_nMinutes = 55;
  }
}

void CTimeEdit::StepQuarter(int direction) {
  if (direction > 0) {
    if ((m_nHour == 23 && m_nMinutes == 55) || m_nHour == -1) {
      WarningBeep();
      return;
    }
    m_nMinutes += 15;
    if (m_nMinutes >= 60) {
      // A step from 23:50 would pass midnight and stops at 23:55, while 10:50 becomes 11:05.
      if (m_nHour + 1 == 24) {
        m_nHour = 23;
        m_nMinutes = 55;
      } else {
        m_nHour += 1;
        m_nMinutes -= 60;
      }
    }
  } else {
    if (m_nHour <= 0 && m_nMinutes <= 0) {
      WarningBeep();
      return;
    }
    m_nMinutes -= 15;
    if (m_nMinutes < 0) {
      m_nHour -= 1;
      if (m_nHour < 0) {
        m_nHour = 0;
        m_nMinutes = 0;
      } else {
        m_nMinutes += 60;
      }
    }
  }
  ShowTime();
}

void CTimeEdit::ChooseHalfOfDay(bool afternoon) {
  if (m_b24Hour || m_nHour == -1) {
    WarningBeep();
    return;
  }
  // Set before the parse, so that the marker still in the text cannot win: A pressed on "3:00 PM"
  // gives 3 in the morning.
  m_bMorning = afternoon ? 0 : 1;
  m_bAfternoon = afternoon ? 1 : 0;
  ParseTime();
  ShowTime();
  selectAll();
  ensureCursorVisible();
}

void CTimeEdit::TypeIntoText(QKeyEvent* event, bool backspace) {
  const QString upper = GetWindowText().toUpper();
  // "None" is replaced whole by what is typed.
  if (ShowsNone(upper)) selectAll();
  // Noted before the key goes in, since typing over a selection can erase the A or P.
  NoteHalfOfDay(upper);
  typeCharacter(event);
  // After a backspace a parse could put a deleted separator straight back.
  if (!backspace) ParseTime();
}

void CTimeEdit::OnChar(QKeyEvent* event) {
  if (event->key() == Qt::Key_Backspace) {
    m_bValid = 0;
    TypeIntoText(event, true);
    return;
  }
  // keyPressEvent lets no key with empty text through, so there is a first character.
  const QChar ch = event->text().at(0);
  switch (ch.unicode()) {
    case u' ':
      if (m_bSeparator && m_bValid)
        TypeIntoText(event, false);
      else
        StepQuarter(1);
      return;
    case u'+':
    case u'=':
      StepQuarter(1);
      return;
    case u'-':
      StepQuarter(-1);
      return;
    case u'A':
    case u'a':
      ChooseHalfOfDay(false);
      return;
    case u'P':
    case u'p':
      ChooseHalfOfDay(true);
      return;
    default:
      // Anything else that is not a digit or the separator is dropped without a sound.
      if (m_strAccepted.contains(ch)) TypeIntoText(event, false);
      return;
  }
}

void CTimeEdit::keyPressEvent(QKeyEvent* event) {
  const bool control = event->modifiers() & Qt::ControlModifier;
  // A field that only shows a time (the block flag) refuses every key as the edit does.
  if (!m_bBlock && !control && !event->text().isEmpty() && event->key() != Qt::Key_Delete &&
      event->key() != Qt::Key_Escape && event->key() != Qt::Key_Return && event->key() != Qt::Key_Enter &&
      event->key() != Qt::Key_Tab && event->key() != Qt::Key_Backtab) {
    OnChar(event);
    return;
  }
  if (event->key() == Qt::Key_Delete && !m_bBlock) m_bValid = 0;
  COrvoEdit::keyPressEvent(event);
}

void CTimeEdit::mouseDoubleClickEvent(QMouseEvent* event) {
  event->accept();
  selectAll();
  ensureCursorVisible();
}

void CTimeEdit::contextMenuEvent(QContextMenuEvent* event) { event->accept(); }

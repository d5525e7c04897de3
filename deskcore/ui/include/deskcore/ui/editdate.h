#pragma once
// A single-line field for one date. The user types the date in the locale's short form;
// when the field loses the focus it reads the text, checks the date (1970..2031), writes
// it back in the short form and reports what it holds (dateEntered). On top of the
// signal it sends its parent WM_EDITDATE_CHANGED with the time value, -1 for no valid
// date, 0 for a text that is no date. Keys are offered to the parent first
// (WM_EDITDATE_KEYDOWN / _KEYUP): a question the parent answers, not a report; code of
// the suite that wants the keys first installs an event filter on the field.
#include "deskcore/deskcore_ui_export.h"
#include "deskcore/ui/orvoedit.h"
#include "platform/localtime.h"

class DESKCORE_UI_EXPORT CEditDate : public COrvoEdit {
  Q_OBJECT
 public:
  // What the field held when it was left.
  enum class Entered {
    Date,       // a valid date: the value is its time (00:00 local, or the date put back)
    NoDate,     // no valid date (an emptied field)
    Unreadable  // a text that is no date; it stays as typed
  };
  Q_ENUM(Entered)

  explicit CEditDate(QWidget* parent = nullptr);
  ~CEditDate() override;

  void AllowBlank(int allow) { m_bAllowBlank = allow; }
  int BlankAllowed() const { return m_bAllowBlank; }
  void SetBlankString(const QString& text) { m_strBlank = text; }
  QString BlankString() const { return m_strBlank; }
  // Shows the blank text (or nothing when there is none).
  void SetBlank();
  // Non-zero when the field shows the blank text, or both are empty.
  int IsBlank() const;

  // Shows the date of a positive time value (others change nothing else).
  void SetDate(platform::TimeValue time);
  // Shows the date; ignored unless month is 1-12 and day 1-31. An invalid date shows
  // "Invalid date entered." and puts the last set value (or today) back.
  void SetDate(int year, int month, int day);

  int Year() const { return m_nYear; }
  int Month() const { return m_nMonth; }
  int Day() const { return m_nDay; }
  int IsValidDate() const;
  // The parts' date at 00:00 local; -1 when they are no valid date.
  platform::TimeValue GetDate() const;
  // The full weekday name of the parts' date; empty when blank or not valid.
  QString GetDay() const;
  // Reads the text without changing the field: 1 and the date at 00:00 for a valid date;
  // for a blank field the blanks-allowed flag and the no-date value; else 0.
  int GetDateEntered(platform::TimeValue& value) const;

  int ReadFormat();
  int WriteFormat(int reportError);

  // The window system's key code of a key event (VK_ codes), as sent to the parent.
  static int VirtualKey(const QKeyEvent* event);

 signals:
  // The value is the date's time for Entered::Date, and not used otherwise.
  void dateEntered(CEditDate::Entered what, platform::TimeValue value);

 protected:
  void keyPressEvent(QKeyEvent* event) override;
  void keyReleaseEvent(QKeyEvent* event) override;
  void focusInEvent(QFocusEvent* event) override;
  void focusOutEvent(QFocusEvent* event) override;
  void mouseDoubleClickEvent(QMouseEvent* event) override;

 private:
  struct Parts {
    int year = -1, month = -1, day = -1;
  };
  // The text read as a date (the century rule applied to one- and two-digit years).
  bool parseText(const QString& text, Parts& parts) const;
  static bool isValid(const Parts& parts);
  // Reports the parts' date, or no date when they are none.
  void reportParts();
  void showBlankWhenEmpty();

 public:
  // The entered date's parts (-1 when unknown), the blanks-allowed flag and the blank
  // text: the modules read and set them directly.
  int m_nYear = -1;
  int m_nMonth = -1;
  int m_nDay = -1;
  int m_bAllowBlank = 0;
  QString m_strBlank;

 private:
  platform::TimeValue m_lLastSet = -1;
};

#pragma once
// The field for a time of day of the event dialogs: digits and the locale's time
// separator, completed and corrected into hours and minutes rounded to five minutes as
// they are typed, A and P for morning and afternoon in 12-hour locales, + and - to step
// a quarter of an hour, and "None" when there is no time. The owning dialog calls
// ParseTime before it reads m_nHour (-1: no time) and m_nMinutes.
#include <QString>

#include "deskcore/ui/orvoedit.h"

class CTimeEdit : public COrvoEdit {
  Q_OBJECT
 public:
  // An hour typed without A or P and below the threshold is taken as afternoon (12-hour
  // locales); the owner value is kept for the dialog.
  CTimeEdit(int afternoonThreshold, int ownerValue, QWidget* parent = nullptr);
  ~CTimeEdit() override;

  void SetHourMinute(int hour, int minute, bool show);
  // Shows "None".
  void SetNoTime();
  // Shows the stored time in the locale's format; false (nothing shown) when it is out of
  // range.
  bool ShowTime();
  // Reads the hour and minutes from the text, completing it where it is short.
  void ParseTime();

  int IsValid() const { return m_bValid; }
  int OwnerValue() const { return m_nOwnerValue; }

  QString m_strAccepted;
  QString m_strSeparator;
  int m_nMinutes = 0;
  int m_nHour = -1;
  int m_nAfternoonThreshold;
  int m_bValid = 0;
  int m_bMorning = 0;
  int m_bAfternoon = 0;
  int m_bSeparator = 0;
  int m_b24Hour = 0;
  int m_nOwnerValue;

 protected:
  void keyPressEvent(QKeyEvent* event) override;
  void mouseDoubleClickEvent(QMouseEvent* event) override;
  void contextMenuEvent(QContextMenuEvent* event) override;

 private:
  void OnChar(QKeyEvent* event);
  // What every character that reaches the text goes through.
  void TypeIntoText(QKeyEvent* event, bool backspace);
  void StepQuarter(int direction);
  void ChooseHalfOfDay(bool afternoon);
  void ReplaceText(const QString& text);
  void NoteHalfOfDay(const QString& upper);
};

#pragma once
// "Edit Event" (template 5132): the dialog through which an event is made or changed:
// description, date, start and end time (or none), note, alarm, private flag and repeat
// rule. It reads the event item when it opens and never writes it: on OK the caller
// takes the members (and Start()/End()) and writes the event. The time fields keep the
// event's length while the start moves; OK checks the fields in a fixed order and puts
// the focus on the first one at fault.
#include <QString>
#include <cstdint>
#include <memory>

#include "deskcore/ui/basedialog.h"
#include "platform/localtime.h"

class CEditDate;
class CEventItem;
class COrvoEdit;
class COwnerDrawButton;
class CTimeEdit;
class QCheckBox;
class QPushButton;

namespace calbook {
struct AlarmControls;
}

class CEditEventDlg : public CBaseDialog {
 public:
  static constexpr uint32_t kTemplateId = 5132;
  static constexpr int kSpinId = 6005;
  static constexpr int kTimeButtonId = 6018;
  static constexpr int kNoteButtonId = 6021;
  static constexpr int kDateButtonId = 6019;
  static constexpr int kWeekdayId = 6010;
  static constexpr int kNoteId = 6011;
  static constexpr int kDescriptionId = 6017;
  static constexpr int kAdvanceId = 6002;
  static constexpr int kAlarmId = 6022;
  static constexpr int kRepeatButtonId = 6020;
  static constexpr int kUnitId = 6033;
  static constexpr int kStartId = 6150;
  static constexpr int kEndId = 6151;
  static constexpr int kDateId = 6008;
  static constexpr int kPrivateId = 6023;
  static constexpr int kHelpId = 57670;
  static constexpr unsigned kTimeBitmap = 5158;
  static constexpr unsigned kNoteBitmap = 5159;
  static constexpr unsigned kDateBitmap = 5143;

  CEditEventDlg(CEventItem* event, int existing, QWidget* parent = nullptr);
  ~CEditEventDlg() override;

  // The answers (and, before the run, the caller's settings).
  QString m_strDescription;
  QString m_strNote;
  int m_bAlarm = 0;
  int m_bPrivate = 0;
  int m_nAlarmAdvance = 0;
  int m_nAlarmUnit = 0;
  platform::TimeValue m_lDateAtFocus = -1;
  int m_bSelectAllOnOpen = 1;
  CEventItem* m_pEvent;
  int m_nInterval = 1;
  int m_nRepeatKind = 0;
  platform::TimeValue m_lRepeatEndDate = 0;
  uint8_t m_nWeekdayMask = 0;
  int m_nMonthlyWeek = 0;
  int m_bExisting;
  platform::TimeValue m_lNewEventDate = 0;
  int m_bDateChanged = 0;
  int m_bRepeatChanged = 0;
  int m_bEndDateChanged = 0;
  int m_nStartHourAtFocus = -1;
  int m_nStartMinuteAtFocus = -1;
  int m_bCancelPressed = 0;
  int m_bAskFourthOrLast = 0;

  // After OK: the entered date at the start time (00:00 without one) and at the end time
  // (00:00 without a start); an event never spans two dates. No time: StartHour() -1.
  platform::TimeValue Start() const;
  platform::TimeValue End() const;
  int StartHour() const;
  // The entered date at 00:00 (-1 when the field holds no valid date).
  platform::TimeValue EnteredDate() const;

  CTimeEdit* StartField() const { return m_pStart; }
  CTimeEdit* EndField() const { return m_pEnd; }

  // The actions of the buttons (also reached by Enter on them and the keys).
  void OnTimeButton();
  void OnDateButton();
  void OnNoteButton();
  void OnRepeatButton();
  void OnAlarmClicked();

 protected:
  void OnInitDialog() override;
  void OnOK() override;
  void OnCancel() override;
  void OnButton(int id) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  // The occurrence's date at 00:00 (the new event's date for a new event).
  platform::TimeValue OccurrenceDate() const;
  void ShowNone(CTimeEdit* field);
  void SetTime(CTimeEdit* field, int hour, int minute);
  // The end follows the start (focus-loss and OK rules).
  void EndFromStartPlusHour();
  void EndKeepingLength();
  void OnStartFocusOut();
  void OnEndFocusOut();
  void OnStartFocusIn();
  void OnDateFocusIn();
  void OnDateEntered();
  void OnStartTextChanged();
  void OnEndTextChanged();
  void ShowWeekday();
  void ShowRepeatCaption();
  bool FocusGoesToCancel() const;
  void Fail(uint32_t textId, QWidget* field, bool select = true, bool shared = false);
  // The controls' values into the members; false when the advance does not read.
  bool ReadControls();
  void ShowControls();

  std::unique_ptr<calbook::AlarmControls> m_alarm;
  COwnerDrawButton* m_pTimeButton = nullptr;
  COwnerDrawButton* m_pNoteButton = nullptr;
  COwnerDrawButton* m_pDateButton = nullptr;
  COrvoEdit* m_pWeekday = nullptr;
  COrvoEdit* m_pNote = nullptr;
  COrvoEdit* m_pDescription = nullptr;
  QPushButton* m_pRepeat = nullptr;
  QPushButton* m_pCancel = nullptr;
  CTimeEdit* m_pStart = nullptr;
  CTimeEdit* m_pEnd = nullptr;
  CEditDate* m_pDate = nullptr;
  QCheckBox* m_pPrivate = nullptr;
  bool m_bFilling = false;
};

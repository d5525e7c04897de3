#pragma once
// "Change Repeat" (template 5152): the repeat rule of an event chosen with five kind
// buttons (None, Daily, Weekly, Monthly, Yearly), the interval, the weekdays of a weekly
// rule (the weekday picker), by weekday or by date for a monthly rule, and an end date
// or none; a read-only line describes the rule in words after every change. After OK
// the caller reads the kind, interval, weekday mask, monthly week, the fourth-or-last
// flag and EndDate().
#include <QString>
#include <cstdint>

#include "deskcore/ui/basedialog.h"
#include "platform/localtime.h"

class CEditDate;
class CNumericEdit;
class COrvoEdit;
class COwnerDrawButton;
class CPickDays;
class CUpDown;
class QComboBox;
class QLabel;
class QRadioButton;

class CChangeRepeatDlg : public CBaseDialog {
 public:
  static constexpr uint32_t kTemplateId = 5152;
  static constexpr int kNoneId = 6034;  // .. 6038 Yearly
  static constexpr int kByListId = 6012;
  static constexpr int kDescriptionId = 6007;
  static constexpr int kEndDateId = 6008;
  static constexpr int kIntervalId = 6003;
  static constexpr int kSpinId = 6040;
  static constexpr int kEndButtonId = 6019;
  static constexpr int kEndLabelId = 6001;
  static constexpr int kUnitLabelId = 6041;
  static constexpr int kEveryLabelId = 6000;
  static constexpr int kHintId = 5128;
  static constexpr int kDaysLabelId = 6004;
  static constexpr int kByLabelId = 6006;
  static constexpr unsigned kDateButtonBitmap = 5143;

  CChangeRepeatDlg(int kind, int interval, uint8_t weekdayMask, platform::TimeValue startDate,
                   platform::TimeValue endDate, int monthlyWeek, QWidget* parent = nullptr);
  ~CChangeRepeatDlg() override;

  int m_nKind;
  uint8_t m_nWeekdayMask;
  platform::TimeValue m_lStartDate;
  platform::TimeValue m_lEndDate;
  int m_bInitialised = 0;
  int m_bAskFourthOrLast = 0;
  int m_nMonthlyWeek;
  QString m_strDescription;
  QString m_strUnit;
  int m_nInterval;
  int m_nKindButton = 0;

  // The end date read by OK: 00:00 of the chosen day, or the tables' no-end value.
  platform::TimeValue EndDate() const { return m_lChosenEnd; }

  // The kind handlers (the buttons 6034 .. 6038).
  void OnNone();
  void OnDaily();
  void OnWeekly();
  void OnMonthly();
  void OnYearly();

 protected:
  void OnInitDialog() override;
  void OnOK() override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  // Shows the groups of a kind, the unit label and the description.
  void ShowKind(int kind, int kindButton);
  void RunKindHandler();
  void OnIntervalChanged();
  void OnDaysChanged(uint8_t mask);
  void OnEndDateButton();
  void ShowInterval();

  QRadioButton* m_pKinds[5] = {};
  QComboBox* m_pBy = nullptr;
  COrvoEdit* m_pDescription = nullptr;
  CEditDate* m_pEndDate = nullptr;
  CNumericEdit* m_pInterval = nullptr;
  CUpDown* m_pSpin = nullptr;
  COwnerDrawButton* m_pEndButton = nullptr;
  CPickDays* m_pDays = nullptr;
  QLabel *m_pEndLabel = nullptr, *m_pUnit = nullptr, *m_pEvery = nullptr, *m_pHint = nullptr,
         *m_pDaysLabel = nullptr, *m_pByLabel = nullptr;
  platform::TimeValue m_lChosenEnd = 0;
  bool m_bShowingInterval = false;
};

#pragma once
// The calendar's page of the program's Options sheet ("Zizu Vore", template 5129): the
// hour the work day begins, the first day of the week and the alarm preset of new
// events, edited in the desktop options (the program saves them and tells the views).
#include <memory>

#include "alarmcontrols.h"
#include "platform/ui/propertysheet.h"

class COrvoComboBox;

class CDateConfigPage : public platform::PropertyPage {
 public:
  static constexpr uint32_t kTemplateId = 5129;
  static constexpr int kWorkDayId = 5109;
  static constexpr int kWeekId = 5110;

  explicit CDateConfigPage(QWidget* parent = nullptr);
  ~CDateConfigPage() override;

  void OnInitDialog() override;
  bool OnSetActive() override;
  bool OnKillActive() override;
  bool OnApply() override;

  // The work-day box's text of an hour (0..13): "9:00" on a 24-hour clock, else "12:00a"
  // for midnight, "12:00p" for noon and "1:00 " for 1 and 13 alike.
  static QString WorkDayLabel(int hour, bool twentyFourHour);

  // The values, with the defaults of a new page.
  int m_nWorkDayBegins = -1;
  int m_nWeekBegins = -1;
  int m_bAlarm = 0;
  int m_nAdvance = 5;
  int m_nUnit = 1;

 private:
  // The controls' values into the members; false (a message shown) when the advance
  // does not read.
  bool TakeValues();

  COrvoComboBox* m_pWorkDay;
  COrvoComboBox* m_pWeek;
  std::unique_ptr<calbook::AlarmControls> m_alarm;
};

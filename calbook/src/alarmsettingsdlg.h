#pragma once
// "Alarm Settings" (template 5105): the alarm of one event, its flag, advance and unit.
// Checking the box of an event without an advance starts from the desktop options'
// preset. The caller applies the values after OK.
#include <memory>

#include "alarmcontrols.h"
#include "deskcore/ui/basedialog.h"

class CEventItem;

class CAlarmSettingsDlg : public CBaseDialog {
 public:
  static constexpr uint32_t kTemplateId = 5105;

  CAlarmSettingsDlg(const CEventItem* event, QWidget* parent);
  ~CAlarmSettingsDlg() override;

  int m_bAlarm = 0;
  int m_nUnit = 0;
  int m_nAdvance = 0;

  calbook::AlarmControls& Controls() { return *m_alarm; }

 protected:
  void OnInitDialog() override;
  void OnOK() override;

 private:
  void OnAlarmClicked();
  bool TakeValues();

  std::unique_ptr<calbook::AlarmControls> m_alarm;
};

#include "moduledialogs.h"

#include "alarmsettingsdlg.h"
#include "eventgrid.h"
#include "eventitem.h"
#include "module.h"
#include "platform/messagebox.h"

namespace calbook {

namespace {

void Beep() { platform::MessageBeep(0xFFFFFFFF); }

}  // namespace

int ModuleDialogs::RepeatChoice(uint32_t, bool) {
  Beep();
  return platform::IDCANCEL;
}

int ModuleDialogs::MonthlyRepeatLastWeek() {
  Beep();
  return 0;
}

bool ModuleDialogs::EditEvent(const EventDialogRequest&, EventDialogResult&) {
  Beep();
  return false;
}

bool ModuleDialogs::AlarmSettings(CEventItem* item, AlarmDialogResult& result) {
  CAlarmSettingsDlg dialog(item, item && item->m_pGrid ? static_cast<QWidget*>(item->m_pGrid) : nullptr);
  if (dialog.DoModal() != platform::IDOK) return false;
  result.alarm = dialog.m_bAlarm;
  result.unit = dialog.m_nUnit;
  result.advance = dialog.m_nAdvance;
  return true;
}

bool ModuleDialogs::PurgeEvents(int, int, PurgeDialogResult&) {
  Beep();
  return false;
}

CalbookFindDialog* ModuleDialogs::OpenFind(CCalbookView*) { return nullptr; }

}  // namespace calbook

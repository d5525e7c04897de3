#pragma once
// The module's own dialogs object, installed when the module starts: the Repeating Event
// and Monthly Repeat questions, Edit Event, Alarm Settings, Purge Events and the modeless
// Zizu Vore Find dialog, each run on the calendar's request.
#include "calbookdialogs.h"

namespace calbook {

class ModuleDialogs : public CalbookDialogs {
 public:
  int RepeatChoice(uint32_t messageId, bool disableAll) override;
  int MonthlyRepeatLastWeek() override;
  bool EditEvent(const EventDialogRequest& request, EventDialogResult& result) override;
  bool AlarmSettings(CEventItem* item, AlarmDialogResult& result) override;
  bool PurgeEvents(int archive, int archiveOpen, PurgeDialogResult& result) override;
  CalbookFindDialog* OpenFind(CCalbookView* view) override;
};

}  // namespace calbook

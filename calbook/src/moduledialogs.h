#pragma once
// The module's own dialogs object, installed when the module starts: Alarm Settings runs
// for real; the Repeating Event and Monthly Repeat questions, Edit Event, Purge Events
// and Find come with the calendar's dialogs and until then beep and answer as a
// cancelled dialog would (Cancel, "4th week", no find dialog).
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

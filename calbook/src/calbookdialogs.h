#pragma once
// The calendar's dialogs as the event items, grids and view use them: the Repeating
// Event question, the Monthly Repeat question, the Edit Event dialog, Alarm Settings and
// Purge Events. The module holds one object (module.h Dialogs()); the dialogs' own issue
// provides it, and tests install a scripted one.
#include <QString>
#include <cstdint>

#include "platform/localtime.h"

class CEventItem;

namespace calbook {

// Answers of the Repeating Event question.
inline constexpr int ID_REPEAT_ALL = 5101;
inline constexpr int ID_REPEAT_CURRENT = 5112;

// What the Edit Event dialog opens on.
struct EventDialogRequest {
  CEventItem* item = nullptr;    // alarm, private flag, note and times come from it
  QString description;           // the description it opens with
  int existing = 0;              // 1 for an existing event, 0 for a new one
  platform::TimeValue date = 0;  // the day the event is on
  bool keepSelection = true;     // false: the description is not kept selected
};

// What the caller reads after OK.
struct EventDialogResult {
  QString description;
  QString note;
  platform::TimeValue start = 0;  // the dialog's date at the start time (00:00 without one)
  platform::TimeValue end = 0;
  bool noTime = false;  // the time field was left empty: an untimed event
  int alarm = 0;
  int alarmAdvance = 0;
  int alarmUnit = 0;
  int isPrivate = 0;
  int repeatKind = 0;  // 0 none .. 5 yearly
  int interval = 1;
  platform::TimeValue repeatEnd = 0;  // maxDate() for no end date
  uint8_t dayMask = 0;
  int weekIndex = 0;
  bool dateChanged = false;
  bool ruleChanged = false;
  bool endDateChanged = false;
  // The date field.
  int year = 0;
  int month = 0;
  int day = 0;
  bool validDate = true;
};

struct AlarmDialogResult {
  int alarm = 0;
  int unit = 0;
  int advance = 0;
};

struct PurgeDialogResult {
  int archive = 0;
  int ageIndex = -1;  // 0 .. 3
};

class CalbookDialogs {
 public:
  virtual ~CalbookDialogs() = default;
  // "Repeating Event" with the message; ID_REPEAT_ALL, ID_REPEAT_CURRENT or IDCANCEL.
  virtual int RepeatChoice(uint32_t messageId, bool disableAll) = 0;
  // "Monthly Repeat": the dialog's last-week member after it closed (1 "Last week").
  virtual int MonthlyRepeatLastWeek() = 0;
  // "Edit Event": true on OK with the result filled.
  virtual bool EditEvent(const EventDialogRequest& request, EventDialogResult& result) = 0;
  // "Alarm Settings" for the item: true on OK.
  virtual bool AlarmSettings(CEventItem* item, AlarmDialogResult& result) = 0;
  // "Purge Events", its archive box preset (hidden when an archive is open): true on OK.
  virtual bool PurgeEvents(int archive, int archiveOpen, PurgeDialogResult& result) = 0;
};

}  // namespace calbook

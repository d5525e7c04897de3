#pragma once
// The calendar's dialogs as the event items, grids and view use them: the Repeating
// Event question, the Monthly Repeat question, the Edit Event dialog, Alarm Settings,
// Purge Events and the Zizu Vore Find dialog. The module holds one object (module.h
// Dialogs()); the module installs its own (moduledialogs.h), and tests a scripted one.
#include <QString>
#include <cstdint>

class QWidget;
class CCalbookView;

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

// What the find dialog tells the view: Find Next with the dialog's settings, or that it
// is closing (the window system's find message).
struct FindRequest {
  bool findNext = false;
  bool closing = false;
  QString text;
  bool matchCase = false;
  bool wholeWord = false;
};

// The modeless Zizu Vore Find dialog as the view drives it: the view searches on each
// Find Next and shows the dialog the event it found.
class CalbookFindDialog {
 public:
  virtual ~CalbookFindDialog() = default;
  // The dialog's window (the view gives it the focus); it goes when the dialog closes.
  virtual QWidget* Window() = 0;
  // The event line: (start, end) for a timed event, (-1, its date) for an untimed one,
  // (-1, -1) for none.
  virtual void SetEventTime(platform::TimeValue start, platform::TimeValue second) = 0;
  virtual void SetDescription(const QString& text) = 0;
  virtual void SetNote(const QString& text) = 0;
  // A search that found nothing (more): the dialog shows the text in its message box.
  virtual void ShowNotFound(const QString& text) = 0;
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
  // "Zizu Vore Find", modeless and owned by the view, which it tells each request
  // (CCalbookView::OnFindRequest): null when none could be opened.
  virtual CalbookFindDialog* OpenFind(CCalbookView* view) = 0;
};

}  // namespace calbook

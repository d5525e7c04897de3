#pragma once
// The window classes of the calendar that forms and panes name: "DateHeader" here;
// "DayWnd", "WeekWnd", "FolderControl", "MonthWnd" and "PickDays" join this function with
// the calendar's panes and grids. Registering again succeeds.

namespace calbook {

// Registers the calendar's classes and, through the shared library, the date picker and
// the activity picker. The results are not checked, as the module's start-up does not.
void RegisterWindowClasses();

}  // namespace calbook

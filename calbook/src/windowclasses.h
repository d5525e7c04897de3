#pragma once
// The window classes of the calendar that forms and panes name ("DateHeader",
// "FolderControl", "WeekWnd", "MonthWnd", "DayWnd"), and the factories of the panes the
// folder's tabs show. Registering again succeeds.

namespace calbook {

// Registers the calendar's classes and panes and, through the shared library, the date
// picker and the activity picker. The results are not checked, as the module's start-up
// does not.
void RegisterWindowClasses();
// Forgets the classes whose windows this module makes and its panes (when it is
// unloaded).
void UnregisterWindowClasses();

}  // namespace calbook

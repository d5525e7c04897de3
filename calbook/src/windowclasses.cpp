/*
 * Ties window class names and pane ids to the code that makes the windows, so it has to run before
 * a form or the folder asks for one. The list of names in UnregisterWindowClasses is kept by hand
 * and leaves out the two pickers, which therefore stay registered.
 */
#include "windowclasses.h"

#include "calbookpane.h"
#include "dateheader.h"
#include "daypane.h"
#include "deskcore/ui/activitypicker.h"
#include "deskcore/ui/datepicker.h"
#include "deskcore/ui/windowclass.h"
#include "foldercontrol.h"
#include "monthpane.h"
#include "monthwnd.h"
#include "pickdays.h"
#include "weekpane.h"
#include "weekwnd.h"

namespace calbook {

void RegisterWindowClasses() {
  CDateHeader::RegisterDateHeaderClass();
  CDatePicker::RegisterThisClass();
  CActivityPicker::RegisterThisClass();
  CFolderControl::RegisterThisClass();
  CDayPane::RegisterDayPane();
  CWeekWnd::RegisterThisClass();
  CMonthWnd::RegisterThisClass();
  CPickDays::RegisterThisClass();
  // Each call makes a new pane, and the returned unique_ptr makes the caller its owner.
  RegisterPaneFactory(kWeekPaneId, [](QWidget* folder, CCalbookView* view) -> std::unique_ptr<CCalbookPane> {
    return std::make_unique<CWeekPane>(folder, view);
  });
  RegisterPaneFactory(kMonthPaneId, [](QWidget* folder, CCalbookView* view) -> std::unique_ptr<CCalbookPane> {
    return std::make_unique<CMonthPane>(folder, view);
  });
}

void UnregisterWindowClasses() {
  // The pane factories live in the module's own table and go with it.
  for (const char* name : {"DateHeader", "FolderControl", "DayWnd", "WeekWnd", "MonthWnd", "PickDays"})
    deskcore::ui::UnregisterWindowClass(QString::fromLatin1(name));
}

}  // namespace calbook

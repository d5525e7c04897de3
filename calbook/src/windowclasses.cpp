#include "windowclasses.h"

#include "calbookpane.h"
#include "dateheader.h"
#include "deskcore/ui/activitypicker.h"
#include "deskcore/ui/datepicker.h"
#include "deskcore/ui/windowclass.h"
#include "foldercontrol.h"
#include "monthpane.h"
#include "monthwnd.h"
#include "weekpane.h"
#include "weekwnd.h"

namespace calbook {

void RegisterWindowClasses() {
  CDateHeader::RegisterDateHeaderClass();
  CDatePicker::RegisterThisClass();
  CActivityPicker::RegisterThisClass();
  CFolderControl::RegisterThisClass();
  CWeekWnd::RegisterThisClass();
  CMonthWnd::RegisterThisClass();
  RegisterPaneFactory(kWeekPaneId,
                      [](QWidget* folder, CCalbookView* view) { return new CWeekPane(folder, view); });
  RegisterPaneFactory(kMonthPaneId,
                      [](QWidget* folder, CCalbookView* view) { return new CMonthPane(folder, view); });
}

void UnregisterWindowClasses() {
  for (const char* name : {"DateHeader", "FolderControl", "WeekWnd", "MonthWnd"})
    deskcore::ui::UnregisterWindowClass(QString::fromLatin1(name));
  RegisterPaneFactory(kWeekPaneId, nullptr);
  RegisterPaneFactory(kMonthPaneId, nullptr);
}

}  // namespace calbook

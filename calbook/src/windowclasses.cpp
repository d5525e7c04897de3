#include "windowclasses.h"

#include "dateheader.h"
#include "daypane.h"
#include "deskcore/ui/activitypicker.h"
#include "deskcore/ui/datepicker.h"
#include "deskcore/ui/windowclass.h"

namespace calbook {

void RegisterWindowClasses() {
  CDateHeader::RegisterDateHeaderClass();
  CDatePicker::RegisterThisClass();
  CActivityPicker::RegisterThisClass();
  CDayPane::RegisterDayPane();
}

void UnregisterWindowClasses() {
  deskcore::ui::UnregisterWindowClass(QStringLiteral("DateHeader"));
  deskcore::ui::UnregisterWindowClass(QStringLiteral("DayWnd"));
  RegisterPaneFactory(kDayPaneId, {});
}

}  // namespace calbook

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
  // The pane factories live in the module's own table and go with it.
  deskcore::ui::UnregisterWindowClass(QStringLiteral("DayWnd"));
}

}  // namespace calbook

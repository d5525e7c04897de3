#include "windowclasses.h"

#include "dateheader.h"
#include "deskcore/ui/activitypicker.h"
#include "deskcore/ui/datepicker.h"
#include "deskcore/ui/windowclass.h"

namespace calbook {

void RegisterWindowClasses() {
  CDateHeader::RegisterDateHeaderClass();
  CDatePicker::RegisterThisClass();
  CActivityPicker::RegisterThisClass();
}

void UnregisterWindowClasses() { deskcore::ui::UnregisterWindowClass(QStringLiteral("DateHeader")); }

}  // namespace calbook

#include "windowclasses.h"

#include "dateheader.h"
#include "deskcore/ui/activitypicker.h"
#include "deskcore/ui/datepicker.h"

namespace calbook {

void RegisterWindowClasses() {
  CDateHeader::RegisterDateHeaderClass();
  CDatePicker::RegisterThisClass();
  CActivityPicker::RegisterThisClass();
}

}  // namespace calbook

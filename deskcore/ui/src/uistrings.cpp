#include "deskcore/ui/uistrings.h"

#include "deskcore/strings.h"
#include "platform/resources.h"

namespace deskcore::ui {

QString LoadUiString(uint32_t id) {
  // The library's own table (its language library first), then the program's modules.
  const QString text = DeskcoreString(id);
  return text.isNull() ? platform::LoadString(id) : text;
}

}  // namespace deskcore::ui

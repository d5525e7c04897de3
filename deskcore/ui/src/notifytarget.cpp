/*
 * Climbs the parent chain from a control, skipping the control itself, and answers the nearest
 * ancestor's message target, or null.
 */
#include "deskcore/ui/notifytarget.h"

#include <QWidget>

namespace deskcore::ui {

platform::MessageTarget* NotifyTargetOf(const QWidget* control) {
  for (QWidget* w = control ? control->parentWidget() : nullptr; w; w = w->parentWidget())
    if (platform::MessageTarget* t = platform::messageTargetOf(w)) return t;
  return nullptr;
}

}  // namespace deskcore::ui

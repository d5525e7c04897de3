#pragma once
// Where a control's messages go: the nearest enclosing widget that answers messages (the
// parent, or the parent's parent when the parent is a plain container). The program's
// main window is platform::mainWindowTarget().
#include "deskcore/deskcore_ui_export.h"
#include "platform/messages.h"

class QWidget;

namespace deskcore::ui {

DESKCORE_UI_EXPORT platform::MessageTarget* NotifyTargetOf(const QWidget* control);

}  // namespace deskcore::ui

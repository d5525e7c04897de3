#pragma once
// The program's main window as the shared library's dialogs and controls reach it: the
// target of the dialog count (0xBEC7), the archive-mode question (0xBEC0) and the
// page-setup record (0xBEC3). The program sets it once its main window exists and clears
// it before that window goes; without one nothing is sent.
#include "platform/messages.h"

class QWidget;

namespace deskcore::ui {

void SetMainWindow(platform::MessageTarget* window);
platform::MessageTarget* MainWindow();

// The window that gets a control's messages: the nearest enclosing widget that answers
// messages (the parent, or the parent's parent when the parent is a plain container).
platform::MessageTarget* NotifyTargetOf(const QWidget* control);

}  // namespace deskcore::ui

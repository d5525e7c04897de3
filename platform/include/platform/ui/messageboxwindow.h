#pragma once
// The window behind platform::MessageBox in a program with widgets. orvo_platform_ui
// installs it as the message-box presenter when it is loaded; it is public so that a
// test can show a real box (from its answerer) and check how it looks and behaves.
#include "platform/messagebox.h"
#include "platform/ui/platform_ui_export.h"

namespace platform {

// Shows the box modally and gives the button chosen. Escape and the window's close
// button give messageBoxEscapeAnswer(type), and do nothing when that is 0.
PLATFORM_UI_EXPORT int runMessageBoxWindow(const MessageBoxRequest& request);

// Makes the window the presenter of MessageBox and QApplication::beep that of
// MessageBeep. Done when the library is loaded; a program may call it to be sure.
PLATFORM_UI_EXPORT void installMessageBoxWindow();

}  // namespace platform

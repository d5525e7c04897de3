// A plug-in that brings in the widget side of the platform, as a module or conduit with
// dialogs does, so that a test can load and free it from a host without widgets.
#include "platform/ui/messageboxwindow.h"

extern "C" __attribute__((visibility("default"))) void* uiPluginBoxWindow() {
  return reinterpret_cast<void*>(&platform::runMessageBoxWindow);
}

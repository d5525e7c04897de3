/*
 * Keeps one global pointer to the main window and finds the message target for a control.
 */
#include "deskcore/ui/mainwindow.h"

#include <QPointer>
#include <QWidget>

namespace deskcore::ui {

namespace {
platform::MessageTarget* g_mainWindow = nullptr;
}

void SetMainWindow(platform::MessageTarget* window) { g_mainWindow = window; }

platform::MessageTarget* MainWindow() { return g_mainWindow; }

platform::MessageTarget* NotifyTargetOf(const QWidget* control) {
  // Starts at the parent, so a control never finds itself, and the nearest target wins.
  for (QWidget* w = control ? control->parentWidget() : nullptr; w; w = w->parentWidget())
    if (platform::MessageTarget* t = platform::messageTargetOf(w)) return t;
  return nullptr;
}

}  // namespace deskcore::ui

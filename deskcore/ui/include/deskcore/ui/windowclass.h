#pragma once
// Controls known by a class name ("ActivityPicker", "BmpCtrl", "DatePicker"), so that a
// dialog described by a table of controls can make them by name. A control made this way
// belongs to its parent and goes with it.
#include <QString>
#include <functional>

#include "deskcore/deskcore_ui_export.h"

class QWidget;

namespace deskcore::ui {

using WindowFactory = std::function<QWidget*(QWidget* parent)>;

// Registers a class name; true when the name is registered afterwards (also when it was
// registered already).
DESKCORE_UI_EXPORT bool RegisterWindowClass(const QString& className, WindowFactory factory);
DESKCORE_UI_EXPORT bool IsWindowClassRegistered(const QString& className);
// Forgets a class name (a plug-in whose factory goes with it calls it when it is
// unloaded); false when the name was not registered.
DESKCORE_UI_EXPORT bool UnregisterWindowClass(const QString& className);
// A new control of the class as a child of the parent; null for an unknown class.
DESKCORE_UI_EXPORT QWidget* CreateWindowOfClass(const QString& className, QWidget* parent);

}  // namespace deskcore::ui

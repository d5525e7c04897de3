#pragma once
// Controls known by a class name ("ActivityPicker", "BmpCtrl", "DatePicker"), so that a
// dialog described by a table of controls can make them by name. A control made this way
// belongs to its parent and goes with it.
#include <QString>
#include <functional>

class QWidget;

namespace deskcore::ui {

using WindowFactory = std::function<QWidget*(QWidget* parent)>;

// Registers a class name; true when the name is registered afterwards (also when it was
// registered already).
bool RegisterWindowClass(const QString& className, WindowFactory factory);
bool IsWindowClassRegistered(const QString& className);
// A new control of the class as a child of the parent; null for an unknown class.
QWidget* CreateWindowOfClass(const QString& className, QWidget* parent);

}  // namespace deskcore::ui

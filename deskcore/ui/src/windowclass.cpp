/*
 * Keeps a process-wide table from class names to factories, through which widgets are created by
 * name; an unknown name gives a null widget.
 */
#include "deskcore/ui/windowclass.h"

#include <QHash>

namespace deskcore::ui {

namespace {
QHash<QString, WindowFactory>& registry() {
  static QHash<QString, WindowFactory> classes;
  return classes;
}
}  // namespace

bool RegisterWindowClass(const QString& className, WindowFactory factory) {
  // The first factory for a name stays: registering the name again reports success and drops the
  // new factory, even a null one.
  if (registry().contains(className)) return true;
  if (!factory) return false;
  registry().insert(className, std::move(factory));
  return true;
}

bool IsWindowClassRegistered(const QString& className) { return registry().contains(className); }

bool UnregisterWindowClass(const QString& className) { return registry().remove(className) > 0; }

QWidget* CreateWindowOfClass(const QString& className, QWidget* parent) {
  const auto it = registry().constFind(className);
  return it == registry().constEnd() ? nullptr : (*it)(parent);
}

}  // namespace deskcore::ui

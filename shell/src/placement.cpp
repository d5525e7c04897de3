/*
 * Turns a window's position and show state into a line of eleven comma-separated integers and
 * back. of and format lead from a window to the text; parse and applyTo lead from the text to a
 * window, with a default rectangle when the stored one is on no screen.
 */
#include "shell/placement.h"

#include <QGuiApplication>
#include <QScreen>
#include <QStringList>
#include <QWidget>

namespace shell {

std::optional<WindowPlacement> WindowPlacement::parse(const QString& text) {
  const QStringList fields = text.split(u',');
  // The text is taken whole or not at all: a wrong number of fields or one that is not an integer
  // gives nullopt.
  if (fields.size() != 11) return std::nullopt;
  int n[11];
  for (int i = 0; i < 11; ++i) {
    bool ok = false;
    n[i] = fields[i].trimmed().toInt(&ok);
    if (!ok) return std::nullopt;
  }
  WindowPlacement p;
  p.length = n[0];
  p.flags = n[1];
  p.showCmd = n[2];
  p.minX = n[3];
  p.minY = n[4];
  p.maxX = n[5];
  p.maxY = n[6];
  // left, right, top, bottom; the right and bottom edges lie outside the rectangle.
  p.normal = QRect(QPoint(n[7], n[9]), QPoint(n[8] - 1, n[10] - 1));
  return p;
}

// QRect's right() is left + width - 1, so 1 is added on writing and taken off in parse. A left
// edge of 5 and a width of 100 give right() = 104, written as 105 and read back as 104.
QString WindowPlacement::format() const {
  const int values[11] = {length,
                          flags,
                          showCmd,
                          minX,
                          minY,
                          maxX,
                          maxY,
                          normal.left(),
                          normal.right() + 1,
                          normal.top(),
                          normal.bottom() + 1};
  QStringList fields;
  for (int v : values) fields << QString::number(v);
  return fields.join(u',');
}

WindowPlacement WindowPlacement::of(const QWidget* window) {
  WindowPlacement p;
  // For a maximized window the normal geometry is the size it returns to; the current geometry is
  // the fallback.
  p.normal = window->normalGeometry().isValid() ? window->normalGeometry() : window->geometry();
  p.showCmd = window->isMaximized() ? SW_SHOWMAXIMIZED : SW_SHOWNORMAL;
  return p;
}

QRect defaultFrameRect(const QWidget* window) {
  const QScreen* screen = window && window->screen() ? window->screen() : QGuiApplication::primaryScreen();
  const QRect desktop = screen ? screen->availableGeometry() : QRect(0, 0, 1024, 768);
  // On a 1024 x 768 desktop this gives 984 x 728 at (5, 5), which leaves 35 pixels free at the
  // right and the bottom.
  return QRect(desktop.left() + 5, desktop.top() + 5, desktop.width() - 40, desktop.height() - 40);
}

void WindowPlacement::applyTo(QWidget* window) const {
  bool onScreen = false;
  if (normal.isValid() && !normal.isEmpty()) {
    for (const QScreen* screen : QGuiApplication::screens())
      onScreen = onScreen || screen->availableGeometry().intersects(normal);
  }
  // Set before the window is shown, so a maximized window has this rectangle to return to. Any
  // overlap with a screen is enough to keep the stored one.
  window->setGeometry(onScreen ? normal : defaultFrameRect(window));
  switch (showCmd) {
    case SW_SHOWMINIMIZED:
      window->showMinimized();
      break;
    case SW_SHOWMAXIMIZED:
      window->showMaximized();
      break;
    default:
      window->showNormal();
      break;
  }
}

}  // namespace shell

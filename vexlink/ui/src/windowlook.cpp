/*
 * Makes the fonts the manager's windows share and centres windows.
 */
#include "windowlook.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

namespace vexlink::ui {

QFont managerFont(int pixelHeight, int weight) {
  QFont font(QStringLiteral("MS Sans Serif"));
  font.setPixelSize(pixelHeight);
  font.setWeight(QFont::Weight(weight));
  return font;
}

QFont fixedFont(int pixelHeight) {
  QFont font(QStringLiteral("Courier New"));
  font.setStyleHint(QFont::TypeWriter);
  font.setFixedPitch(true);
  font.setPixelSize(pixelHeight);
  return font;
}

void centreOnScreen(QWidget* window) {
  QScreen* screen = window->screen() ? window->screen() : QGuiApplication::primaryScreen();
  if (!screen) return;
  // The frame includes the title bar, and move() also places the frame's corner, so the two agree.
  // The available area leaves out desktop panels.
  QRect frame = window->frameGeometry();
  frame.moveCenter(screen->availableGeometry().center());
  window->move(frame.topLeft());
}

}  // namespace vexlink::ui

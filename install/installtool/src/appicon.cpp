#include "appicon.h"

#include <QPainterPath>

#include "platform/ui/drawnicon.h"

namespace installtool {

QIcon appIcon() {
  return platform::drawnIcon([](QPainter& p) {
    // The handheld: a dark body, a light screen.
    p.setPen(QPen(QColor(40, 40, 60), 1.2));
    p.setBrush(QColor(90, 100, 130));
    p.drawRoundedRect(QRectF(8, 2, 18, 28), 3, 3);
    p.setBrush(QColor(200, 225, 200));
    p.drawRect(QRectF(11, 5, 12, 14));
    // The arrow that puts a file on it.
    QPainterPath arrow;
    arrow.moveTo(2, 10);
    arrow.lineTo(9, 10);
    arrow.lineTo(9, 6);
    arrow.lineTo(16, 12);
    arrow.lineTo(9, 18);
    arrow.lineTo(9, 14);
    arrow.lineTo(2, 14);
    arrow.closeSubpath();
    p.setPen(QPen(QColor(20, 70, 20), 1));
    p.setBrush(QColor(60, 170, 60));
    p.drawPath(arrow);
  });
}

}  // namespace installtool

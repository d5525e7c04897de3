/*
 * Paints the program's icon in code, a handheld with a gear drawn last so that it overlaps the
 * body's right edge.
 */
#include "appicon.h"

#include "platform/ui/drawnicon.h"

namespace condsettings {

QIcon appIcon() {
  return platform::drawnIcon([](QPainter& p) {
    p.setPen(QPen(QColor(30, 50, 90), 1.2));
    p.setBrush(QColor(70, 110, 170));
    p.drawRoundedRect(QRectF(3, 3, 15, 26), 3, 3);
    p.setBrush(QColor(215, 230, 245));
    p.drawRect(QRectF(6, 6, 9, 12));
    // The gear: a ring with teeth.
    p.translate(22, 20);
    p.setPen(QPen(QColor(90, 70, 20), 1));
    p.setBrush(QColor(230, 180, 50));
    // Eight turns of 45 degrees make a full circle; the ring drawn next covers the inner ends of
    // the teeth.
    for (int i = 0; i < 8; ++i) {
      p.drawRect(QRectF(-1.5, -9, 3, 4));
      p.rotate(45);
    }
    p.drawEllipse(QPointF(0, 0), 6.5, 6.5);
    p.setBrush(Qt::white);
    p.drawEllipse(QPointF(0, 0), 2.5, 2.5);
  });
}

}  // namespace condsettings

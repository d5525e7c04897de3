/*
 * Draws one picture at three sizes, on a 32 by 32 grid that is scaled by 0.5, 1 and 1.5.
 */
#include "platform/ui/drawnicon.h"

#include <QPixmap>

namespace platform {

QIcon drawnIcon(const std::function<void(QPainter&)>& draw) {
  QIcon icon;
  for (int size : {16, 32, 48}) {
    QPixmap pixmap(size, size);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    p.scale(size / 32.0, size / 32.0);
    draw(p);
    p.end();
    icon.addPixmap(pixmap);
  }
  return icon;
}

}  // namespace platform

/*
 * Draws a widget into an image and also saves it as a PNG in the artifact folder.
 */
#include "testsupport/render.h"

#include <QWidget>

#include "testsupport/testenv.h"

namespace testsupport {

QImage renderWidget(QWidget* widget, const QString& name, QString* savedTo) {
  if (!widget) return {};
  if (!widget->isVisible()) widget->adjustSize();
  QImage image(widget->size(), QImage::Format_ARGB32_Premultiplied);
  image.fill(Qt::transparent);
  widget->render(&image);
  const QString file = artifactDir() + "/" + name + ".png";
  // A failed save leaves savedTo untouched; the image is returned either way.
  if (image.save(file) && savedTo) *savedTo = file;
  return image;
}

}  // namespace testsupport

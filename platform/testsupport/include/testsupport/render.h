#pragma once
// Renders a widget to a PNG in the test artefact folder, for look checks and for people
// to look at. Returns the image (null on failure) and the file path in *savedTo.
#include <QImage>
#include <QString>

class QWidget;

namespace testsupport {

QImage renderWidget(QWidget* widget, const QString& name, QString* savedTo = nullptr);

}  // namespace testsupport

#pragma once
// What the manager's windows share in their look: the application font at the pixel
// heights the windows use, the fixed font of the logs, centring, and the module name of
// the manager's bitmaps.
#include <QFont>
#include <QString>

class QWidget;

namespace vexlink::ui {

inline const QString kVexlinkModule = QStringLiteral("vexlink");

// "MS Sans Serif" at a pixel height (12 unless said), weight 400 unless said.
QFont managerFont(int pixelHeight = 12, int weight = 400);
// The system's fixed font ("Courier New") at a pixel height.
QFont fixedFont(int pixelHeight);
// Centres a window on the screen it is on.
void centreOnScreen(QWidget* window);

}  // namespace vexlink::ui

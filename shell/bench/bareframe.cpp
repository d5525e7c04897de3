// The reference of the start-up benchmark: a bare Qt main window with a menu, a toolbar, a
// status bar and an empty list, started and pictured as orvo is (ORVO_SNAPSHOT).
#include <QApplication>
#include <QListView>
#include <QMainWindow>
#include <QMenuBar>
#include <QStatusBar>
#include <QToolBar>

#include "platform/ui/snapshot.h"

int main(int argc, char** argv) {
  QApplication application(argc, argv);
  QMainWindow window;
  for (const char* title : {"&File", "&Edit", "&View", "&Tools", "&Help"}) {
    QMenu* menu = window.menuBar()->addMenu(QString::fromLatin1(title));
    menu->addAction(QStringLiteral("Item"));
  }
  QToolBar* tools = window.addToolBar(QStringLiteral("Tools"));
  tools->addAction(QStringLiteral("One"));
  window.statusBar()->showMessage(QStringLiteral("Ready"));
  window.setCentralWidget(new QListView);
  window.resize(760, 560);
  window.show();
  platform::snapshotAtFirstPaint(&window, QStringLiteral("bare: main window picture saved to %1"),
                                 [&window](bool) { window.close(); });
  return application.exec();
}

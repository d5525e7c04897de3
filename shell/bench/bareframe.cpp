// The reference of the start-up benchmark: a bare Qt main window with a menu, a toolbar, a
// status bar and an empty list, started and pictured as orvo is (ORVO_SNAPSHOT and
// ORVO_SNAPSHOT_TIMING). Its one argument, WIDTHxHEIGHT, is the window's size (760x560
// without it).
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
  QSize size(760, 560);
  if (argc > 1) {
    const QStringList parts = QString::fromLocal8Bit(argv[1]).split(u'x');
    if (parts.size() == 2) size = QSize(parts[0].toInt(), parts[1].toInt());
  }
  window.resize(size);
  window.show();
  platform::snapshotAtFirstPaint(&window, QStringLiteral("bare: main window picture saved to %1"),
                                 [&window](bool) { window.close(); });
  return application.exec();
}

// installtool [FILE ...] | [/uUSER]: queues handheld files for the next Vexlink operation.
#include <QApplication>
#include <QDir>

#include "installtool/app.h"

int main(int argc, char** argv) {
  QApplication application(argc, argv);
  installtool::InstallToolApp tool;
  return tool.run(application.arguments().mid(1), QDir::currentPath());
}

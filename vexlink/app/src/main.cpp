// vexlink: the synchronisation manager. vexlink [-d|-r] [-v] [-c] [--debug-level=N]
#include <QApplication>

#include "vexlinkapp.h"

int main(int argc, char** argv) {
  QApplication application(argc, argv);
  application.setQuitOnLastWindowClosed(false);
  vexlink::CVexlinkApp app;
  if (!app.InitInstance(application.arguments())) return app.ExitInstance(app.StartFailure());
  return app.ExitInstance(application.exec());
}

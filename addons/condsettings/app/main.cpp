// condsettings: the settings of the Tidewell conduits, per desktop user.
#include <QApplication>

#include "condsettings/ui/app.h"

int main(int argc, char** argv) {
  QApplication application(argc, argv);
  condsettings::CondSettingsApp settings;
  return settings.run();
}

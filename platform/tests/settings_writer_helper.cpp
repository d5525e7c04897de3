// Writes N numbered values into the settings store named by ORVO_CONFIG_HOME, one write
// at a time, so that a test can run two of these against one file.
#include <QCoreApplication>
#include <cstdio>

#include "platform/settings.h"

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  if (argc != 3) return 2;
  const QString prefix = QString::fromLocal8Bit(argv[1]);
  const int count = atoi(argv[2]);
  auto& store = platform::SettingsStore::instance();
  for (int i = 0; i < count; ++i) {
    if (!store.writeInt("Race", prefix + QString::number(i), i)) {
      std::fprintf(stderr, "write %d failed: %s\n", i, qPrintable(store.errorString()));
      return 1;
    }
  }
  return 0;
}

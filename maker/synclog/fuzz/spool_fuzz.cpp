// Feeds arbitrary bytes as the spool a crashed session left, and recovers it as the
// manager does at start-up: its lines go to a log of this desktop root and nowhere else,
// and the spool is gone afterwards.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include "orvocmn/support.h"
#include "synclog/synclog.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  // A world of the fuzzer's own: settings, and a desktop root with one user folder.
  const QString base = QDir::tempPath() + "/orvo-spool-fuzz";
  qputenv("ORVO_CONFIG_HOME", (base + "/config").toLocal8Bit());
  qputenv("ORVO_DATA_HOME", (base + "/data").toLocal8Bit());
  QDir().mkpath(base + "/data/Pat");
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const QString spool = synclog::spoolFile();
  {
    QFile file(spool);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)) std::abort();
    file.write(reinterpret_cast<const char*>(data), static_cast<qint64>(size));
  }
  QString target;
  const int recovered = LogRecoverSpool(&target);
  if (recovered == 1) {
    const QString root = QDir::cleanPath(orvocmn::desktopRoot());
    const QString folder = QFileInfo(target).absolutePath();
    if (folder != root && QFileInfo(folder).absolutePath() != root) std::abort();
    if (QFileInfo::exists(spool)) std::abort();
    QFile::remove(target);
  } else if (recovered != 0) {
    QFile::remove(spool);
  }
  return 0;
}

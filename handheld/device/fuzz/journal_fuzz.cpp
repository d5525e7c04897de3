// Loads arbitrary bytes as the journal of a device's generation, as a damaged or hostile
// folder would hold it. Opening must take the entries or say which file and what is
// wrong, never crash or overread.
#include <QFile>
#include <QTemporaryDir>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <memory>

#include "handheld/device.h"

namespace {

// A device folder whose generation is about to get the fuzzed journal.
QString deviceFolder() {
  static QTemporaryDir dir;
  static const QString folder = [] {
    const QString path = dir.path() + "/hh";
    auto device = handheld::Device::create(path, {});
    handheld::DatabaseInfo info;
    info.name = "Memo";
    info.type = handheld::fourCC("DATA");
    info.creator = handheld::fourCC("memo");
    handheld::Database* db = device->createDatabase(info);
    for (int i = 0; i < 3; ++i) db->userAdd("memo " + QByteArray::number(i), i);
    device->save();
    return path;
  }();
  return folder;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const QString folder = deviceFolder();
  const QString journal =
      QString::fromStdString(std::filesystem::canonical((folder + "/current").toStdString()).string()) +
      "/journal";
  QFile::remove(journal);
  QFile file(journal);
  if (!file.open(QIODevice::WriteOnly)) return 0;
  file.write(reinterpret_cast<const char*>(data), static_cast<qint64>(size));
  file.close();
  QString error;
  auto device = handheld::Device::open(folder, &error);
  if (!device && !error.contains(journal)) __builtin_trap();  // a refusal names the file
  return 0;
}

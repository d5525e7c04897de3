// Loads arbitrary bytes as a device's description (device.json), as a damaged or
// hostile folder would hold it. The loader must take it or say which file and what is
// wrong, never crash or overread. The folder also holds one real database image for
// the description to name.
#include <QFile>
#include <QTemporaryDir>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <memory>

#include "handheld/device.h"

namespace {

// A device folder whose generation is about to get the fuzzed description.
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
  const QString manifest =
      QString::fromStdString(std::filesystem::canonical((folder + "/current").toStdString()).string()) +
      "/device.json";
  // A new file each time: truncating one in place makes some file systems flush it.
  QFile::remove(manifest);
  QFile file(manifest);
  if (!file.open(QIODevice::WriteOnly)) return 0;
  file.write(reinterpret_cast<const char*>(data), static_cast<qint64>(size));
  file.close();
  QString error;
  auto device = handheld::Device::open(folder, &error);
  if (!device && !error.contains(folder)) __builtin_trap();  // a refusal names the file
  return 0;
}

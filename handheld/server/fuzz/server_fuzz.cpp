// Feeds the handheld's sync server arbitrary requests, as a hostile desktop would: the
// input is cut into (type, payload) pieces, each sent as a well-formed frame so that it
// reaches the request decoders. The server must answer or end, never crash or overread.
#include <QCoreApplication>
#include <QTemporaryDir>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>

#include "handheld/device.h"
#include "handheld/sync_server.h"
#include "wire/channel.h"
#include "wire/frame.h"

namespace {

handheld::Device* device() {
  static QTemporaryDir dir;
  static std::unique_ptr<handheld::Device> d = [] {
    handheld::DeviceSetup setup;
    setup.clock.fixed = true;
    setup.clock.fixedTime = 1700000000;
    auto dev = handheld::Device::create(dir.path() + "/hh", setup);
    handheld::DatabaseInfo info;
    info.name = "Memos";
    info.type = handheld::fourCC("DATA");
    info.creator = handheld::fourCC("memo");
    handheld::Database* db = dev->createDatabase(info);
    for (int i = 0; i < 20; ++i) db->userAdd("memo " + QByteArray::number(i), i % 3);
    info.name = "Res";
    info.attributes = handheld::dbattr::kResource;
    handheld::Database* res = dev->createDatabase(info);
    res->writeResource({handheld::fourCC("code"), 1, "xyz"});
    return dev;
  }();
  return d.get();
}

// The desktop's bytes come from the input; the handheld's answers go nowhere. At the end
// of the input the line is gone.
class ScriptedLine : public wire::Channel {
 public:
  explicit ScriptedLine(QByteArray bytes) : bytes_(std::move(bytes)) {}
  bool write(const char*, qsizetype) override { return true; }
  qsizetype read(char* buffer, qsizetype max, int) override {
    if (at_ >= bytes_.size()) return -1;
    const qsizetype n = qMin(max, bytes_.size() - at_);
    std::memcpy(buffer, bytes_.constData() + at_, static_cast<size_t>(n));
    at_ += n;
    return n;
  }
  bool reliable() const override { return true; }
  void close() override { at_ = bytes_.size(); }

 private:
  QByteArray bytes_;
  qsizetype at_ = 0;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  QByteArray input = wire::encodeFrame(0, wire::frametype::kWakeUpAck);
  uint8_t seq = 1;
  size_t at = 0;
  // Each piece: a type byte, a length byte, then that many payload bytes.
  while (at + 2 <= size) {
    const uint8_t type = data[at];
    const size_t len = data[at + 1];
    at += 2;
    const size_t n = len < size - at ? len : size - at;
    wire::appendFrame(input, seq, type, reinterpret_cast<const char*>(data + at), static_cast<qsizetype>(n));
    seq = seq == 255 ? 1 : static_cast<uint8_t>(seq + 1);
    at += n;
  }
  ScriptedLine line(input);
  handheld::SyncServerOptions options;
  options.knockIntervalMs = 1;
  options.knockTotalMs = 100;
  options.idleTimeoutMs = 100;
  handheld::SyncServer server(*device(), line, options);
  server.run();
  return 0;
}

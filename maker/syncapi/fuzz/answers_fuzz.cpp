// Plays a handheld whose every answer comes from the input, and makes the desktop's
// calls against it: each request is answered, in turn, by the next piece of the input
// (a byte whose low bit picks OK or ERROR, a 16-bit length, the payload). The calls
// decode what comes into their fixed buffers; a read outside them, or a record said to
// be larger than its buffer, is a fault. When the input runs out the line is gone.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <deque>

#include <QByteArray>
#include <QDir>

#include "commlayer/channel_transport.h"
#include "syncapi/syncapi.h"
#include "wire/channel.h"
#include "wire/frame.h"

namespace {

class AnsweringChannel : public wire::Channel {
 public:
  AnsweringChannel(const uint8_t* data, size_t size) : data_(data), size_(size) {
    // The knock the transport waits for.
    pending_ += wire::encodeFrame(0, wire::frametype::kWakeUp, QByteArray("\x01\x00", 2));
  }
  bool write(const char* data, qsizetype size) override {
    decoder_.feed(data, size);
    wire::Frame f;
    while (decoder_.next(&f) != wire::FrameDecoder::Result::NeedMore) {
      if (!wire::frametype::isRequest(f.type)) continue;
      if (at_ + 3 > size_) {
        gone_ = true;
        continue;
      }
      const bool ok = data_[at_] & 1;
      size_t length = data_[at_ + 1] | size_t(data_[at_ + 2]) << 8;
      at_ += 3;
      length = std::min(length, size_ - at_);
      const QByteArray payload(reinterpret_cast<const char*>(data_ + at_), qsizetype(length));
      at_ += length;
      pending_ += wire::encodeFrame(f.seq, ok ? wire::frametype::kOk : wire::frametype::kError, payload);
    }
    return true;
  }
  qsizetype read(char* buffer, qsizetype max, int) override {
    if (pending_.isEmpty()) return -1;
    const qsizetype n = std::min(max, pending_.size());
    std::memcpy(buffer, pending_.constData(), size_t(n));
    pending_.remove(0, n);
    return n;
  }
  bool reliable() const override { return true; }
  void close() override {}

 private:
  const uint8_t* data_;
  size_t size_;
  size_t at_ = 0;
  bool gone_ = false;
  QByteArray pending_;
  wire::FrameDecoder decoder_;
};

void checkRecord(const SyncRecordBlock& block, int32_t result) {
  if (result == 0 && block.dataSize > block.bufferSize) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  // The transports read their settings: a store of the fuzzer's own.
  qputenv("ORVO_CONFIG_HOME", QDir::tempPath().toLocal8Bit() + "/orvo-syncapi-fuzz");
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  AnsweringChannel channel(data, size);
  std::unique_ptr<CTransportBase> transport(commlayer::makeChannelTransport(&channel));
  if (transport->OpenFirst() != 0 || transport->WakeUpTest() != 0 || transport->Accept() != 0) std::abort();
  if (SyncInit(transport.get()) == 0) {
    SyncUserBlock user;
    SyncReadUserBlock(&user);
    SyncProdCompInfo product;
    SyncReadProdCompInfo(&product);
    SyncSystemInfo system;
    SyncReadSystemInfo(&system);
    SyncCardInfo card{};
    SyncReadSingleCardInfo(&card);
    SyncDbInfo list[4];
    uint16_t count = 4;
    if (SyncReadDbList(0, 0, 1, list, &count) == 0 && count > 4) std::abort();
    SyncFindDbBlock find{};
    std::strcpy(find.name, "MemoDB");
    SyncFindDbByName(&find);
    SyncNetSyncInfo net;
    SyncReadNetSyncInfo(&net);
    SyncDateTime now;
    SyncReadSysDateTime(&now);
    uint8_t handle = 0;
    SyncOpenRemoteDb("MemoDB", 0, &handle, kSyncModeRead | kSyncModeWrite);
    SyncDbInfo open;
    SyncReadOpenDbInfo(handle, &open);
    uint8_t buffer[300];
    SyncAppBlock app{};
    app.buffer = buffer;
    app.bufferSize = sizeof buffer;
    if (SyncReadAppBlock(handle, &app) == 0 && app.dataSize > app.bufferSize) std::abort();
    for (uint16_t i = 0; i < 4; ++i) {
      SyncRecordBlock record{};
      record.handle = handle;
      record.index = i;
      record.buffer = buffer;
      record.bufferSize = sizeof buffer;
      checkRecord(record, SyncReadRecordAt(&record));
    }
    for (int i = 0; i < 4; ++i) {
      SyncRecordBlock record{};
      record.handle = handle;
      record.buffer = buffer;
      record.bufferSize = sizeof buffer;
      checkRecord(record, SyncReadNextChanged(&record));
    }
    SyncRecordBlock byId{};
    byId.handle = handle;
    byId.recordId = 7;
    byId.buffer = buffer;
    byId.bufferSize = sizeof buffer;
    checkRecord(byId, SyncReadRecordById(&byId));
    SyncResourceBlock resource{};
    resource.handle = handle;
    resource.buffer = buffer;
    resource.bufferSize = sizeof buffer;
    if (SyncReadResRecordByIndex(&resource) == 0 && resource.dataSize > resource.bufferSize) std::abort();
    SyncAppPrefBlock pref{};
    pref.buffer = buffer;
    pref.bufferSize = sizeof buffer;
    if (SyncReadAppPreference(&pref) == 0 && pref.dataSize > pref.bufferSize) std::abort();
    uint8_t ids[4 * 8];
    SyncReadPositionXMap(handle, 8, ids);
    uint16_t records = 0;
    SyncGetDBRecordCount(handle, &records);
    for (int i = 0; i < 3; ++i) {
      SyncRecordBlock write{};
      write.handle = handle;
      write.buffer = buffer;
      write.dataSize = 10;
      SyncWriteRemoteRecord(&write);
    }
    SyncCallRemoteModuleBlock call{};
    SyncCallRemoteModule(&call);
    SyncCloseRemoteDb(handle);
    SyncEndOfSync(0);
  }
  SyncDeInit(0);
  transport->Close();
  return 0;
}

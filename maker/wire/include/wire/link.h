#pragma once
// The two ends of a conversation over a Channel: the desktop asks (RequesterLink), the
// handheld answers (ResponderLink). One request is outstanding at a time. On a line
// that can damage bytes, a damaged frame is answered with a NAK and sent again, and a
// request met by silence is sent again; on a reliable stream a damaged frame ends the
// conversation. Silence longer than the time-out ends it too: no call ever hangs.
#include <QByteArray>
#include <cstdint>
#include <functional>

#include "wire/channel.h"
#include "wire/frame.h"

namespace wire {

// Link-level results, in the communication-error range (bit 0x2000; bit 28 ends the
// operation).
namespace linkerr {
constexpr int32_t kLost = 0x10006410;           // no answer within the time-out, or the line is gone
constexpr int32_t kBadFrame = 0x10002002;       // the peer sent frames that break the protocol
constexpr int32_t kNoisyLine = 0x10002003;      // frames kept arriving damaged after every resend
constexpr int32_t kVersion = 0x10002005;        // the peer speaks another protocol version
constexpr int32_t kDesktopCancel = 0x10004411;  // a relaying desktop cancelled the operation
}  // namespace linkerr

struct LinkOptions {
  // Silence after which the peer counts as gone, in milliseconds.
  int timeoutMs = 6000;
  // Resends of one frame on a line that damages bytes.
  int maxResends = 4;
  // Silence that ends a damaged or cut-off frame on such a line.
  int quietMs = 60;
  // Called about every 20 ms while waiting (to keep a user interface alive).
  std::function<void()> idle;
};

struct LinkCounters {
  qint64 bytesOut = 0;
  qint64 bytesIn = 0;
  qint64 framesOut = 0;
  qint64 framesIn = 0;
  qint64 resends = 0;
  qint64 damaged = 0;
};

class LinkBase {
 public:
  LinkBase(Channel* channel, const LinkOptions& options);
  virtual ~LinkBase() = default;
  LinkBase(const LinkBase&) = delete;
  LinkBase& operator=(const LinkBase&) = delete;

  Channel* channel() const { return channel_; }
  const LinkOptions& options() const { return options_; }
  void setTimeout(int ms) { options_.timeoutMs = ms; }
  void setIdle(std::function<void()> idle) { options_.idle = std::move(idle); }
  const LinkCounters& counters() const { return counters_; }
  // Bytes that arrived before the link was made (the rest of a wake-up read).
  void preload(const char* data, qsizetype size) { decoder_.feed(data, size); }

 protected:
  enum class Wait { Frame, Timeout, Closed, Damaged };
  // Waits for a whole frame; the time-out runs from the last byte that belonged to a frame.
  Wait readFrame(Frame* frame, int timeoutMs);
  bool sendRaw(const QByteArray& bytes);
  bool sendFrame(uint8_t seq, uint8_t type, const QByteArray& payload, QByteArray* keep = nullptr);
  // After a damaged frame on a serial line: drop what is held and whatever arrives until
  // the line has been quiet for a moment.
  void flushInput();

  Channel* channel_;
  LinkOptions options_;
  FrameDecoder decoder_;
  LinkCounters counters_;
  QByteArray readBuffer_;
};

class RequesterLink : public LinkBase {
 public:
  using LinkBase::LinkBase;

  // Sends one request and waits for its answer. 0: success, the answer's payload in
  // *response; otherwise the handheld's result code or a linkerr code. Once the link has
  // failed, every later call answers the same failure at once.
  int32_t transact(uint8_t command, const QByteArray& payload, QByteArray* response);

  bool failed() const { return failure_ != 0; }
  int32_t failure() const { return failure_; }
  // A relaying desktop reported a cancel while this link waited.
  bool cancelledByRelay() const { return relayCancel_; }
  // Ends the link: later calls answer kLost.
  void shutDown();
  // Marks the link failed with a code (an answer that broke the protocol); returns it.
  int32_t fail(int32_t code);

 private:
  uint8_t seq_ = 0;
  int32_t failure_ = 0;
  bool relayCancel_ = false;
};

class ResponderLink : public LinkBase {
 public:
  using LinkBase::LinkBase;

  enum class Status { Request, Timeout, Closed, BadFrame };

  // Knocks (sends wake-ups every intervalMs) until the desktop answers or totalMs pass.
  // Status::Request when the desktop answered.
  Status knock(uint8_t flags, int intervalMs, int totalMs);
  // Waits up to idleMs for the next request. Repeated requests and NAKs are answered
  // from the last response without bothering the caller.
  Status receive(Frame* request, int idleMs);
  bool respond(const QByteArray& payload);
  bool respondError(uint32_t code);
  // Sends a control frame outside the request/response order (wake-up, cancel).
  bool sendControl(uint8_t type, const QByteArray& payload = {});
  // The desktop acknowledged the knock (or sent a request).
  bool connected() const { return connected_; }

 private:
  Frame pending_;
  bool havePending_ = false;
  bool connected_ = false;
  int lastSeq_ = -1;
  int currentSeq_ = -1;
  QByteArray lastResponse_;
};

}  // namespace wire

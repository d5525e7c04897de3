#pragma once
// The two ends of a conversation over a Channel: the desktop asks (RequesterLink), the
// handheld answers (ResponderLink). One request is outstanding at a time. On a line
// that can damage bytes, a damaged frame is answered with a NAK and sent again, and a
// request met by silence is sent again; on a reliable stream a damaged frame ends the
// conversation. Silence longer than the time-out ends it too: no call ever hangs.
//
// A network connection opens with the handshake of handshake.h (knockWithHandshake on
// the handheld's end; on the desktop's, openHandshake and finishHandshake, or a
// handshake done elsewhere taken over with adoptHandshake); from then on every frame is
// sealed (seal.h), and a frame that fails to open ends the link.
#include <QByteArray>
#include <cstdint>
#include <functional>
#include <memory>

#include "wire/channel.h"
#include "wire/frame.h"
#include "wire/handshake.h"
#include "wire/wire_export.h"

namespace wire {

// Link-level results, in the communication-error range (bit 0x2000; bit 28 ends the
// operation).
namespace linkerr {
constexpr int32_t kLost = 0x10006410;           // no answer within the time-out, or the line is gone
constexpr int32_t kBadFrame = 0x10002002;       // the peer sent frames that break the protocol
constexpr int32_t kNoisyLine = 0x10002003;      // frames kept arriving damaged after every resend
constexpr int32_t kVersion = 0x10002005;        // the peer speaks another protocol version
constexpr int32_t kDesktopCancel = 0x10004411;  // a relaying desktop cancelled the operation
// Refusals of the network handshake.
constexpr int32_t kNotProven = 0x10002006;  // the peer does not hold the user's password
constexpr int32_t kBusy = 0x10002007;       // the desktop is busy with another operation
constexpr int32_t kNotLocal = 0x10002008;   // no password on either side, and the peer is not this PC
}  // namespace linkerr

class FrameSealer;

struct WIRE_EXPORT LinkOptions {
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

class WIRE_EXPORT LinkBase {
 public:
  LinkBase(Channel* channel, const LinkOptions& options);
  virtual ~LinkBase();
  LinkBase(const LinkBase&) = delete;
  LinkBase& operator=(const LinkBase&) = delete;

  Channel* channel() const { return channel_; }
  const LinkOptions& options() const { return options_; }
  void setTimeout(int ms) { options_.timeoutMs = ms; }
  void setIdle(std::function<void()> idle) { options_.idle = std::move(idle); }
  const LinkCounters& counters() const { return counters_; }
  // Bytes that arrived before the link was made (the rest of a wake-up read).
  void preload(const char* data, qsizetype size) { decoder_.feed(data, size); }
  // Whether the frames are sealed, and how the handshake opened the link.
  bool sealed() const { return sealer_ != nullptr; }
  LinkAuth auth() const { return auth_; }

 protected:
  enum class Wait { Frame, Timeout, Closed, Damaged };
  // Waits for a whole frame; the time-out runs from the last byte that belonged to a frame.
  Wait readFrame(Frame* frame, int timeoutMs);
  bool sendRaw(const QByteArray& bytes);
  bool sendFrame(uint8_t seq, uint8_t type, const QByteArray& payload, QByteArray* keep = nullptr);
  // One frame as it goes on the line (sealed once the handshake is done); false when it
  // could not be sealed.
  bool appendOutgoing(QByteArray& out, uint8_t seq, uint8_t type, const char* payload, qsizetype size);
  // After a damaged frame on a serial line: drop what is held and whatever arrives until
  // the line has been quiet for a moment.
  void flushInput();
  // The handshake's end: frames from now on are sealed, and may be as much longer as
  // sealing makes them.
  void startSealing(std::unique_ptr<FrameSealer> sealer, LinkAuth auth);
  // Sends the handshake's refusal frame.
  void sendRefusal(uint32_t code, const QByteArray& reason);
  // Waits for the next handshake frame, passing over repeated knocks. Frame, or the
  // link code of what went wrong (a refusal from the peer: its code, *refusal says why).
  int32_t readHandshakeFrame(Frame* frame, int timeoutMs, RefusalMsg* refusal);

  Channel* channel_;
  LinkOptions options_;
  FrameDecoder decoder_;
  LinkCounters counters_;
  QByteArray readBuffer_;
  std::unique_ptr<FrameSealer> sealer_;
  LinkAuth auth_ = LinkAuth::None;
};

class WIRE_EXPORT RequesterLink : public LinkBase {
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

  // The desktop's side of the network handshake over this link's channel, once the
  // hello has come (its payload): sends the challenge and waits up to waitMs for the
  // handheld's share. 0 or a link code (the link has then failed; a refusal from the
  // handheld gives its code).
  int32_t openHandshake(DesktopHandshake& handshake, const QByteArray& helloPayload, int waitMs);
  // Then, with the password input (the stored form this desktop holds or made from a
  // typed password; empty when neither side has one): sends the reply and waits up to
  // waitMs for the handheld's confirmation. It holds: the link is sealed as auth says,
  // 0. Otherwise the link fails with the code (kNotProven: the handheld does not hold
  // that password).
  int32_t finishHandshake(DesktopHandshake& handshake, const QByteArray& passwordInput, LinkAuth auth,
                          int waitMs);
  // A handshake finished elsewhere (the listener's thread) for the user the hello
  // claimed: the link goes on sealed.
  void adoptHandshake(std::unique_ptr<FrameSealer> sealer, LinkAuth auth, const HelloMsg& hello);
  // The user the hello claimed (valid once the handshake is opened or adopted).
  const HelloMsg& hello() const { return hello_; }
  // Ends the handshake with a refusal frame; the link fails with the code.
  int32_t refuse(int32_t code, const QByteArray& reason);

 private:
  uint8_t seq_ = 0;
  int32_t failure_ = 0;
  bool relayCancel_ = false;
  HelloMsg hello_;
};

class WIRE_EXPORT ResponderLink : public LinkBase {
 public:
  using LinkBase::LinkBase;

  enum class Status { Request, Timeout, Closed, BadFrame, Refused };

  // Knocks (sends wake-ups every intervalMs) until the desktop answers or totalMs pass.
  // Status::Request when the desktop answered.
  Status knock(uint8_t flags, int intervalMs, int totalMs);
  // The knock of a network connection: hellos for the identity every intervalMs until
  // the desktop challenges (or totalMs pass), then the exchange (the desktop's reply
  // waited for up to answerWaitMs: it may be asking its user for the password).
  // Status::Request when both sides held the same password and the frames are sealed;
  // Status::Refused when the desktop refused (*refusal says why) or does not hold the
  // password (this side then refuses).
  Status knockWithHandshake(const LinkIdentity& identity, uint8_t flags, int intervalMs, int totalMs,
                            int answerWaitMs, RefusalMsg* refusal);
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
  // Sends the knock frame every intervalMs until a frame comes that `answered` takes,
  // or totalMs pass.
  Status repeatUntilAnswered(uint8_t type, const QByteArray& payload, int intervalMs, int totalMs,
                             const std::function<bool(Frame&)>& answered);

  Frame pending_;
  bool havePending_ = false;
  bool connected_ = false;
  int lastSeq_ = -1;
  int currentSeq_ = -1;
  QByteArray lastResponse_;
};

}  // namespace wire

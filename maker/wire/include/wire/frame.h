#pragma once
// Frames of the link between the desktop and the handheld (docs/wire-protocol.md):
//
//   A5 | LEN (varint, 1 to 3 bytes) | SEQ | TYPE | PAYLOAD | CRC-16 (2 bytes, LE)
//
// LEN counts SEQ, TYPE and PAYLOAD. The CRC (CCITT polynomial 0x1021, start 0xFFFF)
// covers LEN up to the end of PAYLOAD. Sealed frames (after the network handshake) have
// no CRC: their authentication tag already covers every byte. Everything that arrives is
// treated as hostile: the decoder never reads past what it holds and never accepts a
// length above its limit.
#include <QByteArray>
#include <cstdint>

#include "wire/wire_export.h"

namespace wire {

constexpr uint8_t kStartByte = 0xA5;
// Largest payload either side sends or accepts (a 64000-byte block plus its fields, or
// a batch of records).
constexpr int kMaxPayload = 0x20000;
// Version of the protocol spoken by this build; both ends must agree.
constexpr uint8_t kProtocolVersion = 1;

// Frame types. Requests (desktop to handheld) use the command numbers of commands.h.
namespace frametype {
constexpr uint8_t kWakeUp = 0x60;     // handheld: "sync button pressed", repeated until answered
constexpr uint8_t kWakeUpAck = 0x61;  // desktop: the knock was heard
constexpr uint8_t kNak = 0x62;        // "your last frame arrived damaged; send it again"
constexpr uint8_t kCancel = 0x63;     // a relaying desktop: the operation was cancelled there
// The network handshake (handshake.h), before any request on a network connection.
constexpr uint8_t kHello = 0x64;      // handheld: the knock on a network connection, with its user
constexpr uint8_t kChallenge = 0x65;  // desktop: the answer to the hello, with its nonce
constexpr uint8_t kShare = 0x66;      // handheld: its share of the key exchange
constexpr uint8_t kRefuse = 0x67;     // either side: the connection ends, with a code and why
constexpr uint8_t kReply = 0x68;      // desktop: its share and confirmation
constexpr uint8_t kConfirm = 0x69;    // handheld: its confirmation
constexpr uint8_t kOk = 0x80;         // response: success, results in the payload
constexpr uint8_t kError = 0x81;      // response: u32 result code
constexpr bool isRequest(uint8_t type) { return type >= 0x01 && type <= 0x5F; }
}  // namespace frametype

struct Frame {
  uint8_t seq = 0;
  uint8_t type = 0;
  QByteArray payload;
};

// A frame as the decoder found it: its payload stays in the decoder's bytes until the
// next call that feeds, clears or looks for a frame.
struct FrameView {
  uint8_t seq = 0;
  uint8_t type = 0;
  const char* payload = nullptr;
  qsizetype size = 0;
};

WIRE_EXPORT uint16_t crc16(const char* data, qsizetype size, uint16_t crc = 0xFFFF);

// Whether frames end with the CRC: every frame does but a sealed one.
enum class FrameCheck { Crc, None };

// Appends a frame's start, LEN, SEQ and TYPE to out and room for a payload of the size
// (a frame without CRC); returns where the payload goes.
WIRE_EXPORT qsizetype appendFrameHead(QByteArray& out, uint8_t seq, uint8_t type, qsizetype payloadSize);
// Appends one encoded frame to out. The payload must not exceed kMaxPayload.
WIRE_EXPORT void appendFrame(QByteArray& out, uint8_t seq, uint8_t type, const char* payload, qsizetype size,
                             FrameCheck check = FrameCheck::Crc);
WIRE_EXPORT QByteArray encodeFrame(uint8_t seq, uint8_t type, const QByteArray& payload = {},
                                   FrameCheck check = FrameCheck::Crc);

// Bytes a frame with this payload size takes on the wire.
WIRE_EXPORT int frameOverhead(qsizetype payloadSize, FrameCheck check = FrameCheck::Crc);

// Finds frames in a byte stream. Bytes before a start byte are skipped (line noise, modem
// texts). A frame whose length is out of range or whose checksum fails is reported as
// damaged; only its start byte is dropped, so a good frame behind it is still found.
// Without the CRC (sealed frames) only the length is checked here; the seal checks the
// rest.
class WIRE_EXPORT FrameDecoder {
 public:
  enum class Result { NeedMore, Frame, Damaged };

  explicit FrameDecoder(int maxPayload = kMaxPayload);

  void feed(const char* data, qsizetype size);
  // Bytes held that no frame has taken yet (the rest of a read after a frame).
  QByteArray pending() const { return buf_.mid(pos_); }
  void setMaxPayload(int maxPayload) { maxPayload_ = maxPayload; }
  // The frames from here on end with the CRC or not.
  void setCheck(FrameCheck check) { check_ = check; }
  Result next(Frame* frame);
  // The same without copying the payload out.
  Result next(FrameView* frame);
  // Drops everything held.
  void clear();
  // True while the bytes held begin a frame that is not complete yet.
  bool midFrame() const;
  qsizetype buffered() const { return buf_.size() - pos_; }
  // Bytes skipped so far because they were not part of any frame.
  qint64 skipped() const { return skipped_; }

 private:
  void compact();
  QByteArray buf_;
  qsizetype pos_ = 0;
  int maxPayload_;
  FrameCheck check_ = FrameCheck::Crc;
  qint64 skipped_ = 0;
};

}  // namespace wire

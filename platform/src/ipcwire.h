#pragma once
// The bytes of one message between programs, as they cross the local socket, and the
// reading of them (which takes whatever another program sends). Private to the IPC
// library and its fuzz target.
//
// Wire form, little-endian. Request: "OVM1", kind u8, msg u32, wParam u64, lParam i64,
// data length u32, data. Reply: "OVR1", status u8, result i64.
#include <QByteArray>
#include <QByteArrayView>
#include <cstdint>

#include "platform/bytes.h"

namespace platform::detail {

constexpr char kRequestMagic[4] = {'O', 'V', 'M', '1'};
constexpr char kReplyMagic[4] = {'O', 'V', 'R', '1'};
constexpr int kRequestHeader = 4 + 1 + 4 + 8 + 8 + 4;
constexpr int kReplySize = 4 + 1 + 8;
constexpr uint32_t kMaxData = 1u << 20;
constexpr int kConnectTimeoutMs = 1000;

enum Kind : uint8_t { kSend = 1, kPost = 2, kCopyData = 3 };
enum Status : uint8_t { kAnswered = 0, kRefused = 1 };

struct Request {
  uint8_t kind = 0;
  uint32_t msg = 0;
  uint64_t wParam = 0;
  int64_t lParam = 0;
  QByteArray data;
};

inline QByteArray encodeRequest(const Request& r) {
  ByteWriter out;
  out.raw(kRequestMagic, 4);
  out.u8(r.kind);
  out.u32(r.msg);
  out.u64(r.wParam);
  out.i64(r.lParam);
  out.block(LengthPrefix::U32, r.data);
  return out.take();
}

// Takes one complete request off the front of `buffer`. 1 = taken, 0 = need more
// bytes, -1 = not our protocol (the connection is dropped).
inline int decodeRequest(QByteArray& buffer, Request* r) {
  ByteReader in(buffer);
  if (!QByteArrayView(kRequestMagic, 4).startsWith(in.peek(4))) return -1;
  if (in.remaining() < kRequestHeader) return 0;
  in.skip(4);
  r->kind = in.u8();
  r->msg = in.u32();
  r->wParam = in.u64();
  r->lParam = in.i64();
  const uint32_t length = in.u32();
  if (r->kind < kSend || r->kind > kCopyData || length > kMaxData) return -1;
  if (in.remaining() < qsizetype(length)) return 0;
  r->data = in.bytes(length);
  buffer.remove(0, in.offset());
  return 1;
}

}  // namespace platform::detail

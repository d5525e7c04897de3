/*
 * Packs messages into frames and finds them again in a byte stream that may hold noise. A frame is
 * a start byte, a length of one to three bytes, the sequence number, the type, the payload and, if
 * checking is on, a checksum. Received bytes go in through feed(), and next() is called until it
 * answers NeedMore; a Damaged result only means that the search goes on one byte further.
 */
#include "wire/frame.h"

#include <array>
#include <cstring>

#include "platform/byteorder.h"

namespace wire {

namespace {

// Tables for eight bytes a step: kCrcTables[k][b] is the register after b went in as the
// top byte and k zero bytes followed it. Every step is linear, so the contributions of
// eight bytes can be looked up apart and added (xor); the frame's checksum was the
// largest cost of a fast link when it went a byte at a time.
constexpr std::array<std::array<uint16_t, 256>, 8> makeCrcTables() {
  std::array<std::array<uint16_t, 256>, 8> t{};
  for (int i = 0; i < 256; ++i) {
    // The byte enters at the top of the register and is shifted out bit by bit: for i = 1 the set
    // bit reaches the top after seven shifts, and the eighth leaves 0x1021.
    uint16_t c = static_cast<uint16_t>(i << 8);
    for (int b = 0; b < 8; ++b)
      c = (c & 0x8000) ? static_cast<uint16_t>((c << 1) ^ 0x1021) : static_cast<uint16_t>(c << 1);
    t[0][i] = c;
  }
  for (int k = 1; k < 8; ++k) {
    for (int i = 0; i < 256; ++i) {
      // One more zero byte after the previous table's state gives this table's, so each table is
      // built from the one before it.
      const uint16_t prev = t[k - 1][i];
      t[k][i] = static_cast<uint16_t>((prev << 8) ^ t[0][prev >> 8]);
    }
  }
  return t;
}
constexpr auto kCrcTables = makeCrcTables();

int varintSize(uint32_t v) { return v < 0x80 ? 1 : v < 0x4000 ? 2 : 3; }

}  // namespace

uint16_t crc16(const char* data, qsizetype size, uint16_t crc) {
  const auto* p = reinterpret_cast<const uint8_t*>(data);
  const auto& t = kCrcTables;
  for (; size >= 8; size -= 8, p += 8) {
    // Only the first two bytes meet the old register, which is 16 bits wide; the other six are
    // looked up as they are.
    const unsigned top = (crc >> 8) ^ p[0];
    const unsigned low = (crc & 0xFF) ^ p[1];
    crc = static_cast<uint16_t>(t[7][top] ^ t[6][low] ^ t[5][p[2]] ^ t[4][p[3]] ^ t[3][p[4]] ^ t[2][p[5]] ^
                                t[1][p[6]] ^ t[0][p[7]]);
  }
  for (; size > 0; --size, ++p) crc = static_cast<uint16_t>((crc << 8) ^ t[0][((crc >> 8) ^ *p) & 0xFF]);
  return crc;
}

// For a 200-byte payload with a checksum the length field holds 202 and takes two bytes, so the
// overhead is 1 + 2 + 2 + 2 = 7.
int frameOverhead(qsizetype payloadSize, FrameCheck check) {
  return 1 + varintSize(static_cast<uint32_t>(payloadSize + 2)) + 2 + (check == FrameCheck::Crc ? 2 : 0);
}

// Returns the offset where the caller must fill in the payload, whose bytes are not set yet. It is
// an offset because a later append may move the buffer. The 8 spare bytes cover the longest head
// (6) and a checksum (2).
qsizetype appendFrameHead(QByteArray& out, uint8_t seq, uint8_t type, qsizetype payloadSize) {
  const uint32_t len = static_cast<uint32_t>(payloadSize + 2);
  out.reserve(out.size() + payloadSize + 8);
  out.append(static_cast<char>(kStartByte));
  uint32_t v = len;
  while (v >= 0x80) {
    out.append(static_cast<char>((v & 0x7F) | 0x80));
    v >>= 7;
  }
  out.append(static_cast<char>(v));
  out.append(static_cast<char>(seq));
  out.append(static_cast<char>(type));
  const qsizetype at = out.size();
  out.resize(at + payloadSize);
  return at;
}

void appendFrame(QByteArray& out, uint8_t seq, uint8_t type, const char* payload, qsizetype size,
                 FrameCheck check) {
  const qsizetype start = out.size();
  const qsizetype at = appendFrameHead(out, seq, type, size);
  if (size > 0) std::memcpy(out.data() + at, payload, static_cast<size_t>(size));
  if (check == FrameCheck::None) return;
  // The checksum starts at the length field and leaves out the start byte; next() must cover the
  // same range. Counting from start keeps frames already in out from being included.
  const uint16_t crc = crc16(out.constData() + start + 1, out.size() - start - 1);
  out.resize(out.size() + 2);
  platform::writeLE(out.data() + out.size() - 2, crc);
}

QByteArray encodeFrame(uint8_t seq, uint8_t type, const QByteArray& payload, FrameCheck check) {
  QByteArray out;
  appendFrame(out, seq, type, payload.constData(), payload.size(), check);
  return out;
}

FrameDecoder::FrameDecoder(int maxPayload) : maxPayload_(maxPayload) {}

void FrameDecoder::feed(const char* data, qsizetype size) {
  if (size <= 0) return;
  compact();
  buf_.append(data, size);
}

void FrameDecoder::clear() {
  buf_.clear();
  pos_ = 0;
}

void FrameDecoder::compact() {
  if (pos_ == 0) return;
  if (pos_ >= buf_.size()) {
    buf_.clear();
    // Consumed bytes are cut off only when they are many or more than half of the buffer, so small
    // frames do not each cause a move of the rest.
    pos_ = 0;
  } else if (pos_ > 65536 || pos_ * 2 > buf_.size()) {
    buf_.remove(0, pos_);
    pos_ = 0;
  }
}

// Tells a partial frame from silence once next() has answered NeedMore, as that call has already
// skipped the noise in front.
bool FrameDecoder::midFrame() const {
  return pos_ < buf_.size() && static_cast<uint8_t>(buf_[pos_]) == kStartByte;
}

FrameDecoder::Result FrameDecoder::next(Frame* frame) {
  FrameView view;
  const Result result = next(&view);
  if (result == Result::Frame) {
    frame->seq = view.seq;
    frame->type = view.type;
    frame->payload = QByteArray(view.payload, view.size);
  }
  return result;
}

// The view points into the buffer and holds only until the next feed() or clear(); the overload
// above copies the payload instead.
FrameDecoder::Result FrameDecoder::next(FrameView* frame) {
  const char* p = buf_.constData();
  const qsizetype end = buf_.size();
  while (pos_ < end && static_cast<uint8_t>(p[pos_]) != kStartByte) {
    ++pos_;
    ++skipped_;
  }
  if (pos_ >= end) return Result::NeedMore;

  // Length: little-endian base-128, at most three bytes.
  uint32_t len = 0;
  qsizetype at = pos_ + 1;
  int shift = 0;
  for (int i = 0;; ++i) {
    // pos_ still stands on the start byte, so the frame is parsed from its beginning once more
    // bytes have come.
    if (at >= end) return Result::NeedMore;
    const uint8_t b = static_cast<uint8_t>(p[at++]);
    len |= static_cast<uint32_t>(b & 0x7F) << shift;
    shift += 7;
    if (!(b & 0x80)) break;
    if (i == 2) {  // a fourth length byte is never valid
      ++pos_;
      return Result::Damaged;
    }
  }
  // The length counts the sequence and type bytes, hence the minimum of 2. Testing it before
  // waiting for the body keeps a false length from holding up the stream.
  if (len < 2 || len > static_cast<uint32_t>(maxPayload_) + 2) {
    ++pos_;
    return Result::Damaged;
  }
  const qsizetype bodyStart = at;
  const qsizetype checkSize = check_ == FrameCheck::Crc ? 2 : 0;
  const qsizetype frameEnd = bodyStart + static_cast<qsizetype>(len) + checkSize;
  if (frameEnd > end) return Result::NeedMore;

  if (checkSize > 0) {
    const uint16_t want = platform::readLE<uint16_t>(p + frameEnd - 2);
    if (crc16(p + pos_ + 1, frameEnd - 2 - (pos_ + 1)) != want) {
      // Only the start byte is given up, because a real frame may begin inside the bytes that this
      // one claimed.
      ++pos_;
      return Result::Damaged;
    }
  }
  frame->seq = static_cast<uint8_t>(p[bodyStart]);
  frame->type = static_cast<uint8_t>(p[bodyStart + 1]);
  frame->payload = p + bodyStart + 2;
  frame->size = static_cast<qsizetype>(len) - 2;
  pos_ = frameEnd;
  return Result::Frame;
}

}  // namespace wire

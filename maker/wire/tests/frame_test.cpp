#include <gtest/gtest.h>

#include <vector>

#include "platform/bytes.h"
#include "wire/frame.h"
#include "wire/messages.h"
#include "wire/payload.h"

using wire::Frame;
using wire::FrameDecoder;

namespace {

QByteArray bytes(std::initializer_list<int> list) {
  QByteArray out;
  for (int b : list) out.append(static_cast<char>(b));
  return out;
}

std::vector<Frame> decodeAll(FrameDecoder& d, int* damaged = nullptr) {
  std::vector<Frame> out;
  Frame f;
  for (;;) {
    const auto r = d.next(&f);
    if (r == FrameDecoder::Result::NeedMore) break;
    if (r == FrameDecoder::Result::Frame) {
      out.push_back(f);
    } else if (damaged) {
      ++*damaged;
    }
  }
  return out;
}

}  // namespace

TEST(Crc16, MatchesTheCcittCheckValue) {
  const char text[] = "123456789";
  EXPECT_EQ(wire::crc16(text, 9), 0x29B1);
}

// The checksum goes several bytes a step: against the polynomial worked a bit at a time,
// for every length around the step's size and for a buffer given in uneven pieces.
TEST(Crc16, EqualsTheBitwiseChecksumForEveryLengthAndSplit) {
  const auto bitwise = [](const QByteArray& data, uint16_t crc) {
    for (char c : data) {
      crc ^= static_cast<uint16_t>(static_cast<uint8_t>(c) << 8);
      for (int b = 0; b < 8; ++b)
        crc = (crc & 0x8000) ? static_cast<uint16_t>((crc << 1) ^ 0x1021) : static_cast<uint16_t>(crc << 1);
    }
    return crc;
  };
  QByteArray data(4099, Qt::Uninitialized);
  uint32_t x = 12345;
  for (char& c : data) {
    x = x * 1103515245u + 12345u;
    c = static_cast<char>(x >> 23);
  }
  for (int size = 0; size <= 40; ++size) {
    const QByteArray part = data.left(size);
    EXPECT_EQ(wire::crc16(part.constData(), size), bitwise(part, 0xFFFF)) << size;
    EXPECT_EQ(wire::crc16(part.constData(), size, 0x1D0F), bitwise(part, 0x1D0F)) << size;
  }
  uint16_t pieces = 0xFFFF;
  for (qsizetype at = 0, step = 1; at < data.size(); at += step, step = step * 3 % 17 + 1)
    pieces = wire::crc16(data.constData() + at, qMin(step, data.size() - at), pieces);
  EXPECT_EQ(pieces, bitwise(data, 0xFFFF));
}

TEST(Frame, EncodesTheDocumentedLayout) {
  const QByteArray body = bytes({0x04, 0x05, 0x80, 'A', 'B'});
  const uint16_t crc = wire::crc16(body.constData(), body.size());
  platform::ByteWriter expected;  // the checksum low byte first
  expected.u8(0xA5);
  expected.bytes(body);
  expected.u16(crc);
  EXPECT_EQ(wire::encodeFrame(5, 0x80, "AB"), expected.take());
  EXPECT_EQ(wire::frameOverhead(2), 6);
}

// Sealed frames end with their payload: the same layout without the CRC, decoded by a
// decoder told so, frame after frame.
TEST(Frame, ASealedFrameHasNoChecksum) {
  const QByteArray encoded = wire::encodeFrame(5, 0x80, "AB", wire::FrameCheck::None);
  EXPECT_EQ(encoded, bytes({0xA5, 0x04, 0x05, 0x80, 'A', 'B'}));
  EXPECT_EQ(wire::frameOverhead(2, wire::FrameCheck::None), 4);
  const QByteArray big(300, 'x');
  const QByteArray stream = encoded + wire::encodeFrame(6, 0x81, big, wire::FrameCheck::None);
  FrameDecoder d;
  d.setCheck(wire::FrameCheck::None);
  std::vector<Frame> got;
  for (char c : stream) {
    d.feed(&c, 1);
    Frame f;
    while (d.next(&f) == FrameDecoder::Result::Frame) got.push_back(f);
  }
  ASSERT_EQ(got.size(), 2u);
  EXPECT_EQ(got[0].seq, 5);
  EXPECT_EQ(got[0].payload, QByteArray("AB"));
  EXPECT_EQ(got[1].type, 0x81);
  EXPECT_EQ(got[1].payload, big);
  EXPECT_EQ(d.buffered(), 0);
}

TEST(Frame, RoundTripsEveryLengthFormFedByteByByte) {
  // Payload sizes around the one-, two- and three-byte length forms and the limit.
  for (int size : {0, 1, 125, 126, 127, 16380, 16381, 16382, wire::kMaxPayload}) {
    QByteArray payload(size, Qt::Uninitialized);
    for (int i = 0; i < size; ++i) payload[i] = static_cast<char>(i * 7 + size);
    const QByteArray encoded = wire::encodeFrame(9, 0x35, payload);
    EXPECT_EQ(encoded.size(), size + wire::frameOverhead(size)) << size;
    FrameDecoder d;
    Frame f;
    for (int i = 0; i < encoded.size() - 1; ++i) {
      d.feed(encoded.constData() + i, 1);
      if (size < 200 || i == encoded.size() - 2) {
        ASSERT_EQ(d.next(&f), FrameDecoder::Result::NeedMore) << size;
      }
    }
    d.feed(encoded.constData() + encoded.size() - 1, 1);
    ASSERT_EQ(d.next(&f), FrameDecoder::Result::Frame) << size;
    EXPECT_EQ(f.seq, 9);
    EXPECT_EQ(f.type, 0x35);
    EXPECT_EQ(f.payload, payload);
  }
}

TEST(Frame, SkipsNoiseAndFindsFramesBehindIt) {
  FrameDecoder d;
  const QByteArray stream = QByteArray("RING\r\nCONNECT 115200\r\n") +
                            wire::encodeFrame(0, 0x60, bytes({1, 0})) + wire::encodeFrame(1, 0x04, {});
  d.feed(stream.constData(), stream.size());
  const auto frames = decodeAll(d);
  ASSERT_EQ(frames.size(), 2u);
  EXPECT_EQ(frames[0].type, 0x60);
  EXPECT_EQ(frames[1].type, 0x04);
  EXPECT_EQ(d.skipped(), 22);
}

TEST(Frame, EveryDamagedByteIsCaughtAndTheNextFrameSurvives) {
  const QByteArray good = wire::encodeFrame(3, 0x80, "payload bytes");
  const QByteArray next = wire::encodeFrame(4, 0x81, bytes({3, 0x40, 0, 0}));
  for (int i = 0; i < good.size(); ++i) {
    for (int bit : {0x01, 0x80}) {
      QByteArray bad = good;
      bad[i] = static_cast<char>(bad[i] ^ bit);
      FrameDecoder d;
      const QByteArray stream = bad + next;
      d.feed(stream.constData(), stream.size());
      int damaged = 0;
      const auto frames = decodeAll(d, &damaged);
      // The damaged frame never comes out; the good one behind it does, unless the
      // damage made a length that swallows it (a changed length byte, or a byte turned
      // into a false start): the link then sees a cut-off frame and asks again.
      for (const auto& f : frames) EXPECT_EQ(f.seq, 4) << "byte " << i;
      if (i != 1 && static_cast<uint8_t>(bad[i]) != wire::kStartByte) {
        EXPECT_EQ(frames.size(), 1u) << "byte " << i;
      }
    }
  }
}

TEST(Frame, RefusesLengthsOutOfRangeWithoutWaitingForTheBytes) {
  FrameDecoder d(1000);
  Frame f;
  // Length 1003 (> 1000 + 2): refused at once.
  QByteArray tooLong = bytes({0xA5, 0xEB, 0x07, 1, 2});
  d.feed(tooLong.constData(), tooLong.size());
  EXPECT_EQ(d.next(&f), FrameDecoder::Result::Damaged);
  d.clear();
  // A four-byte length form is never valid.
  QByteArray fourBytes = bytes({0xA5, 0x80, 0x80, 0x80, 0x01});
  d.feed(fourBytes.constData(), fourBytes.size());
  EXPECT_EQ(d.next(&f), FrameDecoder::Result::Damaged);
  d.clear();
  // A length below 2 cannot hold the sequence number and type.
  QByteArray tooShort = bytes({0xA5, 0x01, 0x00, 0x00, 0x00});
  d.feed(tooShort.constData(), tooShort.size());
  EXPECT_EQ(d.next(&f), FrameDecoder::Result::Damaged);
}

TEST(Payload, ReaderStopsAtTheEndAndTheFailureSticks) {
  wire::PayloadWriter w;
  w.u8(1);
  w.u16(0x0203);
  w.u24(0x040506);
  w.u32(0x0708090A);
  w.varint(300);
  w.blob(QByteArray("abc"));
  w.text(QByteArray(300, 'x'));  // cut to 255
  const QByteArray data = w.take();
  wire::PayloadReader r(data);
  EXPECT_EQ(r.u8(), 1);
  EXPECT_EQ(r.u16(), 0x0203);
  EXPECT_EQ(r.u24(), 0x040506u);
  EXPECT_EQ(r.u32(), 0x0708090Au);
  EXPECT_EQ(r.varint(), 300u);
  EXPECT_EQ(r.blob(10), QByteArray("abc"));
  EXPECT_EQ(r.text().size(), 255);
  EXPECT_TRUE(r.ok());
  EXPECT_TRUE(r.atEnd());
  EXPECT_EQ(r.u32(), 0u);
  EXPECT_FALSE(r.ok());
  EXPECT_EQ(r.u8(), 0);

  // A length that claims more than is there, or more than allowed.
  wire::PayloadWriter big;
  big.varint(1000);
  big.raw("xy", 2);
  const QByteArray bigBytes = big.take();
  wire::PayloadReader r2(bigBytes);
  EXPECT_TRUE(r2.blob(5000).isEmpty());
  EXPECT_FALSE(r2.ok());
  wire::PayloadWriter limited;
  limited.blob(QByteArray("abcdef"));
  const QByteArray limitedBytes = limited.take();
  wire::PayloadReader r3(limitedBytes);
  EXPECT_TRUE(r3.blob(5).isEmpty());
  EXPECT_FALSE(r3.ok());
  // A base-128 number of more than 32 bits.
  const QByteArray wide = bytes({0xFF, 0xFF, 0xFF, 0xFF, 0x7F});
  wire::PayloadReader r4(wide);
  r4.varint();
  EXPECT_FALSE(r4.ok());
}

TEST(Messages, HostileFieldsAreRefused) {
  // A database name longer than the handheld holds.
  wire::PayloadWriter w;
  wire::DbInfoMsg info;
  info.name = "Short";
  wire::put(w, info);
  QByteArray data = w.take();
  data[data.size() - 6] = 40;  // the name's length byte
  wire::PayloadReader r(data);
  wire::DbInfoMsg out;
  EXPECT_FALSE(wire::get(r, &out));

  // A record with a category above 15.
  wire::PayloadWriter rw;
  wire::put(rw, 7, 0x40, 16, "x", 1);
  const QByteArray rwBytes = rw.take();
  wire::PayloadReader rr(rwBytes);
  wire::RecordMsg rec;
  EXPECT_FALSE(wire::get(rr, &rec));

  // Round trip of a user block with its reserved bytes.
  wire::UserBlockMsg user;
  user.name = "Anna \xE9";
  user.password = QByteArray(32, '\x11');
  user.userId = 1234;
  user.reserved = "12345678";
  wire::PayloadWriter uw;
  wire::put(uw, user);
  const QByteArray uwBytes = uw.take();
  wire::PayloadReader ur(uwBytes);
  wire::UserBlockMsg back;
  ASSERT_TRUE(wire::get(ur, &back));
  EXPECT_EQ(back.name, user.name);
  EXPECT_EQ(back.password, user.password);
  EXPECT_EQ(back.userId, 1234u);
  EXPECT_EQ(back.reserved, QByteArray("12345678"));
}

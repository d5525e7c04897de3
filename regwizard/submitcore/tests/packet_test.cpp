// Packets: their bytes, the check, the field records and the service's answer records.
#include <gtest/gtest.h>

#include <QtEndian>

#include <regwizard/enginecore/sinks.h>
#include <regwizard/submitcore/packet.h>

namespace regwizard::submit {
namespace {

// Pins the byte form of a packet and what the readers make of whole, damaged and cut input. The
// tests append a payload to a Packet and finish it, then compare its bytes or hand it to
// readFields or an AnswerWalk. The frame they expect is 8 header bytes (big-endian length at
// offset 2, sequence at 6, type at 7), the payload and a two-byte checksum. Damaged packets are
// made by editing the bytes of a finished one.
QByteArray hex(const Packet& packet) { return packet.bytes().toByteArray().toHex(' '); }

TEST(PacketBytes, HeaderSequenceAndChecksum) {
  Packet data;
  data.finish();
  // The checksum is the sum of the bytes from the sequence on: 01 + 44 gives 00 45, and in the
  // payload case 01 + 44 + 61 + 62 gives 01 08. The length counts sequence, type and payload,
  // hence 2 and 4.
  EXPECT_EQ(hex(data), "01 00 00 00 00 02 01 44 00 45");
  Packet ack(packetType::kAck);
  ack.finish();
  EXPECT_EQ(hex(ack), "01 00 00 00 00 02 01 59 00 5a");
  Packet payload;
  payload.append("ab");
  payload.finish();
  EXPECT_EQ(hex(payload), "01 00 00 00 00 04 01 44 61 62 01 08");
}

TEST(PacketBytes, SequencesRunFromOneToAHundred) {
  Packet packet;  // sequence 1
  for (int i = 2; i <= 100; ++i) {
    packet.start(packetType::kData);
    ASSERT_EQ(packet.sequence(), i);
  }
  packet.start(packetType::kData);
  EXPECT_EQ(packet.sequence(), 1);
}

TEST(PacketCheck, LengthChecksumAndType) {
  Packet good;
  good.append("TYPE:Order");
  good.appendByte(0);
  good.finish();
  const QByteArray bytes = good.bytes().toByteArray();
  Packet received;
  // The sent packet has 21 bytes, 8 of header, 11 of payload and 2 of checksum, so its length
  // field is 13. A cut that keeps the header keeps that 13, and length and size no longer agree.
  const struct {
    const char* what;
    QByteArray bytes;
    bool requireData;
    bool valid;
  } cases[] = {
      {"as sent", bytes, true, true},
      {"checksum one off", bytes.chopped(1) + char(bytes.back() + 1), true, false},
      {"length field one more", QByteArray(bytes).replace(5, 1, QByteArray(1, char(bytes[5] + 1))), true,
       false},
      {"a byte short", bytes.chopped(1), true, false},
      {"header only", bytes.left(8), false, false},
      {"five bytes", bytes.left(5), false, false},
      {"empty", QByteArray(), false, false},
      {"ack, data not required", QByteArray::fromHex("0100000000020159005a"), false, true},
      {"ack, data required", QByteArray::fromHex("0100000000020159005a"), true, false},
  };
  for (const auto& c : cases) {
    received.setReceived(c.bytes);
    EXPECT_EQ(received.check(c.requireData), c.valid) << c.what;
  }
  // Five bytes end inside the length field (offsets 2 to 5) and before the sequence at 6, so both
  // must read as 0 and not from past the end.
  received.setReceived(bytes.left(5));
  EXPECT_EQ(received.sequence(), 0);
  EXPECT_EQ(received.length(), 0u);
}

TEST(PacketFields, WrittenAndReadBack) {
  data::FieldList fields;
  fields.set("LNAM", "Smith");
  fields.set("EMPT", "");
  fields.set("LONG", QByteArray(255, 'x'));
  fields.set("_CAL", "5550147");
  fields.set(";MTH", ";MDR");
  fields.set("dlpr", "9,");
  Packet packet;
  writeFields(packet, fields, fieldFilter::kUnderscore);
  packet.finish();
  const QByteArray bytes = packet.bytes().toByteArray();
  // The sizes are given because a QByteArray made from a bare literal ends at its first zero byte,
  // and the zero that ends a value is part of what is looked for.
  EXPECT_TRUE(bytes.contains(QByteArray("EMPT:\0", 6)));
  EXPECT_TRUE(bytes.chopped(2).endsWith(QByteArray("ZZZZ::\0\0", 8)));
  EXPECT_FALSE(bytes.contains("_CAL"));

  data::FieldList back;
  readFields(packet, nullptr, &back, 0);
  QList<QByteArray> tags;
  for (const data::Field& field : back) tags << field.tag();
  EXPECT_EQ(tags, (QList<QByteArray>{"LNAM", "EMPT", "LONG", ";MTH", "dlpr"}));
  EXPECT_EQ(back.get("LONG"), QByteArray(255, 'x'));
  // The list still holds the five fields of the first read; readFields must replace them, or ;MTH
  // and dlpr would still be there.
  readFields(packet, nullptr, &back, fieldFilter::kLowerCase);
  tags.clear();
  for (const data::Field& field : back) tags << field.tag();
  EXPECT_EQ(tags, (QList<QByteArray>{"LNAM", "EMPT", "LONG"})) << "internal tags skipped";

  Packet lower;
  writeFields(lower, fields, fieldFilter::kLowerCase);
  lower.finish();
  EXPECT_FALSE(lower.bytes().contains("dlpr"));
  EXPECT_TRUE(lower.bytes().contains("_CAL"));
}

TEST(PacketFields, ATypePacketWithoutEndFieldIsReadToItsChecksum) {
  Packet packet;
  packet.append(QByteArray("TYPE:Register\0", 14));
  packet.finish();
  data::FieldList fields;
  readFields(packet, nullptr, &fields, 0);
  EXPECT_EQ(fields.count(), 1);
  EXPECT_EQ(fields.get("TYPE"), "Register");
  // A value running into the checksum stops there.
  Packet cut;
  // With no zero after the value, the next bytes are the checksum 02 d0. Neither is zero, so a
  // reader looking only for the ending zero would take them into the value.
  cut.append("LNAM:Smi");
  cut.finish();
  readFields(cut, nullptr, &fields, 0);
  EXPECT_EQ(fields.get("LNAM"), "Smi");
}

// The length is passed apart from the body so that a test can state one that does not fit. The
// command must have at least four characters.
QByteArray record(const char* command, uint32_t length, QByteArray body) {
  char l[4];
  qToBigEndian(length, l);
  return QByteArray(command, 4) + QByteArray(l, 4) + body;
}

// Each record the walk hands out, as its command and what follows its length.
std::vector<QByteArray> walk(const QByteArray& payload) {
  Packet packet;
  packet.append(payload);
  packet.finish();
  AnswerWalk answers(packet);
  AnswerRecord r;
  std::vector<QByteArray> out;
  while (answers.next(r)) out.push_back(r.command() + r.bytes.mid(8));
  return out;
}

TEST(AnswerRecords, FramedByTheirLengthAndBoundedByThePacket) {
  EXPECT_TRUE(walk({}).empty());
  const QByteArray setf = record("SETF", 10, "LNAM\x05Jones");
  const QByteArray unknown = record("XXXX", 6, "abcdef");
  const QByteArray hidf = record("HIDF", 4, "CITY");
  EXPECT_EQ(walk(setf + unknown + hidf),
            (std::vector<QByteArray>{"SETFLNAM\x05Jones", "XXXXabcdef", "HIDFCITY"}));

  // Numbers become host order, the body length too.
  Packet go;
  go.append(record("GOTO", 8, QByteArray("PAGE\x00\x00\x01\x02", 8)));
  go.finish();
  AnswerWalk goWalk(go);
  AnswerRecord r;
  ASSERT_TRUE(goWalk.next(r));
  EXPECT_EQ(qFromUnaligned<uint32_t>(r.bytes.constData() + 4), 8u);
  EXPECT_EQ(qFromUnaligned<uint32_t>(r.bytes.constData() + 12), 0x102u);
  EXPECT_FALSE(goWalk.next(r));

  // The number is how many records come out before the walk stops. For 2^32-1, adding the 8 header
  // bytes in 32 bits would wrap to 7 and seem to fit, so the bound must hold without that
  // overflow.
  const struct {
    const char* what;
    QByteArray payload;
    size_t records;
  } bounds[] = {
      {"length past the checksum", setf + record("SETF", 40, "LNAM\x05Jones"), 1},
      {"length of 2^32-1", record("SETF", 0xFFFFFFFF, "LNAM"), 0},
      {"a header cut by the checksum", setf + "SETF\x00\x00", 1},
  };
  for (const auto& c : bounds) EXPECT_EQ(walk(c.payload).size(), c.records) << c.what;
}

// No body is too short: a record whose header fits is handed out, and the records after
// it are not lost.
TEST(AnswerRecords, ShortBodiesAreReadAndTheWalkGoesOn) {
  const QByteArray hidf = record("HIDF", 4, "CITY");
  EXPECT_EQ(walk(record("NSCR", 0, {}) + record("PSCR", 2, "ab") + record("HIDF", 3, "CIT") + hidf),
            (std::vector<QByteArray>{"NSCR", "PSCRab", "HIDFCIT", "HIDFCITY"}));
  // ADCT has six numbers; a body of 12 holds the control name and two of them, which are
  // turned, while the third's two bytes stay as they came.
  Packet packet;
  packet.append(record("ADCT", 14, QByteArray("NAME\0\0\0\x01\0\0\0\x02\x03\x04", 14)) + hidf);
  packet.finish();
  AnswerWalk answers(packet);
  AnswerRecord r;
  ASSERT_TRUE(answers.next(r));
  // 8 bytes of command and length and 14 of body: the name at 8, whole numbers at 12 and 16, the
  // cut one at 20.
  ASSERT_EQ(r.bytes.size(), 22);
  EXPECT_EQ(qFromUnaligned<uint32_t>(r.bytes.constData() + 12), 1u);
  EXPECT_EQ(qFromUnaligned<uint32_t>(r.bytes.constData() + 16), 2u);
  EXPECT_EQ(r.bytes.mid(20), "\x03\x04");
  ASSERT_TRUE(answers.next(r));
  EXPECT_EQ(r.command(), "HIDF");
  EXPECT_FALSE(answers.next(r));
}

TEST(AnswerRecords, NumberCounts) {
  const struct {
    const char* command;
    int count;
  } cases[] = {{"SHWA", 1}, {"STCP", 1}, {"GOTO", 1}, {"ADJF", 4}, {"ADED", 5}, {"ADHP", 5}, {"TXTL", 5},
               {"TXTC", 5}, {"TXTR", 5}, {"ADCT", 6}, {"SETF", 0}, {"TCMD", 0}, {"ZZZZ", 0}};
  // Counted are the four-byte numbers after the control name, which the walk turns to host order.
  // SETF has 0 because a length byte and text follow its name, and turning would garble them.
  for (const auto& c : cases) EXPECT_EQ(answerNumberCount(c.command), c.count) << c.command;
}

}  // namespace
}  // namespace regwizard::submit

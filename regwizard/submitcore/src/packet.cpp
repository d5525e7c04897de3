/*
 * Builds, checks and reads the packets exchanged over the line. start() writes a header with an
 * empty length, the body is appended, and finish() adds the checksum and then fills in the length,
 * so nothing may be appended after it. Received bytes go in whole through setReceived(), and
 * check() compares their length and checksum with their content. The body is then read either as
 * tagged fields, the counterpart of writeFields(), or as a run of answer records that AnswerWalk
 * hands out one by one.
 */
#include "regwizard/submitcore/packet.h"

#include <QtEndian>

#include <platform/bytes.h>
#include <regwizard/enginecore/script.h>
#include <regwizard/enginecore/sinks.h>

#include "regwizard/submitcore/logging.h"

namespace regwizard::submit {
namespace {

// A big-endian reader of the bytes from `at` on; one that reads zeros when they end
// before `at`.
platform::ByteReader bigEndianFrom(QByteArrayView bytes, qsizetype at) {
  platform::ByteReader reader(bytes.data(), bytes.size(), platform::ByteOrder::BigEndian);
  reader.seek(at);
  return reader;
}

constexpr QByteArrayView kEndTag = "ZZZZ";
constexpr qsizetype kAnswerHeader = 8;  // command and body length
constexpr qsizetype kNumbersAt = 12;    // after the control name

// An empty tag yields 0 as its first character, which neither test matches, so it is kept.
bool filteredOut(QByteArrayView tag, int filter) {
  const char first = tag.isEmpty() ? 0 : tag[0];
  return ((filter & fieldFilter::kLowerCase) && first >= 'a' && first <= 'z') ||
         ((filter & fieldFilter::kUnderscore) && first == '_');
}

}  // namespace

void Packet::start(char type) {
  out_.truncate(0);
  // The sequence wraps from kMaxSequence to 1, which leaves 0 for sequence() to return when a
  // packet is too short to have one.
  if (++sequence_ > kMaxSequence) sequence_ = 1;
  out_.u8(0x01);
  out_.u8(0x00);
  // Holds the place of the length, which finish() patches at offset 2.
  out_.u32(0);
  out_.u8(uint8_t(sequence_));
  out_.u8(uint8_t(type));
}

void Packet::finish() {
  // The sum is taken before its own two bytes are appended, while the length is taken after, so it
  // counts body and checksum. A one-byte body gives length 3.
  out_.u16(checksum(bytes(), size()));
  out_.patch<uint32_t>(2, uint32_t(size() - kHeaderSize));
}

void Packet::setReceived(QByteArrayView received) {
  out_.truncate(0);
  append(received);
}

uint16_t Packet::checksum(QByteArrayView bytes, qsizetype end) {
  uint16_t sum = 0;
  // Starts at the sequence byte, so patching the length at offsets 2 to 5 does not change the sum.
  // It wraps at 16 bits. A 'Y' packet with sequence 1 and no body sums to 1 + 89 = 90.
  for (qsizetype i = 6; i < end && i < bytes.size(); ++i) sum = uint16_t(sum + uint8_t(bytes[i]));
  return sum;
}

int Packet::sequence() const { return size() >= 7 ? uint8_t(bytes()[6]) : 0; }

uint32_t Packet::length() const { return bigEndianFrom(bytes(), 2).u32(); }

uint16_t Packet::storedChecksum() const { return size() >= 2 ? bigEndianFrom(bytes(), size() - 2).u16() : 0; }

bool Packet::check(bool requireData) const {
  if (size() < kHeaderSize) return false;
  if (requireData && type() != packetType::kData) return false;
  // Widened to 64 bits first, so a received length near the 32-bit limit cannot wrap round to a
  // small size that matches.
  if (qint64(length()) + kHeaderSize != size()) return false;
  return checksum(bytes(), size() - kChecksumSize) == storedChecksum();
}

void writeFields(Packet& packet, const data::FieldList& fields, int filter) {
  for (const data::Field& field : fields) {
    if (filteredOut(field.tag(), filter)) continue;
    const QByteArray& value = field.value();
    // A zero byte ends a value on the wire, so a value is cut at its first one; the rest would be
    // read as the next field.
    const qsizetype zero = value.indexOf('\0');
    packet.append(field.tag());
    packet.appendByte(':');
    packet.append(zero < 0 ? QByteArrayView(value) : QByteArrayView(value).first(zero));
    packet.appendByte(0);
  }
  // The size is given because the text ends in zero bytes that a plain string conversion would
  // drop.
  packet.append(QByteArrayView("ZZZZ::\0\0", 8));
}

void readFields(const Packet& packet, engine::Displayer* sink, data::FieldList* fields, int filter) {
  if (fields) fields->removeAll();
  const QByteArrayView bytes = packet.bytes();
  const qsizetype end = bytes.size() - Packet::kChecksumSize;  // the checksum is no field
  qsizetype position = Packet::kHeaderSize;
  // A field needs room for its four-character tag and the separator; a shorter remainder ends the
  // walk. The separator is skipped without being compared.
  while (position + 5 <= end) {
    const QByteArrayView tag = bytes.sliced(position, 4);
    if (tag == kEndTag) break;
    const QByteArrayView rest = bytes.sliced(position + 5, end - position - 5);
    qsizetype length = rest.indexOf('\0');
    // A last value without its zero runs up to the checksum.
    if (length < 0) length = rest.size();
    const QByteArrayView value = rest.first(std::min<qsizetype>(length, data::LStr255::kMaxLength));
    const bool internal =
        (filter & fieldFilter::kLowerCase) && engine::nameRole(tag) == engine::NameRole::Internal;
    if (!internal) {
      if (sink) sink->writeText("< " + tag.toByteArray() + " >  " + value.toByteArray());
      if (fields) fields->set(tag, value);
    }
    // Steps by the full length, not the shortened one, plus tag, separator and zero: "LNAM:Smith"
    // moves on by 5 + 6 = 11.
    position += length + 6;
  }
}

int answerNumberCount(QByteArrayView command) {
  static constexpr struct {
    const char* command;
    int count;
  } kNumbers[] = {{"SHWA", 1}, {"STCP", 1}, {"GOTO", 1}, {"ADJF", 4}, {"ADED", 5},
                  {"ADHP", 5}, {"TXTL", 5}, {"TXTC", 5}, {"TXTR", 5}, {"ADCT", 6}};
  for (const auto& entry : kNumbers)
    if (command == QByteArrayView(entry.command)) return entry.count;
  return 0;
}

// Copies the next record out of the packet and turns its body length and leading numbers from
// big-endian to the machine's order in the copy. Once a record does not fit, ended_ makes later
// calls return false too.
bool AnswerWalk::next(AnswerRecord& record) {
  const QByteArrayView bytes = packet_.bytes();
  const qsizetype end = bytes.size() - Packet::kChecksumSize;
  if (ended_ || position_ >= end) return false;
  // Every bound is checked before a byte of the record is read or turned.
  if (position_ + kAnswerHeader > end) {
    qCInfo(lcSubmit) << "Answer record at" << position_ << "has no room for its header: the walk ends";
    ended_ = true;
    return false;
  }
  const QByteArrayView command = bytes.sliced(position_, 4);
  // Kept in 64 bits so that adding a huge length to the position cannot wrap past the bound check.
  const quint64 length = bigEndianFrom(bytes, position_ + 4).u32();
  if (position_ + kAnswerHeader + length > quint64(end)) {
    qCInfo(lcSubmit).noquote() << "Answer record" << command.toByteArray() << "at" << position_
                               << "does not fit its packet: the walk ends";
    ended_ = true;
    return false;
  }
  record.bytes = bytes.sliced(position_, kAnswerHeader + qsizetype(length)).toByteArray();
  char* data = record.bytes.data();
  qToUnaligned(uint32_t(length), data + 4);
  // A body may be shorter than its command's numbers (or have no control name at all):
  // only the numbers that lie inside it are turned.
  for (int i = 0; i < answerNumberCount(command); ++i) {
    const qsizetype at = kNumbersAt + 4 * i;
    // An "ADJF" record with a 12-byte body is 20 bytes long: the numbers at 12 and 16 are turned,
    // and the third would end at 24, so the loop stops.
    if (at + 4 > record.bytes.size()) break;
    qToUnaligned(bigEndianFrom(record.bytes, at).u32(), data + at);
  }
  position_ += kAnswerHeader + qsizetype(length);
  return true;
}

}  // namespace regwizard::submit

#pragma once
// The registration service's packets: 0x01 0x00, a 32-bit length (the packet's size less
// eight), a sequence number 1 to 100, the type ('D' data, 'Y' acknowledgement, 'N'
// negative acknowledgement), the payload and a 16-bit checksum (the sum of the bytes from
// the sequence number on); numbers big-endian. Data packets carry the record as field
// records ("TAG:value" and a zero byte, closed by the end field "ZZZZ::\0\0") one way and
// the service's answer records the other way.
#include <QByteArray>
#include <QByteArrayView>
#include <cstdint>

#include <platform/bytes.h>
#include <regwizard/data/fieldlist.h>

#include "regwizard/submitcore/regwizard_submitcore_export.h"

namespace regwizard::engine {
class Displayer;
}

namespace regwizard::submit {

namespace packetType {
inline constexpr char kData = 'D';
inline constexpr char kAck = 'Y';
inline constexpr char kNak = 'N';
}  // namespace packetType

class REGWIZARD_SUBMITCORE_EXPORT Packet {
 public:
  static constexpr qsizetype kHeaderSize = 8;
  static constexpr qsizetype kChecksumSize = 2;
  static constexpr int kMaxSequence = 100;
  // The largest length field a packet may carry (its size then fits 64 KiB).
  static constexpr uint32_t kMaxLength = 65536 - 8;

  // A data packet, started.
  Packet() { start(packetType::kData); }
  explicit Packet(char type) { start(type); }

  // Begins a new packet in this object: the next sequence number (1 after 100), the
  // header with a zero length.
  void start(char type);
  void append(QByteArrayView bytes) { out_.raw(bytes.data(), bytes.size()); }
  void appendByte(char byte) { out_.u8(uint8_t(byte)); }
  // Appends the checksum and writes the length.
  void finish();

  // A packet from the line: the bytes that arrived, nothing more.
  void setReceived(QByteArrayView bytes);
  void clear() { out_.truncate(0); }

  // Valid when at least the header came, the type is 'D' when data is required, the
  // length field matches the size, and the checksum matches.
  bool check(bool requireData) const;

  QByteArrayView bytes() const { return QByteArrayView(out_.constData(), out_.size()); }
  qsizetype size() const { return out_.size(); }
  // The byte at offset 6 and the length field; 0 for a packet shorter than 6 bytes.
  int sequence() const;
  uint32_t length() const;
  char type() const { return size() >= kHeaderSize ? bytes()[7] : 0; }
  uint16_t storedChecksum() const;
  // The sum of the bytes from offset 6 to `end` (exclusive), modulo 65536.
  static uint16_t checksum(QByteArrayView bytes, qsizetype end);

 private:
  platform::ByteWriter out_{platform::ByteOrder::BigEndian};
  int16_t sequence_ = 0;
};

// Filter bits of writeFields and readFields.
namespace fieldFilter {
inline constexpr int kLowerCase = 0x1;   // writing: tags beginning with 'a'..'z'; reading: every internal tag
inline constexpr int kUnderscore = 0x2;  // writing: tags beginning with '_'
}  // namespace fieldFilter

// Appends a field record for every field the filter lets through, then the end field.
REGWIZARD_SUBMITCORE_EXPORT void writeFields(Packet& packet, const data::FieldList& fields, int filter);

// Reads the field records of a data packet into `fields` (emptied first) and writes a
// line "< TAG >  value" for each to `sink`; stops at the end field or before the
// checksum. Either may be null.
REGWIZARD_SUBMITCORE_EXPORT void readFields(const Packet& packet, engine::Displayer* sink,
                                            data::FieldList* fields, int filter);

// One answer record of the service: command, body length, control name and value, with
// the command's numbers in host order. `bytes` is the whole record as the wizard's
// service-command operation takes it.
struct REGWIZARD_SUBMITCORE_EXPORT AnswerRecord {
  QByteArray bytes;
  QByteArray command() const { return bytes.first(4); }
};

// Walks the answer records of a data packet from the start.
class REGWIZARD_SUBMITCORE_EXPORT AnswerWalk {
 public:
  explicit AnswerWalk(const Packet& packet) : packet_(packet) {}
  // The next record whose header fits, whatever its body's length (numbers that the body
  // does not hold stay unturned); false at the end, or at a record that would reach into
  // the checksum (a log line says so).
  bool next(AnswerRecord& record);

 private:
  const Packet& packet_;
  qsizetype position_ = Packet::kHeaderSize;
  bool ended_ = false;
};

// How many 32-bit numbers the value of a command holds.
REGWIZARD_SUBMITCORE_EXPORT int answerNumberCount(QByteArrayView command);

}  // namespace regwizard::submit

#pragma once
// The handheld's expense record (big-endian), as the expense conduit reads and writes it:
//   0  2  date: bits 15-9 year - 1904, bits 8-5 month, bits 4-0 day; 0xFFFF no date
//   2  1  expense type       3  1  payment type       4  1  currency       5  1  0
//   6  .. amount, vendor, city, attendees, note: each NUL-terminated
// Texts are Windows-1252 with line feeds alone on the handheld and carriage return and
// line feed on the desktop.
#include <QByteArray>
#include <QString>
#include <cstdint>
#include <unordered_map>

#include "rectables/rtypes.h"

namespace expconduit {

// The conduit's room for one handheld record.
constexpr int kRecordBufferSize = 9000;
constexpr uint16_t kNoDate = 0xFFFF;
// A handheld date before 1970 was moved into 1970 (the record is kept).
constexpr long kMovedTo1970 = 4176;
// Where the texts begin.
constexpr int kFixedPartSize = 6;

// The local calendar day of a desktop date; maxDate() (no date) gives kNoDate.
uint16_t packDate(rectables::TimeValue date);
// The local midnight of a handheld date. The month field 0 and 13-15 read as December,
// a day outside its month is moved into it (0 to the 1st, past the end to the last day),
// and a year before 1970 becomes 1970 with month and day kept (kMovedTo1970).
long unpackDate(uint16_t packed, rectables::TimeValue* date);

// packDate and unpackDate for the records of one run: each date is worked out once
// (the zone's rules cost several calls into the C library a date, and a run's records
// share few dates). The zone must not change while it is used.
class DateCache {
 public:
  uint16_t pack(rectables::TimeValue date);
  long unpack(uint16_t packed, rectables::TimeValue* date);

 private:
  struct Unpacked {
    rectables::TimeValue date = 0;
    long result = 0;
  };
  std::unordered_map<rectables::TimeValue, uint16_t> packed_;
  std::unordered_map<uint16_t, Unpacked> unpacked_;
};

// A desktop text for the handheld: each carriage return is dropped and the character
// after it kept as it is (of two in a row only the first goes).
QByteArray toHandheldText(const QString& text);

}  // namespace expconduit

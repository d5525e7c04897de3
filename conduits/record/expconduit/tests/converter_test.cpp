// The expense converter both ways, as a table of handheld bytes and desktop fields.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "expenseconverter.h"
#include "expenserecord.h"
#include "platform/bytes.h"
#include "platform/codepage.h"
#include "platform/localtime.h"
#include "rectables/expense.h"
#include "testsupport/zoneguard.h"

namespace {

using rectables::CExpenseRecord;
using rectables::CExpenseTable;

// The bytes of a literal, its NULs included.
template <size_t N>
QByteArray raw(const char (&text)[N]) {
  // N counts the NUL the language adds to a literal, which is dropped here: raw("1\0v\0") has N =
  // 5 and gives 4 bytes.
  return QByteArray(text, qsizetype(N - 1));
}

// Written apart from packDate, so the tests do not check the converter against itself. It does not
// limit its arguments, which lets cases build fields such as month 13 or day 0.
uint16_t packed(int year, int month, int day) { return uint16_t(((year - 1904) << 9) | (month << 5) | day); }

// Adds no terminators of its own: `texts` must bring its NULs, which lets a test leave one out or
// cut a record short.
QByteArray handheldRecord(uint16_t date, const QByteArray& texts, uint8_t type = 3, uint8_t payment = 1,
                          uint8_t currency = 2) {
  platform::ByteWriter b(platform::ByteOrder::BigEndian);
  b.u16(date);
  b.u8(type);
  b.u8(payment);
  b.u8(currency);
  b.u8(0);
  return b.take() + texts;
}

struct Converted {
  long result = 0;
  rectables::TimeValue date = 0;
  int type = 0, payment = 0, currency = 0;
  QString amount, vendor, city, attendees, note;
  int status = 0;
  bool archived = false, isPrivate = false;
  int category = 0;
  uint32_t id = 0;
};

// Runs one conversion on a fresh table and copies the fields out, because the table and record end
// with this function.
Converted fromHandheld(const QByteArray& data, uint8_t attributes = 0, uint16_t category = 0) {
  CExpenseTable table;
  CExpenseRecord record(table);
  EXPECT_EQ(table.AppendBlankRecord(record), 0);
  // Left-overs of a record converted before must not survive.
  record.SetVendor("left over");
  record.SetNote("left over");
  // No log is needed, since only the currency callbacks use it, and they check for null.
  expconduit::ExpenseConverter converter(nullptr);
  QByteArray bytes = data;
  SyncRecordBlock block{};
  block.recordId = 0x123456;
  block.attributes = attributes;
  block.category = category;
  block.buffer = reinterpret_cast<uint8_t*>(bytes.data());
  // Buffer and data sizes are equal here, so the smaller of the two, which the converter reads up
  // to, is the whole record.
  block.bufferSize = uint16_t(bytes.size());
  block.dataSize = uint32_t(bytes.size());
  Converted c;
  c.result = converter.FromHandheld(block, record);
  c.date = record.GetDate();
  c.type = record.GetExpenseType();
  c.payment = record.GetPaymentType();
  c.currency = record.GetCurrency();
  c.amount = record.GetAmount();
  c.vendor = record.GetVendor();
  c.city = record.GetCity();
  c.attendees = record.GetAttendees();
  c.note = record.GetNote();
  c.status = record.GetStatus();
  c.archived = record.IsArchived();
  c.isPrivate = record.IsPrivate();
  c.category = record.GetCategoryId();
  c.id = record.GetRecordId();
  return c;
}

}  // namespace

TEST(ExpenseConverter, HandheldDatesToDesktop) {
  // Has to come before the cases, because their expected dates are worked out with makeLocal as
  // the array is built.
  testsupport::ZoneGuard zone("Europe/Berlin");
  const rectables::TimeValue none = rectables::maxDate();
  struct Case {
    const char* what;
    uint16_t date;
    rectables::TimeValue expected;
    long result;
  } cases[] = {
      {"no date", 0xFFFF, none, 0},
      {"an ordinary day", packed(2005, 3, 7), platform::makeLocal(2005, 3, 7), 0},
      {"before 1970 moves to 1970", packed(1969, 7, 4), platform::makeLocal(1970, 7, 4),
       expconduit::kMovedTo1970},
      {"month 0 reads as December", packed(2001, 0, 5), platform::makeLocal(2001, 12, 5), 0},
      {"month 13 reads as December", packed(2001, 13, 5), platform::makeLocal(2001, 12, 5), 0},
      {"month 15 reads as December", packed(2001, 15, 5), platform::makeLocal(2001, 12, 5), 0},
      {"day 0 moves to the 1st", packed(2001, 6, 0), platform::makeLocal(2001, 6, 1), 0},
      {"day 31 of April moves to the 30th", packed(2001, 4, 31), platform::makeLocal(2001, 4, 30), 0},
      {"30 February moves to the last day", packed(2004, 2, 30), platform::makeLocal(2004, 2, 29), 0},
      {"29 February 1968 moves into 1970's February", packed(1968, 2, 29), platform::makeLocal(1970, 2, 28),
       expconduit::kMovedTo1970},
      {"the last year the field holds", packed(2031, 12, 31), platform::makeLocal(2031, 12, 31), 0},
  };
  for (const Case& c : cases) {
    const Converted got = fromHandheld(handheldRecord(c.date, raw("1\0v\0c\0a\0n\0")));
    EXPECT_EQ(got.date, c.expected) << c.what;
    EXPECT_EQ(got.result, c.result) << c.what;
  }
}

// One converter serves a whole run and works each date out once: records of a run that
// share dates, differ by a day, fall on a change of the clocks or lie before 1970 each
// get their own date and result, both ways, the first time and every time after.
TEST(ExpenseConverter, OneConverterGivesEveryRecordOfARunItsOwnDate) {
  // One zone is held for the whole test, as the converter's cache requires.
  testsupport::ZoneGuard zone("Europe/Berlin");
  // The clocks change in Berlin on 27 March and 30 October 2005. Two pairs unpack to the same day
  // from different bytes: July 1969 and July 1970, which differ in their result, and months 13 and
  // 12 of 2001. The repeated values are answered from the cache within the first pass already.
  const uint16_t dates[] = {packed(2005, 3, 26),
                            packed(2005, 3, 27),
                            packed(2005, 3, 28),
                            packed(2005, 10, 30),
                            packed(1969, 7, 4),
                            packed(1970, 7, 4),
                            0xFFFF,
                            packed(2005, 3, 27),
                            packed(2001, 13, 5),
                            packed(2001, 12, 5),
                            packed(2005, 10, 30),
                            packed(1969, 7, 4)};
  expconduit::ExpenseConverter converter(nullptr);
  CExpenseTable table;
  CExpenseRecord record(table);
  ASSERT_EQ(table.AppendBlankRecord(record), 0);
  // In the second pass every date has been seen before, so each answer comes from the cache.
  for (int pass = 0; pass < 2; ++pass) {
    for (uint16_t date : dates) {
      SCOPED_TRACE(testing::Message() << "pass " << pass << ", date " << std::hex << date);
      QByteArray bytes = handheldRecord(date, raw("1\0v\0c\0a\0n\0"));
      SyncRecordBlock in{};
      in.buffer = reinterpret_cast<uint8_t*>(bytes.data());
      in.bufferSize = uint16_t(bytes.size());
      in.dataSize = uint32_t(bytes.size());
      rectables::TimeValue expected = 0;
      // The uncached function gives the expected values, so this compares the cache with the plain
      // calculation.
      const long expectedResult = expconduit::unpackDate(date, &expected);
      EXPECT_EQ(converter.FromHandheld(in, record), expectedResult);
      EXPECT_EQ(record.GetDate(), expected);

      uint8_t buffer[256];
      SyncRecordBlock out{};
      out.buffer = buffer;
      out.bufferSize = sizeof buffer;
      ASSERT_EQ(converter.ToHandheld(record, out), 0);
      // Packed from the unpacked date, not taken from the input, because a corrected date does not
      // go back as it came: 4 July 1969 returns as 4 July 1970, and month 13 as month 12.
      const uint16_t back = expconduit::packDate(expected);
      EXPECT_EQ(platform::readBE<uint16_t>(buffer), back);
    }
  }
}

TEST(ExpenseConverter, HandheldFieldsToDesktop) {
  // Each field has a value of its own, so that swapped fields would show. The byte 0xE9 is é in
  // Windows-1252, and the attributes 0x40 and 0x10 mark the record modified and private.
  const Converted c = fromHandheld(
      handheldRecord(packed(2010, 1, 2), raw("12.50\0Caf\xe9\0Rome\0Ann\nBob\0line 1\nline 2\0"), 5, 6, 3),
      0x40 | 0x10, 4);
  EXPECT_EQ(c.result, 0);
  EXPECT_EQ(c.type, 5);
  EXPECT_EQ(c.payment, 6);
  EXPECT_EQ(c.currency, 3);
  EXPECT_EQ(c.amount, "12.50");
  EXPECT_EQ(c.vendor, QString::fromUtf8("Café"));
  EXPECT_EQ(c.city, "Rome");
  EXPECT_EQ(c.attendees, "Ann\r\nBob");
  EXPECT_EQ(c.note, "line 1\r\nline 2");
  EXPECT_EQ(c.status, rectables::RS_MODIFIED);
  EXPECT_TRUE(c.isPrivate);
  EXPECT_FALSE(c.archived);
  EXPECT_EQ(c.category, 4);
  EXPECT_EQ(c.id, 0x123456u);
}

// Every byte a handheld text can hold reads as the suite's character set reads it, with a
// line feed becoming carriage return and line feed: in plain texts and in mixed ones.
TEST(ExpenseConverter, EveryHandheldByteInATextReadsAsItsCharacter) {
  QByteArray all;
  // Starts at 1 because a 0 would end the text. The counter is an int, since an 8-bit one would
  // wrap after 0xFF and the loop would not end.
  for (int b = 1; b <= 0xFF; ++b) all += char(b);
  // The lengths put the special bytes at different places relative to 8-byte words: sixteen plain
  // characters fill two words exactly, and in the last case the line feed is at index 20, inside
  // the third.
  struct Case {
    const char* what;
    QByteArray text;
  } cases[] = {
      {"every byte", all},
      {"plain", "Springfield 12"},
      {"line feeds only", "\n\nx\n"},
      {"high bytes at both ends", "\x80 middle \xff"},
      {"plain, two whole words", "0123456789abcdef"},
      {"a high byte past two plain words", "0123456789abcdef\xe9 and on"},
      {"a line feed in the third word", "0123456789abcdefghij\nk"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    QString expected = platform::fromCp1252(c.text);
    // Only line feeds are replaced. The lone carriage return among all the bytes is expected to
    // come through unchanged.
    expected.replace(QLatin1Char('\n'), QStringLiteral("\r\n"));
    // The text stands both as vendor and as attendees, with a known city between them. If the
    // converter took one byte too many or too few for the vendor, the city would come out wrong.
    const Converted got = fromHandheld(
        handheldRecord(0xFFFF, "1" + QByteArray(1, '\0') + c.text + '\0' + "city" + '\0' + c.text + '\0'));
    EXPECT_EQ(got.vendor, expected);
    EXPECT_EQ(got.city, "city");
    EXPECT_EQ(got.attendees, expected);
  }
}

// Any bytes make a record: what is missing is empty or the default, and a text without
// its terminator ends with the record.
TEST(ExpenseConverter, ShortAndUnterminatedRecords) {
  const rectables::TimeValue none = rectables::maxDate();
  // The short cases cut one record at each byte of its fixed part. Their date 0xBC27 is year 94,
  // month 1, day 7, that is 7 January 1998. The last case has a type and a payment the table does
  // not know, and both are expected to fall back to the defaults.
  struct Case {
    const char* what;
    QByteArray bytes;
    rectables::TimeValue date;
    int type, payment;
    QString amount, vendor, note;
  } cases[] = {
      {"0 bytes", QByteArray(), none, rectables::kNoTypeChosen, rectables::kDefaultPayment, "", "", ""},
      {"1 byte", QByteArray("\x20", 1), none, rectables::kNoTypeChosen, rectables::kDefaultPayment, "", "",
       ""},
      {"2 bytes", QByteArray("\xbc\x27", 2), platform::makeLocal(1998, 1, 7), rectables::kNoTypeChosen,
       rectables::kDefaultPayment, "", "", ""},
      {"3 bytes", QByteArray("\xbc\x27\x04", 3), platform::makeLocal(1998, 1, 7), 4,
       rectables::kDefaultPayment, "", "", ""},
      {"4 bytes", QByteArray("\xbc\x27\x04\x02", 4), platform::makeLocal(1998, 1, 7), 4, 2, "", "", ""},
      {"5 bytes", QByteArray("\xbc\x27\x04\x02\x01", 5), platform::makeLocal(1998, 1, 7), 4, 2, "", "", ""},
      {"amount without terminator", handheldRecord(0xFFFF, "9.99", 1, 1), none, 1, 1, "9.99", "", ""},
      {"vendor cut off", handheldRecord(0xFFFF, raw("1\0Sho"), 1, 1), none, 1, 1, "1", "Sho", ""},
      {"type beyond the types", handheldRecord(0xFFFF, raw("1\0"), 200, 9), none, rectables::kNoTypeChosen,
       rectables::kDefaultPayment, "1", "", ""},
  };
  for (const Case& c : cases) {
    const Converted got = fromHandheld(c.bytes);
    EXPECT_EQ(got.result, 0) << c.what;
    EXPECT_EQ(got.date, c.date) << c.what;
    EXPECT_EQ(got.type, c.type) << c.what;
    EXPECT_EQ(got.payment, c.payment) << c.what;
    EXPECT_EQ(got.amount, c.amount) << c.what;
    EXPECT_EQ(got.vendor, c.vendor) << c.what;
    EXPECT_EQ(got.note, c.note) << c.what;
  }
}

TEST(ExpenseConverter, HandheldAttributes) {
  // After "Taxi" come four NULs: one ends the vendor and three stand for the empty city, attendees
  // and note.
  const QByteArray data = handheldRecord(0xFFFF, raw("5\0Taxi\0\0\0\0"));
  // A deletion outweighs the modified bit: with 0x80 and 0x40 both set the status is expected to
  // be RS_DELETED. The vendor shows whether the data was read.
  struct Case {
    uint8_t attributes;
    int status;
    bool archived, isPrivate;
    const char* vendor;
  } cases[] = {
      {0x00, rectables::RS_NONE, false, false, "Taxi"},
      {0x40, rectables::RS_MODIFIED, false, false, "Taxi"},
      {0x10, rectables::RS_NONE, false, true, "Taxi"},
      {0x80 | 0x40, rectables::RS_DELETED, false, false, ""},  // a deleted record's data is not read
      {0x80 | 0x08 | 0x40, rectables::RS_DELETED, true, false,
       "Taxi"},  // archived: deleted, kept with its data
  };
  for (const Case& c : cases) {
    const Converted got = fromHandheld(data, c.attributes);
    EXPECT_EQ(got.status, c.status) << int(c.attributes);
    EXPECT_EQ(got.archived, c.archived) << int(c.attributes);
    EXPECT_EQ(got.isPrivate, c.isPrivate) << int(c.attributes);
    EXPECT_EQ(got.vendor, c.vendor) << int(c.attributes);
  }
}

namespace {

// What one conversion left in the block; `data` stays empty when the conversion failed.
struct ToHandheld {
  long result = 0;
  QByteArray data;
  uint8_t attributes = 0;
  uint16_t category = 0;
  uint32_t id = 0;
};

// Runs one desktop record, prepared by `fill`, through a new converter with a buffer of the given
// size.
ToHandheld toHandheld(const std::function<void(CExpenseRecord&)>& fill,
                      int bufferSize = expconduit::kRecordBufferSize) {
  CExpenseTable table;
  CExpenseRecord record(table);
  EXPECT_EQ(table.AppendBlankRecord(record), 0);
  // Clears the status of the newly appended record, so that the dirty bit depends on `fill` alone.
  // A case that checks the attributes after using setters sets the status again at its end.
  record.SetStatus(rectables::RS_NONE);
  fill(record);
  // Filled with 0xAA, so that a byte counted in the size but not written would stand out, where a
  // zero could pass for a terminator.
  std::vector<uint8_t> buffer(size_t(bufferSize), 0xAA);
  SyncRecordBlock block{};
  block.buffer = buffer.data();
  block.bufferSize = uint16_t(bufferSize);
  expconduit::ExpenseConverter converter(nullptr);
  ToHandheld out;
  out.result = converter.ToHandheld(record, block);
  if (out.result == 0)
    out.data = QByteArray(reinterpret_cast<const char*>(buffer.data()), qsizetype(block.dataSize));
  out.attributes = block.attributes;
  out.category = block.category;
  out.id = block.recordId;
  return out;
}

}  // namespace

TEST(ExpenseConverter, DesktopToHandheld) {
  // Set before the record is filled, so that makeLocal and the packing of the date use the same
  // zone.
  testsupport::ZoneGuard zone("America/New_York");
  const ToHandheld t = toHandheld([](CExpenseRecord& r) {
    r.SetDate(platform::makeLocal(2005, 3, 7));
    r.SetExpenseType(5);
    r.SetPaymentType(6);
    r.SetCurrency(3);
    r.SetAmount("12.50");
    r.SetVendor(QString::fromUtf8("Café"));
    r.SetCity("Rome");
    r.SetAttendees("Ann\r\nBob");     // CR LF: the LF alone
    r.SetNote("a\r\r\nb\rc\n\rd\r");  // of CR CR only the first goes; a CR at the end goes
    r.SetCategoryId(4);
    r.SetRecordId(77);
    r.SetStatus(rectables::RS_NONE);
  });
  ASSERT_EQ(t.result, 0);
  // The note traces as follows: of "\r\r\n" the second return and the line feed stay, "b\rc"
  // closes up to "bc", and the return before "d" and the one at the very end go.
  const QByteArray expected =
      handheldRecord(packed(2005, 3, 7), raw("12.50\0Caf\xe9\0Rome\0Ann\nBob\0a\r\nbc\nd\0"), 5, 6, 3);
  // Compared as hex, so that a failure shows NULs and high bytes readably.
  EXPECT_EQ(t.data.toHex(), expected.toHex());
  EXPECT_EQ(t.category, 4);
  EXPECT_EQ(t.id, 77u);
  EXPECT_EQ(t.attributes, 0);

  // No date travels as 0xFFFF.
  const ToHandheld undated = toHandheld([](CExpenseRecord& r) { r.SetDate(rectables::maxDate()); });
  EXPECT_EQ(undated.data.left(2), QByteArray("\xff\xff", 2));
}

TEST(ExpenseConverter, DesktopAttributes) {
  // The cases for private and archived set the status back to RS_NONE last, so that only the bit
  // under test is expected in the attributes.
  struct Case {
    const char* what;
    std::function<void(CExpenseRecord&)> fill;
    uint8_t attributes;
  } cases[] = {
      {"unchanged", [](CExpenseRecord&) {}, 0x00},
      {"private",
       [](CExpenseRecord& r) {
         r.SetPrivate(1);
         r.SetStatus(rectables::RS_NONE);
       },
       0x10},
      {"added", [](CExpenseRecord& r) { r.SetStatus(rectables::RS_ADDED); }, 0x40},
      {"modified", [](CExpenseRecord& r) { r.SetStatus(rectables::RS_MODIFIED); }, 0x40},
      {"deleted", [](CExpenseRecord& r) { r.SetStatus(rectables::RS_DELETED); }, 0x80},
      {"archived",
       [](CExpenseRecord& r) {
         r.SetArchiveBit(1);
         r.SetStatus(rectables::RS_NONE);
       },
       0x08},
  };
  for (const Case& c : cases) EXPECT_EQ(toHandheld(c.fill).attributes, c.attributes) << c.what;
}

// A record that does not fit the record buffer is refused, never written past it.
TEST(ExpenseConverter, RecordLargerThanTheBuffer) {
  const auto withNote = [](int length) {
    return [length](CExpenseRecord& r) {
      r.SetDate(rectables::maxDate());
      r.SetNote(QString(length, QLatin1Char('n')));
    };
  };
  // 6 fixed bytes, four empty texts and the note's terminator: 11 bytes besides the note.
  EXPECT_EQ(toHandheld(withNote(expconduit::kRecordBufferSize - 11)).result, 0);
  EXPECT_NE(toHandheld(withNote(expconduit::kRecordBufferSize - 10)).result, 0);
}

// Desktop to handheld and back gives the record as it was, line ends included.
TEST(ExpenseConverter, RoundTrip) {
  testsupport::ZoneGuard zone("Australia/Sydney");
  const ToHandheld t = toHandheld([](CExpenseRecord& r) {
    r.SetDate(platform::makeLocal(1999, 10, 3));  // a daylight-saving change in Sydney
    r.SetAmount("7");
    r.SetNote("first\r\nsecond");
  });
  // This uses another table, record and converter, so the date is worked out from the bytes and
  // not found in the first converter's cache.
  const Converted back = fromHandheld(t.data);
  EXPECT_EQ(back.date, platform::makeLocal(1999, 10, 3));
  EXPECT_EQ(back.amount, "7");
  // The line end goes out as a line feed alone and must come back as carriage return and line
  // feed.
  EXPECT_EQ(back.note, "first\r\nsecond");
}

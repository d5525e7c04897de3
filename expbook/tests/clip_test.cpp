// The expense clipboard block and its text form: exact bytes, the lines other programs
// get, and blocks of other programs that must be refused whole.
#include <QLocale>

#include "expbook/expenseclip.h"
#include "expbooktest.h"
#include "platform/bytes.h"
#include "testsupport/zoneguard.h"

using expbook::CExpenseClipReader;
using expbook::CExpenseClipWriter;
using expbooktest::day;
using expbooktest::Expense;
using rectables::CExpenseRecord;
using rectables::CExpenseTable;

namespace {

// Time zone and locale are fixed because the tests compare dates and amounts as formatted text,
// such as "3/5/24" and "$12.50".
class ClipTest : public ::testing::Test {
 protected:
  testsupport::ZoneGuard zone{"Europe/Berlin"};
  testsupport::LocaleGuard locale{"en_US"};
  CExpenseTable table;
};

// Bytes of a block built by hand: records of six numbers and five texts.
struct RawRecord {
  // The numbers are category, private flag, date, type, payment and currency, in block order. Of
  // the texts, 0 is the vendor, 2 the amount and 4 the note.
  int32_t numbers[6] = {0, 0, 0, 0, 0, 0};
  QByteArray texts[5];
};

// The count is written as given and not taken from the records, so that a test can build a block
// whose count is wrong.
QByteArray rawBlock(uint32_t count, const std::vector<RawRecord>& records) {
  platform::ByteWriter out;
  out.u32(count);
  for (const RawRecord& r : records) {
    for (int32_t n : r.numbers) out.i32(n);
    // A 32-bit length goes before each text, so an empty one still takes four bytes.
    for (const QByteArray& t : r.texts) out.block(platform::LengthPrefix::U32, t);
  }
  return out.take();
}

// A valid record which the tests spoil in one place at a time. It takes 52 bytes: 44 fixed ones
// and 8 of text, "Cab" and "12.50".
RawRecord taxi() {
  RawRecord r;
  const int32_t numbers[6] = {1, 0, static_cast<int32_t>(day(2024, 3, 5)), 23, 1, 23};
  std::copy(std::begin(numbers), std::end(numbers), r.numbers);
  r.texts[0] = "Cab";
  r.texts[2] = "12.50";
  return r;
}

}  // namespace

TEST_F(ClipTest, ARecordWithoutTextsIsFortyFourBytesInFieldOrder) {
  auto r = expbooktest::add(table, {.date = day(2024, 3, 5),
                                    .type = 23,
                                    .payment = 1,
                                    .currency = 23,
                                    .amount = {},
                                    .category = 2,
                                    .isPrivate = true});
  CExpenseClipWriter writer;
  writer.WriteRecord(*r);
  const QByteArray block = writer.GetBlock();
  // Four bytes of count, then six numbers and five text lengths of four bytes each: 24 + 20 = 44.
  ASSERT_EQ(block.size(), 4 + 44);
  platform::ByteReader in(block);
  // The reader moves on with every call, so the order of these checks is itself the layout under
  // test.
  EXPECT_EQ(in.u32(), 1u);
  EXPECT_EQ(in.i32(), 2);  // category
  EXPECT_EQ(in.i32(), 1);  // private
  EXPECT_EQ(in.i32(), static_cast<int32_t>(day(2024, 3, 5)));
  EXPECT_EQ(in.i32(), 23);  // type
  EXPECT_EQ(in.i32(), 1);   // payment
  EXPECT_EQ(in.i32(), 23);  // currency
  // An empty text is written as a length of zero, not left out.
  for (int i = 0; i < 5; ++i) EXPECT_EQ(in.u32(), 0u);
  EXPECT_TRUE(in.atEnd());
}

// The size is 4 for the count, 3 * 44 = 132 for the fixed parts and 8 + 12 + 10 = 30 for the
// texts, 166 in all.
TEST_F(ClipTest, ThreeRecordsWithThirtyTextBytesMakeABlockOf166Bytes) {
  auto a = expbooktest::add(table, {.amount = "12.50", .vendor = "Cab"});                  // 8
  auto b = expbooktest::add(table, {.amount = "7", .vendor = "Bakery", .city = "Paris"});  // 12
  auto c = expbooktest::add(table, {.amount = {}, .note = "Receipt!!!"});                  // 10
  CExpenseClipWriter writer;
  for (auto* r : {a.get(), b.get(), c.get()}) writer.WriteRecord(*r);
  const QByteArray block = writer.GetBlock();
  EXPECT_EQ(writer.GetCount(), 3);
  EXPECT_EQ(block.size(), 166);
  // The count is stored with its low byte first.
  EXPECT_EQ(block.left(4), QByteArray("\x03\x00\x00\x00", 4));

  // Read back into another table: the same fields.
  CExpenseClipReader reader(block);
  ASSERT_TRUE(reader.ok()) << reader.errorString().toStdString();
  ASSERT_EQ(reader.GetCount(), 3);
  CExpenseTable other;
  QStringList seen;
  for (int i = 0; i < 3; ++i) {
    CExpenseRecord r(&other, 1);
    // The record is appended to the table before the reader fills it.
    ASSERT_EQ(other.AppendBlankRecord(r), 0);
    ASSERT_TRUE(reader.ReadRecord(r));
    // The bars keep empty fields visible, so a text read into the wrong field changes the result.
    seen << r.GetVendor() + "|" + r.GetCity() + "|" + r.GetAmount() + "|" + r.GetNote();
  }
  // The block holds three records, so a fourth read must fail.
  CExpenseRecord extra(&other, 1);
  EXPECT_FALSE(reader.ReadRecord(extra));
  EXPECT_EQ(seen, QStringList({"Cab||12.50|", "Bakery|Paris|7|", "|||Receipt!!!"}));
}

TEST_F(ClipTest, TextLinesCarryAttendeesAndNoteOnlyWhenThereAreAny) {
  auto* trips = new rectables::CCategory(QStringLiteral("Trips"));
  table.GetCategoryManager()->Add(trips);
  // The index is read after Add, once the category is in the manager.
  const int tripsIndex = trips->GetIndex();
  auto plain = expbooktest::add(table, {.date = day(2024, 3, 5),
                                        .type = 23,
                                        .payment = 1,
                                        .currency = 23,
                                        .amount = "12.50",
                                        .vendor = "Yellow Cab",
                                        .city = "New York",
                                        .category = tripsIndex});
  // With neither attendees nor note there are seven fields, and the category follows the city
  // directly.
  EXPECT_EQ(expbook::ExpenseRecordText(*plain, table),
            "3/5/24\tTaxi\t$12.50\tCash\tYellow Cab\tNew York\tTrips");

  auto full = expbooktest::add(table, {.date = day(2024, 3, 5),
                                       .type = 23,
                                       .payment = 1,
                                       .currency = 23,
                                       .amount = "12.50",
                                       .vendor = "Yellow Cab",
                                       .city = "New York",
                                       .attendees = "Ann",
                                       .note = "Airport",
                                       .category = tripsIndex});
  // The two labelled fields go between city and category, so the category stays last.
  EXPECT_EQ(expbook::ExpenseRecordText(*full, table),
            "3/5/24\tTaxi\t$12.50\tCash\tYellow Cab\tNew York\tAttendees: Ann\tNote: Airport\tTrips");

  // No date, and a distance in the distance unit.
  auto distance = expbooktest::add(table, {.date = rectables::maxDate(),
                                           .type = 16,
                                           .payment = -1,
                                           .currency = 23,
                                           .amount = "42",
                                           .category = 9});
  const QStringList fields = expbook::ExpenseRecordText(*distance, table).split('\t');
  ASSERT_EQ(fields.size(), 7);
  EXPECT_EQ(fields[0], "");
  EXPECT_EQ(fields[1], "Mileage");
  // Only the unit at the start and the number are checked, not the exact spacing.
  EXPECT_TRUE(fields[2].startsWith("mi") && fields[2].contains("42")) << fields[2].toStdString();
  EXPECT_EQ(fields[6], "");  // a category the manager does not know: no name
}

TEST_F(ClipTest, BlocksOfOtherProgramsAreRefusedWhole) {
  RawRecord badUtf8 = taxi();
  // The byte C3 opens a two-byte UTF-8 character whose second byte is missing.
  badUtf8.texts[0] = QByteArray("Caf\xc3", 4);
  RawRecord longText = taxi();
  // One byte more than the 65,535 allowed.
  longText.texts[4] = QByteArray(65536, 'x');
  const QByteArray good = rawBlock(2, {taxi(), taxi()});
  QByteArray lengthPastEnd = rawBlock(1, {taxi()});
  lengthPastEnd.truncate(lengthPastEnd.size() - 3);  // the amount's bytes run past the end
  // Only the amount differs from the valid record, so a refusal can come from nothing else.
  auto withAmount = [](const char* amount) {
    RawRecord r = taxi();
    r.texts[2] = amount;
    return rawBlock(1, {r});
  };
  struct Case {
    const char* name;
    QByteArray block;
  };
  // Several blocks begin with a valid record. The one cut to 64 bytes has a complete first record
  // up to byte 56 and ends two numbers into the second.
  const Case cases[] = {
      {"empty block", QByteArray()},
      {"count word cut", QByteArray("\x01\x00", 2)},
      {"count too large", rawBlock(5, {taxi(), taxi()})},
      {"count of a billion", rawBlock(1000000000, {taxi()})},
      {"record cut in its numbers", good.left(4 + 44 + 6 + 10)},
      {"text length past the end", lengthPastEnd},
      {"bytes after the records", good + QByteArray("\x00", 1)},
      {"count smaller than the records", rawBlock(1, {taxi(), taxi()})},
      {"invalid UTF-8", rawBlock(1, {badUtf8})},
      {"text over 65,535 bytes", rawBlock(1, {longText})},
      {"amount with a comma", withAmount("12,50")},
      {"amount of eight characters", withAmount("1234.567")},
      {"amount of letters", withAmount("abc")},
      {"amount with two points", withAmount("1.2.3")},
  };
  for (const Case& c : cases) {
    CExpenseClipReader reader(c.block);
    EXPECT_FALSE(reader.ok()) << c.name;
    // Refused whole means that no record is offered, not even a good one before the damage.
    EXPECT_EQ(reader.GetCount(), 0) << c.name;
    EXPECT_FALSE(reader.errorString().isEmpty()) << c.name;
    CExpenseRecord r(&table, 1);
    EXPECT_FALSE(reader.ReadRecord(r)) << c.name;
  }
  // The counterpart: the block that the cases were made from is accepted, and so is a count of
  // zero with nothing after it.
  EXPECT_TRUE(CExpenseClipReader(good).ok());
  EXPECT_TRUE(CExpenseClipReader(rawBlock(0, {})).ok());
}

TEST_F(ClipTest, CodesAndDatesOutOfRangeTakeTheTablesFallbacks) {
  // None of the cases sends currency 4, so a 4 read back can only be the table's default.
  table.SetDefaultCurrency(4);
  // The first four values go into the block, the other four are expected in the record.
  struct Case {
    int32_t date, type, payment, currency;
    platform::TimeValue wantDate;
    int wantType, wantPayment, wantCurrency;
  };
  const int32_t march = static_cast<int32_t>(day(2024, 3, 5));
  const platform::TimeValue none = rectables::maxDate();
  // In the second row type 300 becomes 17, payment 99 becomes 7 and currency 77 becomes the
  // default 4. Payment -1 and currencies -1 and 254 are kept as they are, and date 0 is a real
  // date.
  const Case cases[] = {
      {march, 23, 1, 23, march, 23, 1, 23},          // as it is
      {-1, 300, 99, 77, none, 17, 7, 4},             // every code out of range
      {-5, -2, -9, -3, none, 17, 7, 4},              // negative codes
      {2100000000, 16, -1, 254, none, 16, -1, 254},  // past the last date; none and distance kept
      {0, 27, 7, -1, 0, 27, 7, -1},                  // the edges that are kept
      {static_cast<int32_t>(none), 0, 0, 0, none, 0, 0, 0},
  };
  for (const Case& c : cases) {
    RawRecord raw = taxi();
    // Only numbers 2 to 5 are replaced; category, private flag and texts stay valid.
    raw.numbers[2] = c.date;
    raw.numbers[3] = c.type;
    raw.numbers[4] = c.payment;
    raw.numbers[5] = c.currency;
    CExpenseClipReader reader(rawBlock(1, {raw}));
    // Codes out of range do not refuse the block, unlike damaged texts or counts; they are
    // replaced when the record is read.
    ASSERT_TRUE(reader.ok()) << reader.errorString().toStdString();
    CExpenseRecord r(&table, 1);
    ASSERT_EQ(table.AppendBlankRecord(r), 0);
    ASSERT_TRUE(reader.ReadRecord(r));
    EXPECT_EQ(r.GetDate(), c.wantDate) << c.date;
    EXPECT_EQ(r.GetExpenseType(), c.wantType) << c.type;
    EXPECT_EQ(r.GetPaymentType(), c.wantPayment) << c.payment;
    EXPECT_EQ(r.GetCurrency(), c.wantCurrency) << c.currency;
  }
}

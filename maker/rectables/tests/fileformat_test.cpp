// Load and save of every table: round trips, damaged files, failed saves, archives.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <functional>
#include <memory>

#include "platform/archive.h"
#include "platform/atomicfile.h"
#include "rectables/rectables.h"
#include "testsupport/filesizelimit.h"
#include "testsupport/testenv.h"
#include "tzguard.h"

using namespace rectables;
using platform::makeLocal;

namespace {

// A failed read is recorded but does not end the test: the caller goes on with whatever bytes
// there are. ASSERT_TRUE could not be used in a function that returns a value.
QByteArray readFile(const QString& path) {
  QByteArray bytes;
  EXPECT_TRUE(platform::readWholeFile(path, &bytes));
  return bytes;
}

// Truncates and rewrites the file in place instead of replacing it, which the test of an open
// table's texts depends on. A failed ASSERT leaves this helper only, not the calling test. The
// data is flushed when f goes out of scope.
void writeFile(const QString& path, const QByteArray& bytes) {
  QFile f(path);
  ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
  ASSERT_EQ(f.write(bytes), bytes.size());
}

// Moves the parts common to the tables away from their defaults: two added categories, one with a
// non-ASCII name, and a table string. The tests that expect an emptied table rely on these being
// there beforehand.
void fillCategories(CBaseTable& t) {
  ASSERT_EQ(t.GetCategoryManager()->Add(new CCategory(QStringLiteral("Business"))), CatOK);
  ASSERT_EQ(t.GetCategoryManager()->Add(new CCategory(3, 7, QStringLiteral("Käse & Brot"))), CatOK);
  t.SetTableString(QStringLiteral("101 4"));
}

// One filled table of each kind, and how to compare two of that kind.
struct Kind {
  const char* name;
  // Gives a new, empty table at each call, so a test can hold the saved table and the loaded one
  // side by side.
  std::function<std::unique_ptr<CBaseTable>()> make;
  std::function<void(CBaseTable&)> fill;
  // Compares what the table keeps besides rows, categories and table string. It is empty for kinds
  // that are given nothing of that sort to compare.
  std::function<void(CBaseTable&, CBaseTable&)> compareExtra;
  // Makes a record of the table's own kind, which the generic comparison needs for GetAt.
  std::function<std::unique_ptr<CBaseRecord>(CBaseTable&)> record;
};

// The three events share out the features. The first is untimed; the second has a note, the
// private flag, a monthly rule and exceptions; the third has an alarm, category 3, the archive bit
// and a weekly rule. They start on 27, 28 and 29 February 2024, so a leap day is included.
void fillCalendar(CBaseTable& base) {
  auto& t = static_cast<CCalBkTable&>(base);
  fillCategories(t);
  for (int i = 0; i < 3; ++i) {
    CCalBkRecord r(t);
    ASSERT_EQ(t.AppendBlankRecord(r), RT_OK);
    r.SetStartTime(makeLocal(2024, 2, 27 + i, 9, 15));
    r.SetEndTime(makeLocal(2024, 2, 27 + i, 10, 45));
    r.SetDescription(QStringLiteral("Meeting %1 — Überblick").arg(i));
    r.SetNote(i == 1 ? QStringLiteral("line one\r\nline two") : QString());
    r.SetAlarm(i == 2);
    r.SetAlarmAdvance(i == 2 ? 15 : -1);
    r.SetAlarmUnit(i == 2 ? eAlarmHours : eAlarmMinutes);
    r.SetUnTimed(i == 0);
    r.SetCategoryId(i == 2 ? 3 : 0);
    r.SetPrivate(i == 1);
    r.SetRecordId(1000 + static_cast<uint32_t>(i));
    // Set after the fields, because Touch turns RS_NONE into RS_MODIFIED when a field changes and
    // the first event is meant to keep RS_NONE.
    r.SetStatus(i == 0 ? RS_NONE : (i == 1 ? RS_MODIFIED : RS_DELETED));
    r.SetArchiveBit(i == 2);
    if (i == 1) {
      ASSERT_EQ(r.SetRepMonthlyByDay(CDayOfMonth(eLastWeek, 3, 2, makeLocal(2025, 6, 30), 1)), RT_OK);
      // Both exceptions are days the rule really gives: the last Wednesdays of April and August
      // 2024, two and six months after the start on 28 February.
      ASSERT_EQ(r.AddException(makeLocal(2024, 4, 24)), RT_OK);
      ASSERT_EQ(r.AddException(makeLocal(2024, 8, 28)), RT_OK);
    }
    if (i == 2) {
      ASSERT_EQ(r.SetRepWeekly(CWeekly(0x2A, 1, maxDate(), 0)), RT_OK);
    }
  }
}

// The first task has neither a note nor a date, the other two have both. Priorities run from 1 to
// 3 and the dates are 1 and 2 May.
void fillToDo(CBaseTable& base) {
  auto& t = static_cast<CToDoTable&>(base);
  fillCategories(t);
  for (int i = 0; i < 3; ++i) {
    CToDoRecord r(t);
    ASSERT_EQ(t.AppendBlankRecord(r), RT_OK);
    r.SetDescription(QStringLiteral("Task %1").arg(i));
    r.SetNote(i ? QStringLiteral("note %1").arg(i) : QString());
    ASSERT_EQ(r.SetPriority(i + 1), RT_OK);
    r.SetDueDate(i == 0 ? maxDate() : makeLocal(2024, 5, i));
    r.SetCompleted(i == 1);
    r.SetCategoryId(i);
  }
}

void fillAddress(CBaseTable& base) {
  auto& t = static_cast<CAddressTable&>(base);
  fillCategories(t);
  // The renamed label and list-by 0 both differ from what ResetExtra sets, so a load that dropped
  // them would show in compareExtra.
  ASSERT_EQ(t.SetCustomLabel(2, QStringLiteral("Birthday")), RT_OK);
  t.SetListBy(0);
  for (int i = 0; i < 2; ++i) {
    CAddressRecord r(t);
    ASSERT_EQ(t.AppendBlankRecord(r), RT_OK);
    r.SetName(QStringLiteral("Łukasiewicz%1").arg(i));
    r.SetFirst(QStringLiteral("Jan"));
    r.SetTitle(QStringLiteral("Dr."));
    r.SetCompany(QStringLiteral("Logic Ltd"));
    r.SetAddress(QStringLiteral("1 Main St\r\nFlat 2"));
    r.SetCity(QStringLiteral("Lwów"));
    r.SetState(QStringLiteral("LV"));
    r.SetZipCode(QStringLiteral("79000"));
    r.SetCountry(QStringLiteral("UA"));
    r.SetNote(QStringLiteral("met at a conference"));
    // The numbers differ by phone and by row: 111 to 555 in the first row, 112 to 556 in the
    // second. A phone read into the wrong slot is therefore noticed.
    for (int k = 1; k <= 5; ++k) ASSERT_EQ(r.SetPhone(k, QStringLiteral("+48 %1").arg(k * 111 + i)), RT_OK);
    // 7 is the highest label id a file may hold.
    ASSERT_EQ(r.SetPhoneLabelID(3, 7), RT_OK);
    ASSERT_EQ(r.SetDisplayPhone(2 + i), RT_OK);
    for (int k = 1; k <= 4; ++k) ASSERT_EQ(r.SetCustom(k, QStringLiteral("c%1").arg(k)), RT_OK);
  }
}

void fillMemo(CBaseTable& base) {
  auto& t = static_cast<CMemoTable&>(base);
  fillCategories(t);
  for (int i = 0; i < 2; ++i) {
    CMemoRecord r(t);
    ASSERT_EQ(t.AppendBlankRecord(r), RT_OK);
    // The second memo is 5000 letters of two UTF-8 bytes each, so its length in characters and its
    // length in bytes, 10,000, are different numbers.
    r.SetMemo(i ? QString(5000, QChar(u'ж')) : QStringLiteral("shopping\r\nmilk"));
  }
}

void fillExpense(CBaseTable& base) {
  auto& t = static_cast<CExpenseTable&>(base);
  fillCategories(t);
  ASSERT_EQ(t.SetCustomCurrency(1, CCurInfo(QStringLiteral("Atlantis"), QStringLiteral("A$"), 1033)), RT_OK);
  ASSERT_EQ(t.SetViewerCustomCurrency(1, QStringLiteral("Atlantis"), QStringLiteral("A$")), RT_OK);
  t.SetCustomDirtyFlag(1, 1);
  // Custom currencies are numbered after the standard ones, so this picks custom currency 1,
  // defined above.
  ASSERT_EQ(t.SetDefaultCurrency(t.GetStandardCurrencyCount() + 1), RT_OK);
  t.SetDefaultCategory(3);
  t.SetDefaultSelection(QStringLiteral("0110"), QStringLiteral("2"));
  t.SetDistanceUnit(1);
  t.SetShowCurrency(1);
  t.SetListBy(1);
  t.SetConvert(4);
  for (int i = 0; i < 3; ++i) {
    CExpenseRecord r(t);
    ASSERT_EQ(t.AppendBlankRecord(r), RT_OK);
    // One expense has no date; the others fall on the last second of a day, so lost seconds would
    // show.
    r.SetDate(i == 0 ? maxDate() : makeLocal(2024, 7, i, 23, 59, 59));
    r.SetExpenseType(i == 2 ? kDistanceType : 3);
    // -1 is the lowest payment code a row keeps, so the sign has to survive the file too.
    r.SetPaymentType(i == 2 ? -1 : 4);
    r.SetCurrency(i == 2 ? kDistanceCurrency : 7);
    r.SetAmount(QStringLiteral("12.5%1").arg(i));
    r.SetVendor(QStringLiteral("Café"));
    r.SetCity(QStringLiteral("Paris"));
    r.SetAttendees(QStringLiteral("A\r\nB"));
    r.SetNote(QStringLiteral("receipt"));
  }
}

// The order matters to the test of refused files, which gives each kind the file of the kind after
// it. The functions capture nothing, so a copied entry can be used on its own.
std::vector<Kind> kinds() {
  return {
      {"calendar", [] { return std::make_unique<CCalBkTable>(); }, fillCalendar,
       [](CBaseTable&, CBaseTable&) {},
       [](CBaseTable& t) { return std::make_unique<CCalBkRecord>(static_cast<CCalBkTable&>(t)); }},
      {"to-do", [] { return std::make_unique<CToDoTable>(); }, fillToDo, [](CBaseTable&, CBaseTable&) {},
       [](CBaseTable& t) { return std::make_unique<CToDoRecord>(static_cast<CToDoTable&>(t)); }},
      {"address", [] { return std::make_unique<CAddressTable>(); }, fillAddress,
       [](CBaseTable& a, CBaseTable& b) {
         auto& x = static_cast<CAddressTable&>(a);
         auto& y = static_cast<CAddressTable&>(b);
         for (int k = 1; k <= 4; ++k) EXPECT_EQ(x.GetCustomLabel(k), y.GetCustomLabel(k));
         EXPECT_EQ(x.GetListBy(), y.GetListBy());
       },
       [](CBaseTable& t) { return std::make_unique<CAddressRecord>(static_cast<CAddressTable&>(t)); }},
      {"memo", [] { return std::make_unique<CMemoTable>(); }, fillMemo, [](CBaseTable&, CBaseTable&) {},
       [](CBaseTable& t) { return std::make_unique<CMemoRecord>(static_cast<CMemoTable&>(t)); }},
      {"expense", [] { return std::make_unique<CExpenseTable>(); }, fillExpense,
       [](CBaseTable& a, CBaseTable& b) {
         auto& x = static_cast<CExpenseTable&>(a);
         auto& y = static_cast<CExpenseTable&>(b);
         for (int i = 0; i < 4; ++i) {
           CCurInfo cx, cy;
           // Slots 0 to 3 of the custom currencies follow the standard ones in numbering.
           const int n = x.GetStandardCurrencyCount() + i;
           ASSERT_EQ(x.GetCurrencyInfo(n, cx), RT_OK);
           ASSERT_EQ(y.GetCurrencyInfo(n, cy), RT_OK);
           EXPECT_TRUE(cx == cy);
           // Declared inside the loop, so a call that left them unset could not pass on the texts
           // of the slot before.
           QString c1, s1, c2, s2;
           x.GetViewerCustomCurrency(i, c1, s1);
           y.GetViewerCustomCurrency(i, c2, s2);
           EXPECT_EQ(c1, c2);
           EXPECT_EQ(s1, s2);
           EXPECT_EQ(x.GetCustomDirtyFlag(i), y.GetCustomDirtyFlag(i));
         }
         QString f1, t1, f2, t2;
         x.GetDefaultSelection(f1, t1);
         y.GetDefaultSelection(f2, t2);
         EXPECT_EQ(f1, f2);
         EXPECT_EQ(t1, t2);
         EXPECT_EQ(x.GetDefaultCurrency(), y.GetDefaultCurrency());
         EXPECT_EQ(x.GetDefaultCategory(), y.GetDefaultCategory());
         EXPECT_EQ(x.GetDistanceUnit(), y.GetDistanceUnit());
         EXPECT_EQ(x.GetShowCurrency(), y.GetShowCurrency());
         EXPECT_EQ(x.GetListBy(), y.GetListBy());
         EXPECT_EQ(x.GetConvert(), y.GetConvert());
       },
       [](CBaseTable& t) { return std::make_unique<CExpenseRecord>(static_cast<CExpenseTable&>(t)); }},
  };
}

// The counts are asserted first because the loop below runs to a's count and reads both tables at
// the same positions.
void expectSameTables(const Kind& k, CBaseTable& a, CBaseTable& b) {
  ASSERT_EQ(a.GetRecordCount(), b.GetRecordCount());
  EXPECT_TRUE(*a.GetCategoryManager() == *b.GetCategoryManager());
  EXPECT_EQ(a.GetTableString(), b.GetTableString());
  k.compareExtra(a, b);
  auto ra = k.record(a);
  auto rb = k.record(b);
  CBaseIterator ia(a), ib(b);
  for (long i = 0; i < a.GetRecordCount(); ++i) {
    ASSERT_EQ(ia.GetAt(*ra, i), RT_OK);
    ASSERT_EQ(ib.GetAt(*rb, i), RT_OK);
    EXPECT_TRUE(*ra == *rb) << "record " << i;
    // RowBase::sameData covers category, privacy and the kind's data. Id, status and archive bit
    // are not part of it and are compared one by one.
    EXPECT_EQ(ra->GetRecordId(), rb->GetRecordId());
    EXPECT_EQ(ra->GetStatus(), rb->GetStatus());
    EXPECT_EQ(ra->IsArchived(), rb->IsArchived());
  }
}

}  // namespace

TEST(FileFormat, EveryTableSurvivesSaveAndLoad) {
  // The fill functions build their times from local dates, so the zone is fixed for the whole
  // test.
  TzGuard tz(kBerlinLikeZone);
  testsupport::TestEnvironment env;
  for (const Kind& k : kinds()) {
    SCOPED_TRACE(k.name);
    auto table = k.make();
    k.fill(*table);
    const QString path = env.path(QStringLiteral("%1.dat").arg(k.name));
    ASSERT_EQ(table->SaveTo(path), RT_OK);
    auto loaded = k.make();
    ASSERT_EQ(loaded->OpenFrom(path, 0), RT_OK) << loaded->errorString().toStdString();
    EXPECT_TRUE(loaded->IsLoaded());
    expectSameTables(k, *table, *loaded);
    // Saving what was loaded gives the same bytes.
    const QString again = env.path(QStringLiteral("%1-again.dat").arg(k.name));
    ASSERT_EQ(loaded->SaveTo(again), RT_OK);
    // The bytes also cover values that no comparison above looks at.
    EXPECT_EQ(readFile(path), readFile(again));
  }
}

TEST(FileFormat, RepeatRulesAndExceptionsSurviveAndStillExpand) {
  TzGuard tz(kBerlinLikeZone);
  testsupport::TestEnvironment env;
  CCalBkTable table;
  fillCalendar(table);
  const QString path = env.path("DATE.DAT");
  ASSERT_EQ(table.SaveTo(path), RT_OK);
  CCalBkTable loaded;
  ASSERT_EQ(loaded.OpenFrom(path, 0), RT_OK);
  CCalBkRecord rec(loaded);
  CCalBkIterator it(loaded);
  // Position 1 is the event that fillCalendar gave the monthly rule and the two exceptions.
  ASSERT_EQ(it.GetAt(rec, 1), RT_OK);
  const CRepeateDayInfo* rule = nullptr;
  ASSERT_EQ(rec.GetRepeateInfo(rule), RT_OK);
  EXPECT_EQ(rule->GetMyBrand(), eRepMonthlyByDay);
  EXPECT_EQ(rule->GetEndDate(), makeLocal(2025, 6, 30));
  EXPECT_TRUE(rec.IsException(makeLocal(2024, 4, 24)));
  TimeValue next = 0;
  // Last Wednesday of every other month from February 2024; April's is an exception,
  // which the walk reports and the caller passes over.
  ASSERT_EQ(rec.CalcNextOccurrance(makeLocal(2024, 3, 1), next), RT_OK);
  // March is not a month of the rule, so a search from 1 March lands on 24 April.
  EXPECT_EQ(next, makeLocal(2024, 4, 24));
  EXPECT_TRUE(rec.IsException(next));
  ASSERT_EQ(rec.CalcNextOccurrance(makeLocal(2024, 4, 25), next), RT_OK);
  // Starting one day after April's occurrence, the search passes over May and finds the last
  // Wednesday of June.
  EXPECT_EQ(next, makeLocal(2024, 6, 26));
}

// maxDate() depends on the zone, so a plain number saved in one zone would be an ordinary date in
// another. The file holds kNoDateMarker instead, which the reader turns into the no-date value of
// the zone it runs in.
TEST(FileFormat, NoDateSurvivesAChangeOfZone) {
  testsupport::TestEnvironment env;
  const QString path = env.path("todo.dat");
  {
    TzGuard tz(kBerlinLikeZone);
    CToDoTable t;
    CToDoRecord r(t);
    ASSERT_EQ(t.AppendBlankRecord(r), RT_OK);
    // The blank date comes from NewRow; nothing here sets it.
    EXPECT_EQ(r.GetDueDate(), maxDate());
    ASSERT_EQ(t.SaveTo(path), RT_OK);
  }
  // The first guard has ended with its block, so the two zones do not overlap.
  TzGuard tz(kNewYorkLikeZone);
  CToDoTable t;
  ASSERT_EQ(t.OpenFrom(path), RT_OK);
  CToDoRecord r(t);
  CBaseIterator it(t);
  ASSERT_EQ(it.GetAt(r, 0), RT_OK);
  EXPECT_EQ(r.GetDueDate(), maxDate());
  EXPECT_EQ(platform::splitLocal(maxDate()).year, 2031);
}

// The tables are filled first, so the empty state found afterwards is the work of OpenFrom and not
// the one they started with.
TEST(FileFormat, MissingFileGivesANewEmptyTable) {
  testsupport::TestEnvironment env;
  for (const Kind& k : kinds()) {
    SCOPED_TRACE(k.name);
    auto t = k.make();
    k.fill(*t);
    // Neither the file nor its folder exists. The result is RT_NEW_TABLE and not an error, and the
    // table counts as loaded, unlike after a refused file.
    EXPECT_EQ(t->OpenFrom(env.path("nothing/here.dat"), 0), RT_NEW_TABLE);
    EXPECT_EQ(t->GetRecordCount(), 0);
    EXPECT_TRUE(t->IsLoaded());
    EXPECT_EQ(t->GetTableString(), QString());
    // The two added categories are gone and one named "Unfiled" remains.
    ASSERT_EQ(t->GetCategoryManager()->GetCount(), 1);
    EXPECT_EQ(t->GetCategoryManager()->GetAt(0)->GetName(), QStringLiteral("Unfiled"));
  }
}

TEST(FileFormat, ShortDamagedAndForeignFilesAreRefusedAndLeaveAnEmptyTable) {
  testsupport::TestEnvironment env;
  // Held for the whole test because the loop also needs the entry after the current one.
  const auto all = kinds();
  for (size_t n = 0; n < all.size(); ++n) {
    const Kind& k = all[n];
    auto good = k.make();
    k.fill(*good);
    const QString path = env.path(QStringLiteral("%1.dat").arg(k.name));
    ASSERT_EQ(good->SaveTo(path), RT_OK);
    const QByteArray bytes = readFile(path);

    struct Damage {
      QString what;
      QByteArray contents;
      // -1 accepts whatever error comes, as long as it is neither RT_OK nor RT_NEW_TABLE.
      long expected;
    };
    std::vector<Damage> damages;
    // Cuts to 0 and 3 bytes do not even hold the four fixed bytes at the start, so the answer must
    // be RT_ERR_CORRUPT. From 4 bytes on, the place where reading fails depends on the table, and
    // the code is left open.
    for (qsizetype cut : {qsizetype(0), qsizetype(3), qsizetype(4), qsizetype(20), qsizetype(40),
                          bytes.size() / 2, bytes.size() - 1})
      damages.push_back({QStringLiteral("cut to %1 bytes").arg(cut), bytes.left(cut),
                         cut < 4 ? static_cast<long>(RT_ERR_CORRUPT) : -1L});
    for (qsizetype at : {qsizetype(50), bytes.size() / 2, bytes.size() - 1}) {
      QByteArray flipped = bytes;
      // An exclusive or with a value other than zero changes the byte whatever it was.
      flipped[at] = static_cast<char>(flipped[at] ^ 0x5A);
      damages.push_back({QStringLiteral("byte %1 changed").arg(at), flipped, RT_ERR_CORRUPT});
    }
    damages.push_back({"trailing garbage", bytes + "xyz", RT_ERR_CORRUPT});
    damages.push_back({"text file", "BEGIN:VCALENDAR\r\n", RT_ERR_FOREIGN});
    {
      // The same layout from another kind of table.
      auto other = all[(n + 1) % all.size()].make();
      // The index wraps round: expense, at position 4, gets a calendar file from position 0. No
      // kind is handed a file of its own.
      const QString otherPath = env.path(QStringLiteral("other-%1.dat").arg(k.name));
      ASSERT_EQ(other->SaveTo(otherPath), RT_OK);
      damages.push_back({"another table's file", readFile(otherPath), RT_ERR_FOREIGN});
    }
    {
      // A later format version.
      QByteArray newer = bytes;
      // The version stands after a 32-bit value and two strings whose lengths differ between
      // tables, so its position is found by reading up to it.
      platform::ArchiveReader r(bytes);
      r.readU32();
      r.readString();
      r.readString();
      const qsizetype pos = r.position();
      // The rest of the file stays as it was saved, checksum included. The expected result
      // therefore needs the version to be judged before the contents.
      newer[pos] = 2;
      damages.push_back({"newer format version", newer, RT_ERR_NEWER_VERSION});
    }

    for (const Damage& d : damages) {
      SCOPED_TRACE(std::string(k.name) + ": " + d.what.toStdString());
      const QString bad = env.path(QStringLiteral("bad-%1.dat").arg(k.name));
      writeFile(bad, d.contents);
      auto t = k.make();
      // Filled beforehand, so that a count of 0 after the refusal proves the old rows were
      // dropped.
      k.fill(*t);
      const long rc = t->OpenFrom(bad, 0);
      EXPECT_NE(rc, RT_OK);
      EXPECT_NE(rc, RT_NEW_TABLE);
      if (d.expected != -1) {
        EXPECT_EQ(rc, d.expected);
      }
      EXPECT_EQ(t->GetRecordCount(), 0);
      EXPECT_EQ(t->GetCategoryManager()->GetCount(), 1);
      EXPECT_FALSE(t->IsLoaded());
      // The message has to name the file that was refused.
      EXPECT_TRUE(t->errorString().contains(bad)) << t->errorString().toStdString();
      // The damaged file is never written over by the table that failed to read it.
      EXPECT_EQ(t->SaveTo(bad), RT_ERR_NOT_LOADED);
      EXPECT_EQ(readFile(bad), d.contents);
    }
  }
}

TEST(FileFormat, ALargeTableLoadsWholeAndAChangeThatStillReadsIsRefused) {
  testsupport::TestEnvironment env;
  TzGuard tz("CET-1CEST,M3.5.0,M10.5.0/3");
  const QString path = env.path("DATE.DAT");
  constexpr int kCount = 1000;  // rows in many load blocks
  // Descriptions 7, 107, 207 and so on are not plain ASCII. The others are padded to four digits,
  // so a search for "Event 0503" in the file's bytes finds that one event.
  auto descriptionOf = [](int i) {
    return i % 100 == 7 ? QStringLiteral("Café %1").arg(i)
                        : QStringLiteral("Event %1").arg(i, 4, 10, QChar('0'));
  };
  {
    CCalBkTable t;
    for (int i = 0; i < kCount; ++i) {
      CCalBkRecord r(t);
      ASSERT_EQ(t.AppendBlankRecord(r), RT_OK);
      // Months cycle through 1 to 12 and days through 1 to 28, which exist in every month.
      r.SetStartTime(makeLocal(2024, 1 + i % 12, 1 + i % 28, 8));
      r.SetDescription(descriptionOf(i));
    }
    ASSERT_EQ(t.SaveTo(path), RT_OK);
  }
  const QByteArray bytes = readFile(path);

  // Declared outside the block and without a table, because it has to outlive the one it is bound
  // to below.
  CCalBkRecord kept(nullptr);
  {
    CCalBkTable t;
    ASSERT_EQ(t.OpenFrom(path, 0), RT_OK);
    ASSERT_EQ(t.GetRecordCount(), kCount);
    CCalBkIterator it(t);
    CCalBkRecord r(t);
    int i = 0;
    for (long rc = it.FindFirst(r, 0); rc == RT_OK; rc = it.FindNext(r, 0), ++i) {
      // The walk must give the rows in file order, with offsets that count up from 0.
      EXPECT_EQ(r.GetOffset(), i);
      EXPECT_EQ(r.GetDescription(), descriptionOf(i));
    }
    EXPECT_EQ(i, kCount);
    ASSERT_EQ(it.GetAt(kept, 500), RT_OK);
    // A reload lets go of the old rows while an object still holds one.
    ASSERT_EQ(t.OpenFrom(path, 0), RT_OK);
  }
  // The reload took the row out of the table, so the record is on its own now.
  EXPECT_FALSE(kept.IsBound());
  // The text is still readable because the row's block keeps the loaded file's bytes alive (see
  // BlockKeeps).
  EXPECT_EQ(kept.GetDescription(), QString("Event 0500"));

  // A changed letter in a description still reads as a file; the checksum refuses it,
  // wherever in the body it is.
  for (const char* text : {"Event 0000", "Event 0503", "Event 0999"}) {
    SCOPED_TRACE(text);
    const qsizetype at = bytes.indexOf(text);
    ASSERT_GT(at, 0);
    QByteArray changed = bytes;
    // The E becomes another one-byte letter, so lengths and encoding remain valid and the rows
    // still parse.
    changed[at] = 'A';
    writeFile(path, changed);
    CCalBkTable t;
    EXPECT_EQ(t.OpenFrom(path, 0), RT_ERR_CORRUPT);
    EXPECT_EQ(t.GetRecordCount(), 0);
    EXPECT_FALSE(t.IsLoaded());
    // The wording shows that the checksum refused the file and not a failed read.
    EXPECT_TRUE(t.errorString().contains("checksum")) << t.errorString().toStdString();
  }
}

TEST(FileFormat, AFailedSaveLeavesTheOldFileAndReportsIt) {
  testsupport::TestEnvironment env;
  for (const Kind& k : kinds()) {
    SCOPED_TRACE(k.name);
    const QString path = env.path(QStringLiteral("%1.dat").arg(k.name));
    auto small = k.make();
    ASSERT_EQ(small->SaveTo(path), RT_OK);
    const QByteArray before = readFile(path);

    auto big = k.make();
    k.fill(*big);
    // 20,000 characters push the file well past the limit set below, whatever the table's rows
    // take.
    big->SetTableString(QString(20000, QChar('x')));
    long rc = RT_OK;
    long rcExport = RT_OK;
    QString message;
    {
      // The limit lies 16 bytes above the size of the empty table's file. It lasts for this block
      // only: the results are stored and checked afterwards, when writing is free again.
      testsupport::FileSizeLimit limit(static_cast<uint64_t>(before.size()) + 16);
      ASSERT_TRUE(limit.active());
      rc = big->SaveTo(path);
      // The export goes to the same path, so it too has to leave the old contents in place.
      rcExport = big->ExportTo(path, message);
    }
    EXPECT_EQ(rc, RT_ERR_WRITE);
    EXPECT_EQ(rcExport, RT_ERR_WRITE);
    EXPECT_TRUE(message.contains(path)) << message.toStdString();
    EXPECT_EQ(readFile(path), before);
  }
  // A folder that cannot hold the file at all.
  CMemoTable memo;
  EXPECT_EQ(memo.SaveTo(env.path("plain-file")), RT_OK);
  // The path uses the file just saved as a folder, so nothing can be created under it.
  EXPECT_EQ(memo.SaveTo(env.path("plain-file") + "/inside.dat"), RT_ERR_WRITE);
}

TEST(FileFormat, ArchivesBeginWithTheirFixedBytesAndTwoStrings) {
  testsupport::TestEnvironment env;
  struct Expect {
    std::function<std::unique_ptr<CBaseTable>()> make;
    QByteArray head;
  } cases[] = {
      {[] { return std::make_unique<CCalBkTable>(); }, QByteArray("\x00\x01\x42\x44", 4)},
      {[] { return std::make_unique<CExpenseTable>(); }, QByteArray("\x00\x01\x58\x45", 4)},
  };
  for (const Expect& e : cases) {
    auto t = e.make();
    // A successful export has to clear the message, and an empty string to start with could not
    // show that.
    QString message = "stale";
    const QString path = env.path("archive.bin");
    ASSERT_EQ(t->ExportTo(path, message), RT_OK);
    EXPECT_TRUE(message.isEmpty());
    const QByteArray bytes = readFile(path);
    EXPECT_EQ(bytes.left(4), e.head);
    // The archive check reads a 32-bit value and two archive strings.
    platform::ArchiveReader r(bytes);
    r.readU32();
    EXPECT_FALSE(r.readString().isEmpty());
    EXPECT_FALSE(r.readString().isEmpty());
    EXPECT_TRUE(r.ok());
    // The data file has the same beginning.
    ASSERT_EQ(t->SaveTo(env.path("data.bin")), RT_OK);
    EXPECT_EQ(readFile(env.path("data.bin")).left(4), e.head);
  }
}

// Texts of a loaded calendar stay in the file's bytes until read: random texts (empty,
// ASCII, accented, outside the basic plane, long) read back as they were set, compare
// equal to the originals whether read or not, save back to the same bytes unread, and
// outlive their table and its reload.
TEST(FileFormat, LoadedTextsReadSaveCompareAndOutliveTheirTable) {
  TzGuard tz(kBerlinLikeZone);
  testsupport::TestEnvironment env;
  const QString pieces[] = {QString(),
                            QStringLiteral("a"),
                            QStringLiteral("Meeting"),
                            QStringLiteral("Überblick — Käse"),
                            QStringLiteral("\U0001F600 mit Freude"),
                            QString(254, QChar(u'w')),
                            QString(300, QChar(u'x'))};
  // A fixed start gives the same texts in every run, so a failure can be repeated.
  uint32_t seed = 20261217;
  auto next = [&seed] {
    seed = seed * 1664525u + 1013904223u;
    // The low bits of such a generator repeat after a few steps, and the remainders taken below
    // would show it. The shift drops them.
    return seed >> 8;
  };
  CCalBkTable original;
  std::vector<std::pair<QString, QString>> texts;
  for (int i = 0; i < 500; ++i) {
    QString description, note;
    // Zero to three pieces are joined, so a description may be empty or several hundred characters
    // long.
    for (uint32_t k = next() % 4; k > 0; --k) description += pieces[next() % std::size(pieces)];
    // About one event in three gets a note. The number at its end keeps it from being empty when
    // the empty piece is drawn.
    if (next() % 3 == 0) note = pieces[next() % std::size(pieces)] + QString::number(i);
    CCalBkRecord r(original);
    ASSERT_EQ(original.AppendBlankRecord(r), RT_OK);
    r.SetStartTime(makeLocal(2024, 1 + i % 12, 1 + i % 28, 9));
    r.SetEndTime(makeLocal(2024, 1 + i % 12, 1 + i % 28, 10));
    r.SetDescription(description);
    r.SetNote(note);
    // The position in this list is the event's position in the table, which the checks below index
    // by.
    texts.emplace_back(description, note);
  }
  const QString path = env.path("DATE.DAT");
  ASSERT_EQ(original.SaveTo(path), RT_OK);

  // Saved unread: the same bytes.
  {
    CCalBkTable loaded;
    ASSERT_EQ(loaded.OpenFrom(path, 0), RT_OK);
    ASSERT_EQ(loaded.SaveTo(env.path("unread.dat")), RT_OK);
    // Nothing has asked for a text yet, so this shows that the texts can be written straight from
    // their loaded form.
    EXPECT_EQ(readFile(path), readFile(env.path("unread.dat")));
  }
  // Compared unread, against the originals and against a second load; then read.
  auto loaded = std::make_unique<CCalBkTable>();
  CCalBkTable second;
  ASSERT_EQ(loaded->OpenFrom(path, 0), RT_OK);
  ASSERT_EQ(second.OpenFrom(path, 0), RT_OK);
  // These records keep their rows alive after the table is gone.
  std::vector<std::unique_ptr<CCalBkRecord>> kept;
  CBaseIterator a(*loaded), b(second), o(original);
  for (long i = 0; i < 500; ++i) {
    auto ra = std::make_unique<CCalBkRecord>(*loaded);
    CCalBkRecord rb(second), ro(original);
    ASSERT_EQ(a.GetAt(*ra, i), RT_OK);
    ASSERT_EQ(b.GetAt(rb, i), RT_OK);
    ASSERT_EQ(o.GetAt(ro, i), RT_OK);
    EXPECT_TRUE(*ra == rb) << i;
    // Compares a text still in the file's form with one that was set through the record.
    EXPECT_TRUE(*ra == ro) << i;
    // Whether there is a note must be known without reading the text first.
    EXPECT_EQ(ra->IsNote() != 0, !texts[size_t(i)].second.isEmpty()) << i;
    if (i % 2) {  // half are read now, half only after their table is gone
      EXPECT_EQ(ra->GetDescription(), texts[size_t(i)].first) << i;
      EXPECT_EQ(ra->GetNote(), texts[size_t(i)].second) << i;
    }
    kept.push_back(std::move(ra));
  }
  // A copy taken before the table goes holds its own texts.
  CCalBkRecord copy(second);
  // Event 10 is one of those not read so far, so the copy is made from a text still in the file's
  // bytes.
  copy.Assign(*kept[10]);
  ASSERT_EQ(loaded->OpenFrom(path, 0), RT_OK);  // a reload lets the old rows go
  loaded.reset();
  for (size_t i = 0; i < kept.size(); ++i) {
    EXPECT_FALSE(kept[i]->IsBound());
    EXPECT_EQ(kept[i]->GetDescription(), texts[i].first) << i;
    // For events with an even number this is the first time the text is read, after both the
    // reload and the end of the table.
    EXPECT_EQ(kept[i]->GetNote(), texts[i].second) << i;
  }
  EXPECT_EQ(copy.GetDescription(), texts[10].first);
}

// A loaded table holds a copy of its file's bytes, not the file: its texts, still unread
// and stored as in the file, read back whole after another program cuts the file short,
// writes it over in place or removes it.
TEST(FileFormat, TheTextsOfAnOpenTableOutliveChangesToItsFile) {
  TzGuard tz(kBerlinLikeZone);
  testsupport::TestEnvironment env;
  const QString path = env.path("DATE.DAT");
  // Large enough that the file goes into large-page memory.
  constexpr int kEvents = 4000;
  auto description = [](int i) {
    return QStringLiteral("Event %1 with a description of some length — ü").arg(i);
  };
  auto note = [](int i) { return QStringLiteral("Note %1: %2").arg(i).arg(QString(40, QChar(u'n'))); };
  CCalBkTable original;
  for (int i = 0; i < kEvents; ++i) {
    CCalBkRecord r(original);
    ASSERT_EQ(original.AppendBlankRecord(r), RT_OK);
    r.SetStartTime(makeLocal(2024, 1 + i % 12, 1 + i % 28, 9));
    r.SetEndTime(makeLocal(2024, 1 + i % 12, 1 + i % 28, 10));
    r.SetDescription(description(i));
    r.SetNote(note(i));
  }
  ASSERT_EQ(original.SaveTo(path), RT_OK);
  // Kept in memory both to restore the file before each change and to check the final save.
  const QByteArray saved = readFile(path);
  // Guards the assumption about size: shorter texts or fewer events would leave the test passing
  // without reaching the large-memory case.
  ASSERT_GT(saved.size(), 256 * 1024);

  struct Change {
    const char* what;
    std::function<void()> apply;
  };
  // The changes keep the path and go through writeFile or a removal, so a table that still looked
  // at its file would see them. The functions refer to path and saved, which outlive them.
  const Change changes[] = {
      {"cut to nothing", [&] { writeFile(path, QByteArray()); }},
      {"cut after its first page", [&] { writeFile(path, saved.left(4096)); }},
      {"written over in place", [&] { writeFile(path, QByteArray(saved.size(), 'z')); }},
      {"removed", [&] { ASSERT_TRUE(QFile::remove(path)); }},
  };
  for (const Change& change : changes) {
    SCOPED_TRACE(change.what);
    // Puts the full file back, since the round before left it cut, overwritten or removed.
    writeFile(path, saved);
    CCalBkTable table;
    ASSERT_EQ(table.OpenFrom(path, 0), RT_OK);
    // Comes after the load and before the first text is read, which is the moment this test is
    // about.
    change.apply();
    CCalBkRecord r(table);
    CBaseIterator it(table);
    for (int i = 0; i < kEvents; ++i) {
      ASSERT_EQ(it.GetAt(r, i), RT_OK);
      EXPECT_EQ(r.GetDescription(), description(i)) << i;
      EXPECT_EQ(r.GetNote(), note(i)) << i;
    }
    // Saved again, the table writes what it loaded.
    const QString copy = env.path("copy.dat");
    ASSERT_EQ(table.SaveTo(copy), RT_OK);
    // Compared inside EXPECT_TRUE, so a failure does not print several hundred kilobytes of file.
    EXPECT_TRUE(readFile(copy) == saved);
  }
}

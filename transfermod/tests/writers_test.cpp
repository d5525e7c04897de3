// The table writers: what an import puts into address, memo and expense tables.
#include "transfertest.h"

#include <QStringList>

#include "deskcore/currency.h"
#include "platform/localtime.h"
#include "rectables/address.h"
#include "rectables/expense.h"
#include "rectables/memo.h"
#include "testsupport/messageboxscript.h"
#include "testsupport/testenv.h"
#include "testsupport/zoneguard.h"
#include "transfermod/fields.h"
#include "transfermod/importengine.h"

using namespace rectables;
using transfertest::readFile;
using transfertest::writeFile;

namespace {

// An engine over a source file written from `bytes`; fields not named in `positions`
// are left out, the others read the column given.
template <typename Engine = CGetImportFields>
std::unique_ptr<Engine> engineFor(const testsupport::TestEnvironment& env, AppID app, const DefaultMap* map,
                                  const QByteArray& bytes, const std::map<int, int>& positions,
                                  const QString& templatePath = QString(), int category = kAllCategories) {
  // Each test has its own TestEnvironment, and a second call within the same test writes over this
  // source file, so an earlier engine must not need to read it again.
  const QString path = env.path("source.csv");
  writeFile(path, bytes);
  // The Engine parameter lets a test ask for a subclass such as MemoProbe, whose extra access
  // would be lost if the pointer were to the base type.
  auto engine = std::make_unique<Engine>(app, FORMAT_CSV, map, templatePath, path, category);
  // EXPECT is used because the fatal ASSERT macros need a function that returns void, and this one
  // has to hand back the engine. A failed load is therefore reported, but the test runs on.
  EXPECT_EQ(engine->LoadImportData(FORMAT_CSV, path), IMP_SUCCESS) << engine->errorText().toStdString();
  // Keys of `positions` are field indexes in the map and values are columns counted from zero:
  // {19, 1} makes field 19 read the second column. A field without an entry is excluded
  // explicitly, whatever state the map gave it.
  for (int i = 0; i < engine->GetFieldCount(); ++i) {
    auto it = positions.find(i);
    engine->GetField(i)->SetExcluded(it == positions.end() ? 1 : 0);
    if (it != positions.end()) engine->GetField(i)->SetPosition(it->second);
  }
  return engine;
}

// Walks the table in iterator order and collects what `get` returns for each record. One record
// object is refilled on every step, so `get` must return a value and not keep a reference to the
// record. The walk ends on any result but RT_OK, so a read error shows up as a list that is too
// short.
template <typename Rec, typename Table, typename Get>
QStringList all(Table& table, Get get) {
  QStringList out;
  Rec rec(table);
  CBaseIterator it(table);
  for (long rc = it.FindFirst(rec, 0); rc == RT_OK; rc = it.FindNext(rec, 0)) out << get(rec);
  return out;
}

// Exposes the memo writer's helpers.
class MemoProbe : public CGetImportFields {
 public:
  using CGetImportFields::BuildSegment;
  using CGetImportFields::BuildSegmentTitle;
  using CGetImportFields::CGetImportFields;
  using CGetImportFields::GetAddrPhoneID;
  using CGetImportFields::GetVirtualCharCount;
  using CGetImportFields::SegmentTitle;
};

// An address table that takes 150 records and no more.
class SmallAddressTable : public CAddressTable {
 public:
  // The limit is tested before the base class is called, so a refused append adds nothing and the
  // count stays at exactly 150.
  long AppendBlankRecord(CBaseRecord& record) override {
    if (GetRecordCount() >= 150) return RT_ERR_TABLE_FULL;
    return CAddressTable::AppendBlankRecord(record);
  }
};

}  // namespace

// Six rows cover the address writer's reading of flags, notes, phones and categories. The rows
// from Cy on are shorter than the column list, so they also check that missing columns do no harm.
TEST(AddressWriter, PrivateNotesPhonesAndCategories) {
  testsupport::TestEnvironment env;
  CAddressTable table;
  // The category is added before the import because names are looked up in the table: "business"
  // finds this one, while "Nope" has no match.
  table.GetCategoryManager()->Add(new CCategory(QStringLiteral("Business")));
  // Columns: name, private, note, phone 1, phone 3, category.
  auto engine = engineFor(env, APP_ADDRESS, DeviceABMap,
                          "Ann,1,\"\r\n\",,555-3,business\n"
                          "Bo,Y,\"\r\nsecond line\",555-1,,Nope\n"
                          "Cy,yes\n"
                          "Di,0\n"
                          "Ed, \n"
                          "Fay,\"1 \"\n",
                          {{0, 0}, {19, 1}, {18, 2}, {4, 3}, {6, 4}, {20, 5}});
  // The callback's numbers are collected to check both their values and how often it is called.
  std::vector<int> progress;
  // The private column holds "1", "Y", "yes", "0", a blank and "1 " in turn. The last one, with
  // its trailing blank, shows that the text is compared as it stands and not trimmed or read as a
  // number.
  ASSERT_EQ(engine->WriteImportData(CHARSET_ANSI, &table, [&](int n) { progress.push_back(n); }),
            IMP_SUCCESS);
  // Six records report 2 to 7, one more than the record's own number. The memo writer differs: its
  // test below expects 1 and 2 for two records. The line breaks inside the quoted notes do not add
  // to the count.
  EXPECT_EQ(progress, (std::vector<int>{2, 3, 4, 5, 6, 7}));
  EXPECT_EQ(all<CAddressRecord>(table, [](const CAddressRecord& r) { return r.GetName(); }),
            (QStringList{"Ann", "Bo", "Cy", "Di", "Ed", "Fay"}));
  // Only the single digit 1 makes a record private.
  EXPECT_EQ(
      all<CAddressRecord>(table, [](const CAddressRecord& r) { return QString::number(r.IsPrivate()); }),
      (QStringList{"1", "0", "0", "0", "0", "0"}));
  // A note of only a line break is stored empty; one with text keeps its break.
  EXPECT_EQ(all<CAddressRecord>(table, [](const CAddressRecord& r) { return r.GetNote(); }).mid(0, 2),
            (QStringList{"", "\r\nsecond line"}));
  // The display phone is the first filled one; without phones it is phone 1. Without a
  // template every record gets the default phone labels.
  EXPECT_EQ(all<CAddressRecord>(table,
                                [](const CAddressRecord& r) {
                                  // Three numbers are packed into one string: display phone, label
                                  // of phone 1, label of phone 3. Ann has phone 3 alone, which
                                  // gives "3:02"; the labels 0 and 2 are the defaults of those two
                                  // slots.
                                  return QStringLiteral("%1:%2%3")
                                      .arg(r.GetDisplayPhone())
                                      .arg(r.GetPhoneLabelID(1))
                                      .arg(r.GetPhoneLabelID(3));
                                }),
            (QStringList{"3:02", "1:02", "1:02", "1:02", "1:02", "1:02"}));
  // Category names match without regard to case; unknown ones go to Unfiled.
  CCategory* business = nullptr;
  // FindName hands its result back through the reference argument, so the pointer starts as null
  // to make a failed lookup visible.
  table.GetCategoryManager()->FindName("Business", business);
  // This has to be a fatal check, since the pointer is dereferenced in the comparison that
  // follows.
  ASSERT_NE(business, nullptr);
  EXPECT_EQ(
      all<CAddressRecord>(table, [](const CAddressRecord& r) { return QString::number(r.GetCategoryId()); })
          .mid(0, 2),
      (QStringList{QString::number(business->GetIndex()), "0"}));
}

// Labels from a template are applied to the table and its records. One phone label is known and
// one is not, and one custom label is too long while the other is not given.
TEST(AddressWriter, TemplateLabelsForPhonesAndCustomFields) {
  testsupport::TestEnvironment env;
  const QString tpl = env.path("addr.tpe");
  // Template numbers run ahead of field indexes because a label takes a number of its own. Phone 1
  // is field 4 and number 4, with its label at 5; custom field 1 is field 14 but number 19, with
  // its label at 20.
  writeFile(tpl,
            "CSV,Contacts\n"
            "0,0\n"
            "4,1\n"
            "5,home\n"  // phone 1 takes the label "Home:"
            "6,2\n"
            "7,Cell\n"  // no such phone label: the slot's default
            "19,3\n"
            "20,ABCDEFGHIJKLMNOP\n"  // 16 characters: cut to 15
            "21,4\n");
  CAddressTable table;
  // The columns given here give way to those in the template. Column 4 holds "c2", yet phone 1 is
  // expected to be "111", which is column 1 as the template's "4,1" says.
  auto engine = engineFor<MemoProbe>(env, APP_ADDRESS, DeviceABMap, "Lee,111,222,c1,c2\nKim\n",
                                     {{0, 0}, {4, 4}, {5, 5}, {14, 14}, {15, 15}}, tpl);
  // The helper returns the index of a phone label, or -1 when the table has none of that name; in
  // the latter case the slot keeps its default label, as checked for phone 2 below.
  EXPECT_EQ(MemoProbe::GetAddrPhoneID("E-mail", &table), 4);
  EXPECT_EQ(MemoProbe::GetAddrPhoneID("Cell", &table), -1);
  // A shortened label is reported through the return code, but it does not stop the import: both
  // records are checked below.
  ASSERT_EQ(engine->WriteImportData(CHARSET_ANSI, &table), IMP_LABEL_TRUNCATED);
  EXPECT_EQ(table.GetCustomLabel(1), QString("ABCDEFGHIJKLMNO"));
  // The template has no label for custom field 2, so the table's own text stays.
  EXPECT_EQ(table.GetCustomLabel(2), QString("Custom 2"));
  CAddressRecord rec(table);
  CBaseIterator it(table);
  ASSERT_EQ(it.FindFirst(rec, 0), RT_OK);
  EXPECT_EQ(rec.GetPhone(1), QString("111"));
  EXPECT_EQ(rec.GetPhoneLabelID(1), 1);  // Home
  // The expected value is asked of the table, so the check holds whatever label slot 2 has by
  // default.
  EXPECT_EQ(rec.GetPhoneLabelID(2), table.GetDefaultPhoneLabelID(2));
  EXPECT_EQ(rec.GetCustom(1), QString("c1"));
  EXPECT_EQ(rec.GetCustom(2), QString("c2"));
  ASSERT_EQ(it.FindNext(rec, 0), RT_OK);
  EXPECT_EQ(rec.GetName(), QString("Kim"));
  // Kim's row has a name and nothing else. The same record object held Lee before, so an empty
  // phone also shows that nothing was carried over.
  EXPECT_EQ(rec.GetPhone(1), QString());
}

// The source has 50 more records than the table takes. The records that fit stay, the user is told
// once, and the import still counts as a success.
TEST(AddressWriter, AFullTableKeepsWhatFitAndSaysWhereItStopped) {
  testsupport::TestEnvironment env;
  QByteArray source;
  for (int i = 1; i <= 200; ++i) source += "Name " + QByteArray::number(i) + "\n";
  auto engine = engineFor(env, APP_ADDRESS, DeviceABMap, source, {{0, 0}});
  SmallAddressTable table;
  // The script has to exist before the import starts, because the message box comes up inside
  // WriteImportData.
  testsupport::MessageBoxScript boxes;
  boxes.expect("maximum number of records has been reached");
  ASSERT_EQ(engine->WriteImportData(CHARSET_ANSI, &table), IMP_SUCCESS);
  EXPECT_EQ(table.GetRecordCount(), 150);
  // A single box means the writer stops at the first refusal and does not ask again for the other
  // 49 records. The check is fatal because the box is indexed next.
  ASSERT_EQ(boxes.shown().size(), 1u);
  EXPECT_TRUE(boxes.shown()[0].text.contains("line 151")) << boxes.shown()[0].text.toStdString();
}

TEST(MemoWriter, SegmentHelpers) {
  // A carriage return and line feed count as one character: six stored characters with two breaks
  // give 4, and the first three with one break give 2.
  EXPECT_EQ(MemoProbe::GetVirtualCharCount(u"a\r\nb\r\n", 6), 4);
  EXPECT_EQ(MemoProbe::GetVirtualCharCount(u"a\r\nb\r\n", 3), 2);
  EXPECT_EQ(MemoProbe::BuildSegment(QStringView(), 10), 0);
  EXPECT_EQ(MemoProbe::BuildSegment(u"short", 10), 5);
  // Ten characters would end inside "three", so the piece goes back to "one two ", which is 8
  // long. The blank stays with the piece so that joined pieces give back the text.
  EXPECT_EQ(MemoProbe::BuildSegment(u"one two three", 10), 8);  // up to and with the last blank
  // Without a blank to go back to, the piece is cut at the limit itself.
  EXPECT_EQ(MemoProbe::BuildSegment(u"abcdefghijklmnop", 10), 10);
  struct Case {
    QString text;
    int segments;
    QString title;
  };
  // Leading blanks and punctuation are dropped, a line break ends the title, a tab becomes a
  // blank, and text without letters gives no title. Words stay whole where possible, but a single
  // long word is cut. Room is held back for the piece number: "Tab separated words" is 19 long and
  // would fit in 20, yet its last word goes.
  const Case cases[] = {
      {"Minutes of the weekly meeting and more", 3, "Minutes of the"},
      {"  -- Agenda\r\nItem one is long enough", 3, "Agenda"},
      {"Supercalifragilisticexpialidocious", 12, "Supercalifragili"},
      {"Tab\tseparated words here ok", 3, "Tab separated"},
      {"Short", 3, "Short"},
      {"... !!!", 3, ""},
  };
  for (const Case& c : cases) EXPECT_EQ(MemoProbe::BuildSegmentTitle(c.text, c.segments, 20), c.title);
  // The number is padded to the width of the total. With 12 pieces it takes two places, so piece 3
  // gets two blanks before it.
  EXPECT_EQ(MemoProbe::SegmentTitle("Minutes", 3, 12), QString("Minutes  3\r\n"));
  // A one-digit total needs no padding, and the percent signs come through unchanged.
  EXPECT_EQ(MemoProbe::SegmentTitle("50%s%n", 1, 2), QString("50%s%n 1\r\n"));
}

// One memo of 9000 characters and one of 5000 go in, and five records come out. The pieces are
// then put together again to prove that splitting changes nothing but the added titles.
TEST(MemoWriter, ALongMemoIsSplitIntoTitledPieces) {
  testsupport::TestEnvironment env;
  QByteArray text = "Minutes of the weekly meeting.";
  while (text.size() < 9000)
    text += " Item " + QByteArray::number(text.size() % 97) + " was discussed at length.";
  // The loop above may run past the mark, so the text is cut to exactly 9000. Two pieces of 4096
  // hold at most 8192, hence three.
  text.truncate(9000);
  // The memo text may hold printf markers: they are plain text in the titles.
  QByteArray percent = "50%s%n of the budget";
  while (percent.size() < 5000) percent += " and %d more %s";
  auto engine = engineFor(env, APP_MEMO, DeviceMPMap, "\"" + text + "\"\n\"" + percent + "\"\n", {{0, 0}});
  CMemoTable table;
  testsupport::MessageBoxScript boxes;
  // The user is asked once for each memo that is too long, in source order.
  boxes.expect("broken up into 3 separate memos").expect("broken up into 2 separate memos");
  std::vector<int> progress;
  ASSERT_EQ(engine->WriteImportData(CHARSET_ANSI, &table, [&](int n) { progress.push_back(n); }),
            IMP_SUCCESS);
  // Progress counts source records and not the pieces written, so it ends at 2 although five memos
  // are stored.
  EXPECT_EQ(progress, (std::vector<int>{1, 2}));
  const QStringList memos = all<CMemoRecord>(table, [](const CMemoRecord& r) { return r.GetMemo(); });
  // Five entries must be there before the indexes 0 to 4 are used.
  ASSERT_EQ(memos.size(), 5);
  QString joined;
  for (int k = 0; k < 3; ++k) {
    // The total of 3 has one digit, so the number follows a single blank.
    const QString head = QStringLiteral("Minutes of the %1\r\n").arg(k + 1);
    ASSERT_TRUE(memos[k].startsWith(head)) << memos[k].left(30).toStdString();
    // The title and its line break count towards the limit too, so a piece holds less than 4096
    // characters of the text itself.
    EXPECT_LE(memos[k].size(), 4096);
    joined += memos[k].mid(head.size());
  }
  EXPECT_EQ(joined, QString::fromLatin1(text));  // nothing lost, nothing doubled
  // The title is added in front and not taken out of the text, so the memo's first words appear
  // twice here.
  EXPECT_TRUE(memos[3].startsWith("50%s%n of the 1\r\n50%s%n")) << memos[3].left(30).toStdString();
  EXPECT_TRUE(memos[4].startsWith("50%s%n of the 2\r\n"));
}

// Two short memos stand before the long one that raises the question. Cancelling must leave no
// trace of them either, not just of the memo that was asked about.
TEST(MemoWriter, CancelAtTheSplitQuestionLeavesTheTableAsItWas) {
  testsupport::TestEnvironment env;
  CMemoTable table;
  CMemoRecord existing(table);
  ASSERT_EQ(table.AppendBlankRecord(existing), RT_OK);
  // A record that was there before the import shows that a cancel removes no more than what the
  // import added.
  existing.SetMemo("kept");
  const QString before = env.path("before.dat"), after = env.path("after.dat");
  ASSERT_EQ(table.SaveTo(before), RT_OK);

  auto engine =
      engineFor(env, APP_MEMO, DeviceMPMap,
                "short one,1\nanother,0\n\"" + QByteArray(5000, 'x') + "\",0\nlast\n", {{0, 0}, {1, 1}});
  testsupport::MessageBoxScript boxes;
  // The script answers Cancel, which the writer must report as IMP_CANCELLED and not as success.
  boxes.expect("separate memos", platform::IDCANCEL);
  EXPECT_EQ(engine->WriteImportData(CHARSET_ANSI, &table), IMP_CANCELLED);
  EXPECT_EQ(table.GetRecordCount(), 1);
  ASSERT_EQ(table.SaveTo(after), RT_OK);
  // Comparing the saved files byte for byte also catches changes that leave the record count at 1.
  EXPECT_EQ(readFile(before), readFile(after));
}

TEST(MemoWriter, EmptyMemosAreSkippedAndListed) {
  testsupport::TestEnvironment env;
  auto engine = engineFor(env, APP_MEMO, DeviceMPMap, "one\n\"\"\nthree\n\"\",x\nfive\n", {{0, 0}});
  CMemoTable table;
  testsupport::MessageBoxScript boxes;
  // Both lines are named in one message after their numbers are collected, so the user is not
  // stopped for each of them.
  boxes.expect("memo text is empty: line 2, 4");
  ASSERT_EQ(engine->WriteImportData(CHARSET_ANSI, &table), IMP_SUCCESS);
  EXPECT_EQ(all<CMemoRecord>(table, [](const CMemoRecord& r) { return r.GetMemo(); }),
            (QStringList{"one", "three", "five"}));
  // Skipped lines are counted from 1 and can still be read after the import has ended.
  EXPECT_EQ(engine->GetSkippedLines(), (std::vector<int>{2, 4}));

  // A memo field that is left out imports nothing.
  auto excluded = engineFor(env, APP_MEMO, DeviceMPMap, "one\n", {{1, 0}});
  CMemoTable other;
  // The import succeeds with nothing to do, since the one column was given to field 1 and not to
  // the memo field.
  EXPECT_EQ(excluded->WriteImportData(CHARSET_ANSI, &other), IMP_SUCCESS);
  EXPECT_EQ(other.GetRecordCount(), 0);
}

// The length limit goes by the handheld's count, in which a line break is one character. A text
// exactly at the limit must pass without a question, even though its stored form is longer than
// 4096.
TEST(MemoWriter, AMemoWithLineBreaksUpToTheLimitIsKeptWhole) {
  testsupport::TestEnvironment env;
  // 4000 characters and 96 line breaks: 4096 as the handheld counts, 4192 as stored.
  QByteArray text;
  // The last run has no break after it: 96 runs of 41 make 3936 characters, with 95 breaks between
  // them.
  for (int i = 0; i < 96; ++i) text += QByteArray(41, 'a' + i % 26) + (i < 95 ? "\r\n" : "");
  // The filler is 4096 - 3936 - 95 = 65 characters, which brings the count to the limit exactly.
  // With two characters for each break, 4191 are stored.
  text += QByteArray(4096 - 96 * 41 - 95, 'z');
  auto engine = engineFor(env, APP_MEMO, DeviceMPMap, "\"" + text + "\"\n", {{0, 0}});
  CMemoTable table;
  ASSERT_EQ(engine->WriteImportData(CHARSET_ANSI, &table), IMP_SUCCESS);
  ASSERT_EQ(table.GetRecordCount(), 1);
  EXPECT_EQ(all<CMemoRecord>(table, [](const CMemoRecord& r) { return r.GetMemo(); })[0],
            QString::fromLatin1(text));
}

TEST(ExpenseWriter, DefaultsAndLookups) {
  testsupport::TestEnvironment env;
  // The locale is fixed because the date is read by its rules: "3/5/24" has to mean March 5 on
  // every machine.
  testsupport::LocaleGuard locale("en_US");
  CExpenseTable table;
  table.GetCategoryManager()->Add(new CCategory(QStringLiteral("Travel")));
  // Columns: date, type, currency, amount, payment, vendor, category.
  auto engine = engineFor(env, APP_EXPENSE, DeviceEXMap,
                          "3/5/24,taxi,\xE2\x82\xAC,12.5,cash,Cab Co,travel\n"
                          "soon,Rocket,XYZ,,Barter,Moon Inc,Elsewhere\n"
                          ",Mileage,\xC2\xA5,12.5,,Car,\n"
                          ",Dinner,\xC2\xA5,12.5,,Bistro,\n"
                          ",Lunch,$,3,,Diner,\n"
                          ",Mileage,mi,7,,Car,\n",
                          {{0, 0}, {1, 1}, {2, 2}, {3, 3}, {4, 4}, {5, 5}, {9, 6}});
  // The time is taken before and after the import, because a date that cannot be read becomes the
  // current time and can be checked only as lying between the two.
  const platform::TimeValue t0 = platform::currentTime();
  ASSERT_EQ(engine->WriteImportData(CHARSET_ANSI, &table), IMP_SUCCESS);
  const platform::TimeValue t1 = platform::currentTime();
  ASSERT_EQ(table.GetRecordCount(), 6);
  CExpenseRecord rec(table);
  CExpenseIterator it(table);
  CCategory* travel = nullptr;
  table.GetCategoryManager()->FindName("Travel", travel);

  ASSERT_EQ(it.FindFirst(rec, 0), RT_OK);
  // A date without a time is stored as the last second of its day.
  EXPECT_EQ(rec.GetDate(), platform::makeLocal(2024, 3, 5, 23, 59, 59));
  // Type, payment and category are given in lower case in the source and are found all the same.
  EXPECT_EQ(rec.GetExpenseType(), 23);  // Taxi
  EXPECT_EQ(rec.GetCurrency(), 24);     // the euro
  EXPECT_EQ(rec.GetAmount(), QString("12.50"));
  EXPECT_EQ(rec.GetPaymentType(), 1);  // Cash
  EXPECT_EQ(rec.GetCategoryId(), travel->GetIndex());

  // What cannot be read takes the defaults.
  ASSERT_EQ(it.FindNext(rec, 0), RT_OK);
  EXPECT_GE(rec.GetDate(), t0);
  EXPECT_LE(rec.GetDate(), t1);
  EXPECT_EQ(rec.GetExpenseType(), kNoTypeChosen);
  EXPECT_EQ(rec.GetCurrency(), table.GetDefaultCurrency());
  EXPECT_EQ(rec.GetPaymentType(), kDefaultPayment);
  // An empty amount stays empty; it does not become a formatted zero.
  EXPECT_EQ(rec.GetAmount(), QString());
  EXPECT_EQ(rec.GetCategoryId(), 0);

  // A distance has its amount formatted by the distance pseudo-currency, others by their
  // own currency (the yen has no decimals).
  ASSERT_EQ(it.FindNext(rec, 0), RT_OK);
  EXPECT_EQ(rec.GetExpenseType(), kDistanceType);
  // This row and the next have the same currency sign and amount, so the different format can come
  // only from the expense type.
  EXPECT_EQ(rec.GetAmount(), FormatAmount("12.5", 1033, 7, 1));
  ASSERT_EQ(it.FindNext(rec, 0), RT_OK);
  EXPECT_EQ(rec.GetAmount(), FormatAmount("12.5", 1041, 7, 1));
  // If the two formats gave the same text, the checks above would pass with the wrong one as well,
  // so their difference is checked too.
  EXPECT_NE(FormatAmount("12.5", 1033, 7, 1), FormatAmount("12.5", 1041, 7, 1));

  // A symbol that several currencies share reads as the table's default when that is one
  // of them; the distance unit reads as the distance pseudo-currency.
  ASSERT_EQ(it.FindNext(rec, 0), RT_OK);
  EXPECT_EQ(rec.GetCurrency(), table.GetDefaultCurrency());
  ASSERT_EQ(it.FindNext(rec, 0), RT_OK);
  EXPECT_EQ(rec.GetCurrency(), kDistanceCurrency);
}

// Two cases: with every field excluded no record is made at all, while a record that ends early is
// written with its missing fields empty.
TEST(ExpenseWriter, NoFieldTakenWritesNothingAndShortRecordsKeepTheRest) {
  testsupport::TestEnvironment env;
  testsupport::LocaleGuard locale("en_US");
  {
    CExpenseTable table;
    auto engine = engineFor(env, APP_EXPENSE, DeviceEXMap, "3/5/24,taxi\n3/6/24,lunch\n", {});
    // Two source rows are loaded, but an empty position map leaves no field to fill, and the
    // result is still success.
    ASSERT_EQ(engine->WriteImportData(CHARSET_ANSI, &table), IMP_SUCCESS);
    EXPECT_EQ(table.GetRecordCount(), 0);
  }
  // Vendor, note and attendees from columns that the second record lacks.
  CExpenseTable table;
  auto engine =
      engineFor(env, APP_EXPENSE, DeviceEXMap, "Cab Co,a note,Ann\nDiner\n", {{5, 0}, {8, 1}, {7, 2}});
  ASSERT_EQ(engine->WriteImportData(CHARSET_ANSI, &table), IMP_SUCCESS);
  ASSERT_EQ(table.GetRecordCount(), 2);
  EXPECT_EQ(all<CExpenseRecord>(table, [](const CExpenseRecord& r) { return r.GetVendor(); }),
            (QStringList{"Cab Co", "Diner"}));
  EXPECT_EQ(all<CExpenseRecord>(table, [](const CExpenseRecord& r) { return r.GetNote(); }),
            (QStringList{"a note", ""}));
  EXPECT_EQ(all<CExpenseRecord>(table, [](const CExpenseRecord& r) { return r.GetAttendees(); }),
            (QStringList{"Ann", ""}));
  // City is not among the columns taken, so it is empty even in the record that has its other
  // fields.
  EXPECT_EQ(all<CExpenseRecord>(table, [](const CExpenseRecord& r) { return r.GetCity(); }),
            (QStringList{"", ""}));
}

// The template is read when writing starts, so the error comes from WriteImportData and not from
// the constructor. No source is loaded, as the template already stops the import.
TEST(ImportWriters, AnInvalidTemplateWritesNothing) {
  testsupport::TestEnvironment env;
  const QString tpl = env.path("bad.tpe");
  writeFile(tpl, "CSV,Bad\nrow,1\n");
  CGetImportFields engine(APP_EXPENSE, FORMAT_CSV, DeviceEXMap, tpl, QString(), kAllCategories);
  CExpenseTable table;
  EXPECT_EQ(engine.WriteImportData(CHARSET_ANSI, &table), IMP_BAD_TEMPLATE);
  // The message gives the file's name and the line, counted from 1 with the heading line included.
  EXPECT_TRUE(engine.errorText().contains("bad.tpe, line 2")) << engine.errorText().toStdString();
  EXPECT_EQ(table.GetRecordCount(), 0);
}

// The export writer: the bytes it writes, what it leaves out, its failures, and files
// read back through the import engine.
#include "transfertest.h"

#include <QDir>
#include <QFile>
#include <QStringList>

#include "orvocmn/orvocmn.h"
#include "platform/localtime.h"
#include "rectables/address.h"
#include "rectables/expense.h"
#include "rectables/memo.h"
#include "testsupport/filesizelimit.h"
#include "testsupport/testenv.h"
#include "testsupport/zoneguard.h"
#include "transfermod/exportwriter.h"
#include "transfermod/fields.h"

using namespace rectables;
using transfermod::ExportWriter;
using transfermod::TextWriter;
using transfertest::readFile;
using transfertest::writeFile;

namespace {

// The umlaut and sharp s take two bytes each in UTF-8 and the Japanese characters three each, so
// memo exports go through both encoded lengths besides plain ASCII.
const QString kNonLatin = QString::fromUtf8("line two: Grüße, 日本語");

// The fixture: an address with two phones and a private one, a memo holding a tab, a line
// break and non-Latin text and a private one, a distance in the pseudo-currency and a
// dinner in euros.
struct Tables {
  CAddressTable address;
  CMemoTable memo;
  CExpenseTable expense;

  // AppendBlankRecord ties the record object to the new row, so the setters that follow fill that
  // row and one object serves for several rows. The order of the rows matters: the read-back test
  // fetches Smith as row 0 and Adams as row 1 of this table.
  Tables() {
    for (CBaseTable* t : std::initializer_list<CBaseTable*>{&address, &memo, &expense})
      t->GetCategoryManager()->Add(new CCategory(QStringLiteral("Business")));
    CCategory* business = nullptr;
    // The index is looked up in the address table alone but used for the memo and the expense too.
    // That works because the loop above adds the same single category to each of the three tables;
    // a category added to just one of them could make the numbers differ.
    address.GetCategoryManager()->FindName("Business", business);
    const int cat = business->GetIndex();

    CAddressRecord a(address);
    address.AppendBlankRecord(a);
    a.SetName("Smith");
    a.SetFirst("Ann");
    a.SetPhone(1, "555-1234");
    a.SetPhone(3, "555-9999");
    a.SetCategoryId(cat);
    // Adams gets no category, so its row exports as "Unfiled". It is appended after Smith but
    // comes first in the file, which shows that addresses are written in name order.
    address.AppendBlankRecord(a);
    a.SetName("Adams");
    a.SetNote("Private note");
    a.SetPrivate(1);
    address.AppendBlankRecord(a);
    a.SetName("Gone");
    // This row and the archived one below exist to be left out: neither name occurs in the
    // expected address file, and the read-back finds two addresses where four were appended.
    a.SetStatus(RS_DELETED);
    address.AppendBlankRecord(a);
    a.SetName("Archived");
    a.SetArchiveBit(1);

    CMemoRecord m(memo);
    memo.AppendBlankRecord(m);
    m.SetMemo("Tab\there\r\n" + kNonLatin);
    memo.AppendBlankRecord(m);
    m.SetMemo("secret");
    m.SetPrivate(1);
    m.SetCategoryId(cat);

    CExpenseRecord e(expense);
    expense.AppendBlankRecord(e);
    // The export holds only the day, here "3/5/24" under the en_US locale; the time of day never
    // reaches the file.
    e.SetDate(platform::makeLocal(2024, 3, 5, 23, 59, 59));
    e.SetExpenseType(kDistanceType);
    e.SetCurrency(kDistanceCurrency);
    e.SetAmount("12.00");
    e.SetPaymentType(1);
    e.SetVendor("Car \"Zoom\"");
    e.SetCity("Paris");
    expense.AppendBlankRecord(e);
    e.SetDate(platform::makeLocal(2024, 11, 20, 23, 59, 59));
    // The file holds names, not codes: type 5 comes out as "Dinner", currency 24 as the euro sign
    // and payment type 6 as "VISA", while payment type 1 of the first expense is "Cash".
    e.SetExpenseType(5);
    e.SetCurrency(24);
    e.SetAmount("9.50");
    e.SetPaymentType(6);
    e.SetVendor("Bistro");
    e.SetCity("Lyon");
    e.SetAttendees("Ann, Bob");
    e.SetNote("Nice\r\nevening");
    e.SetCategoryId(cat);
  }
};

// The function must return void because ASSERT_EQ returns from it on failure. Such a failure ends
// just this helper; the calling test goes on.
void setPrivateShown(int shown) { ASSERT_EQ(CmnWriteSettingInt("Preferences", "Private", shown), kCmnOk); }

// Writes the table and returns the bytes of the file. The choose callback runs between
// construction and Write, the point at which changes to the fields still affect the output. Every
// call uses the same path, so each export replaces the one before. A failed Write is recorded with
// the writer's error text, but the test continues.
template <typename Table>
QByteArray exported(const testsupport::TestEnvironment& env, int format, Table* table,
                    const std::function<void(CGetImportFields&)>& choose = {}) {
  const QString path = env.path("export.out");
  ExportWriter writer(format, path, table);
  if (choose) choose(writer.Fields());
  EXPECT_EQ(writer.Write(), IMP_SUCCESS) << writer.errorText().toStdString();
  return readFile(path);
}

QByteArray utf8(const QString& s) { return s.toUtf8(); }

}  // namespace

TEST(ExportWriter, WritesCommaTabAndTextFiles) {
  testsupport::TestEnvironment env;
  testsupport::LocaleGuard locale("en_US");
  Tables t;
  // Each row has 21 fields, and empty ones are written as a pair of quotes. Counting from zero,
  // the name is field 0, and phone n lies in field 3 + n: Smith's phone 1 is field 4 and phone 3
  // is field 6. The last three fields are the note, the private flag and the category.
  EXPECT_EQ(exported(env, FORMAT_CSV, &t.address),
            "\"Adams\",\"\",\"\",\"\",\"\",\"\",\"\",\"\",\"\",\"\",\"\",\"\",\"\",\"\",\"\",\"\",\"\",\"\","
            "\"Private note\",\"1\",\"Unfiled\"\r\n"
            "\"Smith\",\"Ann\",\"\",\"\",\"555-1234\",\"\",\"555-9999\",\"\",\"\",\"\",\"\",\"\",\"\",\"\","
            "\"\",\"\","
            "\"\",\"\",\"\",\"0\",\"Business\"\r\n");
  // Tab and line break stay as they are inside the quotes. No setting has been written yet, so the
  // private memo is exported as well.
  EXPECT_EQ(
      exported(env, FORMAT_CSV, &t.memo),
      "\"Tab\there\r\n" + utf8(kNonLatin) + "\",\"0\",\"Unfiled\"\r\n\"secret\",\"1\",\"Business\"\r\n");
  // Here the tab in the memo becomes a space and its CR LF a lone CR, so within the file a tab can
  // only separate fields and a line feed can only end a record.
  EXPECT_EQ(
      exported(env, FORMAT_TSV, &t.memo),
      "\"Tab here\r" + utf8(kNonLatin) + "\"\t\"0\"\t\"Unfiled\"\r\n\"secret\"\t\"1\"\t\"Business\"\r\n");
  // The text format puts each field on a line of its own without quotes and ends each record with
  // an empty line. The memo's own line break looks just like a field end there.
  EXPECT_EQ(exported(env, FORMAT_TEXT, &t.memo),
            "Tab\there\r\n" + utf8(kNonLatin) + "\r\n0\r\nUnfiled\r\n\r\nsecret\r\n1\r\nBusiness\r\n\r\n");
  // A quote inside a field is doubled, so the vendor's closing quote and the end of the field make
  // three in a row. Fields without a value, such as the first expense's attendees and note, are
  // still written as empty quotes.
  EXPECT_EQ(exported(env, FORMAT_CSV, &t.expense),
            QString::fromUtf8(
                "\"3/5/24\",\"Mileage\",\"mi\",\"12.00\",\"Cash\",\"Car \"\"Zoom\"\"\",\"Paris\",\"\","
                "\"\",\"Unfiled\"\r\n"
                "\"11/20/24\",\"Dinner\",\"€\",\"9.50\",\"VISA\",\"Bistro\",\"Lyon\",\"Ann, Bob\","
                "\"Nice\r\nevening\",\"Business\"\r\n")
                .toUtf8());
  // Empty tab-separated fields are empty between the tabs.
  EXPECT_EQ(
      exported(env, FORMAT_TSV, &t.expense).split('\n')[0],
      QByteArray("\"3/5/24\"\t\"Mileage\"\t\"mi\"\t\"12.00\"\t\"Cash\"\t\"Car \"\"Zoom\"\"\"\t\"Paris\"\t\t\t"
                 "\"Unfiled\"\r"));
}

TEST(ExportWriter, LeavesOutHiddenPrivateRecordsAndUncheckedFieldsInTheChosenOrder) {
  testsupport::TestEnvironment env;
  testsupport::LocaleGuard locale("en_US");
  Tables t;
  // From here on private records are hidden. The setting is read for each export, so it has to be
  // switched back before the checks below that expect the "secret" memo.
  setPrivateShown(0);
  EXPECT_EQ(exported(env, FORMAT_CSV, &t.memo),
            "\"Tab\there\r\n" + utf8(kNonLatin) + "\",\"0\",\"Unfiled\"\r\n");
  EXPECT_FALSE(exported(env, FORMAT_CSV, &t.address).contains("Adams"));
  const QByteArray expenses = exported(env, FORMAT_CSV, &t.expense);  // neither expense is private
  EXPECT_TRUE(expenses.contains("Mileage") && expenses.contains("Bistro"));
  setPrivateShown(1);
  EXPECT_TRUE(exported(env, FORMAT_CSV, &t.memo).contains("secret"));

  // The category first, the memo second, private left out.
  const QByteArray chosen = exported(env, FORMAT_CSV, &t.memo, [](CGetImportFields& f) {
    // GetField takes the number from the default order (0 memo, 1 private, 2 category), and moving
    // a field does not renumber it. SetPosition gives the column: the memo goes to 1 and the
    // category to 0.
    f.GetField(0)->SetPosition(1);
    f.GetField(2)->SetPosition(0);
    f.GetField(1)->SetExcluded(1);
  });
  // The excluded field leaves no empty column behind, so each record has two fields. Excluding the
  // private flag does not leave out private records: "secret" is still there.
  EXPECT_EQ(chosen, "\"Unfiled\",\"Tab\there\r\n" + utf8(kNonLatin) + "\"\r\n\"Business\",\"secret\"\r\n");

  // An empty table writes an empty file.
  CAddressTable none;
  // Zero bytes also means that no heading line is written, with or without records.
  EXPECT_EQ(exported(env, FORMAT_CSV, &none), QByteArray());
}

// A comma-separated export writes texts straight from the string, in blocks of four and
// eight characters; its bytes must be those of the texts' UTF-8 written by CSVSetField.
// Each text puts one character that needs escaping or encoding at every place of texts
// of 0 to 19 characters, so that it falls in a first block, a last overlapping block or
// the rest after the blocks.
TEST(ExportWriter, CommaSeparatedTextsAreTheirUtf8WrittenByTheFieldWriter) {
  testsupport::TestEnvironment env;
  // Besides quotes and line breaks these are the edges of the encoded lengths: 0x7F is the last
  // one-byte character, 0x80 the first and 0x7FF the last of two bytes, 0x800 the first of three.
  // The text given as four bytes becomes a surrogate pair in the QString; the last two entries are
  // a high and a low half alone.
  const QString specials[] = {
      QStringLiteral("\""),   QStringLiteral("\n"),   QStringLiteral("\r\n"),
      QStringLiteral("\r"),   QString(QChar(0xE9)),   QString(QChar(0x7F)),
      QString(QChar(0x80)),   QString(QChar(0x7FF)),  QString(QChar(0x800)),
      QString(QChar(0x65E5)), QString(QChar(0xFFFD)), QString::fromUtf8("\xF0\x9F\x98\x80"),
      QString(QChar(0xD83D)),  // a surrogate without its partner
      QString(QChar(0xDE00)),
  };
  QStringList texts;
  // A plain text of n characters has n + 1 places for each of the 14 specials. Over n = 0 to 19
  // that makes 20 plain texts and 14 * 210 = 2940 mixed ones.
  for (int n = 0; n < 20; ++n) {
    const QString plain = QStringLiteral("abcdefghij0123456789").left(n);
    texts << plain;
    for (const QString& special : specials)
      for (int at = 0; at <= n; ++at) texts << plain.left(at) + special + plain.mid(at);
  }
  // The loop puts in just one special at a time. These texts have them side by side: 40 quotes
  // become 80, and 33 two-byte letters become 66 bytes, so the output grows to twice the length of
  // the input.
  texts << QStringLiteral("\n\n\"\"") << QString(40, QChar('"')) << QString(33, QChar(0xE9));

  CMemoTable memo;
  CMemoRecord rec(memo);
  for (const QString& text : texts) {
    memo.AppendBlankRecord(rec);
    rec.SetMemo(text);
  }
  QByteArray expected;
  {
    // The expected file goes through TextWriter as well, so that the "\n" after each record gets
    // the same CR LF as in the export. It must be committed before it is read, since the target
    // appears only then. The fixed ending fits because no record here is private or has a
    // category.
    TextWriter w;
    ASSERT_TRUE(w.open(env.path("expected.csv")));
    for (const QString& text : texts) {
      CSVSetField(w, text.toUtf8());
      w.write(",\"0\",\"Unfiled\"\n");
    }
    ASSERT_TRUE(w.commit());
    expected = readFile(env.path("expected.csv"));
  }
  const QByteArray written = exported(env, FORMAT_CSV, &memo);
  // Equal counts of line feeds give lists of equal length, which the loop relies on when it
  // indexes expectedLines. The number it reports is a line of the file, not a record: a text
  // holding a line feed covers two lines.
  ASSERT_EQ(written.count('\n'), expected.count('\n'));
  const QList<QByteArray> lines = written.split('\n'), expectedLines = expected.split('\n');
  for (qsizetype i = 0; i < lines.size(); ++i) ASSERT_EQ(lines[i], expectedLines[i]) << "line " << i;
}

TEST(ExportWriter, FilesReadBackIntoTheSameRecords) {
  testsupport::TestEnvironment env;
  testsupport::LocaleGuard locale("en_US");
  Tables t;
  for (int format : {int(FORMAT_CSV), int(FORMAT_TSV)}) {
    const QString path = env.path(format == FORMAT_CSV ? "back.csv" : "back.tab");
    // Private records shown, so everything is written.
    {
      ExportWriter a(format, path + ".a", &t.address), m(format, path + ".m", &t.memo),
          e(format, path + ".e", &t.expense);
      ASSERT_EQ(a.Write(), IMP_SUCCESS);
      ASSERT_EQ(m.Write(), IMP_SUCCESS);
      ASSERT_EQ(e.Write(), IMP_SUCCESS);
    }
    // Built by the same constructor and then emptied, so that "Business" is set up as in the
    // original tables and the category ids can be compared directly.
    Tables fresh;
    fresh.address.PurgeAllRecords();
    fresh.memo.PurgeAllRecords();
    fresh.expense.PurgeAllRecords();
    CGetImportFields ia(APP_ADDRESS, format, DeviceABMap, QString(), path + ".a", kAllCategories);
    CGetImportFields im(APP_MEMO, format, DeviceMPMap, QString(), path + ".m", kAllCategories);
    CGetImportFields ie(APP_EXPENSE, format, DeviceEXMap, QString(), path + ".e", kAllCategories);
    // Loading parses the file into the engine, and WriteImportData below then puts the records
    // into the table, so a load must come first.
    ASSERT_EQ(ia.LoadImportData(format, path + ".a"), IMP_SUCCESS);
    ASSERT_EQ(im.LoadImportData(format, path + ".m"), IMP_SUCCESS);
    ASSERT_EQ(ie.LoadImportData(format, path + ".e"), IMP_SUCCESS);
    // The exported files are UTF-8, yet CHARSET_ANSI is right: with that setting a file that is
    // UTF-8 throughout is read as such, which brings back the Japanese text and the euro sign.
    ASSERT_EQ(ia.WriteImportData(CHARSET_ANSI, &fresh.address), IMP_SUCCESS);
    ASSERT_EQ(im.WriteImportData(CHARSET_ANSI, &fresh.memo), IMP_SUCCESS);
    ASSERT_EQ(ie.WriteImportData(CHARSET_ANSI, &fresh.expense), IMP_SUCCESS);

    // Addresses come back in name order, without the deleted and archived ones.
    ASSERT_EQ(fresh.address.GetRecordCount(), 2);
    CAddressRecord original(t.address), back(fresh.address);
    CBaseIterator it(fresh.address);
    ASSERT_EQ(it.FindFirst(back, 0), RT_OK);
    // The files were written in name order while the fixture was filled in another, so the
    // originals are fetched by their append position: Adams is row 1 and, further down, Smith is
    // row 0.
    ASSERT_EQ(CBaseIterator(t.address).GetAt(original, 1), RT_OK);  // Adams
    EXPECT_TRUE(back == original) << back.GetName().toStdString();
    EXPECT_EQ(back.GetCategoryId(), original.GetCategoryId());
    ASSERT_EQ(it.FindNext(back, 0), RT_OK);
    ASSERT_EQ(CBaseIterator(t.address).GetAt(original, 0), RT_OK);  // Smith
    EXPECT_EQ(back.GetPhone(1), original.GetPhone(1));
    EXPECT_EQ(back.GetPhone(3), original.GetPhone(3));
    EXPECT_EQ(back.GetCategoryId(), original.GetCategoryId());
    EXPECT_EQ(back.IsPrivate(), 0);

    CMemoRecord m1(t.memo), m2(fresh.memo);
    CBaseIterator mi(t.memo), mj(fresh.memo);
    ASSERT_EQ(fresh.memo.GetRecordCount(), 2);
    // Both tables are walked in step, and the loop ends as soon as either runs out. The count
    // checked before it is what keeps a missing record from passing unnoticed.
    for (long a = mi.FindFirst(m1, 0), b = mj.FindFirst(m2, 0); a == RT_OK && b == RT_OK;
         a = mi.FindNext(m1, 0), b = mj.FindNext(m2, 0)) {
      // Only the tab is lost in the tab-separated form. The line break was written as a lone CR
      // there, but it comes back as the CR LF of the original.
      QString expected = m1.GetMemo();
      if (format == FORMAT_TSV) expected.replace('\t', ' ');  // tab-separated fields hold no tabs
      EXPECT_EQ(m2.GetMemo(), expected);
      EXPECT_EQ(m2.IsPrivate(), m1.IsPrivate());
      EXPECT_EQ(m2.GetCategoryId(), m1.GetCategoryId());
    }

    CExpenseRecord e1(t.expense), e2(fresh.expense);
    CBaseIterator ei(t.expense), ej(fresh.expense);
    ASSERT_EQ(fresh.expense.GetRecordCount(), 2);
    for (long a = ei.FindFirst(e1, 0), b = ej.FindFirst(e2, 0); a == RT_OK && b == RT_OK;
         a = ei.FindNext(e1, 0), b = ej.FindNext(e2, 0)) {
      // The file carries "Dinner" and the euro sign instead of codes, so the import has to find
      // the codes again. Amount and currency are printed on failure.
      EXPECT_TRUE(e1 == e2) << e1.GetVendor().toStdString() << " amount " << e2.GetAmount().toStdString()
                            << " currency " << e2.GetCurrency();
      EXPECT_EQ(e2.GetCategoryId(), e1.GetCategoryId());
    }
  }
}

TEST(ExportWriter, TargetsThatCannotBeWrittenAreReportedAndLeftAlone) {
  testsupport::TestEnvironment env;
  const QString existing = env.path("existing.csv");
  writeFile(existing, "old bytes");
  const QString readOnly = env.path("readonly.csv");
  writeFile(readOnly, "protected");
  QFile::setPermissions(readOnly, QFileDevice::ReadOwner | QFileDevice::ReadGroup | QFileDevice::ReadOther);
  // A folder with a file's name, for the case where the path exists but is no file.
  QDir().mkpath(env.path("folder.csv"));

  QString message;
  // Checking an existing file does not empty it.
  EXPECT_EQ(ExportWriter::CanOpenExportFile(FORMAT_CSV, existing, message), 1);
  EXPECT_EQ(readFile(existing), QByteArray("old bytes"));
  EXPECT_EQ(ExportWriter::CanOpenExportFile(FORMAT_TEXT, env.path("new.txt"), message), 1);
  // Checking a path that is still free must not leave an empty file behind.
  EXPECT_FALSE(QFile::exists(env.path("new.txt")));
  message = "unchanged";
  // This format is refused although the path could be written. The message keeps its preset text,
  // so a caller cannot count on a new message whenever the result is 0.
  EXPECT_EQ(ExportWriter::CanOpenExportFile(FORMAT_EXPENSE_ARCHIVE, existing, message), 0);
  EXPECT_EQ(message, QString("unchanged"));

  struct Case {
    QString path;
    QString reason;
  };
  const Case cases[] = {
      {env.path("") + "/no/such/folder/out.csv", "the folder does not exist"},
      {readOnly, "read-only"},
      {env.path("folder.csv"), "is a folder"},
      {QString(), "no file name"},
  };
  Tables t;
  // Each target is refused twice, first by the check and then by Write on its own, which shows
  // that Write does not depend on the check having been called. For the case without a file name
  // the path test holds trivially, as any text contains the empty one.
  for (const Case& c : cases) {
    message.clear();
    EXPECT_EQ(ExportWriter::CanOpenExportFile(FORMAT_CSV, c.path, message), 0) << c.path.toStdString();
    EXPECT_TRUE(message.startsWith("Export error: ")) << message.toStdString();
    EXPECT_TRUE(message.contains(c.reason)) << message.toStdString();
    EXPECT_TRUE(message.contains(c.path)) << message.toStdString();
    ExportWriter writer(FORMAT_CSV, c.path, &t.memo);
    EXPECT_EQ(writer.Write(), IMP_CANNOT_OPEN);
    EXPECT_TRUE(writer.errorText().contains(c.reason));
  }
  EXPECT_EQ(readFile(readOnly), QByteArray("protected"));
  // This has to stay below the loop and the content check: with write access back, the read-only
  // case would no longer be refused.
  QFile::setPermissions(readOnly, QFileDevice::ReadOwner | QFileDevice::WriteOwner);

  // A full disk: the write fails and the old file is as it was.
  CMemoTable big;
  CMemoRecord m(big);
  // 50 memos of 1000 characters make at least 50,000 bytes, far above the 4096 allowed below.
  for (int i = 0; i < 50; ++i) {
    big.AppendBlankRecord(m);
    m.SetMemo(QString(1000, QChar('m')));
  }
  // Created outside the limited block so that its error text can still be read once the limit is
  // gone.
  ExportWriter writer(FORMAT_CSV, existing, &big);
  {
    testsupport::FileSizeLimit limit(4096);
    // Without a working limit the write would succeed and the case would prove nothing, so the
    // test stops here.
    ASSERT_TRUE(limit.active());
    EXPECT_EQ(writer.Write(), IMP_WRITE_FAILED);
  }
  EXPECT_TRUE(writer.errorText().contains(existing)) << writer.errorText().toStdString();
  EXPECT_EQ(readFile(existing), QByteArray("old bytes"));
  // The pattern also matches names that begin with the target's, so a temporary file left beside
  // it would raise the count above 1.
  EXPECT_EQ(QDir(env.path("")).entryList({"existing*"}, QDir::Files).size(), 1);
}

TEST(ExportWriter, AddressLabelsFollowTheTableAndTheCountry) {
  testsupport::TestEnvironment env;
  CAddressTable table;
  table.SetCustomLabel(2, "Birthday");
  struct Case {
    const char* locale;
    int country;
    QStringList cityStateZip;
  };
  // The country code decides the three address labels. The German locale yields 1, the same code
  // and labels as the United States.
  const Case cases[] = {
      {"en_US", 1, {"City", "State", "Zip"}},         {"en_CA", 2, {"City", "Province", "Postal Code"}},
      {"en_GB", 44, {"Town", "County", "Post Code"}}, {"en_AU", 61, {"City", "State", "Post Code"}},
      {"de_DE", 1, {"City", "State", "Zip"}},
  };
  for (const Case& c : cases) {
    // The guard must come before the writer, whose labels depend on the locale in force. Nothing
    // is written in this test; the labels are read from the field list alone.
    testsupport::LocaleGuard locale(c.locale);
    EXPECT_EQ(transfermod::LocaleCountryCode(), c.country) << c.locale;
    ExportWriter writer(FORMAT_CSV, env.path("a.csv"), &table);
    CGetImportFields& f = writer.Fields();
    EXPECT_EQ(
        (QStringList{f.GetField(10)->GetLabel(), f.GetField(11)->GetLabel(), f.GetField(12)->GetLabel()}),
        c.cityStateZip)
        << c.locale;
    EXPECT_EQ(f.GetField(4)->GetLabel(), QString("Work"));
    EXPECT_EQ(f.GetField(8)->GetLabel(), QString("E-Mail"));
    // Custom label 2 of the table appears as field 15, so the label comes from the table and not
    // from a fixed list.
    EXPECT_EQ(f.GetField(15)->GetLabel(), QString("Birthday"));
    EXPECT_EQ(f.GetFieldCount(), 21);  // the category field is always offered
  }
}

// Big separated-values files, which the engine reads through a sliding window instead of
// holding them: records across the window's edges read as from the whole file, a bad
// record far in says where it is, and a file changed between loading and writing
// imports nothing.
#include "transfertest.h"

#include <random>

#include "rectables/expense.h"
#include "rectables/memo.h"
#include "testsupport/testenv.h"
#include "transfermod/fields.h"
#include "transfermod/importengine.h"

using namespace rectables;
using transfertest::writeFile;

namespace {

// Entry i of fields and entry i of lines describe the same record, so the two vectors grow
// together. Only readWhole sets bad; readShown leaves it false, as a failed load shows in the
// engine's return code before the walk.
struct Records {
  std::vector<QStringList> fields;
  std::vector<int> lines;
  bool bad = false;
};

// What SVGetField reads from the whole file at once, each field with its line breaks
// expanded as the loader keeps them.
Records readWhole(const QByteArray& bytes, char separator) {
  Records out;
  transfermod::TextReader reader;
  reader.setData(bytes);
  QStringList record;
  QByteArray field;
  int recordLine = 1;
  // rc starts as an end of record so that the loop is entered for the first read.
  for (int rc = SV_END_OF_RECORD; rc != SV_END_OF_FILE;) {
    // The line is taken before a record's first field is read, because a quoted field may run over
    // several lines and the reader would then stand past the record's start. Blank lines leave the
    // record empty, so the number moves on with them.
    if (record.isEmpty()) recordLine = reader.line();
    rc = SVGetField(reader, field, separator);
    // Records completed before the bad input stay in out, but the one in progress is dropped.
    if (rc == SV_BAD_INPUT) {
      out.bad = true;
      return out;
    }
    if (rc == SV_FIELD) {
      QByteArray expanded;
      for (qsizetype i = 0; i < field.size(); ++i) {
        const char c = field[i];
        // A CR LF pair is taken as one break by skipping its second byte; otherwise "a\r\nb" would
        // come out with two breaks.
        if (c == '\r' && i + 1 < field.size() && field[i + 1] == '\n') {
          expanded += "\r\n";
          ++i;
        } else if (c == '\n' || c == '\r' || c == '\v') {
          expanded += "\r\n";
        } else {
          expanded += c;
        }
      }
      // Latin-1 maps each byte to the character of the same value, so comparing with readShown's
      // fields compares bytes, whatever character set the engine decides on.
      record << QString::fromLatin1(expanded);
    } else if (!record.isEmpty()) {
      // Both the end of a line and the end of the file close a record, so a last line without a
      // line break counts too. A record with no fields is not stored.
      out.fields.push_back(record);
      out.lines.push_back(recordLine);
      record.clear();
    }
  }
  return out;
}

// What the engine shows, walking every record.
Records readShown(CGetImportFields& engine) {
  Records out;
  const ImportRecord* r = nullptr;
  // The engine sets r to null past the last record, which ends the walk.
  for (engine.FindFirstRecord(r); r; engine.FindNextRecord(r)) {
    QStringList cols;
    for (int i = 0; i < r->GetColumnCount(); ++i) cols << QString::fromLatin1(r->GetColumn(i).toByteArray());
    out.fields.push_back(cols);
    out.lines.push_back(r->GetLine());
  }
  return out;
}

// A file of a megabyte or two: short records of plain and quoted fields with every kind of
// line break, doubled quote and control byte, blank lines, some long quoted fields over
// many lines, one field larger than the window the engine starts with, and Ctrl-Z bytes
// at the end.
QByteArray bigSource(std::mt19937& random, char separator) {
  // The set leaves out the quote, both separators, CR and LF, which have a meaning of their own
  // outside quotes.
  const char plain[] = {'a', 'b', ' ', '\x1A', '\x07', '\xE9', '\v'};
  // The quote comes only as a doubled pair, so a random run of these never closes its field early.
  const char* const quoted[] = {"a", "b", ",", "\t", "\r", "\n", "\r\n", "\v", "\x07", "\"\"", " "};
  const char* const ends[] = {"\r\n", "\n", "\r", "\r\n\r\n", "\n \n"};
  QByteArray bytes;
  while (bytes.size() < 1'500'000) {
    // Of the 100 kinds, 0 to 94 give a short record and 98 a long quoted one. 95, 96, 97 and 99
    // add the huge record once the file is past 500,000 bytes, and otherwise nothing.
    const int kind = static_cast<int>(random() % 100);
    if (kind < 95) {
      const int fields = 1 + static_cast<int>(random() % 5);
      for (int f = 0; f < fields; ++f) {
        if (f) bytes += separator;
        const int size = static_cast<int>(random() % 12);
        if (random() % 2) {
          for (int i = 0; i < size; ++i) bytes += plain[random() % sizeof plain];
        } else {
          bytes += '"';
          for (int i = 0; i < size; ++i) bytes += quoted[random() % std::size(quoted)];
          bytes += '"';
        }
      }
      bytes += ends[random() % std::size(ends)];
    } else if (kind == 98) {
      bytes += "x" + QByteArray(1, separator) + "\"";
      const int lines = static_cast<int>(random() % 500);
      for (int i = 0; i < lines; ++i) bytes += i % 3 ? "line\r\n" : "say \"\"hi\"\"\n";
      bytes += "\"" + QByteArray(1, separator) + "y\n";
    } else if (bytes.size() > 500'000 && !bytes.contains("huge")) {
      // No other text made here contains "huge", so the search in the condition lets this record
      // in just once.
      bytes += "huge" + QByteArray(1, separator) + "\"" + QByteArray(700'000, 'h') + "\"\n";
    }
  }
  // The comma is fixed, so in the tab-separated file this record is a single field.
  bytes += "last,record\r\n\x1A\x1A";
  return bytes;
}

}  // namespace

TEST(StreamedImport, RecordsAcrossTheWindowsEdgesReadAsFromTheWholeFile) {
  testsupport::TestEnvironment env;
  // A fixed seed gives the same files on each run, so a failure can be repeated. The generator
  // runs on from the comma file into the tab file, so the two differ in more than their separator.
  std::mt19937 random(20261218);
  for (const char separator : {',', '\t'}) {
    const QByteArray bytes = bigSource(random, separator);
    const Records whole = readWhole(bytes, separator);
    const QString path = env.path("big.csv");
    writeFile(path, bytes);
    const int format = separator == ',' ? FORMAT_CSV : FORMAT_TSV;
    CGetImportFields engine(APP_MEMO, format, DeviceMPMap, QString(), path, kAllCategories);
    const ImpError rc = engine.LoadImportData(format, path);
    // Without a whole reading there is nothing to compare with, so this is checked before the
    // engine's result.
    ASSERT_FALSE(whole.bad) << "the sample file is meant to read whole";
    ASSERT_EQ(rc, IMP_SUCCESS) << engine.errorText().toStdString();
    ASSERT_GT(whole.fields.size(), 10000u);
    EXPECT_EQ(engine.GetRecordCount(), static_cast<int>(whole.fields.size()));
    const Records shown = readShown(engine);
    ASSERT_EQ(shown.fields.size(), whole.fields.size());
    // The comparison stops at the first difference, since one record too many or too few would
    // make the later ones differ as well.
    for (size_t i = 0; i < whole.fields.size(); ++i) {
      ASSERT_EQ(shown.fields[i], whole.fields[i]) << "record " << i;
      ASSERT_EQ(shown.lines[i], whole.lines[i]) << "record " << i;
    }
    // Walking back reaches the first record again.
    const ImportRecord* r = nullptr;
    // The walk in readShown leaves the cursor on the last record, count - 1. Four steps back bring
    // it to count - 5: with 10 records, from 9 to 5.
    for (int i = 1; i < 5; ++i) engine.FindPrevRecord(r);
    EXPECT_EQ(engine.GetRecordCursor(), static_cast<int>(whole.fields.size()) - 5);
  }
}

TEST(StreamedImport, ABadRecordFarIntoAFileLoadsNothingAndSaysWhere) {
  testsupport::TestEnvironment env;
  QByteArray bytes;
  for (int i = 0; i < 40000; ++i) bytes += "\"5/1/2024\",\"Taxi\",\"$\",\"12.50\",\"Cash\",\"Vendor\"\r\n";
  // Line 40001 holds a NUL byte: not a text file from there on.
  bytes += "\"5/1/2024\",\"Taxi\",\"$\",\"12.50\",\"Ca" + QByteArray(1, '\0') + "sh\",\"Vendor\"\r\n";
  for (int i = 0; i < 100; ++i) bytes += "\"5/1/2024\",\"Taxi\",\"$\",\"12.50\",\"Cash\",\"Vendor\"\r\n";
  const QString path = env.path("expenses.csv");
  writeFile(path, bytes);
  CGetImportFields engine(APP_EXPENSE, FORMAT_CSV, DeviceEXMap, QString(), path, kAllCategories);
  EXPECT_EQ(engine.LoadImportData(FORMAT_CSV, path), IMP_BAD_SOURCE);
  // The 40000 good records before the bad one are not kept: a load gives the whole file or
  // nothing.
  EXPECT_EQ(engine.GetRecordCount(), 0);
  EXPECT_TRUE(engine.errorText().contains(path)) << engine.errorText().toStdString();
  EXPECT_TRUE(engine.errorText().contains("line 40001")) << engine.errorText().toStdString();
  CExpenseTable table;
  // With nothing loaded, writing nothing counts as success, so a caller has to look at
  // LoadImportData's result to learn of the failure.
  EXPECT_EQ(engine.WriteImportData(CHARSET_ANSI, &table), IMP_SUCCESS);
  EXPECT_EQ(table.GetRecordCount(), 0);
}

TEST(StreamedImport, AFileChangedAfterLoadingImportsNothing) {
  testsupport::TestEnvironment env;
  QByteArray original;
  for (int i = 0; i < 20000; ++i)
    original += "\"5/1/2024\",\"Taxi\",\"$\",\"12.50\",\"Cash\",\"Vendor " + QByteArray::number(i) + "\"\r\n";
  struct Case {
    const char* what;
    QByteArray changed;  // empty: the file is removed
  };
  // Both texts have 12 characters, so the file keeps its size and its number of records; only the
  // content of one record tells the change.
  QByteArray oneValue = original;
  oneValue.replace("Vendor 19000", "Vendor 91000");
  const Case cases[] = {
      {"a value changed", oneValue},
      {"a record added", original + "\"6/1/2024\",\"Lunch\",\"$\",\"9\",\"Cash\",\"Cafe\"\r\n"},
      {"records cut off", original.left(original.size() / 2)},
      {"a quote left open at the end", original + "\"open"},
      {"the file removed", QByteArray()},
  };
  for (const Case& c : cases) {
    const QString path = env.path("expenses.csv");
    // The case before has changed or removed the file, so each one starts by putting the original
    // back.
    writeFile(path, original);
    CExpenseTable table;
    CExpenseRecord kept(table);
    ASSERT_EQ(table.AppendBlankRecord(kept), RT_OK);
    // A record that was there before the import shows whether a failed import touches more than
    // its own records.
    kept.SetVendor(QStringLiteral("there before"));
    CGetImportFields engine(APP_EXPENSE, FORMAT_CSV, DeviceEXMap, QString(), path, kAllCategories);
    ASSERT_EQ(engine.LoadImportData(FORMAT_CSV, path), IMP_SUCCESS) << c.what;
    ASSERT_EQ(engine.GetRecordCount(), 20000) << c.what;
    if (c.changed.isEmpty())
      QFile::remove(path);
    else
      writeFile(path, c.changed);
    EXPECT_EQ(engine.WriteImportData(CHARSET_ANSI, &table), IMP_BAD_SOURCE) << c.what;
    // In the first case 19000 records still match before the changed one turns up. A count of 1
    // means that none of them remains in the table.
    EXPECT_EQ(table.GetRecordCount(), 1) << c.what;
    EXPECT_EQ(kept.GetVendor(), QStringLiteral("there before")) << c.what;
    EXPECT_TRUE(engine.errorText().contains(path)) << c.what << ": " << engine.errorText().toStdString();
  }

  // The memo writer takes its records back the same way.
  {
    const QString path = env.path("memos.csv");
    writeFile(path, "\"first memo\"\r\n\"second memo\"\r\n");
    CMemoTable table;
    CGetImportFields engine(APP_MEMO, FORMAT_CSV, DeviceMPMap, QString(), path, kAllCategories);
    ASSERT_EQ(engine.LoadImportData(FORMAT_CSV, path), IMP_SUCCESS);
    // The comma is inside quotes, so the file still has two records of one field. The first still
    // matches, yet the table must stay empty.
    writeFile(path, "\"first memo\"\r\n\"second, changed\"\r\n");
    EXPECT_EQ(engine.WriteImportData(CHARSET_ANSI, &table), IMP_BAD_SOURCE);
    EXPECT_EQ(table.GetRecordCount(), 0);
    EXPECT_TRUE(engine.errorText().contains(path)) << engine.errorText().toStdString();
  }

  // Unchanged, the same engine's import goes through whole.
  const QString path = env.path("expenses.csv");
  writeFile(path, original);
  CGetImportFields engine(APP_EXPENSE, FORMAT_CSV, DeviceEXMap, QString(), path, kAllCategories);
  ASSERT_EQ(engine.LoadImportData(FORMAT_CSV, path), IMP_SUCCESS);
  CExpenseTable table;
  ASSERT_EQ(engine.WriteImportData(CHARSET_ANSI, &table), IMP_SUCCESS);
  ASSERT_EQ(table.GetRecordCount(), 20000);
  CExpenseRecord last(table);
  // GetAt counts from 0, so 19999 is the last of the 20000 records.
  CExpenseIterator(table).GetAt(last, 19999);
  EXPECT_EQ(last.GetVendor(), QStringLiteral("Vendor 19999"));
}

TEST(StreamedImport, TheCharacterSetIsDecidedOnTheWholeFile) {
  // One accented byte far beyond the first window decides how every record reads: the
  // file is Windows-1252 unless all of it is UTF-8.
  testsupport::TestEnvironment env;
  QByteArray plain;
  // C3 A9 is é in UTF-8, but both bytes are valid in Windows-1252 too, so these records alone rule
  // out neither set.
  for (int i = 0; i < 30000; ++i) plain += "\"Caf\xC3\xA9 " + QByteArray::number(i) + "\"\r\n";
  struct Case {
    const char* what;
    QByteArray last;
    QString first;
  };
  // In Windows-1252, C3 is Ã and A9 is ©, so in the second case the first record must read "CafÃ©
  // 0". The byte FC cannot occur in UTF-8, which settles the set for the whole file.
  const Case cases[] = {
      {"all UTF-8", "\"Z\xC3\xBCrich\"\r\n", QString::fromUtf8("Caf\xC3\xA9 0")},
      {"one Windows-1252 byte at the end", "\"Z\xFCrich\"\r\n", QString::fromUtf8("Caf\xC3\x83\xC2\xA9 0")},
  };
  for (const Case& c : cases) {
    const QString path = env.path("memos.csv");
    writeFile(path, plain + c.last);
    CGetImportFields engine(APP_MEMO, FORMAT_CSV, DeviceMPMap, QString(), path, kAllCategories);
    ASSERT_EQ(engine.LoadImportData(FORMAT_CSV, path), IMP_SUCCESS) << c.what;
    const ImportRecord* r = nullptr;
    engine.FindFirstRecord(r);
    ASSERT_TRUE(r) << c.what;
    EXPECT_EQ(engine.ColumnText(*r, 0, CHARSET_ANSI), c.first) << c.what;
    CMemoTable table;
    // The text written to the table has to agree with the text shown by ColumnText, so both are
    // held against the same expected value.
    ASSERT_EQ(engine.WriteImportData(CHARSET_ANSI, &table), IMP_SUCCESS) << c.what;
    CMemoRecord memo(table);
    CBaseIterator(table).GetAt(memo, 0);
    EXPECT_EQ(memo.GetMemo(), c.first) << c.what;
  }
}

// Loading source files into records, and walking them.
#include "transfertest.h"

#include <random>

#include "testsupport/testenv.h"
#include "transfermod/fields.h"
#include "transfermod/importengine.h"

using transfertest::writeFile;

namespace {

// Checks how CGetImportFields turns source bytes into records: separated files are split into
// columns, and a text file becomes one memo. The load helper writes the bytes to a file, loads
// them and copies out each record's column texts and starting line, so that tests compare plain
// lists. Walking relies on a cursor kept in the engine, which FindFirstRecord puts on the first
// record before the stepping calls move it. The last test compares the loader with SVGetField over
// 1500 generated inputs.
struct Loaded {
  ImpError result;
  std::vector<QStringList> records;
  std::vector<int> lines;
  QString error;
};

Loaded load(const testsupport::TestEnvironment& env, int format, const QByteArray& bytes,
            const char* name = "source.csv") {
  const QString path = env.path(name);
  writeFile(path, bytes);
  CGetImportFields engine(APP_MEMO, format, DeviceMPMap, QString(), QString(), kAllCategories);
  Loaded out;
  out.result = engine.LoadImportData(format, path);
  out.error = engine.errorText();
  const ImportRecord* r = nullptr;
  // Both calls set r to null when there is no record to give, so after a failed load the loop body
  // does not run. The texts are copied because the engine is local and its records go with it.
  for (engine.FindFirstRecord(r); r; engine.FindNextRecord(r)) {
    QStringList cols;
    for (int i = 0; i < r->GetColumnCount(); ++i) cols << engine.ColumnText(*r, i, CHARSET_ANSI);
    out.records.push_back(cols);
    out.lines.push_back(r->GetLine());
  }
  return out;
}

}  // namespace

TEST(LoadSVData, ReadsRecordsAndTheirLines) {
  testsupport::TestEnvironment env;
  const Loaded csv = load(env, FORMAT_CSV,
                          "a,b\r\n"
                          "\r\n"                                          // a blank line: no record
                          "\"multi\nline\",\"cr\rhere\",\"vt\vtoo\"\r\n"  // every break becomes CR LF
                          "last,\"quote \"\"x\"\"\",\n");
  ASSERT_EQ(csv.result, IMP_SUCCESS) << csv.error.toStdString();
  ASSERT_EQ(csv.records.size(), 3u);
  EXPECT_EQ(csv.records[0], (QStringList{"a", "b"}));
  EXPECT_EQ(csv.records[1], (QStringList{"multi\r\nline", "cr\r\nhere", "vt\r\ntoo"}));
  // The comma at the end of the line adds no empty third column, and the doubled quotes inside the
  // quoted field become single ones.
  EXPECT_EQ(csv.records[2], (QStringList{"last", "quote \"x\""}));
  EXPECT_EQ(csv.lines, (std::vector<int>{1, 3, 6}));

  const Loaded tsv = load(env, FORMAT_TSV, "one\ttwo, still two\t\"three\"\n\nfour\n", "source.tab");
  ASSERT_EQ(tsv.result, IMP_SUCCESS);
  ASSERT_EQ(tsv.records.size(), 2u);
  EXPECT_EQ(tsv.records[0], (QStringList{"one", "two, still two", "three"}));
  EXPECT_EQ(tsv.records[1], (QStringList{"four"}));
}

TEST(LoadSVData, BadSourcesLoadNothingAndSayWhere) {
  testsupport::TestEnvironment env;
  struct Case {
    const char* name;
    QByteArray bytes;
    ImpError result;
    QString errorPart;
  };
  const Case cases[] = {
      {"unclosed quote", "a,b\nc,\"never\nclosed,x\nmore\n", IMP_BAD_SOURCE, "line 2"},
      {"binary file", QByteArray("PK\x03\x04\0\0junk", 10), IMP_BAD_SOURCE, "line 1"},
  };
  for (const Case& c : cases) {
    const Loaded l = load(env, FORMAT_CSV, c.bytes);
    EXPECT_EQ(l.result, c.result) << c.name;
    EXPECT_TRUE(l.records.empty()) << c.name;
    EXPECT_TRUE(l.error.contains("source.csv")) << c.name << ": " << l.error.toStdString();
    EXPECT_TRUE(l.error.contains(c.errorPart)) << c.name << ": " << l.error.toStdString();
  }
  CGetImportFields engine(APP_MEMO, FORMAT_CSV, DeviceMPMap, QString(), QString(), kAllCategories);
  EXPECT_EQ(engine.LoadImportData(FORMAT_CSV, env.path("missing.csv")), IMP_CANNOT_OPEN);
  EXPECT_TRUE(engine.errorText().contains("missing.csv"));
  // The file is missing here as well, yet the answer is IMP_BAD_FORMAT, so the format has to be
  // checked before the file is opened.
  for (int format : {int(FORMAT_DBF), int(FORMAT_EXPENSE_ARCHIVE), -1, 9}) {
    EXPECT_EQ(engine.LoadImportData(format, env.path("missing.csv")), IMP_BAD_FORMAT) << format;
    EXPECT_TRUE(engine.errorText().contains("missing.csv"));
  }
}

TEST(LoadTXTData, ReadsTheWholeFileAsOneMemo) {
  testsupport::TestEnvironment env;
  const Loaded text = load(env, FORMAT_TEXT, "first line\r\nsecond\rthird\nend \x1A of it\r\n", "memo.txt");
  ASSERT_EQ(text.result, IMP_SUCCESS);
  ASSERT_EQ(text.records.size(), 1u);
  // CR LF, CR and LF each become CR LF, and the break at the end of the file is dropped. The \x1A
  // byte is removed, which leaves the two spaces around it.
  EXPECT_EQ(text.records[0], (QStringList{"first line\r\nsecond\r\nthird\r\nend  of it"}));
  const Loaded empty = load(env, FORMAT_TEXT, "", "empty.txt");
  ASSERT_EQ(empty.records.size(), 1u);
  EXPECT_EQ(empty.records[0], (QStringList{""}));
  const Loaded binary = load(env, FORMAT_TEXT, QByteArray("ok\nbad\0", 7), "bin.txt");
  EXPECT_EQ(binary.result, IMP_BAD_SOURCE);
  EXPECT_TRUE(binary.error.contains("bin.txt, line 2")) << binary.error.toStdString();
}

TEST(ImportEngine, WalksRecordsAndFindsFieldsByPosition) {
  testsupport::TestEnvironment env;
  writeFile(env.path("three.csv"), "1\n2,x\n3,y,z\n");
  CGetImportFields engine(APP_MEMO, FORMAT_CSV, DeviceMPMap, QString(), QString(), kAllCategories);
  ASSERT_EQ(engine.LoadImportData(FORMAT_CSV, env.path("three.csv")), IMP_SUCCESS);
  EXPECT_EQ(engine.GetRecordCount(), 3);
  EXPECT_EQ(engine.GetWidestRecord(), 3);
  const ImportRecord* r = nullptr;
  engine.FindPrevRecord(r);
  EXPECT_EQ(r, nullptr);
  engine.FindFirstRecord(r);
  ASSERT_NE(r, nullptr);
  // A column beyond the record's last one reads as empty, so callers need no range check for short
  // records.
  EXPECT_EQ(r->GetColumn(0), QByteArrayView("1"));
  EXPECT_TRUE(r->GetColumn(5).isEmpty());
  engine.FindNextRecord(r);
  engine.FindNextRecord(r);
  ASSERT_NE(r, nullptr);
  EXPECT_EQ(r->GetColumn(2), QByteArrayView("z"));
  engine.FindNextRecord(r);
  EXPECT_EQ(r, nullptr);
  EXPECT_EQ(engine.GetRecordCursor(), 2);  // stays on the last
  // Stepping past the end set r to null but left the cursor on index 2, so going back gives index
  // 1, the record "2,x".
  engine.FindPrevRecord(r);
  ASSERT_NE(r, nullptr);
  EXPECT_EQ(r->GetColumn(1), QByteArrayView("x"));

  engine.GetField(0)->SetPosition(2);
  engine.GetField(2)->SetPosition(0);
  ImportFlds* field = nullptr;
  int index = -1;
  // The search goes by position, not by index: fields 0 and 2 have traded positions, so position 0
  // finds field 2. A position that no field holds gives IMP_NO_FIELD.
  EXPECT_EQ(engine.FindBySortPosition(0, field, &index), IMP_SUCCESS);
  EXPECT_EQ(index, 2);
  EXPECT_EQ(field, engine.GetField(2));
  EXPECT_EQ(engine.FindBySortPosition(7, field, &index), IMP_NO_FIELD);

  // No records at all.
  CGetImportFields none(APP_MEMO, FORMAT_CSV, DeviceMPMap, QString(), QString(), kAllCategories);
  none.FindFirstRecord(r);
  EXPECT_EQ(r, nullptr);
  none.FindNextRecord(r);
  EXPECT_EQ(r, nullptr);
}

namespace {
// The using declaration makes ExpandCRs public here, so the test can call the engine's own
// expansion on the expected fields.
class ExpandProbe : public CGetImportFields {
 public:
  using CGetImportFields::CGetImportFields;
  using CGetImportFields::ExpandCRs;
};
}  // namespace

TEST(LoadSVData, KeepsWhatSVGetFieldReadsWithLineBreaksExpanded) {
  // The loader reads fields and record ends its own faster way; on any input it must keep
  // exactly the records SVGetField reads, each field through ExpandCRs, with the lines
  // where they start, and fail where it fails.
  testsupport::TestEnvironment env;
  const QString path = env.path("random.csv");
  // The fixed seed and the plain remainders give the same inputs on every run, so a failure can be
  // repeated. The quote is listed twice in the alphabet to come up twice as often.
  std::mt19937 random(20261217);
  const char alphabet[] = {'a',  'b',  ' ',    ',',    '"',  '"',  '\r',
                           '\n', '\v', '\x1A', '\x07', '\t', '\0', '\xE9'};
  for (int round = 0; round < 1500; ++round) {
    QByteArray bytes;
    const int size = static_cast<int>(random() % 48);
    for (int i = 0; i < size; ++i) bytes += alphabet[random() % sizeof alphabet];
    if (round % 3 == 0) bytes.replace('\0', 'z');  // most inputs are text
    writeFile(path, bytes);

    std::vector<QStringList> expected;
    std::vector<int> expectedLines;
    bool bad = false;
    transfermod::TextReader reader;
    reader.setData(bytes);
    QStringList record;
    QByteArray field;
    int recordLine = 1;
    for (int rc = SV_END_OF_RECORD; rc != SV_END_OF_FILE && !bad;) {
      if (record.isEmpty()) recordLine = reader.line();
      rc = SVGetField(reader, field, round % 2 ? '\t' : ',');
      if (rc == SV_FIELD) {
        ExpandProbe::ExpandCRs(field);
        record << QString::fromLatin1(field);
      } else if (rc == SV_BAD_INPUT) {
        bad = true;
      } else if (!record.isEmpty()) {
        expected.push_back(record);
        expectedLines.push_back(recordLine);
        record.clear();
      }
    }

    const int format = round % 2 ? FORMAT_TSV : FORMAT_CSV;
    CGetImportFields engine(APP_MEMO, format, DeviceMPMap, QString(), path, kAllCategories);
    const ImpError rc = engine.LoadImportData(format, path);
    // The inputs hold control bytes, so failures print them percent-encoded.
    const std::string shown = bytes.toPercentEncoding().toStdString();
    if (bad) {
      EXPECT_EQ(rc, IMP_BAD_SOURCE) << shown;
      continue;
    }
    ASSERT_EQ(rc, IMP_SUCCESS) << shown;
    std::vector<QStringList> loaded;
    std::vector<int> lines;
    const ImportRecord* r = nullptr;
    for (engine.FindFirstRecord(r); r; engine.FindNextRecord(r)) {
      QStringList cols;
      for (int i = 0; i < r->GetColumnCount(); ++i)
        cols << QString::fromLatin1(r->GetColumn(i).toByteArray());
      loaded.push_back(cols);
      lines.push_back(r->GetLine());
    }
    ASSERT_EQ(loaded, expected) << shown;
    ASSERT_EQ(lines, expectedLines) << shown;
  }
}

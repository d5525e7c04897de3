// File types of each application, template files and template mappings.
#include "transfertest.h"

#include <QDir>
#include <QFile>

#include "platform/filefilter.h"
#include "testsupport/testenv.h"
#include "transfermod/fields.h"
#include "transfermod/filetypes.h"
#include "transfermod/importengine.h"
#include "transfermod/transferstrings.h"

using transfertest::writeFile;

namespace {

// The defaulted comparison lets a whole list be checked with one EXPECT_EQ. file is empty for a
// built-in type and holds the path for a type read from a template.
struct Listed {
  int format;
  QString desc;
  QString file;
  bool operator==(const Listed&) const = default;
};

// The types are taken in index order, so comparing two lists checks their order as well.
std::vector<Listed> list(const CAllTemplates& all) {
  std::vector<Listed> out;
  for (int i = 0; i < all.GetCount(); ++i) {
    CFileTypes* t = nullptr;
    EXPECT_EQ(all.GetFileType(i, t), TPL_SUCCESS);
    out.push_back({t->Format(), t->GetDesc(), t->GetFilename()});
  }
  return out;
}

// The expected description is looked up by its id, so the cases below need not repeat the text.
Listed builtIn(int format, uint32_t id) { return {format, TransferString(id), QString()}; }

// Exposes the engine's parsing steps.
class EngineProbe : public CGetImportFields {
 public:
  using CGetImportFields::CGetImportFields;
  using CGetImportFields::ExpandCRs;
  using CGetImportFields::GetIndexOrString;
  using CGetImportFields::TranslateNewLine;
};

QStringList labels(const CGetImportFields& e) {
  QStringList out;
  for (int i = 0; i < e.GetFieldCount(); ++i) out << e.GetField(i)->GetLabel();
  return out;
}

QStringList columns(const CGetImportFields& e, const ImportRecord* r) {
  QStringList out;
  // A null record gives an empty list, so a failed lookup shows as a wrong result instead of a
  // crash. ColumnText gives the text after the template's mappings, which may join several source
  // columns.
  for (int i = 0; r && i < r->GetColumnCount(); ++i) out << e.ColumnText(*r, i, CHARSET_ANSI);
  return out;
}

}  // namespace

TEST(FileTypes, EachApplicationListsItsBuiltInTypesAndTemplates) {
  testsupport::TestEnvironment env;
  const QString root = env.desktopRoot();
  QDir().mkpath(root);
  // The file names set the order in which the templates are expected: a, b, c. The case of the
  // extension and of the format word does not matter, as .TPE and tsv in the next file show.
  writeFile(root + "/b-travel.tpe", "CSV,Travel agency\n0,1\n");
  // Read as separated values, the description is Bank, "main" account: the outer quotes keep the
  // comma inside, and each doubled quote stands for one.
  writeFile(root + "/a-bank.TPE", "tsv,\"Bank, \"\"main\"\" account\"\n");
  writeFile(root + "/c-ledger.tpe", "DBF,Ledger\n");
  // A format that is not known here, and the empty file after it, add no type, but they don't make
  // ReadTemplates fail either.
  writeFile(root + "/d-sheet.tpe", "XLS,Not a template\n");
  writeFile(root + "/e-empty.tpe", "");
  writeFile(root + "/month.tpd", "CSV,Calendar template\n");
  writeFile(root + "/other.txt", "CSV,Wrong extension\n");

  struct Case {
    int mask;
    int import;
    QString extension;
    std::vector<Listed> expected;
  };
  // Built-in types come first and templates follow in file name order. The CSV and TSV
  // descriptions differ between import and export. The calendar's one built-in type is its
  // archive, so its import gets CSV just through month.tpd.
  const Case cases[] = {
      {MASK_EXPENSE,
       1,
       "TPE",
       {builtIn(FORMAT_EXPENSE_ARCHIVE, IDS_FILTER_EXPENSE_ARCHIVE),
        builtIn(FORMAT_CSV, IDS_FILTER_CSV_IMPORT),
        builtIn(FORMAT_TSV, IDS_FILTER_TSV_IMPORT),
        {FORMAT_TSV, "Bank, \"main\" account", root + "/a-bank.TPE"},
        {FORMAT_CSV, "Travel agency", root + "/b-travel.tpe"},
        {FORMAT_DBF, "Ledger", root + "/c-ledger.tpe"}}},
      {MASK_EXPENSE,
       0,
       "",
       {builtIn(FORMAT_EXPENSE_ARCHIVE, IDS_FILTER_EXPENSE_ARCHIVE),
        builtIn(FORMAT_CSV, IDS_FILTER_CSV_EXPORT), builtIn(FORMAT_TSV, IDS_FILTER_TSV_EXPORT)}},
      {MASK_MEMO,
       1,
       "",
       {builtIn(FORMAT_MEMO_ARCHIVE, IDS_FILTER_MEMO_ARCHIVE), builtIn(FORMAT_CSV, IDS_FILTER_CSV_IMPORT),
        builtIn(FORMAT_TSV, IDS_FILTER_TSV_IMPORT), builtIn(FORMAT_TEXT, IDS_FILTER_TEXT)}},
      {MASK_MEMO,
       0,
       "",
       {builtIn(FORMAT_MEMO_ARCHIVE, IDS_FILTER_MEMO_ARCHIVE), builtIn(FORMAT_CSV, IDS_FILTER_CSV_EXPORT),
        builtIn(FORMAT_TSV, IDS_FILTER_TSV_EXPORT), builtIn(FORMAT_TEXT, IDS_FILTER_TEXT)}},
      {MASK_ADDRESS,
       1,
       "",
       {builtIn(FORMAT_ADDRESS_ARCHIVE, IDS_FILTER_ADDRESS_ARCHIVE),
        builtIn(FORMAT_CSV, IDS_FILTER_CSV_IMPORT), builtIn(FORMAT_TSV, IDS_FILTER_TSV_IMPORT)}},
      {MASK_CALENDAR,
       1,
       "TPD",
       {builtIn(FORMAT_CALENDAR_ARCHIVE, IDS_FILTER_CALENDAR_ARCHIVE),
        {FORMAT_CSV, "Calendar template", root + "/month.tpd"}}},
      {MASK_CALENDAR, 0, "TPD", {builtIn(FORMAT_CALENDAR_ARCHIVE, IDS_FILTER_CALENDAR_ARCHIVE)}},
  };
  for (const Case& c : cases) {
    CAllTemplates all(c.mask);
    // Exports never list templates: the calling modules pass no folder then.
    EXPECT_EQ(all.ReadTemplates(c.import ? root : QString(), c.extension, c.import), TPL_SUCCESS);
    EXPECT_EQ(list(all), c.expected) << "mask " << c.mask << " import " << c.import;
  }
  // The description is a dialog filter: a text and a pattern, each ended by a bar. GetExtType's
  // result is a position in such a string.
  EXPECT_EQ(TransferString(IDS_FILTER_EXPENSE_ARCHIVE), QString("Expense Archive (*.exa)|*.exa|"));
}

TEST(FileTypes, AnUnreadableTemplateEndsTheScan) {
  testsupport::TestEnvironment env;
  const QString root = env.desktopRoot();
  QDir().mkpath(root);
  writeFile(root + "/a.tpe", "CSV,First\n");
  // A template that is there but cannot be opened (a broken link).
  ASSERT_TRUE(QFile::link(root + "/gone.csv", root + "/b.tpe"));
  // The scan reaches b.tpe before this file and ends there, so this one must not be listed.
  writeFile(root + "/c.tpe", "CSV,After the broken one\n");
  CAllTemplates all(MASK_EXPENSE);
  EXPECT_EQ(all.ReadTemplates(root, "tpe", 1), TPL_CANNOT_OPEN);
  // The error does not empty the list: what was read before it stays.
  const auto listed = list(all);
  ASSERT_EQ(listed.size(), 4u);  // the three built-in types and the first template
  EXPECT_EQ(listed.back().desc, QString("First"));

  // 0x1 is a marker that is compared and never dereferenced. Starting from null would not show
  // whether GetFileType had written a null over it.
  CFileTypes* keep = listed.empty() ? nullptr : reinterpret_cast<CFileTypes*>(0x1);
  // Four types have the indexes 0 to 3, so 4 is the first one past the end.
  EXPECT_EQ(all.GetFileType(4, keep), TPL_PAST_END);
  EXPECT_EQ(keep, reinterpret_cast<CFileTypes*>(0x1));  // left as it was
  EXPECT_EQ(all.GetFileType(-1, keep), TPL_PAST_END);
}

TEST(FileTypes, EachTemplateIsAFilterEntryOfItsOwnWithItsFormatsPatterns) {
  testsupport::TestEnvironment env;
  const QString root = env.desktopRoot();
  QDir().mkpath(root);
  writeFile(root + "/bank.tpe", "CSV,\"Bank statement\"\n");
  writeFile(root + "/card.tpe", "TSV,\"Card export\"\n");
  // With an empty description, the dialog entry falls back on the file's name.
  writeFile(root + "/nameless.tpe", "CSV,\"\"\n");
  // This description brings a pattern of its own. The entry keeps the word Statement, while the
  // patterns become those of the CSV format, *.csv *.txt.
  writeFile(root + "/paired.tpe", "CSV,Statement (*.csv)|*.csv|\n");
  CAllTemplates all(MASK_EXPENSE);
  ASSERT_EQ(all.ReadTemplates(root, "tpe", 1), TPL_SUCCESS);
  // One dialog entry per type, in the list's order, so that the entry chosen is the
  // type of the same index.
  const QStringList entries = platform::qtNameFilters(all.GetFilter());
  // One entry too many or too few would shift those after it, and a choice in the dialog would
  // then pick another type.
  ASSERT_EQ(entries.size(), all.GetCount()) << all.GetFilter().toStdString();
  // mid(3) passes over the three built-in expense types.
  EXPECT_EQ(entries.mid(3), (QStringList{"Bank statement (*.csv *.txt)", "Card export (*.tab *.tsv *.txt)",
                                         "nameless.tpe (*.csv *.txt)", "Statement (*.csv *.txt)"}));
  // The descriptions themselves stay as the templates wrote them.
  EXPECT_EQ(list(all)[3].desc, QString("Bank statement"));
}

TEST(FileTypes, GetExtTypeFindsTheFirstFilterListingTheExtension) {
  struct Case {
    int mask;
    int import;
    QString extension;
    int expectedFormat;  // -1: none
  };
  // The case of the extension does not matter: CSV finds *.csv. The result depends on the
  // application's own types: txt is found for memos, which have a text type, but not for
  // addresses, where neither CSV nor TSV lists it.
  const Case cases[] = {
      {MASK_EXPENSE, 1, "CSV", FORMAT_CSV},
      {MASK_EXPENSE, 1, "tsv", -1},
      {MASK_EXPENSE, 1, "exa", FORMAT_EXPENSE_ARCHIVE},
      {MASK_EXPENSE, 0, "tab", FORMAT_TSV},
      {MASK_MEMO, 1, "txt", FORMAT_TEXT},
      {MASK_ADDRESS, 1, "txt", -1},
      {MASK_ADDRESS, 1, "doc", -1},
      {MASK_CALENDAR, 1, "DBA", FORMAT_CALENDAR_ARCHIVE},
  };
  for (const Case& c : cases) {
    CAllTemplates all(c.mask);
    // With no folder there are no templates, so the search covers the built-in types alone.
    all.ReadTemplates(QString(), QString(), c.import);
    CFileTypes* type = nullptr;
    // at is a position in the found type's description, not an index in the list; the type itself
    // comes back through the second argument. When no type matches, at is -1 and type stays null.
    const int at = all.GetExtType(c.extension, type);
    if (c.expectedFormat < 0) {
      EXPECT_EQ(at, -1) << c.extension.toStdString();
      EXPECT_EQ(type, nullptr);
      continue;
    }
    ASSERT_GE(at, 0) << c.extension.toStdString();
    ASSERT_NE(type, nullptr);
    EXPECT_EQ(type->Format(), c.expectedFormat) << c.extension.toStdString();
    // at points to the bar before the pattern. For exa the description is "Expense Archive
    // (*.exa)|*.exa|", so at is 23 and the 3 + 3 characters from there are "|*.exa".
    EXPECT_EQ(type->GetDesc().mid(at, 3 + c.extension.size()), "|*." + c.extension.toLower());
  }
}

TEST(TemplateMappings, ItemsAreColumnsOrLiteralText) {
  struct Case {
    QByteArray text;
    int column;
    QByteArray literal;
  };
  // An item of one or two characters that starts with a digit is a column, so "07" is 7 and "1x"
  // is 1. Other text is a literal with column -1, such as "100", which has three characters. An
  // empty item is neither: column -1 and no literal.
  const Case cases[] = {
      {"", -1, ""},  {"0", 0, ""},     {"00", 0, ""},  {"7", 7, ""},       {"99", 99, ""}, {"07", 7, ""},
      {"1x", 1, ""}, {"-1", -1, "-1"}, {"x", -1, "x"}, {"100", -1, "100"}, {" ", -1, " "}, {"abc", -1, "abc"},
  };
  for (const Case& c : cases) {
    // Both outputs start with values that no case expects, so one that GetIndexOrString leaves
    // unset is noticed.
    int column = 42;
    QByteArray literal = "junk";
    EngineProbe::GetIndexOrString(c.text, column, literal);
    EXPECT_EQ(column, c.column) << c.text.constData();
    EXPECT_EQ(literal, c.literal) << c.text.constData();
  }
  // A backslash followed by n becomes CR LF; the other backslashes here are dropped, the one at
  // the very end too.
  EXPECT_EQ(EngineProbe::TranslateNewLine("a\\nb\\c\\"), QByteArray("a\r\nbc"));
  QByteArray breaks("a\nb\rc\r\nd\ve");
  // The text is changed in place. LF, CR and vertical tab each become CR LF, while the CR LF
  // already there stays one break.
  EngineProbe::ExpandCRs(breaks);
  EXPECT_EQ(breaks, QByteArray("a\r\nb\r\nc\r\nd\r\ne"));
}

TEST(TemplateMappings, ATemplateBuildsEachFieldFromItsItems) {
  testsupport::TestEnvironment env;
  // Each mapping line starts with a row of the map, and the label rows are counted too. Row 14 is
  // therefore field 9, with five phone label rows before it, and row 28 is field 19, with nine
  // label rows before it.
  const QString tpl = env.path("addr.tpe");
  // A first line of 300 characters and a description over two lines: the mapping reader
  // skips the whole first record, as the template list reads it.
  writeFile(tpl, "CSV,\"" + QByteArray(300, 'd') +
                     "\nsecond line of the description\"\n"
                     "0,1,\" \",2\n"     // last name: column 1, a blank, column 2
                     "14,Street\\n,3\n"  // address: literal with a line break, then column 3
                     "5,Business\n"      // the label row of phone 1
                     "4,0\n"             // phone 1: column 0
                     "28,7\n"            // private: a column the records lack
                     "45,0\n"            // a row past the map
                     "29,Friends\n"      // category: literal
                     "20,Clients\n");    // the label row of custom 1
  // The records have four and three columns, so column 7 is missing from both and column 3 from
  // the second.
  writeFile(env.path("data.csv"), "555-1,Ann,Lee,Main St\n555-2,Bo,Ray\n");
  EngineProbe engine(APP_ADDRESS, FORMAT_CSV, DeviceABMap, tpl, QString(), kAllCategories);
  // Row 45, past the end of the map, is passed over and does not make the template invalid.
  ASSERT_EQ(engine.IsTemplateValid(), 1) << engine.errorText().toStdString();
  EXPECT_EQ(engine.GetField(4)->GetLabel(), QString("Business"));
  EXPECT_EQ(engine.GetField(5)->GetLabel(), QString("Phone 2"));  // label rows under a template
  EXPECT_EQ(engine.GetField(8)->GetLabel(), QString("Phone 5"));
  EXPECT_EQ(engine.GetField(14)->GetLabel(), QString("Clients"));
  EXPECT_EQ(engine.GetField(15)->GetLabel(), QString("Custom 2"));
  ASSERT_EQ(engine.LoadImportData(FORMAT_CSV, env.path("data.csv")), IMP_SUCCESS);
  ASSERT_EQ(engine.GetRecordCount(), 2);
  const ImportRecord* r = nullptr;
  engine.FindFirstRecord(r);
  QStringList first = columns(engine, r);
  // Under a template a record has one column for each field, 21 here, and not the four of the
  // source.
  ASSERT_EQ(first.size(), 21);
  // The items are joined in the order they are written: Ann from column 1, the literal blank, then
  // Lee from column 2.
  EXPECT_EQ(first[0], QString("Ann Lee"));
  EXPECT_EQ(first[4], QString("555-1"));
  EXPECT_EQ(first[9], QString("Street\r\nMain St"));
  // A mapped column that the record lacks gives empty text, not an error.
  EXPECT_EQ(first[19], QString());
  EXPECT_EQ(first[20], QString("Friends"));
  EXPECT_EQ(first[1], QString());  // no mapping
  engine.FindNextRecord(r);
  EXPECT_EQ(columns(engine, r)[9], QString("Street\r\n"));  // the record has no column 3
}

TEST(TemplateMappings, ABadLineMakesTheTemplateInvalidAndNothingLoads) {
  testsupport::TestEnvironment env;
  writeFile(env.path("data.csv"), "a,b\n");
  struct Case {
    QByteArray templateText;
    int line;
  };
  const Case cases[] = {
      {"CSV,Words\n0,1\nLastName,1\n", 3}, {"CSV,\"Open\n0,1\n", 1},  // the description's quote never closes
  };
  for (const Case& c : cases) {
    const QString tpl = env.path("bad.tpe");
    writeFile(tpl, c.templateText);
    CGetImportFields engine(APP_MEMO, FORMAT_CSV, DeviceMPMap, tpl, QString(), kAllCategories);
    EXPECT_EQ(engine.IsTemplateValid(), 0);
    // The source file is well formed, so the template alone stops the load.
    EXPECT_EQ(engine.LoadImportData(FORMAT_CSV, env.path("data.csv")), IMP_BAD_TEMPLATE);
    EXPECT_EQ(engine.GetRecordCount(), 0);
    EXPECT_TRUE(engine.errorText().contains("bad.tpe")) << engine.errorText().toStdString();
    EXPECT_TRUE(engine.errorText().contains(QString("line %1").arg(c.line)))
        << engine.errorText().toStdString();
  }
  // A template that is not there.
  CGetImportFields missing(APP_MEMO, FORMAT_CSV, DeviceMPMap, env.path("none.tpe"), QString(),
                           kAllCategories);
  // A missing template does not fall back on the default map, which an empty path gives; it is
  // invalid like a bad one.
  EXPECT_EQ(missing.IsTemplateValid(), 0);
  EXPECT_EQ(missing.LoadImportData(FORMAT_CSV, env.path("data.csv")), IMP_BAD_TEMPLATE);
  EXPECT_TRUE(missing.errorText().contains("none.tpe"));
}

TEST(TemplateMappings, DefaultMapsGiveTheFieldsAndTheirLabels) {
  CGetImportFields address(APP_ADDRESS, FORMAT_CSV, DeviceABMap, QString(), QString(), kAllCategories);
  // The order of the labels is also the numbering of the fields, so the Note checked below is
  // field 18.
  EXPECT_EQ(labels(address),
            (QStringList{"Last Name", "First Name", "Title",    "Company",  "Work",  "Home",    "Fax",
                         "E-Mail",    "Mobile",     "Address",  "City",     "State", "Zip",     "Country",
                         "Custom 1",  "Custom 2",   "Custom 3", "Custom 4", "Note",  "Private", "Category"}));
  EXPECT_EQ(address.GetField(18)->GetMaxLength(), 4096);
  // Without All, no category field.
  CGetImportFields expense(APP_EXPENSE, FORMAT_CSV, DeviceEXMap, QString(), QString(), 3);
  EXPECT_EQ(labels(expense), (QStringList{"Date", "Expense Type", "Currency", "Amount", "Payment", "Vendor",
                                          "City", "Attendees", "Note"}));
  // By the same numbering, field 2 is Currency and field 3 is Amount.
  EXPECT_EQ(expense.GetField(2)->GetMaxLength(), 4);
  EXPECT_EQ(expense.GetField(3)->GetMaxLength(), 7);
  CGetImportFields memo(APP_MEMO, FORMAT_CSV, DeviceMPMap, QString(), QString(), 2);
  EXPECT_EQ(labels(memo), (QStringList{"Memo", "Private"}));
  for (int i = 0; i < memo.GetFieldCount(); ++i) {
    // Under the default map a field's position is its own index, and no field starts out excluded.
    EXPECT_EQ(memo.GetField(i)->GetPosition(), i);
    EXPECT_EQ(memo.GetField(i)->GetExcluded(), 0);
  }
}

// String lists, string tables, the text lookup, escapes and resource text lines.
#include <gtest/gtest.h>

#include <QList>

#include <regwizard/enginecore/context.h>
#include <regwizard/enginecore/script.h>
#include <regwizard/enginecore/strings.h>

#include "testsupport/messageboxscript.h"

namespace regwizard::engine {
namespace {

// The script begins with the list's name, because WzStringList::read is called with the keyword
// already consumed. nextKeyword checks where the reader was left: an empty one means that the text
// was used up.
struct ListCase {
  const char* what;
  QByteArray script;  // after the keyword
  QList<QByteArray> entries;
  QByteArray nextKeyword;
};

class ListTable : public ::testing::TestWithParam<ListCase> {};

TEST_P(ListTable, Entries) {
  const ListCase& c = GetParam();
  RectState rects;
  ScriptReader reader(c.script, rects);
  const auto list = WzStringList::read(reader);
  EXPECT_EQ(list->name(), "Names") << c.what;
  QList<QByteArray> entries;
  for (int i = 0; i < list->count(); ++i) entries << list->entry(i);
  EXPECT_EQ(entries, c.entries) << c.what;
  // This must follow the read of the list, since it goes on from where that stopped. It shows that
  // the '>' ending the list was left for the statement search.
  EXPECT_EQ(reader.nextKeywordWord(), c.nextKeyword) << c.what;
}

// The words behind the name are ignored. "_" yields an empty entry while a blank line yields none,
// and "\x4" stays as written because it lacks a second digit. " >z" is an entry since its first
// character is a blank; a '>' ends the list when it is the first character of a line.
INSTANTIATE_TEST_SUITE_P(
    Lists, ListTable,
    ::testing::Values(ListCase{"'_' is the empty entry, an empty line no entry",
                               "Names rest ignored\r\n_\r\n\r\nA\r\n>END",
                               {"", "A"},
                               "END"},
                      ListCase{"escapes, a carriage return at the end",
                               "Names\n\\x41\nB\r\nC \\x4\n",
                               {"A", "B", "C \\x4"},
                               ""},
                      ListCase{"a line with > inside is an entry, one beginning with > ends the list",
                               "Names\nx > y\n >z\n>PAGE",
                               {"x > y", " >z"},
                               "PAGE"},
                      ListCase{"a list at the end of the text", "Names\none\ntwo", {"one", "two"}, ""}));

// Of the two equal entries at 1 and 2 the first is found, and the comparison heeds case. With
// three entries, 3 is the first index out of range; like -1 it gives an empty value.
TEST(StringLists, FindAndEntryBounds) {
  WzStringList list("Country");
  list.append("Click to Select");
  list.append("GERMANY");
  list.append("GERMANY");
  EXPECT_EQ(list.find("GERMANY"), 1);
  EXPECT_EQ(list.find("germany"), -1);
  EXPECT_EQ(list.entry(3), QByteArray());
  EXPECT_EQ(list.entry(-1), QByteArray());
}

// These scripts carry their own ">STRINGTABLE", so the test searches for the keyword before it
// reads a table. failsReader tells whether the reader must be left in its failed state, which is
// separate from whether the text is found.
struct TableCase {
  const char* what;
  QByteArray script;  // after the keyword STRINGTABLE
  int number;
  QString expected;  // the lookup of (number, "CNST")
  bool failsReader;
};

class TableTable : public ::testing::TestWithParam<TableCase> {};

TEST_P(TableTable, Lookup) {
  const TableCase& c = GetParam();
  RectState rects;
  ScriptReader reader(c.script, rects);
  StringTableMgr tables;
  // The reader is driven here by hand, unlike in readStringTables, so that its failed state can
  // still be checked after the lookup.
  while (!reader.atEnd() && !reader.failed())
    if (keywordFromWord(reader.nextKeywordWord()) == Keyword::StringTable)
      WzStringTable::read(reader, tables);
  EXPECT_EQ(lookupText(tables, "default", c.number, "CNST"), c.expected) << c.what;
  EXPECT_EQ(reader.failed(), c.failsReader) << c.what;
}

// With two CNST tables the first one decides, so number 2 in the second gives the default. An
// empty line ends the reading, but number 1 before it stays usable. In the last case the 'e' is
// written \x65 because a plain 'e' would be taken as a further digit of \xDF; byte 0x80 is the
// euro sign in Windows-1252.
INSTANTIATE_TEST_SUITE_P(
    Tables, TableTable,
    ::testing::Values(
        TableCase{"the blank after the number stays", ">STRINGTABLE CNST ENGL\n7 word\n>END", 7, " word",
                  false},
        TableCase{"the later of two lines numbered 5 wins", ">STRINGTABLE CNST ENGL\n5 first\r\n5 second\r\n",
                  5, " second", false},
        TableCase{"a block at the end of the text", ">STRINGTABLE CNST ENGL\n3 last", 3, " last", false},
        TableCase{"a number without text adds nothing", ">STRINGTABLE CNST ENGL\n3\n", 3, "default", false},
        TableCase{"another language tag is never looked up", ">STRINGTABLE CNST DEUT\n1 Pflicht\n", 1,
                  "default", false},
        TableCase{"the first table of the tag is the one used",
                  ">STRINGTABLE CNST ENGL\n1 one\n>STRINGTABLE CNST ENGL\n2 two\n", 2, "default", false},
        TableCase{"tags count their first four characters", ">STRINGTABLE CNSTX ENGLISH\n4 four\n", 4,
                  " four", false},
        TableCase{"an empty line fails the reader; the lines before stay",
                  ">STRINGTABLE CNST ENGL\n1 one\n\n2 two\n", 1, " one", true},
        TableCase{"a line without a number fails the reader", ">STRINGTABLE CNST ENGL\nabc\n1 one\n", 1,
                  "default", true},
        TableCase{"Windows-1252 text becomes Unicode", ">STRINGTABLE CNST ENGL\n1 Gr\xFC\xDF\x65\x80\n", 1,
                  QString::fromUtf8(" Grüße€"), false}));

TEST(StringTables, WizardTextsUseTheirTableAndDefault) {
  StringTableMgr tables;
  const WizardText text{"STAT", 1, "Cancelled"};
  EXPECT_EQ(lookupText(tables, text), "Cancelled");
  // add returns the registered table, so lines can still be added to it once the registry owns it.
  // The blank before the text is kept by the lookup.
  tables.add(std::make_unique<WzStringTable>("STAT", "ENGL")).add(1, " Abgebrochen");
  EXPECT_EQ(lookupText(tables, text), " Abgebrochen");
  // Without the table the same lookup must fall back to the built-in English text again.
  tables.clear();
  EXPECT_EQ(lookupText(tables, text), "Cancelled");
}

TEST(Escapes, DecodeHexPairsOnly) {
  // In "a\X4ab" two digits are taken, 0x4A is 'J', and the 'b' stays. With two backslashes the
  // first is copied, as no x follows it, and the second starts the escape. The result of "\x00z"
  // needs its length of 2 spelled out because it begins with NUL.
  const std::pair<QByteArray, QByteArray> cases[] = {{"\\x41", "A"},
                                                     {"a\\X4ab", "aJb"},
                                                     {"\\x4", "\\x4"},
                                                     {"\\xZZ1", "\\xZZ1"},
                                                     {"\\x4g", "\\x4g"},
                                                     {"back\\", "back\\"},
                                                     {"\\\\x41", "\\A"},
                                                     {"\\x00z", QByteArray("\0z", 2)},
                                                     {"\\xe9t\\xE9", "\xe9t\xe9"}};
  for (const auto& [in, out] : cases) EXPECT_EQ(decodeEscapes(in), out) << in.constData();
}

TEST(ResourceTexts, LinesCountFromOneAndAMissingResourceSaysSo) {
  CoreContext context;
  context.resourceTexts.add(803, "first\nsecond line\nthird");
  EXPECT_EQ(context.resourceTextLine(803, 1), "first");
  // The third argument cuts the line: six characters of "second line" leave "second".
  EXPECT_EQ(context.resourceTextLine(803, 2, 6), "second");
  EXPECT_EQ(context.resourceTextLine(803, 4), QByteArray());
  EXPECT_EQ(context.resourceTextLine(803, 0), QByteArray());
  const ResourceTexts& texts = context.resourceTexts;

  testsupport::MessageBoxScript boxes;
  // The expectation has to be in place before the call with the unknown id 804, which shows the
  // box and returns an empty line.
  boxes.expect("GetCStringInd is missing resources");
  EXPECT_EQ(texts.line(804, 1), QByteArray());
  // ASSERT and not EXPECT, because the lines below index the first box and must not run when none
  // was shown.
  ASSERT_EQ(boxes.shown().size(), 1u);
  EXPECT_EQ(boxes.shown()[0].caption, "uh-oh");
  EXPECT_EQ(boxes.shown()[0].type, platform::MB_OK | platform::MB_TOPMOST);
  EXPECT_EQ(boxes.shown()[0].owner, nullptr);
}

}  // namespace
}  // namespace regwizard::engine

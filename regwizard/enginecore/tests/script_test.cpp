// The script reader: numbers, names, texts, rectangles and the statement search.
#include <gtest/gtest.h>

#include <functional>

#include <regwizard/enginecore/script.h>

namespace regwizard::engine {
namespace {

QByteArray rectText(const QRect& r) {
  return QByteArray::number(r.x()) + ' ' + QByteArray::number(r.y()) + ' ' + QByteArray::number(r.width()) +
         ' ' + QByteArray::number(r.height());
}

// Reads first and asks for the failure afterwards, so the suffix describes this read. Since
// failure sticks, a later call also reports "failed", whatever text follows.
QByteArray numberText(ScriptReader& reader) {
  const qint64 n = reader.number();
  return QByteArray::number(n) + (reader.failed() ? " failed" : "");
}

// One row of the table: read runs on script and folds what it saw into a single byte string, which
// is compared with expected. lastBefore is the rectangle that signed coordinates start from: with
// 300 50 as its corner, "-212 +23" gives 300 - 212 = 88 and 50 + 23 = 73.
struct ReaderCase {
  const char* what;
  QByteArray script;
  QRect lastBefore;
  std::function<QByteArray(ScriptReader&)> read;
  QByteArray expected;
};

class ReaderTable : public ::testing::TestWithParam<ReaderCase> {};

TEST_P(ReaderTable, ReadsWhatTheLanguageSays) {
  const ReaderCase& c = GetParam();
  // The second value switches relative coordinates on for the whole table; the case with them off
  // has its own test at the end.
  RectState rects{c.lastBefore, true};
  ScriptReader reader(c.script, rects);
  EXPECT_EQ(c.read(reader), c.expected) << c.what;
}

// The first result is stored in a variable because both calls move the same reader, and C++ leaves
// the order of the operands of + open. The other cases with two reads do the same.
const auto twoNumbers = [](ScriptReader& r) {
  const QByteArray first = numberText(r);
  return first + " / " + numberText(r);
};

// The number cases mark the borders of the syntax: 0x200 is 512, "010" is octal 8, and "08" fails
// because 8 is no octal digit. Fifteen characters still pass, sixteen do not. In "12a 7" the
// second read fails too, although 7 alone would be valid.
INSTANTIATE_TEST_SUITE_P(
    Arguments, ReaderTable,
    ::testing::Values(
        ReaderCase{"decimal and hexadecimal give the same flags", "512 0x200", {}, twoNumbers, "512 / 512"},
        ReaderCase{"a leading 0 is octal", "010", {}, numberText, "8"},
        ReaderCase{"signs", "-5 +0x10", {}, twoNumbers, "-5 / 16"},
        ReaderCase{"a word that is not wholly a number fails and stays failed",
                   "12a 7",
                   {},
                   twoNumbers,
                   "0 failed / 0 failed"},
        ReaderCase{"15 characters are a number", "123456789012345", {}, numberText, "123456789012345"},
        ReaderCase{"16 characters fail", "1234567890123456", {}, numberText, "0 failed"},
        ReaderCase{"a bad octal digit fails", "08", {}, numberText, "0 failed"},
        ReaderCase{"no number at the end fails", "   ", {}, numberText, "0 failed"},
        ReaderCase{"a name is four characters, then blanks",
                   "  ABCDEF  x",
                   {},
                   [](ScriptReader& r) {
                     // The two leading blanks are skipped, four characters are taken, and the
                     // reader stops right behind them, so the next word is the remaining "EF" and
                     // not "x".
                     const QByteArray name = r.name();
                     return name + "|" + r.word();
                   },
                   "ABCD|EF"},
        ReaderCase{
            "a name cut by the end of the text", "AB", {}, [](ScriptReader& r) { return r.name(); }, "AB"},
        ReaderCase{"a text is the rest of the line without blanks around",
                   "  Next > page  \r\nnext",
                   {},
                   [](ScriptReader& r) {
                     // Blanks inside the line and the '>' survive; the blanks around the text and
                     // the carriage return do not. The following word shows that the line end was
                     // consumed.
                     const QByteArray text = r.text();
                     return text + "|" + r.word();
                   },
                   "Next > page|next"},
        ReaderCase{"an overlong text is cut and its line passed over",
                   QByteArray(300, 'a') + "\nnext",
                   {},
                   [](ScriptReader& r) {
                     // Of the 300 characters 98 are returned. The other 202 must be passed over,
                     // or the next word would begin with the leftover letters instead of being
                     // "next".
                     const QByteArray text = r.text(98);
                     return QByteArray::number(text.size()) + "|" + r.word();
                   },
                   "98|next"},
        ReaderCase{"an overlong word is cut",
                   QByteArray(300, 'w') + " next",
                   {},
                   [](ScriptReader& r) {
                     // The same rule for words, with a limit of 255: the 45 characters beyond it
                     // are dropped and do not turn up as a word of their own.
                     const QByteArray word = r.word();
                     return QByteArray::number(word.size()) + "|" + r.word();
                   },
                   "255|next"},
        ReaderCase{"NUL and control bytes are word characters",
                   QByteArray("a\0\x01z b", 6),
                   {},
                   [](ScriptReader& r) {
                     // The script is built with an explicit length of 6, since the constructor
                     // would otherwise stop at the NUL. The word is 'a', NUL, 0x01 and 'z', four
                     // bytes; the blank ends it.
                     const QByteArray word = r.word();
                     return QByteArray::number(word.size()) + "|" + r.word();
                   },
                   "4|b"},
        ReaderCase{"+0 +19 +0 +0 is 19 lower with the same size", "+0 +19 +0 +0", QRect(20, 63, 100, 18),
                   [](ScriptReader& r) { return rectText(r.rect()); }, "20 82 100 18"},
        ReaderCase{"-212 +23 100 20 moves from the last edges with an absolute size", "-212 +23 100 20",
                   QRect(300, 50, 75, 23), [](ScriptReader& r) { return rectText(r.rect()); },
                   "88 73 100 20"},
        ReaderCase{"a rectangle becomes the last one", "+5 +5 +0 +0 +5 +5 +0 +0", QRect(10, 10, 4, 4),
                   [](ScriptReader& r) {
                     // This result is dropped on purpose: the call moves the last rectangle from
                     // 10 10 to 15 15, and the second one then starts there and gives 20 20.
                     r.rect();
                     return rectText(r.rect());
                   },
                   "20 20 4 4"},
        ReaderCase{"TOGGLEBUTTON's plain numbers do not move the last rectangle",
                   "-TGL +5 +6 50 20 1 2 0 TG text\n+0 +0 +0 +0", QRect(100, 100, 10, 10),
                   [](ScriptReader& r) {
                     // The signs in "+5 +6" have no effect here: starting from 100 100 they would
                     // have given 105 106, but the expected corner is 5 6.
                     const StatementArguments a = readArguments(Keyword::ToggleButton, r);
                     // Four times +0 returns the last rectangle unchanged, which makes it visible:
                     // still 100 100 10 10.
                     const QRect last = r.rect();
                     return rectText(a.rect) + "|" + a.bitmap + "|" + a.text + "|" + rectText(last);
                   },
                   "5 6 50 20|TG|text|100 100 10 10"},
        ReaderCase{"GRAPHIC takes a position only and leaves the last rectangle",
                   "-GRA 5 6 1 LOGO\n+1 +1 +0 +0", QRect(100, 100, 10, 10),
                   [](ScriptReader& r) {
                     // Two coordinates are read and the size stays 0 0, so the 1 behind them is
                     // the flags value and not a width. The rectangle read next is 101 101,
                     // counted from 100 100 and not from 5 6.
                     const StatementArguments a = readArguments(Keyword::Graphic, r);
                     const QRect last = r.rect();
                     return rectText(a.rect) + "|" + QByteArray::number(a.flags) + "|" + a.bitmap + "|" +
                            rectText(last);
                   },
                   "5 6 0 0|1|LOGO|101 101 10 10"},
        ReaderCase{"a caption reads its whole line, > included, and decodes escapes",
                   "-CAP 1 2 3 4 Go \\x3E there >\n>END",
                   {},
                   [](ScriptReader& r) {
                     // The escape \x3E stands for '>', so the text ends up with one decoded and
                     // one literal '>'. The literal one ends the caption's line and is not taken
                     // as the start of a statement; the search then finds END on the following
                     // line.
                     const StatementArguments a = readArguments(Keyword::Caption, r);
                     const QByteArray next = r.nextKeywordWord();
                     return a.name + "|" + a.text + "|" + next;
                   },
                   "-CAP|Go > there >|END"},
        ReaderCase{"a push button: id, command, flags and text",
                   "-NEX 240 300 75 23 1213 2001 8 Next >\n",
                   {},
                   [](ScriptReader& r) {
                     // The four numbers after the name are the rectangle; id 1213, command 2001
                     // and flags 8 follow in that order, and the rest of the line is the text.
                     const StatementArguments a = readArguments(Keyword::PushButton, r);
                     return QByteArray::number(a.id) + " " + QByteArray::number(a.command) + " " +
                            QByteArray::number(a.flags) + "|" + a.text;
                   },
                   "1213 2001 8|Next >"},
        ReaderCase{"'_' alone is empty for an edit field but not for a caption",
                   "FNAM 1 2 3 4 _\n-CAP 1 2 3 4 _\n",
                   {},
                   [](ScriptReader& r) {
                     // Both statements come from the same reader, so the edit field has to be read
                     // before the caption. The keyword passed in, not the name in the script,
                     // decides how "_" is treated.
                     const QByteArray edit = readArguments(Keyword::Edit, r).text;
                     return "[" + edit + "][" + readArguments(Keyword::Caption, r).text + "]";
                   },
                   "[][_]"},
        ReaderCase{"the statement search takes the keyword after blanks and line ends",
                   "filler > \n  PAGE x",
                   {},
                   [](ScriptReader& r) {
                     // The search passes over "filler", the '>', the blanks and the line end
                     // before it takes PAGE. It leaves the reader behind that word, so the
                     // statement's arguments can be read next.
                     const QByteArray keyword = r.nextKeywordWord();
                     return keyword + "|" + r.word();
                   },
                   "PAGE|x"},
        ReaderCase{"a search without > stops after 1000 characters and takes the next word",
                   QByteArray(1000, 'x') + "END rest",
                   {},
                   [](ScriptReader& r) {
                     // The 1000 filler characters use up the search limit exactly, so the word
                     // directly behind them is taken as the keyword although no '>' came before
                     // it.
                     const QByteArray keyword = r.nextKeywordWord();
                     return keyword + "|" + r.word();
                   },
                   "END|rest"},
        ReaderCase{"string-table numbers stay on their line",
                   "\n5 text",
                   {},
                   [](ScriptReader& r) {
                     // The script starts with a line end. The read must not cross it to reach the
                     // 5, so it fails and gives 0; a string table relies on this to stop at an
                     // empty line.
                     const qint64 n = r.numberOnLine();
                     return QByteArray::number(n) + (r.failed() ? " failed" : "");
                   },
                   "0 failed"}));

// The enum values are positions in the keyword table, so inserting or moving a keyword shifts the
// numbers fixed here. Position 48 for END makes 49 keywords, counted from 0.
TEST(ScriptKeywords, FortyNineInTableOrderCaseIncluded) {
  EXPECT_EQ(keywordFromWord("LIST"), Keyword::List);
  EXPECT_EQ(static_cast<int>(keywordFromWord("SETCONSTRAINT")), 26);
  EXPECT_EQ(static_cast<int>(keywordFromWord("GETCOMMANDLINEHEADERS")), 42);
  EXPECT_EQ(static_cast<int>(keywordFromWord("END")), 48);
  // Matching is exact: neither another case nor a longer word with a keyword at its start is
  // accepted.
  EXPECT_EQ(keywordFromWord("page"), Keyword::Unknown);
  EXPECT_EQ(keywordFromWord("PAGES"), Keyword::Unknown);
  // The round trip from number to name and back would also catch two keywords with the same
  // spelling, since one of them would come back with the other's number.
  for (int i = 0; i < kKeywordCount; ++i)
    EXPECT_EQ(static_cast<int>(keywordFromWord(keywordName(static_cast<Keyword>(i)))), i);
}

TEST(ScriptNames, FirstCharacterDecidesTheRole) {
  EXPECT_EQ(nameRole("-CAP"), NameRole::Decoration);
  // "zzzz" and "{abc" below test both sides of a border: '{' directly follows 'z' in ASCII, yet it
  // makes a tag while lower-case letters make an internal name.
  for (const char* internal : {";MTH", "_CAL", "dlpr", "zzzz"})
    EXPECT_EQ(nameRole(internal), NameRole::Internal);
  for (const char* tag : {"FNAM", "SRNU", "{abc", "1234"}) EXPECT_EQ(nameRole(tag), NameRole::Tag);
}

TEST(ScriptRectangles, SignedNumbersAreAbsoluteWhenRelativeCoordinatesAreOff) {
  // With the flag on, the same text would start from 10 10 and give the corner 11 12; with it off,
  // the plus signs change nothing.
  RectState rects{QRect(10, 10, 5, 5), false};
  ScriptReader reader("+1 +2 +3 +4", rects);
  EXPECT_EQ(reader.rect(), QRect(1, 2, 3, 4));
}

}  // namespace
}  // namespace regwizard::engine

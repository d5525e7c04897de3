// The address and text routines, rule by rule.
#include <gtest/gtest.h>

#include <QStringList>

#include "mailconduit/addresstext.h"

namespace mailconduit {
namespace {

struct Case {
  QString in;
  QString out;
};

// Runs one routine over a table. EXPECT_EQ does not stop at a failure, so one run shows every
// wrong case, and the message names the input.
void check(const std::vector<Case>& cases, QString (*fn)(const QString&)) {
  for (const Case& c : cases) EXPECT_EQ(fn(c.in), c.out) << "in: " << c.in.toStdString();
}

// The prefixes are given in both upper and lower case, and the expected names are in lower case
// throughout. Several rows pin what happens when a form holds no name, as with an X500 text
// without a cn part: the result is empty, not the address.
TEST(AddressText, NameFromAddressEveryRule) {
  check({{"", ""},
         {"   ", ""},
         {"EX:/o=Org/ou=Site/cn=Recipients/cn=JSmith", "cn=jsmith"},
         {"ms:net/po/ann", "ann"},
         {"ms:nothing", ""},
         {"SMTP:Ann Smith <ann@example.org>", "ann smith"},
         {"smtp:ann@example.org", ""},
         {"MHS:Bob@Gate", "bob"},
         {"mhs:bob", "bob"},
         {"X400:c=us;a= ;p=org;o=site;s=Smith;g=Ann;", "ann smith"},
         {"x400:c=us;s=Smith;", "smith"},
         {"X500:/c=us/o=org/cn=Carl Dean/ou=x", "carl dean"},
         {"x500:/c=us/o=org", ""},
         {"dora@example.org at Internet-Mail", "dora@example.org"},
         {"Dora <dora@x.org> at gw", "dora"},
         {"plain words", ""}},
        NameFromAddress);
}

// With no name to find, both routines fall back on the text they were given: a bare address is its
// own name, and a bare name is its own address.
TEST(AddressText, NamePartAndAddressPart) {
  check({{"Ann Smith <ann@example.org>", "Ann Smith"},
         {"<ann@example.org>", "ann@example.org"},
         {"ann@example.org (Ann Smith)", "Ann Smith"},
         {"ann@example.org", "ann@example.org"},
         {"'Ann Smith' <a@b>", "Ann Smith"},
         {"\"Bob\"", "Bob"},
         {"Carl (Carl C)", "Carl C"},
         {"Dora <dora@x.org> (work)", "Dora"}},
        NamePart);
  check({{"SMTP:ann@example.org", "ann@example.org"},
         {"smtp:Ann <ann@example.org>", "ann@example.org"},
         {"Ann <ann@example.org>", "ann@example.org"},
         {"ann@example.org (Ann)", "ann@example.org"},
         {"ann@example.org at Internet-Mail", "ann@example.org"},
         {"  Ann Smith  ", "Ann Smith"}},
        AddressPart);
  check({{"Ann@Example.ORG (Ann Smith)", "ann@example.org"}, {"  Bob@X.org ", "bob@x.org"}},
        CanonicalAddress);
}

TEST(AddressText, FormatAddress) {
  EXPECT_EQ(FormatAddress("ann@x.org", "Ann"), "ann@x.org (Ann)");
  EXPECT_EQ(FormatAddress("ann@x.org", ""), "ann@x.org");
  // A name that differs from the address only in case adds nothing and is left out.
  EXPECT_EQ(FormatAddress("ann@x.org", "ANN@X.org"), "ann@x.org");
}

TEST(AddressText, NextListItemWalksEverySeparator) {
  // Mixes commas, semicolons, line ends and blanks, with doubled separators and blanks at the end.
  // None of these may give an empty item, and each call must shorten rest, or the loop below would
  // not end.
  QString rest = "  ann@x.org, bob@y.org;\r\n carl@z.org\n,, dora@w.org  ";
  QStringList items;
  while (!rest.isEmpty()) items << NextListItem(&rest);
  EXPECT_EQ(items, (QStringList{"ann@x.org", "bob@y.org", "carl@z.org", "dora@w.org"}));
}

TEST(AddressText, ReplaceAllYieldsOnLongTexts) {
  int yields = 0;
  // 20,000 characters with 10,000 replacements. The number of yields is checked as a range, 3 to
  // 6, so the test does not fix the exact interval; the short text below must not yield at all.
  const QString longText = QString("a\n").repeated(10000);
  const QString out = ReplaceAll(longText, "\n", "\r\n", [&] { ++yields; });
  EXPECT_EQ(out, QString("a\r\n").repeated(10000));
  EXPECT_GE(yields, 3);
  EXPECT_LE(yields, 6);
  yields = 0;
  EXPECT_EQ(ReplaceAll("x\ny", "\n", "", [&] { ++yields; }), "xy");
  EXPECT_EQ(yields, 0);
}

TEST(AddressText, UnwrapTextJoinsOnlyPlainContinuations) {
  // Twelve times five characters is 60, and trimming takes the last blank, leaving 59. The first
  // case adds an x to make a line of 60.
  const QString line60 = QString("word ").repeated(12).trimmed();  // 59 characters
  // Guards the table below: its cases need a first line long enough to count as wrapped, in
  // contrast to the short line that keeps its break.
  ASSERT_GT(line60.size(), 42);
  struct Wrap {
    const char* what;
    QString in;
    QString out;
  } cases[] = {
      {"plain words join with one space", line60 + "x\r\nplain words follow",
       line60 + "x plain words follow"},
      {"a numbered line keeps its break", line60 + "\r\n1. first point", line60 + "\r\n1. first point"},
      {"an empty line keeps its break", line60 + "\r\n\r\nnext paragraph", line60 + "\r\n\r\nnext paragraph"},
      {"a short line keeps its break", "short line\r\nnext line", "short line\r\nnext line"},
      {"punctuation after the first character keeps the break", line60 + "\r\nA. item",
       line60 + "\r\nA. item"},
      {"blanks before the continuation are passed over", line60 + "\r\n   more text", line60 + " more text"},
      {"trailing blanks go", line60 + "   \r\nmore", line60 + " more"},
      {"the last break of the text stays", line60 + "\r\n", line60 + "\r\n"},
  };
  // The text in what names the rule that failed, since the inputs look much alike.
  for (const Wrap& w : cases) EXPECT_EQ(UnwrapText(w.in), w.out) << w.what;
}

}  // namespace
}  // namespace mailconduit

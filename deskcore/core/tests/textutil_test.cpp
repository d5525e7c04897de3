#include <gtest/gtest.h>

#include <array>

#include "deskcore/textutil.h"
#include "platform/localtime.h"
#include "testsupport/zoneguard.h"

using testsupport::ZoneGuard;

TEST(TextHelpers, LinesAndWords) {
  EXPECT_EQ(IsMultiline("a\r\nb"), 1);
  EXPECT_EQ(IsMultiline("a\nb"), 0);
  QString text = "first\r\nsecond\r\nthird", line;
  GetFirstLine(text, line);
  EXPECT_EQ(line, "first");
  EXPECT_EQ(text, "second\r\nthird");
  text = "single";
  GetFirstLine(text, line);
  EXPECT_EQ(line, "single");
  EXPECT_TRUE(text.isEmpty());

  QString word;
  text = "the quick fox";
  GetLastWord(text, word);
  EXPECT_EQ(word, " fox");
  EXPECT_EQ(text, "the quick");
  text = "fox";
  GetLastWord(text, word);
  EXPECT_EQ(word, "fox");
  EXPECT_TRUE(text.isEmpty());
}

TEST(TextHelpers, CompareStrings) {
  struct Case {
    const char* what;
    const char* text;
    int matchCase, wholeWords, notAtStart;
    int pos;
  } cases[] = {
      {"cat", "concatenate the cat", 0, 1, 0, 16},
      {"cat", "concatenate the cat", 0, 0, 0, 3},
      {"CAT", "concatenate the cat", 1, 0, 0, -1},
      {"Cat", "the Cat sat", 1, 1, 0, 4},
      {"cat", "cat", 0, 1, 0, 0},
      {"cat", "cat", 0, 1, 1, -1},  // not at the start: position 0 is inside a word
      {"cat", "cats cat", 0, 1, 0, 5},
      {"cat", "cat9 cat_", 0, 1, 0, 5},
      {"cat", "(cat)", 0, 1, 0, 1},
      {"dog", "concatenate", 0, 0, 0, -1},
      {"a", "aa a", 0, 1, 0, 3},
  };
  for (const Case& c : cases)
    EXPECT_EQ(CompareStrings(c.what, c.text, c.matchCase, c.wholeWords, c.notAtStart), c.pos)
        << c.what << " in '" << c.text << "'";
}

TEST(IncrDate, KeepsLocalTimeAcrossDaylightSavingChanges) {
  ZoneGuard zone("Europe/Berlin");
  struct Case {
    int y, mo, d, h, mi;
    int days;
    int ey, emo, ed, eh, emi;
  } cases[] = {
      {2026, 3, 28, 0, 0, 2, 2026, 3, 30, 0, 0},  // over the spring-forward day
      {2026, 3, 28, 0, 0, 1, 2026, 3, 29, 0, 0},  // onto it
      {2026, 3, 30, 0, 0, -2, 2026, 3, 28, 0, 0},
      {2026, 10, 24, 0, 0, 2, 2026, 10, 26, 0, 0},  // over the fall-back day
      {2026, 10, 26, 0, 0, -1, 2026, 10, 25, 0, 0},
      // No change lies between: a late evening or an early morning stays where it is.
      {2026, 6, 10, 23, 30, 1, 2026, 6, 11, 23, 30},
      {2026, 6, 10, 1, 0, 1, 2026, 6, 11, 1, 0},
      {2026, 10, 24, 23, 30, 7, 2026, 10, 31, 23, 30},
      {1970, 1, 1, 12, 0, 365, 1971, 1, 1, 12, 0},
  };
  for (const Case& c : cases) {
    platform::TimeValue t = platform::makeLocal(c.y, c.mo, c.d, c.h, c.mi);
    EXPECT_EQ(IncrDate(t, c.days), 1);
    const platform::LocalParts p = platform::splitLocal(t);
    EXPECT_EQ((std::array<int, 5>{p.year, p.month, p.day, p.hour, p.minute}),
              (std::array<int, 5>{c.ey, c.emo, c.ed, c.eh, c.emi}))
        << c.y << "-" << c.mo << "-" << c.d << " " << c.h << ":" << c.mi << " + " << c.days;
  }
}

TEST(IncrDate, HeldWithinTheDesktopRange) {
  ZoneGuard zone("UTC");
  platform::TimeValue t = platform::makeLocal(2031, 12, 30);
  EXPECT_EQ(IncrDate(t, 1), 1);
  EXPECT_EQ(t, platform::makeLocal(2031, 12, 31));
  EXPECT_EQ(IncrDate(t, 1), 0);
  EXPECT_EQ(t, 1956527999);
  t = 3600;
  EXPECT_EQ(IncrDate(t, -1), 0);
  EXPECT_EQ(t, 0);
  t = 86400;
  EXPECT_EQ(IncrDate(t, -1), 1);
  EXPECT_EQ(t, 0);
}

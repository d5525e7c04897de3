#include <gtest/gtest.h>

#include "synclog/synclog.h"

using synclog::formatEntry;

TEST(SyncLogFormat, Conversions) {
  struct Case {
    QString got;
    const char* expected;
  } cases[] = {
      {formatEntry("code = %d \n", {-42}), "code = -42 \n"},
      {formatEntry("[%5d][%-5d][%05d]", {7, 7, 7}), "[    7][7    ][00007]"},
      {formatEntry("%x %X %08X %#x", {255, 255, 0x1234ABu, 255}), "ff FF 001234AB 0xff"},
      {formatEntry("%ld %lu %lld", {1234567890123LL, 4000000000UL, -5LL}), "1234567890123 4000000000 -5"},
      {formatEntry("     %1s = %2ld, %3s = %4ld", {"Desktop", 12L, "Handheld", 10L}),
       "     Desktop = 12, Handheld =   10"},  // printf widths: %4ld pads
      {formatEntry("Conduit '%1s' Error: %2s  (%X)", {QString("Expense"), QByteArray("bad"), 0xFFFF}),
       "Conduit 'Expense' Error: bad  (FFFF)"},
      {formatEntry("%-6s|%6s|%.3s", {"ab", "cd", "abcdef"}), "ab    |    cd|abc"},
      {formatEntry("100%% %c", {65}), "100% A"},
      {formatEntry("%.2f", {3.14159}), "3.14"},
      {formatEntry("caf\xc3\xa9 %s", {"\xc3\xa9t\xc3\xa9"}), "caf\xc3\xa9 \xc3\xa9t\xc3\xa9"},
  };
  for (const Case& c : cases) EXPECT_EQ(c.got, QString::fromUtf8(c.expected));
}

// Whatever the arguments, nothing beyond them is read and nothing breaks.
TEST(SyncLogFormat, MismatchesAndMissingArgumentsAreSafe) {
  struct Case {
    QString got;
    const char* expected;
  } cases[] = {
      {formatEntry("%d and %s", {}), "%d and %s"},  // missing: kept as written
      {formatEntry("%d and %s", {5}), "5 and %s"},
      {formatEntry("%d", {"text"}), "text"},  // another kind: shown as it is
      {formatEntry("%s", {12}), "12"},
      {formatEntry("%n %p %y", {1, 2, 3}), "%n %p %y"},  // unknown conversions stay
      {formatEntry("trailing %", {1}), "trailing %"},
      {formatEntry("one", {1, 2, 3}), "one"},  // extra arguments ignored
      {formatEntry("%#d", {5}), "5"},
  };
  for (const Case& c : cases) EXPECT_EQ(c.got, QString::fromUtf8(c.expected));
  // The width is capped at 255.
  const QString wide = formatEntry("%999999999d|", {1});
  EXPECT_EQ(wide.size(), 256);
  EXPECT_TRUE(wide.endsWith("1|"));
  // A handheld text with conversions in it is an argument and stays as it is.
  EXPECT_EQ(formatEntry("   User is  %s", {"Pat %s%n%d"}), QString("   User is  Pat %s%n%d"));
}

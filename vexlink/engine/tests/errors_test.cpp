// Error texts and lines, and how texts from the handheld are read and shown.
#include <gtest/gtest.h>

#include "vexlink/errors.h"
#include "vexlink/handheldtext.h"

using namespace vexlink;

// Lookup goes by the whole 32-bit code: 0x1004 has a text, while 0x10001004, with the same low
// half, falls back to the unknown text.
TEST(ErrorText, WholeCodesHaveTheirTextsAndOthersAreUnknown) {
  const struct {
    uint32_t code;
    const char* text;
  } cases[] = {
      {0x1004, "Bad remote table."},      {0x4003, "Handheld file not found."},
      {0x4014, "Insufficient space."},    {0x10004405, "Handheld canceled synchronization."},
      {0x10006410, "Connection is lost"}, {0x1000800B, "Failed to provide correct handheld password."},
      {0x1000800C, "Unknown error."},  // has no text of its own
      {0x10001004, "Unknown error."},  // only whole codes count
      {0x12345678, "Unknown error."},
  };
  for (const auto& c : cases)
    EXPECT_EQ(ErrorText(int32_t(c.code)), QString::fromLatin1(c.text)) << std::hex << c.code;
}

// The prefix and the printed digits come from the low half, the text from the whole code. So
// 0x10002003 prints 2003 as a communications error and still says Unknown error.
TEST(ErrorText, TheLineFormFollowsTheLowSixteenBits) {
  EXPECT_EQ(ErrorLine(0x1004), "Conduit Error: Bad remote table.  (1004)");
  EXPECT_EQ(ErrorLine(int32_t(0x10002003)), "Communications Error: Unknown error.  (2003)");
  EXPECT_EQ(ErrorLine(0x4014), "Protocol Error: Insufficient space.  (4014)");
  EXPECT_EQ(ErrorLine(int32_t(0x1000800A)), "Vexlink Error: Insufficient disk space.  (800A)");
  EXPECT_TRUE(stopsOperation(int32_t(0x10006410)));
  EXPECT_FALSE(stopsOperation(0x4014));
}

TEST(HandheldText, FieldsStopAtTheirWidthAndDecodeWindows1252) {
  // Four characters fill the field without a closing zero, so the width alone has to stop the
  // read.
  const char unterminated[4] = {'A', 'B', 'C', 'D'};
  EXPECT_EQ(fieldText(unterminated, sizeof unterminated), "ABCD");
  // Byte 0x80 is the euro sign in Windows-1252; the zero after x hides the y.
  const char euro[8] = {'\x80', ' ', 'x', 0, 'y'};
  EXPECT_EQ(fieldText(euro, sizeof euro), QString::fromUtf8("\u20ac x"));
  EXPECT_EQ(shownText(QStringLiteral("a\nb\tc\x1b")), "a?b?c?");
  EXPECT_TRUE(hasControlCharacter(QStringLiteral("x\ny")));
  EXPECT_FALSE(hasControlCharacter(QStringLiteral("%s%n")));
  char field[6];
  // Six bytes hold five characters and the closing zero.
  setFieldText(field, sizeof field, QStringLiteral("longer than six"));
  EXPECT_STREQ(field, "longe");
}

// The time field of the event dialogs: what typing, A and P, + and - make of the text, in
// a 12-hour and a 24-hour locale.
#include <gtest/gtest.h>

#include <QTest>

#include "calbookstrings.h"
#include "platform/messagebox.h"
#include "testkit.h"
#include "testsupport/messageboxscript.h"
#include "testsupport/zoneguard.h"
#include "timeedit.h"

namespace {

// Types keys into a time field and compares the hour, minutes, text and valid flag it ends up
// with. The table covers plain typing, one locale per row; the separate tests cover the letters,
// the stepping keys, direct parsing and the field without a time. The locale is set before the
// field is built in each test, since it decides between the 12-hour and the 24-hour rules. An hour
// of -1 stands for no time, so the valid flag has to be read along with the numbers.
struct TypingCase {
  const char* locale;
  // Counts in the 12-hour locale: with 8, a typed 7 becomes 19 while 9 stays 9. The 24-hour rows
  // pass the same 8 and 7 stays 7.
  int threshold;
  const char* typed;
  int hour;
  int minutes;
  const char* text;  // null: not checked
  int valid;
};

// Locale-independent text: the time without the locale's formatting is only read back
// where the field kept what was typed.
const TypingCase kTyping[] = {
    // 12-hour: below the threshold an hour is taken as afternoon.
    {"en_US", 8, "7", 19, 0, "7", 1},
    {"en_US", 8, "9", 9, 0, "9", 1},
    {"en_US", 8, "12", 12, 0, "12", 1},
    {"en_US", 8, "13", 13, 30, "1:3", 1},
    {"en_US", 8, "123", 12, 30, "12:3", 1},
    // Minutes round to five; 58 carries into the next hour; too late a time is 23:55.
    {"en_US", 8, "9:42", 9, 40, "9:42", 1},
    {"en_US", 8, "9:43", 9, 45, "9:43", 1},
    {"en_US", 8, "9:58", 10, 0, "9:58", 1},
    // Letters are dropped without a sound; a lone separator empties the field.
    {"en_US", 8, "xq", -1, 0, "", 0},
    {"en_US", 8, ":", -1, 0, "", 0},
    // 24-hour: no afternoon rule; a two-digit hour up to 24 stays whole.
    {"de_DE", 8, "7", 7, 0, "7", 1},
    {"de_DE", 8, "18", 18, 0, "18", 1},
    {"de_DE", 8, "25", 2, 50, "2:5", 1},
};

class TimeEditTyping : public ::testing::TestWithParam<TypingCase> {};

TEST_P(TimeEditTyping, TypedTextGivesTheTime) {
  const TypingCase& c = GetParam();
  testsupport::LocaleGuard locale(c.locale);
  calbook::testkit::PinModuleFonts();
  CTimeEdit edit(c.threshold, 1);
  edit.show();
  QTest::keyClicks(&edit, QString::fromLatin1(c.typed));
  // The minutes in the rows with hour -1 are not compared; without an hour they say nothing.
  if (c.hour >= 0) {
    EXPECT_EQ(edit.m_nHour, c.hour) << c.typed;
    EXPECT_EQ(edit.m_nMinutes, c.minutes) << c.typed;
  } else {
    EXPECT_EQ(edit.m_nHour, -1) << "nothing was read from " << c.typed;
  }
  if (c.text) EXPECT_EQ(edit.GetWindowText(), QString::fromLatin1(c.text));
  EXPECT_EQ(edit.IsValid(), c.valid);
}

INSTANTIATE_TEST_SUITE_P(Cases, TimeEditTyping, ::testing::ValuesIn(kTyping));

TEST(TimeEdit, MorningAndAfternoonInATwelveHourLocale) {
  testsupport::LocaleGuard locale("en_US");
  CTimeEdit edit(8, 1);
  edit.show();
  QTest::keyClicks(&edit, QStringLiteral("123"));
  ASSERT_EQ(edit.m_nHour, 12);
  QTest::keyClicks(&edit, QStringLiteral("a"));
  // Twelve is the special hour: with A it becomes 0, with P it stays 12, though both show as
  // 12:30.
  EXPECT_EQ(edit.m_nHour, 0) << "12:30 in the morning";
  EXPECT_EQ(edit.m_nMinutes, 30);
  EXPECT_EQ(edit.GetWindowText(), QStringLiteral("12:30 AM"));
  EXPECT_TRUE(edit.textCursor().hasSelection()) << "the whole text is selected after A";
  // The whole text is selected at this point, yet P does not replace it as a typed digit would; it
  // turns the half of the day and leaves the digits.
  QTest::keyClicks(&edit, QStringLiteral("p"));
  EXPECT_EQ(edit.m_nHour, 12);
  EXPECT_EQ(edit.GetWindowText(), QStringLiteral("12:30 PM"));
}

TEST(TimeEdit, PlusAndMinusStepAQuarterWithinTheDay) {
  testsupport::LocaleGuard locale("de_DE");
  testsupport::MessageBoxScript boxes;
  CTimeEdit edit(8, 0);
  edit.show();
  edit.SetHourMinute(23, 50, true);
  EXPECT_EQ(edit.GetWindowText(), QStringLiteral("23:50"));
  // A quarter on from 23:50 would be past midnight, so the step is cut to 23:55 and there is no
  // beep. The beep comes when the time is already at the end and cannot move.
  QTest::keyClicks(&edit, QStringLiteral("+"));
  EXPECT_EQ(edit.GetWindowText(), QStringLiteral("23:55"));
  EXPECT_TRUE(boxes.beeps().empty());
  // The equals sign steps forward like the plus sign.
  QTest::keyClicks(&edit, QStringLiteral("="));
  ASSERT_EQ(boxes.beeps().size(), 1u) << "no step past 23:55";
  EXPECT_EQ(boxes.beeps()[0], platform::MB_ICONEXCLAMATION);
  edit.SetHourMinute(9, 50, true);
  QTest::keyClicks(&edit, QStringLiteral(" "));
  EXPECT_EQ(edit.GetWindowText(), QStringLiteral("10:05")) << "a blank steps while no valid time was typed";
  edit.SetHourMinute(0, 10, true);
  QTest::keyClicks(&edit, QStringLiteral("-"));
  EXPECT_EQ(edit.GetWindowText(), QStringLiteral("00:00"));
  QTest::keyClicks(&edit, QStringLiteral("-"));
  // The beeps are a running total over the whole test, so each refusal adds one to the number
  // before.
  EXPECT_EQ(boxes.beeps().size(), 2u) << "no step before 0:00";
  edit.SetHourMinute(-1, 0, false);
  QTest::keyClicks(&edit, QStringLiteral("+"));
  EXPECT_EQ(boxes.beeps().size(), 3u) << "no step without a time";
  QTest::keyClicks(&edit, QStringLiteral("a"));
  EXPECT_EQ(boxes.beeps().size(), 4u) << "A in a 24-hour locale";
}

TEST(TimeEdit, AnImpossibleTimeReadsAsTheLastOfTheDay) {
  testsupport::LocaleGuard locale("en_US");
  CTimeEdit edit(8, 1);
  // The text is set and parsed directly, without going through the keys, so the parser itself has
  // to deal with numbers out of range.
  edit.SetWindowText(QStringLiteral("99:99"));
  edit.ParseTime();
  EXPECT_EQ(edit.m_nHour, 23);
  EXPECT_EQ(edit.m_nMinutes, 55);
  edit.SetWindowText(QStringLiteral("7AM"));
  // With both marks cleared the morning can come only from the A in the text. Without it 7 is
  // below the threshold of 8 and would read as 19.
  edit.m_bMorning = edit.m_bAfternoon = 0;
  edit.ParseTime();
  EXPECT_EQ(edit.GetWindowText(), QStringLiteral("7")) << "digits with A, M or P keep their first digit";
  EXPECT_EQ(edit.m_nHour, 7) << "A marks the morning";
}

TEST(TimeEdit, NoneIsReplacedByWhatIsTyped) {
  testsupport::LocaleGuard locale("en_US");
  calbook::Resources();
  CTimeEdit edit(8, 1);
  edit.show();
  edit.SetNoTime();
  EXPECT_EQ(edit.GetWindowText(), calbook::Text(calbook::IDS_TIME_NONE));
  // The digit takes the place of the whole placeholder text; it is not added to it.
  QTest::keyClicks(&edit, QStringLiteral("9"));
  EXPECT_EQ(edit.GetWindowText(), QStringLiteral("9"));
  EXPECT_EQ(edit.m_nHour, 9);
  EXPECT_EQ(edit.IsValid(), 1);
  QTest::keyClick(&edit, Qt::Key_Backspace);
  EXPECT_EQ(edit.IsValid(), 0) << "Backspace clears the valid flag";
  EXPECT_EQ(edit.GetWindowText(), QString());
  edit.ParseTime();
  // Hour 0 is also midnight, so only the valid flag tells an empty field from a real 0:00.
  EXPECT_EQ(edit.m_nHour, 0) << "an empty field reads as 0:00, not valid";
  EXPECT_EQ(edit.IsValid(), 0);
}

}  // namespace

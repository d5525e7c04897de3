// The small dialogs and helpers of repeating events: the repeat descriptions and
// ordinals, the weekday picker, the Repeating Event and Monthly Repeat questions, Purge
// Events with its cut-off on clock-change days, and Select Time.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QListWidget>
#include <QMouseEvent>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalSpy>
#include <QTest>

#include "calbookstrings.h"
#include "calbookview.h"
#include "deskcore/ui/windowclass.h"
#include "eventitem.h"
#include "module.h"
#include "pickdays.h"
#include "platform/messagebox.h"
#include "purgeeventsdlg.h"
#include "rectables/calbook.h"
#include "repeatscopedlg.h"
#include "repeattext.h"
#include "selecttimedlg.h"
#include "testkit.h"
#include "testsupport/messageboxscript.h"
#include "testsupport/modal.h"
#include "testsupport/render.h"
#include "testsupport/zoneguard.h"
#include "timeedit.h"
#include "windowclasses.h"

using platform::makeLocal;
using platform::TimeValue;

namespace {

// The module's week start for one test.
struct WeekStartScope {
  // The week settings are one module-wide state, so the destructor has to put them back or the
  // next test would inherit this week start. It writes the fixed pair 0, 0 and not the values
  // found on entry, so when nested scopes are used the inner one ends the effect of the outer one
  // too.
  explicit WeekStartScope(int weekStart) { calbook::SetWeekSettings(weekStart, 8); }
  ~WeekStartScope() { calbook::SetWeekSettings(0, 0); }
};

// ------------------------------------------------------------------ texts

TEST(RepeatText, OrdinalsAsGiven) {
  // The last digit picks the suffix except for 11, 12 and 13, which take "th": 21 gives "21st" but
  // 11 gives "11th". Zero is in the table because it must yield a text as well.
  const std::pair<int, const char*> cases[] = {
      {0, "0th"},   {1, "1st"},   {2, "2nd"},   {3, "3rd"},   {4, "4th"},   {11, "11th"}, {12, "12th"},
      {13, "13th"}, {20, "20th"}, {21, "21st"}, {22, "22nd"}, {23, "23rd"}, {31, "31st"}, {99, "99th"},
  };
  for (const auto& [n, text] : cases) EXPECT_EQ(calbook::FormatOrdinal(n), QString::fromLatin1(text)) << n;
}

TEST(RepeatText, PlaceholdersExpandAndUnknownOnesStayWithoutLooping) {
  // A placeholder needs its closing percent sign, so "%EVERY" stays as it is. In "%DAY%DAY.S%" the
  // first match uses up the second percent sign, which leaves "DAY.S%" without an opening one, and
  // the result is "22DAY.S%".
  struct Case {
    const char* in;
    const char* out;
  };
  const Case cases[] = {
      {"%EVERY% and %EVERY.O%", "3 and 3rd"},
      {"%DAY% %DAY.O% %DAY.S%", "22 22nd Tue"},
      // Every %EVERY placeholder is expanded before any %DAY one.
      {"%DAY.S%/%EVERY.O%/%DAY.O%", "Tue/3rd/22nd"},
      // A language library's unknown placeholder is copied and the scan goes on.
      {"%EVERYX% then %EVERY%", "%EVERYX% then 3"},
      {"%DAY.Q% %DAY%", "%DAY.Q% 22"},
      {"%EVERY", "%EVERY"},
      {"%DAY%DAY.S%", "22DAY.S%"},
  };
  for (const Case& c : cases) {
    QString text = QString::fromLatin1(c.in);
    // The text is rewritten in place, so the input has to be a named variable. The values are 3
    // for the %EVERY forms, 22 for %DAY% and %DAY.O%, and "Tue" for %DAY.S%.
    calbook::FormatRepeatText(text, 3, 22, QStringLiteral("Tue"));
    EXPECT_EQ(text, QString::fromLatin1(c.out)) << c.in;
  }
}

// One rule and the sentence expected for it. Kind 1 is daily, 2 weekly, 3 monthly by weekday, 4
// monthly by date, 5 yearly, and 0 means no repeat and gives an empty text. In the mask bit 0 is
// Sunday and bit 6 Saturday: 0x2A has bits 1, 3 and 5, hence Mon, Wed and Fri.
struct DescriptionCase {
  int kind;
  int interval;
  uint8_t mask;
  // Counted from 0 and read for kind 3: 1 is "2nd", 3 is "4th", and 4 reads "last" and not "5th".
  int week;
  // Kinds 3, 4 and 5 take their names and numbers from this date. 12 March 2024 supplies the
  // "Tuesday" in "The 2nd Tuesday", while the "2nd" comes from the week field.
  int y, m, d;  // the start date
  int weekStart;
  const char* text;
};

TEST(RepeatText, DescriptionsOfTheRules) {
  // Day and month names follow the locale, so the English texts below hold only with it fixed.
  testsupport::LocaleGuard locale("en_US");
  const DescriptionCase cases[] = {
      {1, 1, 0, 0, 2024, 3, 12, 0, "Every day"},
      {1, 2, 0, 0, 2024, 3, 12, 0, "Every other day"},
      {1, 3, 0, 0, 2024, 3, 12, 0, "Every 3rd day"},
      {1, 11, 0, 0, 2024, 3, 12, 0, "Every 11th day"},
      {1, 21, 0, 0, 2024, 3, 12, 0, "Every 21st day"},
      {1, 22, 0, 0, 2024, 3, 12, 0, "Every 22nd day"},
      {2, 1, 0x08, 0, 2024, 3, 12, 0, "Every Wednesday"},
      {2, 1, 0x2A, 0, 2024, 3, 12, 0, "Every Mon, Wed, and Fri"},
      {2, 1, 0x14, 0, 2024, 3, 12, 0, "Every Tue, and Thu"},
      {2, 3, 0x14, 0, 2024, 3, 12, 0, "Every 3rd week on Tue, and Thu"},
      {2, 2, 0x54, 0, 2024, 3, 12, 0, "Every other Tue, Thu, and Sat"},
      // Sunday and Saturday: Sunday first in a Sunday week, last in a Monday week.
      {2, 1, 0x41, 0, 2024, 3, 12, 0, "Every Sun, and Sat"},
      {2, 1, 0x41, 0, 2024, 3, 12, 1, "Every Sat, and Sun"},
      {3, 1, 0, 1, 2024, 3, 12, 0, "The 2nd Tuesday of every month"},
      {3, 1, 0, 4, 2024, 3, 29, 0, "The last Friday of every month"},
      {3, 1, 0, 3, 2024, 3, 28, 0, "The 4th Thursday of every month"},
      {3, 2, 0, 0, 2024, 3, 5, 1, "The 1st Tuesday of every other month"},
      {4, 2, 0, 0, 2024, 1, 31, 0, "The 31st of every other month"},
      {4, 5, 0, 0, 2024, 1, 2, 0, "The 2nd of every 5th month"},
      {5, 4, 0, 0, 2024, 3, 5, 0, "March 5 every 4th year"},
      {5, 1, 0, 0, 2024, 3, 5, 0, "March 5 every year"},
      {0, 1, 0, 0, 2024, 3, 5, 0, ""},
  };
  for (const DescriptionCase& c : cases) {
    EXPECT_EQ(
        calbook::DescribeRepeat(c.kind, c.interval, c.mask, c.week, makeLocal(c.y, c.m, c.d), c.weekStart),
        QString::fromLatin1(c.text))
        << c.text;
  }
}

TEST(RepeatText, MonthlyWeekOfADateAndTheFourthThatIsLast) {
  testsupport::ZoneGuard zone("Europe/Berlin");
  // The expected weeks equal (day - 1) / 7 in whole numbers: the 26th gives 25 / 7 = 3. The flag
  // is set for a week of 3 when the same weekday does not come again in that month: 26 March plus
  // 7 is 2 April, so it is set, while 22 March plus 7 is 29 March, so it is not.
  struct Case {
    int y, m, d;
    int week;
    bool ask;
  };
  const Case cases[] = {
      {2024, 3, 5, 0, false},   // 1st Tuesday
      {2024, 3, 19, 2, false},  // 3rd Tuesday
      {2024, 3, 26, 3, true},   // 4th Tuesday, and the last one in March 2024
      {2024, 3, 22, 3, false},  // 4th Friday: a 5th follows on the 29th
      {2024, 3, 29, 4, false},  // 5th Friday: the last
      {2024, 3, 28, 3, true},   // 4th Thursday, the last
      // 4th Friday, the last: seven days later is 1 November in calendar days; in seconds
      // across the autumn change it would be Thursday 31 October, a 5th weekday.
      {2024, 10, 25, 3, true},
  };
  for (const Case& c : cases) {
    // Starts as the opposite of the expected answer, so a call that leaves the flag unwritten
    // fails in the true and in the false cases alike.
    bool ask = !c.ask;
    EXPECT_EQ(calbook::MonthlyWeekOf(makeLocal(c.y, c.m, c.d), &ask), c.week) << c.d;
    EXPECT_EQ(ask, c.ask) << c.d;
  }
}

TEST(RepeatText, UnitLabels) {
  // Intervals 0 and 1 both take the singular. Kinds 3 and 4 share the month words, and kind 0 has
  // no label whatever the interval.
  const struct {
    int kind, interval;
    const char* text;
  } cases[] = {{1, 1, "Day"},   {1, 0, "Day"},    {1, 2, "Days"}, {2, 1, "Week"},  {2, 3, "Weeks"},
               {3, 1, "Month"}, {4, 7, "Months"}, {5, 1, "Year"}, {5, 2, "Years"}, {0, 2, ""}};
  for (const auto& c : cases)
    EXPECT_EQ(calbook::RepeatUnitLabel(c.kind, c.interval), QString::fromLatin1(c.text))
        << c.kind << c.interval;
}

// ------------------------------------------------------------------ the rule model

TEST(RepeatRuleModel, KindsRoundTripThroughTheRecord) {
  testsupport::ZoneGuard zone("Europe/Berlin");
  struct Case {
    int kind, interval;
    uint8_t mask;
    int week;
    TimeValue end;
    // What reads back: the brand (0: no rule), the weekday, day or month fields.
    int brand;
    // What is compared depends on the brand, and the numbers are zero-based where the record's
    // are: Tuesday is 2 with Sunday as 0, and March is 2 with January as 0. The day of the month
    // is the plain 12.
    int field;
  };
  const TimeValue start = makeLocal(2024, 3, 12, 9);  // Tuesday 12 March
  const TimeValue end = makeLocal(2024, 9, 1);
  const Case cases[] = {
      {1, 2, 0, 0, end, 1, 2},                        // daily: the start's weekday
      {2, 1, 0x14, 0, end, 2, 0x14},                  // weekly: the mask
      {3, 1, 0, 1, end, 3, 1},                        // monthly by weekday: the week
      {4, 3, 0, 0, end, 4, 12},                       // monthly by date: the day of the month
      {5, 1, 0, 0, rectables::maxDate(), 5, 2},       // yearly: the month (0 January)
      {2, 1, 0x14, 0, makeLocal(2024, 3, 12), 0, 0},  // an end on the start day: no repeat
      {1, 0, 0, 0, end, 0, 0},                        // interval 0: refused, no rule written
      {2, 100, 0x14, 0, end, 0, 0},                   // interval above 99: refused
      {2, 1, 0x00, 0, end, 0, 0},                     // an empty weekday mask: refused
      {3, 1, 0, 5, end, 0, 0},                        // a week outside 0..4: refused
  };
  for (const Case& c : cases) {
    // A new table and record for each case, so a refused rule cannot be mistaken for one left by
    // the case before.
    rectables::CCalBkTable table;
    auto record = std::make_shared<rectables::CCalBkRecord>(&table);
    table.AppendBlankRecord(*record);
    record->SetDescription(QStringLiteral("series"));
    record->SetStartTime(start);
    record->SetEndTime(start + 3600);
    CEventItem item(&table, record);
    item.m_timeStart = start;
    item.m_timeEnd = start + 3600;
    item.SetRepeatKind(c.kind, start, c.interval, c.end, c.mask, c.week, 1);
    const rectables::CRepeateDayInfo* rule = nullptr;
    // The return code and the pointer are both tested, because a record without a rule is an
    // expected outcome here and the lines below dereference the pointer.
    const bool has = record->GetRepeateInfo(rule) == rectables::RT_OK && rule;
    EXPECT_EQ(has ? rule->GetMyBrand() : 0, c.brand) << c.kind << "/" << c.interval;
    // Refused rules end here: with no rule there is nothing to read back, and the pointer may
    // still be null.
    if (!has || !c.brand) continue;
    EXPECT_EQ(rule->GetInterval(), c.interval);
    // An end date is compared as local midnight of its day, but the "no end" value maxDate() has
    // to come back exactly as given, so it is not passed through localMidnight.
    EXPECT_EQ(rule->GetEndDate(),
              c.end == rectables::maxDate() ? rectables::maxDate() : platform::localMidnight(c.end));
    // -1 is no expected value in the table, so a brand without a branch in the switch would show
    // up as a failure.
    int field = -1;
    // The record hands out a base class pointer, and the brand tells which derived class is behind
    // it. Each class keeps its own field, so the cast has to match the brand.
    switch (c.brand) {
      case 1:
        field = static_cast<const rectables::CDayName*>(rule)->GetDayIndex();
        break;
      case 2:
        field = static_cast<const rectables::CWeekly*>(rule)->GetWeekDays();
        break;
      case 3:
        field = static_cast<const rectables::CDayOfMonth*>(rule)->GetWeekNum();
        break;
      case 4:
        field = static_cast<const rectables::CDateOfMonth*>(rule)->GetDayOfMonth();
        break;
      case 5:
        field = static_cast<const rectables::CDateOfYear*>(rule)->GetMonth();
        break;
    }
    EXPECT_EQ(field, c.field) << "kind " << c.kind;
  }
}

// ------------------------------------------------------------------ weekday picker

TEST(PickDays, MaskConversionBothWeekStarts) {
  // The day mask has Sunday in bit 0 under both week starts, while the display mask has the
  // leftmost cell in bit 0. With a Monday start the bits move down by one and Sunday wraps to the
  // top: 0x41 becomes 0x20 for Saturday plus 0x40 for Sunday, which is 0x60.
  struct Case {
    int weekStart;
    uint16_t mask;
    uint16_t display;
  };
  const Case cases[] = {
      {1, 0x41, 0x60},                   // Sunday and Saturday: the last two cells with a Monday start
      {1, 0x02, 0x01},                   // Monday: the first cell
      {1, 0x01, 0x40},                   // Sunday alone: the last cell
      {1, 0x7F, 0x7F}, {0, 0x41, 0x41},  // a Sunday start keeps the order
      {0, 0x14, 0x14},
  };
  for (const Case& c : cases) {
    WeekStartScope week(c.weekStart);
    CPickDays picker;
    picker.SetDays(c.mask);
    EXPECT_EQ(picker.Selection(), c.display) << std::hex << c.mask;
    // Reading the days back must undo the shift. Callers get the Sunday-based mask they put in,
    // whatever order the cells are shown in.
    EXPECT_EQ(picker.GetDays(), c.mask) << std::hex << c.mask;
  }
}

TEST(PickDays, NamesFollowTheWeekStart) {
  testsupport::LocaleGuard locale("en_US");
  {
    // The inner block ends this scope and its picker before the Monday start is set, so the two
    // week starts never overlap.
    WeekStartScope week(0);
    CPickDays picker;
    EXPECT_EQ(picker.DayNames(), QStringList({"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"}));
  }
  WeekStartScope week(1);
  CPickDays picker;
  EXPECT_EQ(picker.DayNames(), QStringList({"Mon", "Tue", "Wed", "Thu", "Fri", "Sat", "Sun"}));
}

// A picker 2 + 7 x 20 + 5 + 2 pixels wide: cells of 20, the last one 25.
struct ShownPicker {
  ShownPicker() {
    // Two pixels of frame on either side leave 145 for the cells. 145 / 7 is 20 with 5 left over,
    // so there is a remainder for the tests to look at.
    picker.resize(2 + 7 * 20 + 5 + 2, 24);
    picker.show();
    picker.SetDays(0x04);  // Tuesday, the third cell with a Sunday start
  }
  // Sends a press without a release, so the tests that use it show that a day toggles when the
  // button goes down. The default y is half of the 24 pixel height.
  void Press(int x, int y = 12) { QTest::mousePress(&picker, Qt::LeftButton, {}, QPoint(x, y)); }
  // A double click as the window system delivers it: press, release, press, double
  // click, release.
  void DoubleClick(int x) {
    const QPoint at(x, 12);
    for (QEvent::Type type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease, QEvent::MouseButtonPress,
                              QEvent::MouseButtonDblClick, QEvent::MouseButtonRelease}) {
      // Qt's buttons state leaves out the button whose release caused the event, so releases carry
      // NoButton while the presses and the double click carry the left button.
      QMouseEvent event(type, QPointF(at), picker.mapToGlobal(QPointF(at)), Qt::LeftButton,
                        type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton, Qt::NoModifier);
      QApplication::sendEvent(&picker, &event);
    }
  }
  // Declared before the picker on purpose. Members are built in this order and destroyed in
  // reverse, so the Sunday start is in force before the picker is constructed and lasts until it
  // is gone.
  WeekStartScope week{0};
  CPickDays picker;
};

TEST(PickDays, CellGeometryGivesTheRemainderToTheLastCell) {
  ShownPicker p;
  // Cells count from 1, and cell n starts at 2 + 20 * (n - 1): cell 3 at 42, cell 7 at 122. Cell 7
  // would end at 142 but runs on to 147, the inner edge of the right frame.
  const struct {
    int n;
    CRect rect;
  } cases[] = {{1, CRect(2, 2, 22, 22)}, {3, CRect(42, 2, 62, 22)}, {7, CRect(122, 2, 147, 22)}};
  for (const auto& c : cases) {
    CRect cell;
    p.picker.GetCellRect(c.n, cell);
    EXPECT_EQ(cell, c.rect) << c.n;
  }
}

TEST(PickDays, ClicksToggleCellsAndTellTheOwner) {
  ShownPicker p;
  QSignalSpy told(&p.picker, &CPickDays::daysChanged);
  // The cases build on one another, as they share one picker that starts at 0x04. The click at 10
  // adds Sunday and gives 0x05, the one at 50 takes Tuesday away and leaves 0x01, and the one at
  // 145 adds Saturday and gives 0x41. The others must change nothing and send nothing.
  struct Case {
    const char* what;
    int x, y;
    uint16_t after;
    int messages;
  };
  const Case cases[] = {
      {"the first cell", 10, 12, 0x05, 1},
      {"exactly on a separator", 22, 12, 0x05, 0},
      {"in the left frame band", 1, 12, 0x05, 0},
      {"in the right frame band", 147, 12, 0x05, 0},
      {"at the window's right edge", 148, 12, 0x05, 0},
      {"in the top frame band above a cell (height is not tested)", 50, 0, 0x01, 1},
      {"in the remainder of the last cell", 145, 12, 0x41, 1},
  };
  for (const Case& c : cases) {
    // The spy keeps counting across the cases, so the messages of one click are the difference
    // from this count.
    const int before = told.count();
    p.Press(c.x, c.y);
    EXPECT_EQ(p.picker.GetDays(), c.after) << c.what;
    EXPECT_EQ(told.count() - before, c.messages) << c.what;
  }
  // The signal carries the mask as it is after the toggle, in the same Sunday-based form that
  // GetDays returns.
  EXPECT_EQ(told.last().at(0).value<uint8_t>(), 0x41);
}

TEST(PickDays, OnlyDayStaysAndADoubleClickTogglesTwice) {
  ShownPicker p;
  QSignalSpy told(&p.picker, &CPickDays::daysChanged);
  // The only selected day cannot be cleared, by one click or two.
  p.DoubleClick(50);
  EXPECT_EQ(p.picker.GetDays(), 0x04);
  // A refused click must stay silent, or the owner would handle a change that did not happen.
  EXPECT_EQ(told.count(), 0);
  // A fast double click on another day toggles it on and off again: two messages.
  p.Press(70);
  EXPECT_EQ(p.picker.GetDays(), 0x0C);
  told.clear();
  // The sequence holds three events that could count as a press, two presses and the double click,
  // but just two of them may toggle. A third toggle would leave Sunday on and end at 0x0D.
  p.DoubleClick(10);
  EXPECT_EQ(p.picker.GetDays(), 0x0C);
  ASSERT_EQ(told.count(), 2);
  EXPECT_EQ(told.at(0).at(0).value<uint8_t>(), 0x0D);
  EXPECT_EQ(told.at(1).at(0).value<uint8_t>(), 0x0C);
}

TEST(PickDays, RegisteredClassAndPicturesOfBothWeekStarts) {
  testsupport::LocaleGuard locale("en_US");
  calbook::testkit::PinModuleFonts();
  // The picker is made by its class name below, so the name has to be registered first.
  calbook::RegisterWindowClasses();
  for (int start : {0, 1}) {
    WeekStartScope week(start);
    QWidget form;
    // The widget has two owners, this pointer and its parent. It is declared after the form and
    // therefore deleted first, and a deleted QObject takes itself off its parent's list. In the
    // reverse order the form would delete it and the pointer would delete it again.
    std::unique_ptr<QWidget> made(deskcore::ui::CreateWindowOfClass(QStringLiteral("PickDays"), &form));
    auto* picker = qobject_cast<CPickDays*>(made.get());
    ASSERT_NE(picker, nullptr);
    picker->resize(150, 22);
    picker->SetDays(0x41 | 0x08);  // Sunday, Wednesday, Saturday
    const QImage image =
        testsupport::renderWidget(picker, start == 0 ? QStringLiteral("calbook_pickdays_sunday")
                                                     : QStringLiteral("calbook_pickdays_monday"));
    ASSERT_FALSE(image.isNull());
    const QColor highlight = picker->palette().color(QPalette::Highlight);
    const QColor base = picker->palette().color(QPalette::Base);
    CRect cell;
    auto colourAt = [&](int n) {
      picker->GetCellRect(n, cell);
      // Three pixels in from the left avoids the cell's left edge column, where the black
      // separator is drawn, so the sample shows the background.
      return image.pixelColor(cell.left + 3, cell.top + 2);
    };
    // Selected cells: 1, 4, 7 with a Sunday start; 3, 6, 7 with a Monday start.
    const std::vector<int> selected = start == 0 ? std::vector<int>{1, 4, 7} : std::vector<int>{3, 6, 7};
    for (int n = 1; n <= 7; ++n) {
      const bool on = std::find(selected.begin(), selected.end(), n) != selected.end();
      EXPECT_EQ(colourAt(n), on ? highlight : base) << "start " << start << " cell " << n;
    }
    // A black separator between the first two cells.
    picker->GetCellRect(2, cell);
    EXPECT_EQ(image.pixelColor(cell.left, cell.top + 5), QColor(Qt::black));
  }
}

// ------------------------------------------------------------------ Repeating Event

TEST(RepeatScopeDlg, AnswersOfEachWayOut) {
  struct Case {
    const char* how;
    std::function<void(QWidget*)> act;
    int result;
  };
  // Builds the action that clicks the control with a given id. The inner lambda copies the id
  // because it runs later, inside the modal loop, when this call has long returned.
  auto click = [](int id) {
    return [id](QWidget* modal) {
      auto* button = qobject_cast<QPushButton*>(platform::findControl(modal, id));
      ASSERT_NE(button, nullptr);
      QTest::mouseClick(button, Qt::LeftButton);
    };
  };
  const Case cases[] = {
      {"All", click(CRepeatScopeDlg::kAllId), CRepeatScopeDlg::kAllId},
      {"Current", click(CRepeatScopeDlg::kCurrentId), CRepeatScopeDlg::kCurrentId},
      {"Cancel", click(platform::IDCANCEL), platform::IDCANCEL},
      {"Escape", [](QWidget* m) { QTest::keyClick(m, Qt::Key_Escape); }, platform::IDCANCEL},
      {"the close box", [](QWidget* m) { m->close(); }, platform::IDCANCEL},
      {"Enter (All is the default)", [](QWidget* m) { QTest::keyClick(m, Qt::Key_Return); },
       CRepeatScopeDlg::kAllId},
  };
  for (const Case& c : cases) {
    CRepeatScopeDlg dialog(calbook::IDS_ASK_APPLY_CHANGES, 0);
    // Has to be set up before DoModal, which does not return until the dialog closes. The action
    // runs while the dialog is open and is what closes it.
    testsupport::onNextModal(c.act);
    EXPECT_EQ(dialog.DoModal(), c.result) << c.how;
  }
}

TEST(RepeatScopeDlg, QuestionsAndDisabledAll) {
  const std::pair<uint32_t, const char*> questions[] = {
      {6547, "Apply the changes to the current event only or to all occurrences?"},
      {6549, "Change the alarm for the current event only or for all occurrences?"},
      {6546, "Attach the note to the current event only or to all occurrences?"},
      {6545, "Delete the note from the current event only or from all occurrences?"},
      {6551, "Change the note for the current event only or for all occurrences?"},
  };
  for (const auto& [id, text] : questions) {
    CRepeatScopeDlg dialog(id, 0);
    // Create builds the controls without entering a modal loop, so texts and states can be read
    // directly.
    ASSERT_TRUE(dialog.Create());
    EXPECT_EQ(dialog.item<QLabel>(CRepeatScopeDlg::kMessageId)->text(), QString::fromLatin1(text));
    EXPECT_TRUE(dialog.item<QPushButton>(CRepeatScopeDlg::kAllId)->isEnabled());
  }
  // The second argument is 1 here and 0 above. It is what disables All, and NotifyFlag gives it
  // back unchanged.
  CRepeatScopeDlg disabled(calbook::IDS_ASK_APPLY_CHANGES, 1);
  ASSERT_TRUE(disabled.Create());
  EXPECT_FALSE(disabled.item<QPushButton>(CRepeatScopeDlg::kAllId)->isEnabled());
  EXPECT_EQ(disabled.NotifyFlag(), 1);
  EXPECT_EQ(disabled.NotifyValue(), 0);
  testsupport::renderWidget(&disabled, QStringLiteral("calbook_repeating_event"));
}

TEST(MonthlyRepeatDlg, EscapeAnswersFourthWeekAndOkReadsTheChoice) {
  {
    CMonthlyRepeatDlg dialog;
    testsupport::onNextModal([](QWidget* m) {
      // The last week is chosen before Escape, so the 0 expected afterwards shows that a cancelled
      // dialog does not take over the marked button.
      platform::findControl<QRadioButton>(m, CMonthlyRepeatDlg::kLastId)->click();
      QTest::keyClick(m, Qt::Key_Escape);
    });
    dialog.DoModal();
    EXPECT_EQ(dialog.m_nChoice, 0) << "Escape counts as the 4th week";
  }
  CMonthlyRepeatDlg dialog;
  testsupport::onNextModal([](QWidget* m) {
    platform::findControl<QRadioButton>(m, CMonthlyRepeatDlg::kLastId)->click();
    testsupport::renderWidget(m, QStringLiteral("calbook_monthly_repeat"));
    QTest::mouseClick(platform::findControl<QPushButton>(m, platform::IDOK), Qt::LeftButton);
  });
  EXPECT_EQ(dialog.DoModal(), platform::IDOK);
  // 1 stands for the last week and 0 for the 4th.
  EXPECT_EQ(dialog.m_nChoice, 1);
}

// ------------------------------------------------------------------ Purge Events

TEST(PurgeEventsDlg, AgesArchiveBoxAndHiddenBox) {
  CPurgeEventsDlg dialog;
  // The members are set before DoModal and fill the controls when the dialog opens. On OK the
  // controls are read back into them, so the caller looks at the members after the call.
  dialog.m_bArchive = 1;
  testsupport::onNextModal([](QWidget* m) {
    auto* ages = platform::findControl<QComboBox>(m, CPurgeEventsDlg::kAgeListId);
    EXPECT_EQ(ages->count(), 4);
    EXPECT_EQ(ages->currentIndex(), 0);
    EXPECT_EQ(ages->itemText(3), QStringLiteral("1 Month"));
    auto* box = platform::findControl<QCheckBox>(m, CPurgeEventsDlg::kArchiveId);
    EXPECT_TRUE(box->isVisible());
    EXPECT_TRUE(box->isChecked());
    // Both controls are moved off their opening values, the index from 0 to 3 and the box from
    // checked to unchecked, so members that were not read back would fail the checks below.
    ages->setCurrentIndex(3);
    box->setChecked(false);
    testsupport::renderWidget(m, QStringLiteral("calbook_purge_events"));
    QTest::keyClick(m, Qt::Key_Return);
  });
  EXPECT_EQ(dialog.DoModal(), platform::IDOK);
  EXPECT_EQ(dialog.m_nAgeIndex, 3);
  EXPECT_EQ(dialog.m_bArchive, 0);

  // While an archive is shown there is no box, and the preset comes back untouched.
  CPurgeEventsDlg hidden;
  hidden.m_bArchive = 1;
  hidden.m_bHideArchive = 1;
  testsupport::onNextModal([](QWidget* m) {
    // The control still exists and can be found by its id; it is just not visible.
    EXPECT_FALSE(platform::findControl<QCheckBox>(m, CPurgeEventsDlg::kArchiveId)->isVisible());
    QTest::keyClick(m, Qt::Key_Return);
  });
  EXPECT_EQ(hidden.DoModal(), platform::IDOK);
  EXPECT_EQ(hidden.m_nAgeIndex, 0);
}

TEST(Purge, CutoffIsTheLastSecondOfTheDayAlsoOnClockChangeDays) {
  testsupport::ZoneGuard zone("Europe/Berlin");
  struct Case {
    int y, m, d;  // today
    // An index into the age list, not a number of days: 0 goes back 7 days, 1 goes back 14 and 3
    // goes back 28.
    int age;
    int cy, cm, cd;  // the cut-off day
  };
  const Case cases[] = {
      {2024, 4, 28, 3, 2024, 3, 31},    // 28 days back is the 23-hour day of the spring change
      {2024, 11, 24, 3, 2024, 10, 27},  // the 25-hour day of the autumn change
      {2024, 3, 19, 0, 2024, 3, 12},
      {2024, 4, 7, 1, 2024, 3, 24},
  };
  for (const Case& c : cases) {
    const TimeValue cutoff = calbook::PurgeCutoff(makeLocal(c.y, c.m, c.d, 15, 20), c.age);
    // The cut-off has to be found by calendar, not by adding 86399 seconds to midnight. On 31
    // March, with 23 hours, that sum would give 00:59:59 on 1 April; on 27 October, with 25 hours,
    // it would give 22:59:59 and miss the last hour. The 15:20 of today plays no part.
    EXPECT_EQ(cutoff, makeLocal(c.cy, c.cm, c.cd, 23, 59, 59)) << c.cd;
  }
}

TEST(Purge, SeriesKeptWhileAnOccurrenceIsLeftAndSinglesByTheCutoff) {
  testsupport::ZoneGuard zone("Europe/Berlin");
  rectables::CCalBkTable table;
  // Appends one event of an hour and returns its record, so a rule can be added afterwards and the
  // event found again by its offset.
  auto add = [&](const char* text, TimeValue start) {
    auto record = std::make_shared<rectables::CCalBkRecord>(&table);
    table.AppendBlankRecord(*record);
    record->SetDescription(QString::fromLatin1(text));
    record->SetStartTime(start);
    record->SetEndTime(start + 3600);
    record->SetStatus(rectables::RS_NONE);
    return record;
  };
  // Today 28 April 2024; "1 Month" cuts at the end of Sunday 31 March, the day the clocks
  // go forward (a 23-hour day).
  const TimeValue today = makeLocal(2024, 4, 28, 10);
  const TimeValue cutoff = calbook::PurgeCutoff(today, 3);
  // Starts before the cut-off but ends at 00:59 on 1 April, after it. It is expected to go, so for
  // a single event the start decides and not the end.
  auto lastMinute = add("last minute of the cut-off day", makeLocal(2024, 3, 31, 23, 59));
  auto nextDay = add("first minute after it", makeLocal(2024, 4, 1, 0, 0));
  // A weekly series whose only later occurrence is an exception... of its own: the
  // exception still counts as an occurrence, so the series stays.
  auto withException = add("ends with an exception", makeLocal(2024, 3, 3, 9));
  // Mask 0x01 is Sunday, and 3 March 2024 is one. The series runs through 31 March and has 7
  // April, its end date, as the one date after the cut-off.
  withException->SetRepWeekly(rectables::CWeekly(0x01, 1, makeLocal(2024, 4, 7), 0));
  withException->AddException(makeLocal(2024, 4, 7));
  // A daily series that ends on the cut-off day: nothing is left after it.
  auto endsOnCutoff = add("ends on the cut-off day", makeLocal(2024, 3, 20, 9));
  endsOnCutoff->SetRepDaily(rectables::CDayName(platform::splitLocal(makeLocal(2024, 3, 20)).weekday, 1,
                                                makeLocal(2024, 3, 31), 0));
  // Its final occurrence is on 1 April at 7:00, a few hours past the cut-off, and that one is
  // enough to keep the whole series.
  auto endsAfter = add("ends the day after", makeLocal(2024, 3, 20, 7));
  endsAfter->SetRepDaily(
      rectables::CDayName(platform::splitLocal(makeLocal(2024, 3, 20)).weekday, 1, makeLocal(2024, 4, 1), 0));
  ASSERT_TRUE(calbook::PurgeEventsBefore(&table, cutoff, today, false));
  const struct {
    std::shared_ptr<rectables::CCalBkRecord> record;
    bool deleted;
  } expected[] = {
      {lastMinute, true}, {nextDay, false}, {withException, false}, {endsOnCutoff, true}, {endsAfter, false}};
  for (const auto& e : expected) {
    rectables::CCalBkRecord again(&table);
    rectables::CCalBkIterator it(&table);
    // The event is read afresh from the table by its offset, since the held record need not show
    // what the purge did. A purged event can still be fetched this way: it is marked as deleted,
    // so the flag is checked and not a failed lookup.
    ASSERT_EQ(it.GetAt(again, e.record->GetOffset()), rectables::RT_OK);
    EXPECT_EQ(again.IsDeleted() != 0, e.deleted) << again.GetDescription().toStdString();
  }
}

// ------------------------------------------------------------------ Select Time

// The dialog shown without waiting, with the module's texts and a locale.
struct SelectTime {
  SelectTime(const char* localeName, int sh, int sm, int eh, int em, int dayStart = 8)
      : locale(localeName), dialog(sh, sm, eh, em, dayStart) {
    // A constructor cannot use the ASSERT macros, because they return a value-less result from the
    // function, so a failed Create is reported with EXPECT.
    EXPECT_TRUE(dialog.Create());
  }
  QListWidget* hours() const { return dialog.item<QListWidget>(CSelectTimeDlg::kHourListId); }
  QListWidget* minutes() const { return dialog.item<QListWidget>(CSelectTimeDlg::kMinuteListId); }
  void Hour(int h) { hours()->setCurrentRow(h); }
  // The list has a row for every five minutes, so minute 50 is row 10. Pass multiples of five;
  // others are rounded down to the row before.
  void Minute(int m) { minutes()->setCurrentRow(m / 5); }
  void Target(int id) { QTest::mouseClick(dialog.item<QRadioButton>(id), Qt::LeftButton); }
  QString Times() const {
    // A negative hour marks a field without a time. Minutes are padded to two digits and hours are
    // not, which gives texts such as "9:00".
    auto t = [](const CTimeEdit* f) {
      return f->m_nHour < 0
                 ? QStringLiteral("none")
                 : QStringLiteral("%1:%2").arg(f->m_nHour).arg(f->m_nMinutes, 2, 10, QLatin1Char('0'));
    };
    return t(dialog.StartField()) + "-" + t(dialog.EndField());
  }
  // Stands before the dialog so that the locale is already set when the dialog is constructed and
  // formats its texts.
  testsupport::LocaleGuard locale;
  CSelectTimeDlg dialog;
};

TEST(SelectTimeDlg, EdgeCases) {
  struct Case {
    const char* what;
    int sh, sm, eh, em;
    std::function<void(SelectTime&)> act;
    const char* times;
  };
  // Moving the start keeps the length: 9:30-11:15 is 1:45, so 10:30 ends at 12:15. An end of 23:55
  // counts as midnight, so 10:00-23:55 is 14 hours: from 9:00 that ends at 23:00, while from 14:00
  // it would pass midnight and is held at 23:55. Without a time, the first hour picked sets a
  // length of one hour, with the same limit.
  const Case cases[] = {
      {"no time, hour 9", -1, -1, -1, -1, [](SelectTime& s) { s.Hour(9); }, "9:00-10:00"},
      {"no time, hour 23", -1, -1, -1, -1, [](SelectTime& s) { s.Hour(23); }, "23:00-23:55"},
      {"start hour 10 keeps the length", 9, 30, 11, 15, [](SelectTime& s) { s.Hour(10); }, "10:30-12:15"},
      {"then minute 50", 9, 30, 11, 15,
       [](SelectTime& s) {
         s.Hour(10);
         // The hour has already made it 10:30-12:15, and the minute then moves both ends by
         // another 20.
         s.Minute(50);
       },
       "10:50-12:35"},
      {"23:55 is the end of the day", 10, 0, 23, 55, [](SelectTime& s) { s.Hour(9); }, "9:00-23:00"},
      {"clamped at 23:55", 10, 0, 23, 55, [](SelectTime& s) { s.Hour(14); }, "14:00-23:55"},
      {"end hour before the start is refused", 14, 20, 15, 10,
       [](SelectTime& s) {
         s.Target(CSelectTimeDlg::kEndRadioId);
         s.Hour(13);
         // The refused pick must also be undone in the list, or the highlight would show 13 while
         // the field still says 15:10.
         EXPECT_EQ(CSelectTimeDlg::SelectedRow(s.hours()), 15);
       },
       "14:20-15:10"},
      {"end hour of the start takes the later minute", 14, 20, 15, 10,
       [](SelectTime& s) {
         s.Target(CSelectTimeDlg::kEndRadioId);
         // Hour 14 with the old minute 10 would end before the 14:20 start, so the end takes the
         // start's minute and the event has no length.
         s.Hour(14);
       },
       "14:20-14:20"},
      {"end minute before the start's goes back", 14, 20, 15, 10,
       [](SelectTime& s) {
         s.Target(CSelectTimeDlg::kEndRadioId);
         s.Hour(14);
         s.Minute(5);
         // 14:05 would lie before the start, so the highlight returns to row 4, which is minute
         // 20.
         EXPECT_EQ(CSelectTimeDlg::SelectedRow(s.minutes()), 4);
       },
       "14:20-14:20"},
      {"end with no time, hour 1", -1, -1, -1, -1,
       [](SelectTime& s) {
         s.Target(CSelectTimeDlg::kEndRadioId);
         // Picking an end when there is no time yet also sets the start, to 0:00.
         s.Hour(1);
       },
       "0:00-1:00"},
      {"end with no time, hour 0", -1, -1, -1, -1,
       [](SelectTime& s) {
         s.Target(CSelectTimeDlg::kEndRadioId);
         s.Hour(0);
       },
       "0:00-0:00"},
      {"No Time clears both", 9, 0, 10, 0,
       [](SelectTime& s) {
         QTest::mouseClick(s.dialog.item<QPushButton>(CSelectTimeDlg::kNoTimeId), Qt::LeftButton);
         // -1 means no row is highlighted: clearing the times clears the lists with them.
         EXPECT_EQ(CSelectTimeDlg::SelectedRow(s.hours()), -1);
         EXPECT_EQ(s.dialog.StartField()->GetWindowText(), QStringLiteral("None"));
       },
       "none-none"},
  };
  for (const Case& c : cases) {
    SelectTime s("de_DE", c.sh, c.sm, c.eh, c.em);
    c.act(s);
    EXPECT_EQ(s.Times(), QString::fromLatin1(c.times)) << c.what;
  }
}

TEST(SelectTimeDlg, MinuteBeforeAnyHourBeepsAndOpeningSelection) {
  {
    SelectTime s("de_DE", -1, -1, -1, -1);
    EXPECT_EQ(CSelectTimeDlg::SelectedRow(s.hours()), -1);
    EXPECT_EQ(s.dialog.StartField()->GetWindowText(), QStringLiteral("None"));
    EXPECT_EQ(s.dialog.EndField()->GetWindowText(), QStringLiteral("None"));
    // Created just before the pick, so the one beep counted belongs to the minute.
    testsupport::MessageBoxScript boxes;
    s.Minute(15);
    EXPECT_EQ(boxes.beeps().size(), 1u);
    EXPECT_EQ(CSelectTimeDlg::SelectedRow(s.minutes()), -1);
    EXPECT_EQ(s.Times(), QStringLiteral("none-none"));
  }
  // A start at hour 0 opens with the work-day hour highlighted; the field keeps 0:15.
  SelectTime midnight("de_DE", 0, 15, 1, 0, 8);
  // The highlight is for show on opening and is not written to the field, so the hour list stands
  // at 8 while the start is still 0:15. The minute list does follow the start: row 3 is minute 15.
  EXPECT_EQ(CSelectTimeDlg::SelectedRow(midnight.hours()), 8);
  EXPECT_EQ(CSelectTimeDlg::SelectedRow(midnight.minutes()), 3);
  EXPECT_EQ(midnight.Times(), QStringLiteral("0:15-1:00"));
}

TEST(SelectTimeDlg, HourListsOfBothClocksAndThePicture) {
  SelectTime twelve("en_US", 9, 0, 10, 30);
  QStringList rows;
  for (int i = 0; i < twelve.hours()->count(); ++i) rows << twelve.hours()->item(i)->text();
  // The 12-hour list still has 24 rows, so the row number stays the hour of the day. Just rows 0
  // and 12 carry a letter to tell the halves apart.
  EXPECT_EQ(rows, QStringList({"12a", "1", "2", "3", "4", "5", "6", "7", "8", "9", "10", "11",
                               "12p", "1", "2", "3", "4", "5", "6", "7", "8", "9", "10", "11"}));
  EXPECT_EQ(twelve.minutes()->count(), 12);
  EXPECT_EQ(twelve.minutes()->item(11)->text(), QStringLiteral("55"));
  testsupport::renderWidget(&twelve.dialog, QStringLiteral("calbook_select_time"));
  SelectTime twentyFour("de_DE", 9, 0, 10, 30);
  EXPECT_EQ(twentyFour.hours()->item(0)->text(), QStringLiteral("00"));
  EXPECT_EQ(twentyFour.hours()->item(23)->text(), QStringLiteral("23"));
}

TEST(SelectTimeDlg, TargetByFieldPressAndAltKeys) {
  SelectTime s("de_DE", 9, 30, 11, 15);
  s.dialog.activateWindow();
  // Keyboard shortcuts are matched for the active window, so the Alt keys below need the
  // activation to have taken place.
  ASSERT_TRUE(QTest::qWaitForWindowActive(&s.dialog));
  // The field is a scroll area, whose mouse events arrive at its viewport, so the click goes
  // there.
  QTest::mouseClick(s.dialog.EndField()->viewport(), Qt::LeftButton);
  EXPECT_EQ(s.dialog.Target(), 1);
  EXPECT_TRUE(s.dialog.item<QRadioButton>(CSelectTimeDlg::kEndRadioId)->isChecked());
  // Changing the target reloads both lists from that field: 11:15 is row 11 and row 3.
  EXPECT_EQ(CSelectTimeDlg::SelectedRow(s.hours()), 11);
  EXPECT_EQ(CSelectTimeDlg::SelectedRow(s.minutes()), 3);
  // Alt with the labels' letters clicks the radio buttons.
  QSignalSpy startClicked(s.dialog.item<QRadioButton>(CSelectTimeDlg::kStartRadioId), &QRadioButton::clicked);
  QTest::keyClick(s.hours(), Qt::Key_S, Qt::AltModifier);
  // The click may come during keyClick or later from the event loop. Waiting alone would miss a
  // signal already sent and time out, so the count is looked at first.
  ASSERT_TRUE(startClicked.count() > 0 || startClicked.wait());
  EXPECT_EQ(s.dialog.Target(), 0);
  EXPECT_EQ(CSelectTimeDlg::SelectedRow(s.hours()), 9);
  QSignalSpy endClicked(s.dialog.item<QRadioButton>(CSelectTimeDlg::kEndRadioId), &QRadioButton::clicked);
  QTest::keyClick(s.hours(), Qt::Key_E, Qt::AltModifier);
  ASSERT_TRUE(endClicked.count() > 0 || endClicked.wait());
  EXPECT_EQ(s.dialog.Target(), 1);
  // The fields only show: a typed character beeps.
  testsupport::MessageBoxScript boxes;
  const QString shown = s.dialog.StartField()->GetWindowText();
  QTest::keyClick(s.dialog.StartField(), Qt::Key_5);
  EXPECT_EQ(boxes.beeps().size(), 1u);
  EXPECT_EQ(s.dialog.StartField()->GetWindowText(), shown);
  // The stored hour is checked as well as the text, since a typed 5 could change one without the
  // other.
  EXPECT_EQ(s.dialog.StartField()->m_nHour, 9);
}

}  // namespace

// Pictures of the time grid and the date header, rendered into the test artefact folder,
// with the checks of what must show.
#include <gtest/gtest.h>

#include <QImage>

#include "dateheader.h"
#include "gridtest.h"
#include "testsupport/messageboxscript.h"
#include "testsupport/render.h"

using namespace gridtest;

namespace {

// Pixels of a colour inside a rectangle of the picture.
int CountColour(const QImage& image, const QRect& area, QRgb colour) {
  int n = 0;
  // Clipping keeps pixel() within the image, so a box partly scrolled out counts only its visible
  // part, and one wholly outside gives 0. The comparison masks off the alpha byte.
  const QRect r = area.intersected(image.rect());
  // QRect's bottom() and right() are the last pixels inside the rectangle, hence the <= in both
  // loops.
  for (int y = r.top(); y <= r.bottom(); ++y)
    for (int x = r.left(); x <= r.right(); ++x) n += (image.pixel(x, y) & 0xFFFFFF) == (colour & 0xFFFFFF);
  return n;
}

// The heading above a column, drawn in by one pixel on every side so that border lines are not
// counted. A column from 100 to 180 gives x 101 and width 78.
QRect Heading(const CEventGrid* grid, const CDayColumn* column) {
  return QRect(column->Rect().left + 1, 1, column->Rect().Width() - 2, grid->HeadingHeight() - 2);
}

}  // namespace

TEST(Pictures, AWeekWithOverlapsUntimedLinesAndASelectedBox) {
  ShownWeek week;
  CEventGrid* grid = week.grid();
  // Three events that end together at 12:00 and start at 9:00, 10:00 and 11:00, so from 11:00 on
  // they all overlap.
  week.Add("Design review", makeLocal(2024, 3, 12, 9), makeLocal(2024, 3, 12, 12));
  week.Add("Coffee with Ana", makeLocal(2024, 3, 12, 10), makeLocal(2024, 3, 12, 12));
  week.Add("Call", makeLocal(2024, 3, 12, 11), makeLocal(2024, 3, 12, 12));
  week.Add("Conference", makeLocal(2024, 3, 13), makeLocal(2024, 3, 13), true);
  week.Add("Birthday", makeLocal(2024, 3, 13), makeLocal(2024, 3, 13), true);
  // This event gets an alarm, a note and a repeat so that its box has the icons checked after
  // rendering.
  auto marked = week.Add("Dentist", makeLocal(2024, 3, 14, 14), makeLocal(2024, 3, 14, 15, 30));
  marked->SetAlarm(1);
  marked->SetAlarmAdvance(15);
  marked->SetPrivate(1);
  marked->SetNote(QStringLiteral("Bring the card"));
  marked->SetRepWeekly(rectables::CWeekly(0x10, 2, rectables::maxDate(), 1));
  week.Add("Late", makeLocal(2024, 3, 15, 23, 40), makeLocal(2024, 3, 15, 23, 55));
  // The setters above change the record after Add, so the reload has to follow them for the boxes
  // to show the changes.
  week.Reload();
  EXPECT_EQ(grid->UntimedLines(), 2) << "a second untimed event on a day adds a line";
  CEventItem* dentist = week.Box("Dentist");
  ASSERT_NE(dentist, nullptr);
  // The box must be in view before the picture is taken, because CountColour sees only what lies
  // inside the image.
  grid->ScrollIntoView(&dentist->m_rect, false);
  grid->SelectEvent(dentist, CEventGrid::kSelect | CEventGrid::kRepaint);
  grid->OnVScroll(SB_BY_PIXELS, -2 * grid->SlotHeight());
  const QImage image =
      testsupport::renderWidget(grid, QStringLiteral("calbook_week_overlaps_untimed_selected"));
  ASSERT_FALSE(image.isNull());
  // The selected box: its darker bar and its icons.
  dentist = week.Box("Dentist");
  // A lower bound and not an exact count, as the bar's length follows the height of the box.
  EXPECT_GT(CountColour(image, dentist->m_rect.ToQRect(), qRgb(128, 128, 128)), 20);
  EXPECT_FALSE(dentist->m_rectAlarm.IsRectEmpty());
  EXPECT_FALSE(dentist->m_rectRepeat.IsRectEmpty());
  EXPECT_FALSE(dentist->m_rectNote.IsRectEmpty());
  // Boxes that are not selected have the light bar.
  const CEventItem* call = week.Box("Call");
  EXPECT_GT(CountColour(image, call->m_rect.ToQRect(), qRgb(192, 192, 192)), 20);
}

TEST(Pictures, TheSpringForwardWeekOf2024) {
  ShownWeek week;
  // Shows 25 to 31 March. The week starts on Monday, so the Sunday on which the clocks change is
  // column 6.
  week.fixture->ShowWeek(2024, 3, 27);
  // The series starts a week before the one shown, so the boxes come from the repeat and not from
  // the first date. From 1:00 to 4:00 it spans the hour from 2:00 to 3:00 that is skipped on 31
  // March.
  auto daily = week.Add("Night shift", makeLocal(2024, 3, 20, 1, 0), makeLocal(2024, 3, 20, 4, 0));
  daily->SetRepDaily(rectables::CDayName(3, 1, rectables::maxDate(), 1));
  week.Add("Clocks go forward", makeLocal(2024, 3, 31), makeLocal(2024, 3, 31), true);
  week.Reload();
  // Scrolls far back, so that the hours after midnight are in the picture.
  week.grid()->OnVScroll(SB_BY_PIXELS, -10000);
  EXPECT_EQ(week.Boxes("Night shift"), 7);
  // On the short day the box still starts at 1:00 and ends at 4:00.
  const CEventItem* sunday = nullptr;
  // The seven boxes share one description, so Sunday's is found by its column.
  for (const auto& item : week.grid()->Items())
    if (item->m_pColumn == week.column(6) && item->GetDescription() == QLatin1String("Night shift"))
      sunday = item.get();
  ASSERT_NE(sunday, nullptr);
  // Boxes follow the clock, not elapsed time. On 31 March 4:00 is only three hours after midnight,
  // so a box placed by elapsed seconds would end at the 3:00 line and miss the bottom checked
  // next.
  EXPECT_EQ(sunday->m_rect.top, week.Box("Night shift")->m_rect.top);
  EXPECT_EQ(sunday->m_rect.bottom, week.Box("Night shift")->m_rect.bottom);
  const QImage image =
      testsupport::renderWidget(week.grid(), QStringLiteral("calbook_week_spring_forward_2024"));
  EXPECT_FALSE(image.isNull());
}

TEST(Pictures, TheFirstWeekOf1970ShowsItsEarlierDaysDisabled) {
  ShownWeek week;
  // 1 January 1970 was a Thursday, so it stands in column 3 with three days of 1969 before it.
  week.fixture->ShowWeek(1970, 1, 1);
  week.Add("New Year", makeLocal(1970, 1, 1, 10), makeLocal(1970, 1, 1, 11));
  week.Reload();
  CEventGrid* grid = week.grid();
  // Monday 29 December 1969 to Wednesday 31 December: disabled.
  EXPECT_FALSE(week.column(0)->IsEnabled());
  EXPECT_FALSE(week.column(2)->IsEnabled());
  EXPECT_TRUE(week.column(3)->IsEnabled());
  EXPECT_EQ(week.Boxes("New Year"), 1);
  const QImage image = testsupport::renderWidget(grid, QStringLiteral("calbook_week_1970"));
  ASSERT_FALSE(image.isNull());
  EXPECT_GT(CountColour(image, Heading(grid, week.column(0)), qRgb(255, 0, 0)), 10) << "red hatch";
  EXPECT_EQ(CountColour(image, Heading(grid, week.column(4)), qRgb(255, 0, 0)), 0);
  // A click on a disabled day beeps and makes nothing.
  testsupport::MessageBoxScript boxes;
  // Column 1 is Tuesday 30 December. The second click on the same spot must not start an event
  // either.
  Click(grid, week.At(1, 12, 0));
  Click(grid, week.At(1, 12, 0));
  EXPECT_GE(boxes.beeps().size(), 1u);
  EXPECT_EQ(grid->SelectedEvent(), nullptr);
}

TEST(Pictures, TheThreeDateHeaders) {
  testsupport::ZoneGuard zone("Europe/Berlin");
  testsupport::LocaleGuard locale("en_US");
  calbook::testkit::PinModuleFonts();
  // The headers are built without a ShownWeek, so the test sets zone, locale, fonts and week
  // settings itself. The week settings outlast the test's objects and are set to 0, 0 at the end.
  calbook::SetWeekSettings(1, 8);
  // Read after the zone guard is in place, so that "today" is the date in Berlin.
  const platform::LocalParts today = platform::splitLocal(platform::currentTime());
  struct Header {
    unsigned style;
    int y, m, d;
    // Handed to SetHeaderDate as it stands; it also selects which colour check applies.
    int today;
    const char* name;
  };
  const Header headers[] = {
      {CDateHeader::kDayStyle, today.year, today.month, today.day, 1, "calbook_dateheader_day_today"},
      {CDateHeader::kDayStyle, 2024, 3, 12, 0, "calbook_dateheader_day"},
      {CDateHeader::kWeekStyle, 2024, 3, 25, 0, "calbook_dateheader_week"},
      {CDateHeader::kMonthStyle, 2024, 3, 1, 0, "calbook_dateheader_month"},
  };
  for (const Header& h : headers) {
    CDateHeader header(nullptr, h.style);
    header.resize(420, 24);
    header.SetHeaderDate(h.y, h.m, h.d, h.today);
    const QImage image = testsupport::renderWidget(&header, QString::fromLatin1(h.name));
    ASSERT_FALSE(image.isNull());
    // Counted over the whole header: today's must show red, and the others may not have a single
    // red pixel.
    const int red = CountColour(image, image.rect(), qRgb(255, 0, 0));
    if (h.today)
      EXPECT_GT(red, 10) << h.name << ": today is red";
    else
      EXPECT_EQ(red, 0) << h.name;
  }
  // A week heading too wide for its control keeps the week behind "...".
  CDateHeader narrow(nullptr, CDateHeader::kWeekStyle);
  // At 150 pixels instead of 420 the full heading no longer fits. 25 March 2024 opens ISO week 13,
  // and that part must survive the shortening.
  narrow.resize(150, 24);
  narrow.SetHeaderDate(2024, 3, 25, 0);
  EXPECT_TRUE(narrow.HeaderText().endsWith(QStringLiteral("...Week 13")))
      << narrow.HeaderText().toStdString();
  testsupport::renderWidget(&narrow, QStringLiteral("calbook_dateheader_week_narrow"));
  calbook::SetWeekSettings(0, 0);
}

// The day column's layout: box rectangles from times, the sort, the cascade of
// overlapping events, and the conversions between y and times of day.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "daycolumn.h"
#include "eventitem.h"
#include "rectables/calbook.h"
#include "testsupport/zoneguard.h"

using platform::makeLocal;
using platform::TimeValue;

namespace {

constexpr int kSlot = 38;
constexpr int kLine = 19;

struct Event {
  const char* name;
  int sh, sm, eh, em;
  bool untimed;
};

struct Laid {
  std::vector<std::unique_ptr<CEventItem>> items;
  std::unique_ptr<CDayColumn> column;
  const CEventItem* find(const char* name) const {
    for (const auto& item : items)
      if (item->GetDescription() == QLatin1String(name)) return item.get();
    return nullptr;
  }
};

// Lays out events of 12 March 2024 in a column 200 pixels wide from x 55.
Laid Layout(rectables::CCalBkTable& table, const std::vector<Event>& events) {
  Laid laid;
  std::vector<CEventItem*> raw;
  for (const Event& e : events) {
    auto record = std::make_shared<rectables::CCalBkRecord>(&table);
    table.AppendBlankRecord(*record);
    record->SetDescription(QString::fromLatin1(e.name));
    record->SetStartTime(makeLocal(2024, 3, 12, e.sh, e.sm));
    record->SetEndTime(makeLocal(2024, 3, 12, e.eh, e.em));
    record->SetUnTimed(e.untimed);
    laid.items.push_back(std::make_unique<CEventItem>(&table, record));
    raw.push_back(laid.items.back().get());
  }
  laid.column = std::make_unique<CDayColumn>(nullptr, true, makeLocal(2024, 3, 12), CRect(55, 0, 255, 1000),
                                             0, kSlot, kLine, raw);
  laid.column->Layout();
  return laid;
}

QStringList Order(const CDayColumn& column) {
  QStringList names;
  for (const CEventItem* item : column.Events()) names << item->GetDescription();
  return names;
}

}  // namespace

TEST(Layout, BoxesFromTimes) {
  testsupport::ZoneGuard zone("Europe/Berlin");
  rectables::CCalBkTable table;
  struct Case {
    Event event;
    int top, bottom;
  };
  const Case cases[] = {
      // After 23:30 the box takes the last half hour, half a slot tall.
      {{"23:45", 23, 45, 23, 55, false},
       23 * kSlot + kSlot / 2 + 1,
       23 * kSlot + kSlot / 2 + 1 + kSlot / 2 - 1},
      // 23:30 is drawn by its times (at least half a slot less 2 pixels tall).
      {{"23:30", 23, 30, 23, 55, false}, 23 * kSlot + 19 + 1, 23 * kSlot + 19 + 1 + kSlot / 2 - 2},
      {{"23:20", 23, 20, 23, 58, false}, 23 * kSlot + 12 + 1, 23 * kSlot + 36 - 1},
      // A ten-minute event is half a slot less 2 pixels tall.
      {{"ten minutes", 10, 0, 10, 10, false}, 10 * kSlot + 1, 10 * kSlot + 1 + kSlot / 2 - 2},
      {{"an hour and a half", 9, 15, 10, 45, false}, 9 * kSlot + 9 + 1, 10 * kSlot + 28 - 1},
  };
  for (const Case& c : cases) {
    const Laid laid = Layout(table, {c.event});
    const CEventItem* item = laid.find(c.event.name);
    ASSERT_NE(item, nullptr);
    EXPECT_EQ(item->m_rect.top, c.top) << c.event.name;
    EXPECT_EQ(item->m_rect.bottom, c.bottom) << c.event.name;
    EXPECT_EQ(item->m_rect.left, 57) << c.event.name;
    EXPECT_EQ(item->m_rect.right, 253) << c.event.name;
    EXPECT_EQ(item->m_rectSaved, item->m_rect) << c.event.name;
  }
}

TEST(Layout, SortAndCascade) {
  testsupport::ZoneGuard zone("Europe/Berlin");
  rectables::CCalBkTable table;
  // Same start: the longer one first; untimed events always first.
  Laid sorted = Layout(table, {{"short", 9, 0, 10, 0, false},
                               {"long", 9, 0, 12, 0, false},
                               {"untimed", 0, 0, 0, 0, true},
                               {"early", 8, 0, 8, 30, false},
                               {"untimed 2", 0, 0, 0, 0, true}});
  EXPECT_EQ(Order(*sorted.column), (QStringList{"untimed", "untimed 2", "early", "long", "short"}));
  EXPECT_EQ(sorted.find("untimed")->m_rect.top, 1);
  EXPECT_EQ(sorted.find("untimed")->m_rect.bottom, kLine - 1);
  EXPECT_EQ(sorted.find("untimed 2")->m_rect.top, kLine + 1);
  EXPECT_EQ(sorted.column->UntimedCount(), 2);

  // Three events that overlap each other: each later one starts 2 pixels right of the
  // one before, each narrowed one gets (width - 2 * depth - 4) / (depth + 1).
  Laid three =
      Layout(table, {{"c", 11, 0, 12, 0, false}, {"a", 9, 0, 12, 0, false}, {"b", 10, 0, 12, 0, false}});
  const int share = (200 - 2 * 2 - 4) / 3;
  const CEventItem* a = three.find("a");
  const CEventItem* b = three.find("b");
  const CEventItem* c = three.find("c");
  EXPECT_EQ(a->m_nDepth, 2);
  EXPECT_EQ(a->m_rect.left, 57);
  EXPECT_EQ(a->m_rect.right, 57 + share);
  EXPECT_EQ(b->m_rect.left, a->m_rect.right + 2);
  EXPECT_EQ(b->m_rect.right, b->m_rect.left + share);
  EXPECT_EQ(c->m_rect.left, b->m_rect.right + 2);
  EXPECT_EQ(c->m_rect.right, 253);
  EXPECT_EQ(c->m_rectSaved, c->m_rect);
  EXPECT_EQ(b->BarWidth(), 8);

  // Events that follow each other do not overlap.
  Laid apart = Layout(table, {{"first", 9, 0, 10, 0, false}, {"second", 10, 0, 11, 0, false}});
  EXPECT_EQ(apart.find("first")->m_rect.right, 253);
  EXPECT_EQ(apart.find("second")->m_rect.left, 57);
  EXPECT_EQ(apart.find("second")->BarWidth(), 10);

  // Tab and Shift+Tab walk the events and start again after the ends.
  EXPECT_EQ(apart.column->NextEvent(), apart.find("first"));
  EXPECT_EQ(apart.column->NextEvent(), apart.find("second"));
  EXPECT_EQ(apart.column->NextEvent(), nullptr);
  EXPECT_EQ(apart.column->NextEvent(), apart.find("first"));
  apart.column->SetCurrentEvent(nullptr);
  EXPECT_EQ(apart.column->PrevEvent(), apart.find("second"));
  EXPECT_EQ(apart.column->PrevEvent(), apart.find("first"));
  EXPECT_EQ(apart.column->PrevEvent(), nullptr);
}

TEST(Layout, TimeFromYAndYFromTime) {
  testsupport::ZoneGuard zone("Europe/Berlin");
  rectables::CCalBkTable table;
  Laid laid = Layout(table, {});
  const CDayColumn& column = *laid.column;
  struct ToTime {
    int y, hour, minute;
  };
  const int q = kSlot * 10 / 4;  // 95: a quarter hour in tenths of a pixel
  const ToTime toTime[] = {
      {10 * kSlot, 10, 0},
      {10 * kSlot + 7, 10, 0},
      // 2 pixels above a quarter-hour line counts as that quarter hour.
      {10 * kSlot + (q + 9) / 10 - 2, 10, 15},
      {10 * kSlot + kSlot / 2 - 2, 10, 30},
      {10 * kSlot + kSlot - 2, 11, 0},
      {-25, 0, 0},
      // The end of the 23:00 slot stays on the day.
      {23 * kSlot + kSlot - 1, 23, 45},
      {24 * kSlot + 5, 23, 45},
  };
  for (const ToTime& t : toTime) {
    int hour = -1, minute = -1;
    column.TimeFromY(t.y, hour, minute);
    EXPECT_EQ(hour * 100 + minute, t.hour * 100 + t.minute) << "y " << t.y;
  }
  struct ToY {
    int hour, minute, y;
  };
  const ToY toY[] = {
      {10, 0, 10 * kSlot},
      {10, 15, 10 * kSlot},
      {10, 16, 10 * kSlot + kSlot / 2},
      {10, 30, 10 * kSlot + kSlot / 2},
      {10, 44, 10 * kSlot + kSlot / 2},
      {10, 45, 11 * kSlot},
      {23, 45, 24 * kSlot},
  };
  for (const ToY& t : toY) {
    int y = -1;
    column.YFromTime(t.hour, t.minute, y);
    EXPECT_EQ(y, t.y) << t.hour << ":" << t.minute;
  }
}

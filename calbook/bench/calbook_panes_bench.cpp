// Speed of the calendar's panes as the calendar grows: one pass chooses the Day, Week
// and Month tabs of the folder in turn (each pane made and filled from the table) and
// paints each pane into an image, in a 900 x 700 view. The shown month (March 2024)
// holds the same 120 events and 10 series in a table of 10,000 events as in one of
// 100,000 (a tenth of each repeating: daily, weekly, monthly and yearly series whose
// spans lie mostly outside the month), so a pass should cost about the same: the goal is
// a ratio of at most 1.2. A full paint of the month grid is set against a
// QCalendarWidget of the same size painted in the same run (reported).
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QCalendarWidget>
#include <QImage>
#include <algorithm>
#include <cstdio>
#include <ctime>
#include <limits>
#include <map>
#include <memory>

#include "calbookdoc.h"
#include "calbookview.h"
#include "monthpane.h"
#include "monthwnd.h"
#include "rectables/calbook.h"
#include "testkit.h"
#include "testsupport/testenv.h"
#include "testsupport/zoneguard.h"
#include "windowclasses.h"

using platform::makeLocal;
using platform::TimeValue;
using rectables::CCalBkRecord;
using rectables::CCalBkTable;

namespace {

constexpr int kSmall = 10000;
constexpr int kLarge = 100000;
constexpr int kShownEvents = 120;
constexpr int kShownSeries = 10;

uint32_t Next(uint32_t& state) {
  state = state * 1664525u + 1013904223u;
  return state >> 8;
}

double ThreadSeconds() {
  timespec t{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return double(t.tv_sec) + double(t.tv_nsec) * 1e-9;
}

CCalBkRecord& Event(CCalBkTable& table, std::vector<std::unique_ptr<CCalBkRecord>>& keep, const QString& text,
                    TimeValue start, int minutes, bool untimed = false) {
  keep.push_back(std::make_unique<CCalBkRecord>(&table));
  CCalBkRecord& r = *keep.back();
  table.AppendBlankRecord(r);
  r.SetDescription(text);
  r.SetStartTime(start);
  r.SetEndTime(start + 60 * minutes);
  r.SetUnTimed(untimed);
  r.SetStatus(rectables::RS_NONE);
  return r;
}

void Repeat(CCalBkRecord& r, int kind, TimeValue start, TimeValue end) {
  const platform::LocalParts p = platform::splitLocal(start);
  switch (kind % 4) {
    case 0:
      r.SetRepDaily(rectables::CDayName(p.weekday, 1, end, 1));
      break;
    case 1:
      r.SetRepWeekly(rectables::CWeekly(uint8_t(1u << p.weekday), 1, end, 1));
      break;
    case 2:
      r.SetRepMonthlyByDate(rectables::CDateOfMonth(p.day, 1, end, 1));
      break;
    default:
      r.SetRepYearlyByDate(rectables::CDateOfYear(p.month - 1, p.day, 1, end, 1));
      break;
  }
}

// The shown month's events and series, then events and series outside it up to `total`,
// a tenth of all repeating.
void Fill(CCalBkTable& table, int total) {
  std::vector<std::unique_ptr<CCalBkRecord>> keep;
  const TimeValue none = rectables::maxDate();
  for (int i = 0; i < kShownEvents; ++i) {
    auto& r =
        Event(table, keep, QStringLiteral("Meeting %1").arg(i),
              makeLocal(2024, 3, 1 + i % 31, 7 + (i * 3) % 13, (i % 4) * 15), 30 + (i % 4) * 30, i % 15 == 0);
    if (i % 6 == 0) r.SetAlarm(1);
    if (i % 9 == 0) r.SetNote(QStringLiteral("Agenda"));
  }
  for (int i = 0; i < kShownSeries; ++i) {
    const TimeValue start = makeLocal(2024, 1 + i % 3, 2 + i, 6 + i, 0);
    Repeat(Event(table, keep, QStringLiteral("Series %1").arg(i), start, 45), i, start, none);
  }
  uint32_t seed = 4711;
  const int others = total - kShownEvents - kShownSeries;
  const int otherSeries = total / 10 - kShownSeries;
  for (int i = 0; i < others; ++i) {
    // Outside the shown month's grid (26 February to 7 April 2024): ended before it, or
    // starting after it.
    const bool before = Next(seed) % 2 == 0;
    const int year = before ? 1971 + int(Next(seed) % 53) : 2024 + int(Next(seed) % 8);
    int month = 1 + int(Next(seed) % 12);
    if (!before && year == 2024 && month <= 4) month = 5 + int(Next(seed) % 8);
    const int day = 1 + int(Next(seed) % 28);
    const TimeValue start = makeLocal(year, month, day, 6 + int(Next(seed) % 14), int(Next(seed) % 4) * 15);
    auto& r = Event(table, keep, QStringLiteral("Other %1").arg(i), start, 60);
    if (i >= otherSeries) continue;
    TimeValue end = none;
    if (before) {
      end = std::min(makeLocal(year, month, day + 20 + int(Next(seed) % 200)), makeLocal(2024, 2, 20));
      if (end <= start) end = platform::localMidnight(start);
    }
    // Yearly series stay out of March.
    if (i % 4 == 3 && month == 3) continue;
    Repeat(r, i, start, end);
  }
}

struct World {
  explicit World(int total) : fixture(std::make_unique<calbook::testkit::CalendarFixture>(QSize(900, 700))) {
    // The real panes for every tab the module has.
    calbook::RegisterWindowClasses();
    Fill(*fixture->doc()->GetTable(), total);
    fixture->view()->SetCurrentDate(makeLocal(2024, 3, 12));
    hasDayPane = CreatePaneProbe();
  }
  // Whether a Day pane can be made (the Day tab is chosen only then).
  bool CreatePaneProbe() {
    QWidget folder;
    const std::unique_ptr<CCalbookPane> probe = CreatePane(kDayPaneId, &folder, fixture->view());
    return probe != nullptr;
  }
  void Show(int paneId) {
    fixture->view()->SetCurrentDate(makeLocal(2024, 3, 12));
    fixture->view()->Folder()->SelectPane(paneId);
    QCoreApplication::sendPostedEvents();
    CCalbookPane* pane = fixture->view()->CurrentPane();
    if (!pane) return;
    if (image.size() != pane->size()) image = QImage(pane->size(), QImage::Format_ARGB32_Premultiplied);
    pane->render(&image);
  }
  void Pass() {
    if (hasDayPane) Show(kDayPaneId);
    Show(kWeekPaneId);
    Show(kMonthPaneId);
  }
  int MonthLines() {
    Show(kMonthPaneId);
    auto* pane = dynamic_cast<CMonthPane*>(fixture->view()->CurrentPane());
    int lines = 0;
    for (int i = 0; pane && i < CMonthWnd::kCells; ++i)
      lines += int(pane->MonthGrid()->Cell(i).m_events.size());
    return lines;
  }
  std::unique_ptr<calbook::testkit::CalendarFixture> fixture;
  QImage image;
  bool hasDayPane = false;
};

std::map<std::string, std::unique_ptr<World>>* g_worlds = nullptr;
std::map<std::string, double> g_best;

void Best(const std::string& name, double seconds) {
  double& best = g_best.emplace(name, std::numeric_limits<double>::max()).first->second;
  best = std::min(best, seconds);
}

void Measure(benchmark::State& state, const std::string& world) {
  World& w = *g_worlds->at(world);
  for (auto _ : state) {
    const double start = ThreadSeconds();
    w.Pass();
    Best("pass " + world, ThreadSeconds() - start);
  }
}

void PassSmall(benchmark::State& state) { Measure(state, "10000"); }
void PassLarge(benchmark::State& state) { Measure(state, "100000"); }

void MonthGridPaint(benchmark::State& state) {
  World& w = *g_worlds->at("100000");
  w.Show(kMonthPaneId);
  CMonthWnd* grid = dynamic_cast<CMonthPane*>(w.fixture->view()->CurrentPane())->MonthGrid();
  QImage image(grid->size(), QImage::Format_ARGB32_Premultiplied);
  for (auto _ : state) {
    const double start = ThreadSeconds();
    grid->render(&image);
    Best("month grid", ThreadSeconds() - start);
  }
}

void CalendarWidgetPaint(benchmark::State& state) {
  World& w = *g_worlds->at("100000");
  w.Show(kMonthPaneId);
  const QSize size = dynamic_cast<CMonthPane*>(w.fixture->view()->CurrentPane())->MonthGrid()->size();
  QCalendarWidget calendar;
  calendar.resize(size);
  calendar.setSelectedDate(QDate(2024, 3, 12));
  calendar.show();
  QImage image(size, QImage::Format_ARGB32_Premultiplied);
  for (auto _ : state) {
    const double start = ThreadSeconds();
    calendar.render(&image);
    Best("calendar widget", ThreadSeconds() - start);
  }
}

BENCHMARK(PassSmall)->Unit(benchmark::kMillisecond)->MinTime(1.0);
BENCHMARK(PassLarge)->Unit(benchmark::kMillisecond)->MinTime(1.0);
BENCHMARK(MonthGridPaint)->Unit(benchmark::kMillisecond)->MinTime(1.0);
BENCHMARK(CalendarWidgetPaint)->Unit(benchmark::kMillisecond)->MinTime(1.0);

}  // namespace

int main(int argc, char** argv) {
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  testsupport::TestEnvironment env;
  testsupport::ZoneGuard zone("Europe/Berlin");
  testsupport::LocaleGuard locale("en_US");
  std::map<std::string, std::unique_ptr<World>> worlds;
  worlds["10000"] = std::make_unique<World>(kSmall);
  worlds["100000"] = std::make_unique<World>(kLarge);
  g_worlds = &worlds;
  const int small = worlds["10000"]->MonthLines(), large = worlds["100000"]->MonthLines();
  std::printf("event lines in the shown month: %d with 10,000 events, %d with 100,000\n", small, large);
  std::printf("panes of a pass: %s\n",
              worlds["10000"]->hasDayPane ? "Day, Week, Month" : "Week, Month (no Day pane)");
  if (small != large || small == 0) return 1;

  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  if (g_best.size() < 4) return 1;
  const double passSmall = g_best["pass 10000"], passLarge = g_best["pass 100000"];
  const double month = g_best["month grid"], widget = g_best["calendar widget"];
  std::printf("processor time, best of the runs:\n");
  std::printf(
      "switch and paint the panes: %.2f ms at 10,000 events, %.2f ms at 100,000: ratio %.2f (goal <= 1.2)\n",
      passSmall * 1e3, passLarge * 1e3, passLarge / passSmall);
  std::printf("full month-grid paint: %.2f ms; QCalendarWidget of the same size: %.2f ms; ratio %.2f\n",
              month * 1e3, widget * 1e3, month / widget);
  g_worlds = nullptr;
  return 0;
}

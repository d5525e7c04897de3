// Speed of the week grid as the calendar grows: each pass collects the shown week from
// the table, lays it out and paints the whole grid (seven columns, 900 x 700) into an
// image. The shown week holds the same 60 events and 10 series in a table of 10,000
// events as in one of 100,000 (a tenth of each repeating, the other series and events
// outside the week), so the pass should cost about the same: the goal is a ratio of at
// most 1.2. A repaint of the full week against the same grid over an empty table shows
// what the boxes cost: the goal is at most 3.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QImage>
#include <algorithm>
#include <cstdio>
#include <ctime>
#include <limits>
#include <map>
#include <memory>

#include "calbookdoc.h"
#include "calbookview.h"
#include "module.h"
#include "rectables/calbook.h"
#include "testkit.h"
#include "testsupport/testenv.h"
#include "testsupport/zoneguard.h"

using platform::makeLocal;
using platform::TimeValue;
using rectables::CCalBkRecord;
using rectables::CCalBkTable;

namespace {

constexpr int kSmall = 10000;
constexpr int kLarge = 100000;
constexpr uint8_t kMon = 0x02, kWed = 0x08, kFri = 0x20;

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

// The shown week (Monday 11 to Sunday 17 March 2024): 60 events and 10 series; then
// series and events outside it up to `total`, a tenth of them repeating.
void Fill(CCalBkTable& table, int total) {
  std::vector<std::unique_ptr<CCalBkRecord>> keep;
  const TimeValue none = rectables::maxDate();
  for (int i = 0; i < 60; ++i) {
    const int day = 11 + i % 7;
    auto& r = Event(table, keep, QStringLiteral("Meeting %1").arg(i),
                    makeLocal(2024, 3, day, 7 + (i * 3) % 13, (i % 4) * 15), 30 + (i % 4) * 30, i % 15 == 0);
    if (i % 6 == 0) r.SetAlarm(1);
    if (i % 9 == 0) r.SetNote(QStringLiteral("Agenda"));
    if (i % 11 == 0) r.SetPrivate(1);
  }
  const struct {
    int kind;
    int y, m, d, hour;
  } series[] = {{1, 2024, 3, 1, 6},  {1, 2023, 1, 2, 22}, {2, 2024, 1, 1, 12},  {2, 2023, 6, 5, 17},
                {3, 2024, 1, 9, 14}, {4, 2024, 1, 13, 8}, {4, 2023, 5, 15, 19}, {5, 2000, 3, 14, 0},
                {5, 1990, 3, 17, 0}, {1, 2024, 2, 28, 20}};
  for (const auto& s : series) {
    auto& r = Event(table, keep, QStringLiteral("Series %1").arg(s.kind), makeLocal(s.y, s.m, s.d, s.hour),
                    45, s.kind == 5);
    switch (s.kind) {
      case 1:
        r.SetRepDaily(rectables::CDayName(0, 1, none, 1));
        break;
      case 2:
        r.SetRepWeekly(rectables::CWeekly(kMon | kWed | kFri, 1, none, 1));
        break;
      case 3:
        r.SetRepMonthlyByDay(rectables::CDayOfMonth(1, 2, 1, none, 1));
        break;
      case 4:
        r.SetRepMonthlyByDate(rectables::CDateOfMonth(s.d, 1, none, 1));
        break;
      default:
        r.SetRepYearlyByDate(rectables::CDateOfYear(s.m - 1, s.d, 1, none, 1));
        break;
    }
  }
  uint32_t seed = 4711;
  const int others = total - 60 - 10;
  const int otherSeries = total / 10 - 10;
  for (int i = 0; i < others; ++i) {
    // Outside the shown week: ended before it, or starting after it.
    const bool before = Next(seed) % 2 == 0;
    const int year = before ? 1971 + int(Next(seed) % 53) : 2024 + int(Next(seed) % 8);
    int month = 1 + int(Next(seed) % 12);
    if (!before && year == 2024 && month <= 3) month = 4 + int(Next(seed) % 9);
    const int day = 1 + int(Next(seed) % 28);
    const TimeValue start = makeLocal(year, month, day, 6 + int(Next(seed) % 14), int(Next(seed) % 4) * 15);
    auto& r = Event(table, keep, QStringLiteral("Other %1").arg(i), start, 60);
    if (i >= otherSeries) continue;
    TimeValue end = none;
    if (before) {
      end = makeLocal(year, month, day + 20 + int(Next(seed) % 200));
      end = std::min(end, makeLocal(2024, 3, 1));
      if (end <= start) end = platform::localMidnight(start);
    }
    switch (i % 4) {
      case 0:
        r.SetRepDaily(rectables::CDayName(platform::splitLocal(start).weekday, 1, end, 1));
        break;
      case 1:
        r.SetRepWeekly(rectables::CWeekly(uint8_t(1u << platform::splitLocal(start).weekday), 1, end, 1));
        break;
      case 2:
        r.SetRepMonthlyByDate(rectables::CDateOfMonth(day, 1, end, 1));
        break;
      default:
        // A yearly series whose day never falls in the shown week.
        r.SetRepYearlyByDate(rectables::CDateOfYear(month == 3 ? 4 : month - 1, day, 1, end, 1));
        break;
    }
  }
}

struct World {
  explicit World(int total) : fixture(std::make_unique<calbook::testkit::CalendarFixture>(QSize(918, 738))) {
    if (total > 0) Fill(*fixture->doc()->GetTable(), total);
    fixture->ShowWeek(2024, 3, 12);
    image = QImage(fixture->grid()->size(), QImage::Format_ARGB32_Premultiplied);
  }
  int Boxes() const { return int(fixture->grid()->Items().size()); }
  void Pass() {
    fixture->grid()->SetDate(2024, 3, 12, 0);
    Repaint();
  }
  void Repaint() { fixture->grid()->render(&image); }
  std::unique_ptr<calbook::testkit::CalendarFixture> fixture;
  QImage image;
};

std::map<std::string, std::unique_ptr<World>>* g_worlds = nullptr;
std::map<std::string, double> g_best;

void Measure(benchmark::State& state, const std::string& world, bool full) {
  World& w = *g_worlds->at(world);
  const std::string name = (full ? "pass " : "repaint ") + world;
  double& best = g_best.emplace(name, std::numeric_limits<double>::max()).first->second;
  for (auto _ : state) {
    const double start = ThreadSeconds();
    if (full)
      w.Pass();
    else
      w.Repaint();
    best = std::min(best, ThreadSeconds() - start);
  }
  state.counters["boxes"] = w.Boxes();
}

void PassSmall(benchmark::State& state) { Measure(state, "10000", true); }
void PassLarge(benchmark::State& state) { Measure(state, "100000", true); }
void RepaintLarge(benchmark::State& state) { Measure(state, "100000", false); }
void RepaintEmpty(benchmark::State& state) { Measure(state, "0", false); }
BENCHMARK(PassSmall)->Unit(benchmark::kMillisecond)->MinTime(1.0);
BENCHMARK(PassLarge)->Unit(benchmark::kMillisecond)->MinTime(1.0);
BENCHMARK(RepaintLarge)->Unit(benchmark::kMillisecond)->MinTime(1.0);
BENCHMARK(RepaintEmpty)->Unit(benchmark::kMillisecond)->MinTime(1.0);

}  // namespace

int main(int argc, char** argv) {
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  testsupport::TestEnvironment env;
  testsupport::ZoneGuard zone("Europe/Berlin");
  testsupport::LocaleGuard locale("en_US");
  std::map<std::string, std::unique_ptr<World>> worlds;
  worlds["0"] = std::make_unique<World>(0);
  worlds["10000"] = std::make_unique<World>(kSmall);
  worlds["100000"] = std::make_unique<World>(kLarge);
  g_worlds = &worlds;
  const int small = worlds["10000"]->Boxes(), large = worlds["100000"]->Boxes();
  std::printf("boxes in the shown week: %d with 10,000 events, %d with 100,000\n", small, large);
  if (small != large || small == 0) return 1;

  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  if (g_best.size() < 4) return 1;
  const double passSmall = g_best["pass 10000"], passLarge = g_best["pass 100000"];
  const double repaintLarge = g_best["repaint 100000"], repaintEmpty = g_best["repaint 0"];
  std::printf("processor time, best of the runs:\n");
  std::printf(
      "collect, lay out and paint: %.2f ms at 10,000 events, %.2f ms at 100,000: ratio %.2f (goal <= 1.2)\n",
      passSmall * 1e3, passLarge * 1e3, passLarge / passSmall);
  std::printf(
      "full repaint: %.2f ms at 100,000 events, %.2f ms over an empty table: ratio %.2f (goal <= 3)\n",
      repaintLarge * 1e3, repaintEmpty * 1e3, repaintLarge / repaintEmpty);
  g_worlds = nullptr;
  return 0;
}

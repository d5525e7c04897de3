// Speed of the record tables: load and save of a large calendar file against reading
// and writing its bytes; expansion of repeating events against libical expanding the
// same rules; a walk sorted by start date.
#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QFile>
#include <QTemporaryDir>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "platform/atomicfile.h"
#include "platform/localtime.h"
#include "rectables/calbook.h"
#include "testsupport/roundfigures.h"

#include <libical/ical.h>

using namespace rectables;
using platform::makeLocal;

namespace {

// One repeat rule, described once and built for both libraries.
struct RuleSpec {
  int kind;  // eRepeateBrand
  int interval;
  int y, m, d;  // first occurrence
  // Used by weekly rules: bit d stands for weekday d with Sunday as 0, so 0x22 means Monday and
  // Friday.
  uint8_t mask;
  // A weekIndex of 0 to 3 is the first to fourth such weekday of the month, 4 is the last one;
  // weekday counts from Sunday as 0.
  int weekIndex, weekday;
  int endY, endM, endD;  // endY 0: no end
  // 0 starts the week on Sunday, 1 on Monday; the interval of a weekly rule counts weeks from that
  // day.
  int weekStart;
};

// A linear congruential step that wraps at 32 bits. The low bits of such a sequence repeat
// quickly, the lowest one simply alternates, so the result leaves out the low eight. The caller
// holds the state, and one seed gives one sequence.
uint32_t nextRandom(uint32_t& state) {
  state = state * 1664525u + 1013904223u;
  return state >> 8;
}

// Noon keeps the time well clear of midnight and of the night-time clock changes, so the split
// lands on the same calendar day.
int weekdayOf(int y, int m, int d) { return platform::splitLocal(makeLocal(y, m, d, 12)).weekday; }

// The seed is fixed, so each run builds the same rules and its figures can be set beside earlier
// ones. Every draw moves the sequence on: adding, dropping or reordering a nextRandom call changes
// the rules that follow.
std::vector<RuleSpec> makeRules(int count) {
  std::vector<RuleSpec> rules;
  rules.reserve(static_cast<size_t>(count));
  uint32_t s = 12345;
  for (int i = 0; i < count; ++i) {
    RuleSpec r{};
    r.kind = 1 + i % 5;
    r.y = 2023 + static_cast<int>(nextRandom(s) % 2);
    r.m = 1 + static_cast<int>(nextRandom(s) % 12);
    // Days stop at 28 so that the date exists in whichever month was drawn.
    r.d = 1 + static_cast<int>(nextRandom(s) % 28);
    r.weekStart = static_cast<int>(nextRandom(s) % 2);
    if (nextRandom(s) % 3 == 0) {
      r.endY = 2024;
      r.endM = 1 + static_cast<int>(nextRandom(s) % 12);
      r.endD = 1 + static_cast<int>(nextRandom(s) % 28);
    }
    switch (r.kind) {
      case eRepDaily:
        r.interval = 1 + static_cast<int>(nextRandom(s) % 3);
        break;
      case eRepWeekly:
        r.interval = 1 + static_cast<int>(nextRandom(s) % 2);
        // The start's own weekday goes in first, so the first occurrence fits the rule whatever
        // the random bits add. A Wednesday gives 0x08, and random bits 0x22 make it 0x2A: Monday,
        // Wednesday and Friday.
        r.mask = static_cast<uint8_t>(1u << weekdayOf(r.y, r.m, r.d));
        r.mask |= static_cast<uint8_t>(nextRandom(s) & 0x7F);
        break;
      case eRepMonthlyByDay:
        r.interval = 1 + static_cast<int>(nextRandom(s) % 2);
        r.weekday = weekdayOf(r.y, r.m, r.d);
        r.weekIndex = static_cast<int>(nextRandom(s) % 5);
        // Start on the rule's own day of that month.
        for (int d = 1; d <= platform::daysInMonth(r.y, r.m); ++d) {
          if (weekdayOf(r.y, r.m, d) != r.weekday) continue;
          // Days 1 to 7 give 0, days 8 to 14 give 1, and so on, which is the numbering of
          // weekIndex.
          const int ordinal = (d - 1) / 7;
          // A weekday is the month's last when a week later is outside the month: in a month of 30
          // days, 24 + 7 = 31, so the 24th is last. Its ordinal is only 3, so weekIndex 4 finds it
          // through this flag.
          const bool last = d + 7 > platform::daysInMonth(r.y, r.m);
          if ((r.weekIndex == 4 && last) || ordinal == r.weekIndex) {
            r.d = d;
            if (r.weekIndex != 4) break;
          }
        }
        break;
      case eRepMonthlyByDate:
        r.interval = 1 + static_cast<int>(nextRandom(s) % 2);
        if (i % 10 == 3) {  // some on the 31st, which short months skip
          r.m = 1;
          r.d = 31;
        }
        break;
      case eRepYearly:
        r.interval = 1;
        // 2020 is a leap year, so the start date exists, and the 29 February of 2024 falls inside
        // the measured year.
        if (i % 10 == 4) {  // some on 29 February
          r.y = 2020;
          r.m = 2;
          r.d = 29;
        }
        break;
    }
    rules.push_back(r);
  }
  return rules;
}

// Appends one event whose fields all follow from n and the rule, so the same calls build the same
// table. A null rule makes a single event with a date cycled from n; otherwise the event starts on
// the rule's first day and gets the matching repeat.
void addEvent(CCalBkTable& table, const RuleSpec* rule, int n) {
  CCalBkRecord rec(table);
  // The setters below work on the record this call puts into rec, so the append has to come first.
  table.AppendBlankRecord(rec);
  const int y = rule ? rule->y : 2020 + n % 10;
  const int m = rule ? rule->m : 1 + n % 12;
  const int d = rule ? rule->d : 1 + n % 28;
  // For n = 6 the event runs from 15:30 to 16:30: 9 + 6 gives the hour and 6 % 4 = 2 quarters give
  // the minutes.
  rec.SetStartTime(makeLocal(y, m, d, 9 + n % 8, (n % 4) * 15));
  rec.SetEndTime(makeLocal(y, m, d, 10 + n % 8, (n % 4) * 15));
  rec.SetDescription(QStringLiteral("Event number %1").arg(n));
  if (n % 7 == 0) rec.SetNote(QStringLiteral("Bring the papers for item %1").arg(n));
  rec.SetAlarm(n % 3 == 0);
  rec.SetAlarmAdvance(n % 3 == 0 ? 10 : -1);
  rec.SetCategoryId(n % 4);
  rec.SetStatus(RS_NONE);
  if (!rule) return;
  const TimeValue end = rule->endY ? makeLocal(rule->endY, rule->endM, rule->endD) : maxDate();
  switch (rule->kind) {
    case eRepDaily:
      rec.SetRepDaily(CDayName(weekdayOf(y, m, d), rule->interval, end, rule->weekStart));
      break;
    case eRepWeekly:
      rec.SetRepWeekly(CWeekly(rule->mask, rule->interval, end, rule->weekStart));
      break;
    case eRepMonthlyByDay:
      rec.SetRepMonthlyByDay(
          CDayOfMonth(rule->weekIndex, rule->weekday, rule->interval, end, rule->weekStart));
      break;
    case eRepMonthlyByDate:
      rec.SetRepMonthlyByDate(CDateOfMonth(d, rule->interval, end, rule->weekStart));
      break;
    case eRepYearly:
      // The month is passed counting from 0, so February goes in as 1, while RuleSpec counts from
      // 1.
      rec.SetRepYearlyByDate(CDateOfYear(m - 1, d, rule->interval, end, rule->weekStart));
      break;
  }
}

struct Fixture {
  QTemporaryDir dir;
  QString bigFile;
  qint64 bigFileSize = 0;
  std::vector<RuleSpec> rules;
  std::unique_ptr<CCalBkTable> repeating;  // 10,000 repeating events
  std::unique_ptr<CCalBkTable> big;        // 100,000 events, a tenth repeating
};

// Builds the shared tables and the file on the first call and hands out the same object
// afterwards. The benchmarks use the tables without adding to them, so the counts they check stay
// true whichever of them run.
Fixture& fixture() {
  static Fixture* f = [] {
    auto* fx = new Fixture;
    fx->rules = makeRules(10000);
    fx->repeating = std::make_unique<CCalBkTable>();
    for (int i = 0; i < 10000; ++i) addEvent(*fx->repeating, &fx->rules[static_cast<size_t>(i)], i);
    fx->big = std::make_unique<CCalBkTable>();
    // Events 0, 10, 20 up to 99990 take rules 0 to 9999, so each rule is used once; the other
    // events do not repeat.
    for (int i = 0; i < 100000; ++i)
      addEvent(*fx->big, i % 10 == 0 ? &fx->rules[static_cast<size_t>(i / 10)] : nullptr, i);
    fx->bigFile = fx->dir.path() + "/DATE.DAT";
    // The load benchmarks all read this file, so there is nothing to measure without it.
    if (fx->big->SaveTo(fx->bigFile) != RT_OK) std::abort();
    fx->bigFileSize = QFile(fx->bigFile).size();
    return fx;
  }();
  return *f;
}

// The year 2024, in the zone main() pins (so not computed before main runs).
TimeValue windowFrom() { return makeLocal(2024, 1, 1); }
// The last second of the year, because the walk in expandWithTables compares with <= and must keep
// occurrences on 31 December.
TimeValue windowTo() { return makeLocal(2024, 12, 31, 23, 59, 59); }

// ---- load and save

void BM_CalendarLoadSave(benchmark::State& state) {
  Fixture& f = fixture();
  const QString out = f.dir.path() + "/DATE-saved.DAT";
  for (auto _ : state) {
    CCalBkTable table;
    if (table.OpenFrom(f.bigFile, 0) != RT_OK || table.GetRecordCount() != 100000)
      state.SkipWithError("load");
    if (table.SaveTo(out) != RT_OK) state.SkipWithError("save");
  }
  state.counters["file_MB"] = static_cast<double>(f.bigFileSize) / 1e6;
  // Each pass reads the file once and writes it once, hence the factor 2; the two raw benchmarks
  // below count the same way, so the rates compare directly.
  state.SetBytesProcessed(state.iterations() * f.bigFileSize * 2);
}
BENCHMARK(BM_CalendarLoadSave)->Unit(benchmark::kMillisecond);

// The same bytes read and written back the same safe way (atomic replacement).
void BM_RawReadWriteAtomic(benchmark::State& state) {
  Fixture& f = fixture();
  const QString out = f.dir.path() + "/DATE-raw.DAT";
  for (auto _ : state) {
    QByteArray bytes;
    if (!platform::readWholeFile(f.bigFile, &bytes)) state.SkipWithError("read");
    if (!platform::writeFileAtomically(out, bytes)) state.SkipWithError("write");
  }
  state.SetBytesProcessed(state.iterations() * f.bigFileSize * 2);
}
BENCHMARK(BM_RawReadWriteAtomic)->Unit(benchmark::kMillisecond);

// And read and written plainly, without the flush to disk.
void BM_RawReadWritePlain(benchmark::State& state) {
  Fixture& f = fixture();
  const QString out = f.dir.path() + "/DATE-plain.DAT";
  for (auto _ : state) {
    QFile in(f.bigFile);
    if (!in.open(QIODevice::ReadOnly)) state.SkipWithError("read");
    const QByteArray bytes = in.readAll();
    QFile o(out);
    if (!o.open(QIODevice::WriteOnly | QIODevice::Truncate) || o.write(bytes) != bytes.size())
      state.SkipWithError("write");
  }
  state.SetBytesProcessed(state.iterations() * f.bigFileSize * 2);
}
BENCHMARK(BM_RawReadWritePlain)->Unit(benchmark::kMillisecond);

// Parsing alone: load from the page cache. The previous table is destroyed outside the
// timed part, as a program that loads a file does not free one at the same moment.
void BM_CalendarLoadOnly(benchmark::State& state) {
  Fixture& f = fixture();
  std::unique_ptr<CCalBkTable> table;
  for (auto _ : state) {
    state.PauseTiming();
    table = std::make_unique<CCalBkTable>();
    state.ResumeTiming();
    if (table->OpenFrom(f.bigFile, 0) != RT_OK) state.SkipWithError("load");
    // Hands the result to the benchmark library so that the compiler cannot drop work whose
    // outcome is otherwise unused.
    benchmark::DoNotOptimize(table->GetRecordCount());
    state.PauseTiming();
    table.reset();
    state.ResumeTiming();
  }
  state.SetBytesProcessed(state.iterations() * f.bigFileSize);
}
BENCHMARK(BM_CalendarLoadOnly)->Unit(benchmark::kMillisecond);

// The floor for BM_CalendarLoadOnly: the same file and the same bytes per pass, but no parsing, so
// the gap between the two rates is the cost of building the table.
void BM_RawReadOnly(benchmark::State& state) {
  Fixture& f = fixture();
  for (auto _ : state) {
    QByteArray bytes;
    if (!platform::readWholeFile(f.bigFile, &bytes)) state.SkipWithError("read");
    benchmark::DoNotOptimize(bytes.size());
  }
  state.SetBytesProcessed(state.iterations() * f.bigFileSize);
}
BENCHMARK(BM_RawReadOnly)->Unit(benchmark::kMillisecond);

// ---- expansion

// The walk the calendar's views make: the first occurrence in the range from the
// repeat iterator, then the next one from the following day, exceptions passed over.
long expandWithTables(CCalBkTable& table) {
  const TimeValue kWindowFrom = windowFrom();
  const TimeValue kWindowTo = windowTo();
  CRepeateEventIterator it(table);
  it.SortByStartDate();
  CCalBkRecord rec(table);
  TimeValue occ = 0;
  long count = 0;
  for (long rc = it.FindFirstRepEvent(rec, kWindowFrom, kWindowTo, occ, 1); rc == RT_OK;
       rc = it.FindNextRepEvent(rec, kWindowFrom, kWindowTo, occ, 1)) {
    TimeValue t = occ;
    ++count;
    // The search starts one day after the last hit, so it cannot return the same day again: with
    // every third day from 1 January it asks from the 2nd and gets the 4th. An exception is not
    // counted but still moves t on; otherwise the loop would find it over and over.
    while (rec.CalcNextOccurrance(platform::addDays(t, 1), occ) == RT_OK && occ <= kWindowTo) {
      if (!rec.IsException(occ)) ++count;
      t = occ;
    }
  }
  return count;
}

void BM_ExpandYear_RecordTables(benchmark::State& state) {
  Fixture& f = fixture();
  long count = 0;
  for (auto _ : state) {
    count = expandWithTables(*f.repeating);
    benchmark::DoNotOptimize(count);
  }
  // The count comes from the last pass; each pass starts again from 0 over the same table.
  state.counters["occurrences"] = static_cast<double>(count);
  state.SetItemsProcessed(state.iterations() * count);
}
BENCHMARK(BM_ExpandYear_RecordTables)->Unit(benchmark::kMillisecond);

struct IcalRule {
  icalrecurrencetype rule;
  icaltimetype start;
};

// Writes each rule as iCalendar recurrence text and lets libical parse it. A monthly rule with
// weekIndex 1, weekday 2, interval 2 and weekStart 1 becomes
// FREQ=MONTHLY;BYDAY=2TU;INTERVAL=2;WKST=MO.
std::vector<IcalRule> icalRules(const std::vector<RuleSpec>& specs) {
  // The position is the weekday number of RuleSpec and also the bit number in its mask, so the
  // order must stay.
  static const char* kDays[] = {"SU", "MO", "TU", "WE", "TH", "FR", "SA"};
  std::vector<IcalRule> out;
  for (const RuleSpec& r : specs) {
    std::string text;
    switch (r.kind) {
      case eRepDaily:
        text = "FREQ=DAILY";
        break;
      case eRepWeekly: {
        text = "FREQ=WEEKLY;BYDAY=";
        bool first = true;
        for (int d = 0; d < 7; ++d) {
          if (!(r.mask & (1 << d))) continue;
          if (!first) text += ",";
          text += kDays[d];
          first = false;
        }
        break;
      }
      case eRepMonthlyByDay:
        text =
            "FREQ=MONTHLY;BYDAY=" + std::string(r.weekIndex == 4 ? "-1" : std::to_string(r.weekIndex + 1)) +
            kDays[r.weekday];
        break;
      case eRepMonthlyByDate:
        text = "FREQ=MONTHLY;BYMONTHDAY=" + std::to_string(r.d);
        break;
      case eRepYearly:
        text = "FREQ=YEARLY;BYMONTH=" + std::to_string(r.m) + ";BYMONTHDAY=" + std::to_string(r.d);
        break;
    }
    text += ";INTERVAL=" + std::to_string(r.interval) + ";WKST=" + (r.weekStart ? "MO" : "SU");
    if (r.endY) {
      char until[16];
      // A date without a time, like the start further down; iCalendar counts the UNTIL day itself
      // as part of the series.
      std::snprintf(until, sizeof until, "%04d%02d%02d", r.endY, r.endM, r.endD);
      text += std::string(";UNTIL=") + until;
    }
    IcalRule ir;
    ir.rule = icalrecurrencetype_from_string(text.c_str());
    char start[16];
    std::snprintf(start, sizeof start, "%04d%02d%02d", r.y, r.m, r.d);
    ir.start = icaltime_from_string(start);
    out.push_back(ir);
  }
  return out;
}

// Iterates from each series' start: libical's jump to a later start (set_start) loses
// the interval and the end date in the installed version, so it is not used.
long expandWithLibical(const std::vector<IcalRule>& rules) {
  long count = 0;
  for (const IcalRule& r : rules) {
    icalrecur_iterator* it = icalrecur_iterator_new(r.rule, r.start);
    if (!it) continue;
    // A second stop beside the year check, for a series that never gets past 2024. The densest
    // rule, daily from 1 January 2023, takes 731 steps to the end of 2024, so 4000 does not cut
    // these rules short.
    int guard = 0;
    for (icaltimetype t = icalrecur_iterator_next(it); !icaltime_is_null_time(t) && guard < 4000;
         t = icalrecur_iterator_next(it), ++guard) {
      if (t.year > 2024) break;
      if (t.year == 2024) ++count;
    }
    icalrecur_iterator_free(it);
  }
  return count;
}

void BM_ExpandYear_Libical(benchmark::State& state) {
  Fixture& f = fixture();
  // Translated once and before the timed loop, so writing and parsing the rule texts is not
  // charged to the expansion.
  static const std::vector<IcalRule> rules = icalRules(f.rules);
  long count = 0;
  for (auto _ : state) {
    count = expandWithLibical(rules);
    benchmark::DoNotOptimize(count);
  }
  // Runs outside the timed loop. When same_as_tables is 0 the two sides found different numbers of
  // occurrences, and their times do not stand for the same work.
  const long ours = expandWithTables(*f.repeating);
  state.counters["occurrences"] = static_cast<double>(count);
  state.counters["same_as_tables"] = count == ours ? 1 : 0;
  state.SetItemsProcessed(state.iterations() * count);
}
BENCHMARK(BM_ExpandYear_Libical)->Unit(benchmark::kMillisecond);

// ---- iteration

void BM_IterateSortedByStart(benchmark::State& state) {
  Fixture& f = fixture();
  long count = 0;
  for (auto _ : state) {
    // The iterator is made and sorted inside the loop, so each pass pays for the ordering as well
    // as for the walk.
    CCalBkIterator it(*f.big);
    it.SortByStartDate();
    CCalBkRecord rec(*f.big);
    count = 0;
    TimeValue last = 0;
    for (long rc = it.FindFirst(rec, 1); rc == RT_OK; rc = it.FindNext(rec, 1)) {
      const TimeValue t = rec.GetStartTime();
      // Equal start times are in order; only a step backwards marks the run as failed.
      if (t < last) state.SkipWithError("order");
      last = t;
      ++count;
    }
  }
  state.counters["records"] = static_cast<double>(count);
  state.SetItemsProcessed(state.iterations() * count);
}
BENCHMARK(BM_IterateSortedByStart)->Unit(benchmark::kMillisecond);

// The parse goal in rounds: each round loads DATE.DAT (from the page cache) into a fresh
// table, timed in processor time of the thread, and destroys the table outside the
// timing; the rate is set against the goal of 1 GB/s.
void printParseFigures() {
  Fixture& f = fixture();
  std::vector<double> rates;
  for (int round = 0; round < 21; ++round) {
    auto table = std::make_unique<CCalBkTable>();
    const double start = testsupport::threadSeconds();
    const long rc = table->OpenFrom(f.bigFile, 0);
    // The clock is read before the record count is checked, so the figure covers OpenFrom alone.
    const double seconds = testsupport::threadSeconds() - start;
    if (rc != RT_OK || table->GetRecordCount() != 100000) {
      std::printf("parse figures: DATE.DAT did not load\n");
      return;
    }
    // Bytes per second divided by 1e9 gives GB/s, which is also the ratio to the goal: 20,000,000
    // bytes in 0.04 s make 0.5.
    rates.push_back(static_cast<double>(f.bigFileSize) / seconds / 1e9);
  }
  std::printf("\nDATE.DAT: %lld bytes, 100000 events\n", static_cast<long long>(f.bigFileSize));
  testsupport::printFigures("parse rate (ratio to the goal of 1 GB/s)", testsupport::figuresOf(rates), "GB/s",
                            "at least 1");
}

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  // A fixed zone with daylight-saving changes, the same for every run.
  setenv("TZ", "CET-1CEST,M3.5.0,M10.5.0/3", 1);
  // Makes the C library take up the new TZ value. It has to happen before fixture(), which turns
  // local dates into times; a later change of zone would shift the stored events against the 2024
  // window.
  tzset();
  InitTables5DLL();
  benchmark::Initialize(&argc, argv);
  // Builds the tables now, so that the first benchmark to run does not carry the cost.
  fixture();
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  printParseFigures();
  return 0;
}

#pragma once
// Figures of a benchmark measured in rounds on a shared machine: each round times our
// path and its reference back to back (in turns, so that neither always runs second on a
// warm cache), and the per-round ratios are summed up as their median and spread. A ratio
// taken within one round is far steadier than a ratio of two separately taken medians
// when other work comes and goes on the machine.
#include <algorithm>
#include <cstdio>
#include <ctime>
#include <functional>
#include <vector>

namespace testsupport {

struct RoundFigures {
  double median = 0;
  double low = 0;   // the lowest round
  double high = 0;  // the highest round
  int rounds = 0;
};

inline RoundFigures figuresOf(std::vector<double> values) {
  RoundFigures f;
  if (values.empty()) return f;
  std::sort(values.begin(), values.end());
  f.rounds = static_cast<int>(values.size());
  f.median = values.size() % 2 ? values[values.size() / 2]
                               : (values[values.size() / 2 - 1] + values[values.size() / 2]) / 2;
  f.low = values.front();
  f.high = values.back();
  return f;
}

// Processor time of the calling thread, in seconds: other processes on the machine do not
// count against it.
inline double threadSeconds() {
  timespec t{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

// Per-round ratios ours / reference. Each function runs its work once and returns the
// seconds it took (however it times itself).
inline std::vector<double> interleavedRatios(int rounds, const std::function<double()>& ours,
                                             const std::function<double()>& reference) {
  std::vector<double> ratios;
  ratios.reserve(static_cast<size_t>(rounds));
  for (int r = 0; r < rounds; ++r) {
    double a = 0, b = 0;
    if (r % 2 == 0) {
      a = ours();
      b = reference();
    } else {
      b = reference();
      a = ours();
    }
    if (a > 0 && b > 0) ratios.push_back(a / b);
  }
  return ratios;
}

// One line: "<what>: median M (low L, high H, N rounds) <unit>; goal <goal>".
inline void printFigures(const char* what, const RoundFigures& f, const char* unit, const char* goal) {
  std::printf("%s: median %.3f (low %.3f, high %.3f, %d rounds) %s; goal %s\n", what, f.median, f.low, f.high,
              f.rounds, unit, goal);
  std::fflush(stdout);
}

}  // namespace testsupport

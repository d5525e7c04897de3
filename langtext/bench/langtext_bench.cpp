// Compares the text library with ICU: collation speed on the made-up word lists of the
// tests, and compressed Unicode against ICU's SCSU converter in size and speed.
#include <benchmark/benchmark.h>
#include <unicode/ucnv.h>
#include <unicode/ucol.h>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "langtext/lxintl.h"
#include "lxtest.h"
#include "samples.h"
#include "testsupport/roundfigures.h"

namespace {

// ---- collation -------------------------------------------------------------------------

struct WordPairs {
  std::vector<std::u16string> words;  // in ICU's order: neighbours share long prefixes
  std::vector<std::string> bytes;     // the same as little-endian UTF-16
};

// Builds a language's list on first use and hands out the same one afterwards. The lists are held
// by pointer so that references given out earlier stay valid when the vector grows. The benchmarks
// call this before their timed loop, which keeps the sorting out of the figures.
const WordPairs& pairsOf(const std::string& language) {
  static std::vector<std::pair<std::string, std::unique_ptr<WordPairs>>> cache;
  for (auto& [l, p] : cache) {
    if (l == language) return *p;
  }
  auto p = std::make_unique<WordPairs>();
  for (const auto& w : lxtest::wordList(language, 3000)) p->words.push_back(lxtest::utf16(w));
  // Has to start as U_ZERO_ERROR: ICU functions return at once when the code passed in already
  // holds a failure.
  UErrorCode e = U_ZERO_ERROR;
  UCollator* c = ucol_open(language.c_str(), &e);
  // At primary strength only base letters count. Words that differ just in accents or case compare
  // as equal, and std::sort leaves their order among themselves open.
  ucol_setStrength(c, UCOL_PRIMARY);
  std::sort(p->words.begin(), p->words.end(), [c](const std::u16string& a, const std::u16string& b) {
    return ucol_strcoll(c, reinterpret_cast<const UChar*>(a.data()), int32_t(a.size()),
                        reinterpret_cast<const UChar*>(b.data()), int32_t(b.size())) == UCOL_LESS;
  });
  ucol_close(c);
  // Filled after the sort, so that index i means the same word in both lists and both libraries
  // compare the same pairs.
  for (const auto& w : p->words) p->bytes.push_back(lxtest::bytesOf(w));
  cache.emplace_back(language, std::move(p));
  return *cache.back().second;
}

// The position is the benchmarks' first argument. The ranges registered below name 0 to 4 by hand
// and must grow with this list, whereas printCollationFigures walks the array itself.
const char* const kLanguages[] = {"en", "de", "fr", "es", "it"};

void BM_LibraryStrCmp(benchmark::State& state) {
  const std::string language = kLanguages[state.range(0)];
  const auto& p = pairsOf(language);
  lxtest::Handle h;
  // Without the table there is nothing to time; the run is marked as an error and left before the
  // loop.
  if (h.open(lxtest::tableFolder(), language.c_str()) != LXINTL_OK) {
    state.SkipWithError("no LXINTL.TB");
    return;
  }
  int16_t result = 0;
  for (auto _ : state) {
    // Comparing sorted neighbours makes the work hard: they often agree for many letters before
    // they differ. Writing i + 1 < size() keeps the unsigned arithmetic from wrapping on an empty
    // list.
    for (size_t i = 0; i + 1 < p.bytes.size(); ++i) {
      // Lengths are in bytes here, twice the number of UTF-16 units that ICU is given for the same
      // word.
      lxIntlStrCmp(h, LXINTL_SET_UNICODE, p.bytes[i].data(), uint32_t(p.bytes[i].size()),
                   p.bytes[i + 1].data(), uint32_t(p.bytes[i + 1].size()), 0, &result);
      benchmark::DoNotOptimize(result);
    }
  }
  // One item is one comparison, and n words make n - 1 pairs: 3000 words count as 2999 items per
  // iteration.
  state.SetItemsProcessed(int64_t(state.iterations()) * int64_t(p.bytes.size() - 1));
  state.SetLabel(language);
}

void BM_IcuStrColl(benchmark::State& state) {
  const std::string language = kLanguages[state.range(0)];
  const auto& p = pairsOf(language);
  UErrorCode e = U_ZERO_ERROR;
  std::unique_ptr<UCollator, decltype(&ucol_close)> c(ucol_open(language.c_str(), &e), &ucol_close);
  // The second argument chooses the strength: 0 for primary, which matches the library's variant
  // 0, and 1 for tertiary, which also weighs accents and case.
  ucol_setStrength(c.get(), state.range(1) ? UCOL_TERTIARY : UCOL_PRIMARY);
  for (auto _ : state) {
    for (size_t i = 0; i + 1 < p.words.size(); ++i) {
      const auto& a = p.words[i];
      const auto& b = p.words[i + 1];
      benchmark::DoNotOptimize(ucol_strcoll(c.get(), reinterpret_cast<const UChar*>(a.data()),
                                            int32_t(a.size()), reinterpret_cast<const UChar*>(b.data()),
                                            int32_t(b.size())));
    }
  }
  state.SetItemsProcessed(int64_t(state.iterations()) * int64_t(p.words.size() - 1));
  state.SetLabel(language + (state.range(1) ? " tertiary" : " primary"));
}

BENCHMARK(BM_LibraryStrCmp)->DenseRange(0, 4);
// Gives every language both strengths, 5 x 2 = 10 runs.
BENCHMARK(BM_IcuStrColl)->ArgsProduct({{0, 1, 2, 3, 4}, {0, 1}});

// The collation goal per language: rounds that time the library (variant 0) and ICU at
// primary strength, its matching strength, over the same neighbouring pairs, in turns;
// the ratio is ICU's time over the library's (at least 1: the library as fast or faster).
void printCollationFigures() {
  std::printf("\ncollation, ICU time / library time per round (same words, primary strength):\n");
  for (const char* language : kLanguages) {
    const auto& p = pairsOf(language);
    lxtest::Handle h;
    if (h.open(lxtest::tableFolder(), language) != LXINTL_OK) {
      std::printf("%s: no LXINTL.TB\n", language);
      continue;
    }
    UErrorCode e = U_ZERO_ERROR;
    std::unique_ptr<UCollator, decltype(&ucol_close)> c(ucol_open(language, &e), &ucol_close);
    ucol_setStrength(c.get(), UCOL_PRIMARY);
    // Repeats the whole list within one timing, so that a single reading of the clock weighs
    // little. Both lambdas must use the same number, or the ratio would compare unequal work.
    constexpr int kPasses = 20;
    const auto library = [&] {
      int16_t result = 0;
      const double start = testsupport::threadSeconds();
      for (int pass = 0; pass < kPasses; ++pass) {
        for (size_t i = 0; i + 1 < p.bytes.size(); ++i) {
          lxIntlStrCmp(h, LXINTL_SET_UNICODE, p.bytes[i].data(), uint32_t(p.bytes[i].size()),
                       p.bytes[i + 1].data(), uint32_t(p.bytes[i + 1].size()), 0, &result);
          benchmark::DoNotOptimize(result);
        }
      }
      return testsupport::threadSeconds() - start;
    };
    // Passed ahead of `library`, which makes its time the upper part of the ratio: 30 ms here
    // against 20 ms for the library gives 1.5, within the goal.
    const auto icu = [&] {
      const double start = testsupport::threadSeconds();
      for (int pass = 0; pass < kPasses; ++pass) {
        for (size_t i = 0; i + 1 < p.words.size(); ++i) {
          const auto& a = p.words[i];
          const auto& b = p.words[i + 1];
          benchmark::DoNotOptimize(ucol_strcoll(c.get(), reinterpret_cast<const UChar*>(a.data()),
                                                int32_t(a.size()), reinterpret_cast<const UChar*>(b.data()),
                                                int32_t(b.size())));
        }
      }
      return testsupport::threadSeconds() - start;
    };
    // ratio = ICU / library
    const std::vector<double> ratios = testsupport::interleavedRatios(21, icu, library);
    const std::string what = std::string("  ") + language;
    testsupport::printFigures(what.c_str(), testsupport::figuresOf(ratios), "x ICU's speed", "at least 1");
  }
}

// ---- compressed Unicode ----------------------------------------------------------------

struct Sample {
  const char* name;
  std::u16string text;
};

// The list is built once, by a lambda called on the spot, and its order gives the benchmarks'
// arguments 0 to 3.
const std::vector<Sample>& sampleTexts() {
  static const std::vector<Sample> all = [] {
    std::vector<Sample> v;
    // std::pair deduces const char* for both halves although the names differ in length, so the
    // four pairs share one type and can stand in one braced list.
    for (auto [name, utf8] :
         {std::pair{"English", samples::kEnglish}, std::pair{"German", samples::kGerman},
          std::pair{"Russian", samples::kRussian}, std::pair{"Japanese", samples::kJapanese}}) {
      v.push_back({name, lxtest::utf16(utf8)});
    }
    return v;
  }();
  return all;
}

// Speed is always counted in bytes of the UTF-16 text, for packing and unpacking alike, so the
// runs can be compared. `outBytes` is the packed size in both directions: 500 units are 1000
// bytes, and 520 packed bytes give a ratio of 0.52.
void report(benchmark::State& state, const Sample& s, size_t outBytes) {
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(s.text.size() * 2));
  state.counters["utf16_bytes"] = double(s.text.size() * 2);
  state.counters["out_bytes"] = double(outBytes);
  state.counters["ratio"] = double(outBytes) / double(s.text.size() * 2);
  state.SetLabel(s.name);
}

void BM_LibraryCompress(benchmark::State& state) {
  const Sample& s = sampleTexts()[size_t(state.range(0))];
  // Leaves three bytes per UTF-16 unit and a little more, so text that does not shrink still fits:
  // 500 units get 1516 bytes.
  std::vector<uint8_t> out(s.text.size() * 3 + 16);
  uint32_t size = 0;
  for (auto _ : state) {
    // The call takes the room available in `size` and leaves the packed length there. Set only
    // once, it would offer the second round no more room than the first result needed.
    size = uint32_t(out.size());
    lxIntlCompressUnicode(reinterpret_cast<const uint16_t*>(s.text.data()), uint32_t(s.text.size() * 2),
                          out.data(), &size);
    benchmark::DoNotOptimize(out.data());
  }
  report(state, s, size);
}

void BM_IcuScsuCompress(benchmark::State& state) {
  const Sample& s = sampleTexts()[size_t(state.range(0))];
  UErrorCode e = U_ZERO_ERROR;
  std::unique_ptr<UConverter, decltype(&ucnv_close)> c(ucnv_open("SCSU", &e), &ucnv_close);
  std::vector<char> out(s.text.size() * 3 + 16);
  int32_t size = 0;
  for (auto _ : state) {
    e = U_ZERO_ERROR;
    // SCSU carries its mode and window positions along as it goes; starting from the initial state
    // makes the rounds do identical work.
    ucnv_resetFromUnicode(c.get());
    // Takes the source length in UTF-16 units, where the library's call takes bytes, and returns
    // the packed length.
    size = ucnv_fromUChars(c.get(), out.data(), int32_t(out.size()),
                           reinterpret_cast<const UChar*>(s.text.data()), int32_t(s.text.size()), &e);
    benchmark::DoNotOptimize(out.data());
  }
  // The code is cleared in each round, so this sees the last one; the input never changes, so that
  // round speaks for the others.
  if (U_FAILURE(e)) state.SkipWithError(u_errorName(e));
  report(state, s, size_t(size));
}

void BM_LibraryDecompress(benchmark::State& state) {
  const Sample& s = sampleTexts()[size_t(state.range(0))];
  std::vector<uint8_t> packed(s.text.size() * 3 + 16);
  uint32_t size = uint32_t(packed.size());
  // Packed once, outside the timing; only the way back is measured.
  lxIntlCompressUnicode(reinterpret_cast<const uint16_t*>(s.text.data()), uint32_t(s.text.size() * 2),
                        packed.data(), &size);
  std::vector<uint16_t> out(s.text.size());
  for (auto _ : state) {
    // Told how many UTF-16 units to produce, not how long the packed data is, so `out` must have
    // exactly the original's length.
    lxIntlDecompressUnicode(packed.data(), out.data(), uint32_t(out.size()));
    benchmark::DoNotOptimize(out.data());
  }
  report(state, s, size);
}

void BM_IcuScsuDecompress(benchmark::State& state) {
  const Sample& s = sampleTexts()[size_t(state.range(0))];
  UErrorCode e = U_ZERO_ERROR;
  std::unique_ptr<UConverter, decltype(&ucnv_close)> c(ucnv_open("SCSU", &e), &ucnv_close);
  std::vector<char> packed(s.text.size() * 3 + 16);
  const int32_t size =
      ucnv_fromUChars(c.get(), packed.data(), int32_t(packed.size()),
                      reinterpret_cast<const UChar*>(s.text.data()), int32_t(s.text.size()), &e);
  std::vector<UChar> out(s.text.size() + 8);
  for (auto _ : state) {
    e = U_ZERO_ERROR;
    // Resets the decoding side only; the packing before the loop used the converter's other
    // direction.
    ucnv_resetToUnicode(c.get());
    benchmark::DoNotOptimize(
        ucnv_toUChars(c.get(), out.data(), int32_t(out.size()), packed.data(), size, &e));
  }
  report(state, s, size_t(size));
}

// The ranges are inclusive and match the four entries of sampleTexts; a fifth text would need 4 as
// the upper end.
BENCHMARK(BM_LibraryCompress)->DenseRange(0, 3);
BENCHMARK(BM_IcuScsuCompress)->DenseRange(0, 3);
BENCHMARK(BM_LibraryDecompress)->DenseRange(0, 3);
BENCHMARK(BM_IcuScsuDecompress)->DenseRange(0, 3);

}  // namespace

// Initialize has to come first because it takes the benchmark library's own options out of the
// arguments; what remains is reported as unknown and ends the program with 1. The collation
// figures come last and are printed whatever filter was given.
int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  printCollationFigures();
  return 0;
}

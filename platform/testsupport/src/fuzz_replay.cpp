// Stand-in driver for fuzz targets when the build has no libFuzzer: feeds the entry
// point every file of the corpus folder given on the command line, then a fixed series
// of mutations of them (bit flips, truncations, duplications, random bytes). The seed is
// fixed so that a failure repeats.
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size);
// Optional, as with libFuzzer: a target that sets up its world (a settings store of its
// own, a folder) defines it, and it runs once before the first input.
extern "C" __attribute__((weak)) int LLVMFuzzerInitialize(int* argc, char*** argv);

namespace {

void feed(const std::vector<uint8_t>& input) {
  // Copy into an exact-size heap buffer so that sanitizers see any overread.
  std::vector<uint8_t> exact(input.begin(), input.end());
  LLVMFuzzerTestOneInput(exact.empty() ? nullptr : exact.data(), exact.size());
}

}  // namespace

int main(int argc, char** argv) {
  if (LLVMFuzzerInitialize) LLVMFuzzerInitialize(&argc, &argv);
  std::vector<std::vector<uint8_t>> corpus;
  for (int i = 1; i < argc; ++i) {
    std::error_code ec;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(argv[i], ec)) {
      if (!entry.is_regular_file()) continue;
      std::ifstream in(entry.path(), std::ios::binary);
      corpus.emplace_back(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
  }
  corpus.emplace_back();
  for (const auto& input : corpus) feed(input);

  std::mt19937 rng(12345);
  const int rounds = 20000;
  for (int r = 0; r < rounds; ++r) {
    std::vector<uint8_t> input = corpus[rng() % corpus.size()];
    switch (rng() % 5) {
      case 0:
        for (int k = 0; k < 4 && !input.empty(); ++k)
          input[rng() % input.size()] ^= uint8_t(1u << (rng() % 8));
        break;
      case 1:
        if (!input.empty()) input.resize(rng() % input.size());
        break;
      case 2:
        if (!input.empty()) {
          const size_t at = rng() % input.size();
          input.insert(input.begin() + at, input.begin() + at, input.end());
        }
        break;
      case 3:
        for (int k = 0; k < 4 && !input.empty(); ++k) input[rng() % input.size()] = uint8_t(rng());
        break;
      default:
        input.resize(rng() % 512);
        for (auto& b : input) b = uint8_t(rng());
    }
    feed(input);
  }
  std::printf("replayed %zu corpus inputs and %d mutations\n", corpus.size(), rounds);
  return 0;
}

// Speed of settings writes: ten values written in one batch against the same ten values
// written one call at a time, on a settings file of a few hundred values as the suite's
// real one holds. Each write takes the lock, reads and parses the file and replaces it
// atomically (flushed to disk), so the batch should cost little more than one write.
// The figure to read: time(TenSingleWrites) / time(OneBatchOfTen).
#include <benchmark/benchmark.h>

#include <QTemporaryDir>

#include "platform/settings.h"

namespace {

constexpr int kValuesPerBatch = 10;
const QString kKey = QStringLiteral("Software\\Tredmark\\Skiff Desktop\\Preferences");

// A store in a fresh folder, filled with 300 values over 30 keys.
struct Fixture {
  QTemporaryDir dir;
  platform::SettingsStore store{dir.path() + "/orvo.ini"};
  Fixture() {
    store.edit([](platform::SettingsEditor& e) {
      for (int k = 0; k < 30; ++k)
        for (int v = 0; v < 10; ++v) {
          const QString key = QStringLiteral("Software\\Tredmark\\Skiff Desktop\\Section%1").arg(k);
          if (v % 2)
            e.writeInt(key, QStringLiteral("Number%1").arg(v), k * 100 + v);
          else
            e.writeString(key, QStringLiteral("Text%1").arg(v),
                          QStringLiteral("/home/ann/orvo/folder%1").arg(v));
        }
    });
  }
};

void TenSingleWrites(benchmark::State& state) {
  Fixture f;
  int round = 0;
  for (auto _ : state) {
    ++round;  // new values every round, so no write is skipped as unchanged
    for (int i = 0; i < kValuesPerBatch; ++i)
      if (!f.store.writeInt(kKey, QStringLiteral("Value%1").arg(i), round))
        state.SkipWithError("write failed");
  }
}
BENCHMARK(TenSingleWrites)->Unit(benchmark::kMillisecond);

void OneBatchOfTen(benchmark::State& state) {
  Fixture f;
  int round = 0;
  for (auto _ : state) {
    ++round;
    const bool ok = f.store.edit([&](platform::SettingsEditor& e) {
      for (int i = 0; i < kValuesPerBatch; ++i) e.writeInt(kKey, QStringLiteral("Value%1").arg(i), round);
    });
    if (!ok) state.SkipWithError("batch failed");
  }
}
BENCHMARK(OneBatchOfTen)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();

// Speed of import and export against Python's csv module on the same file: a 100,000-row,
// ten-column expense file in which every tenth row has quoted line breaks, doubled quotes
// and Windows-1252 accents.
//   Import: LoadImportData and WriteImportData into an expense table (no dialog).
//   Export: the export writer of that table to a comma-separated file.
//   Reference: csv_baseline.py reading the file into lists and writing the lists (best of
//   three each), started by this program.
// The figures to read, printed at the end: Python read / import, Python write / export.
// Both sides are timed in processor time, best of their runs, so that other work on a
// shared machine does not count against either.
// Memory: this program started again on the file imports it once; the rise of its peak
// resident size (VmHWM) over what it held before the import, against the file's size
// (five such runs: median and spread).
#include <benchmark/benchmark.h>

#include <malloc.h>
#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <ctime>
#include <memory>
#include <vector>

#include "rectables/expense.h"
#include "transfermod/exportwriter.h"
#include "transfermod/fields.h"
#include "transfermod/importengine.h"

using namespace rectables;

namespace {

constexpr int kRows = 100000;

struct Setup {
  QTemporaryDir dir;
  QString source = dir.path() + "/expenses.csv";
  QString exported = dir.path() + "/export.csv";
  std::unique_ptr<CExpenseTable> imported;
  double importBest = 1e9;
  double exportBest = 1e9;
  std::vector<double> importRuns, exportRuns;
};

Setup* g_setup = nullptr;

QByteArray quoted(const QByteArray& field) {
  QByteArray out = field;
  out.replace("\"", "\"\"");
  return '"' + out + '"';
}

// The source file; Windows-1252 bytes.
void writeSource(const QString& path) {
  static const char* const kTypes[] = {"Taxi", "Lunch", "Dinner", "Hotel", "Airfare", "Parking", "Train"};
  static const char* const kPayments[] = {"Cash", "VISA", "MasterCard", "Check"};
  static const char* const kCategories[] = {"Business", "Travel", "Unfiled"};
  QByteArray out;
  out.reserve(kRows * 110);
  for (int i = 0; i < kRows; ++i) {
    const bool special = i % 10 == 0;
    const QByteArray fields[10] = {
        QByteArray::number(i % 12 + 1) + '/' + QByteArray::number(i % 28 + 1) + "/2024",
        kTypes[i % 7],
        i % 5 == 0 ? "\x80" : "$",  // the euro in Windows-1252
        QByteArray::number(i % 500) + '.' + QByteArray::number(10 + i % 90),
        kPayments[i % 4],
        special ? QByteArray("Caf\xE9 Sol") : "Vendor " + QByteArray::number(i),
        special ? QByteArray("Z\xFCrich") : QByteArray("Paris"),
        "Ann, Bob",
        special ? QByteArray("line one\r\nsaid \"hi\"\r\nline three") : "plain note " + QByteArray::number(i),
        kCategories[i % 3],
    };
    for (int f = 0; f < 10; ++f) {
      if (f) out += ',';
      out += quoted(fields[f]);
    }
    out += "\r\n";
  }
  QFile file(path);
  if (!file.open(QIODevice::WriteOnly) || file.write(out) != out.size())
    qFatal("cannot write %s", qPrintable(path));
}

std::unique_ptr<CExpenseTable> newTable() {
  auto table = std::make_unique<CExpenseTable>();
  table->GetCategoryManager()->Add(new CCategory(QStringLiteral("Business")));
  table->GetCategoryManager()->Add(new CCategory(QStringLiteral("Travel")));
  return table;
}

// Processor time of this process, in seconds.
double processorSeconds() {
  timespec now{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
  return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9;
}

void Import(benchmark::State& state) {
  for (auto _ : state) {
    // The last run's table goes first, as it would in a program that imports again.
    state.PauseTiming();
    g_setup->imported.reset();
    auto table = newTable();
    state.ResumeTiming();
    const double start = processorSeconds();
    CGetImportFields engine(APP_EXPENSE, FORMAT_CSV, DeviceEXMap, QString(), g_setup->source, kAllCategories);
    if (engine.LoadImportData(FORMAT_CSV, g_setup->source) != IMP_SUCCESS ||
        engine.WriteImportData(CHARSET_ANSI, table.get()) != IMP_SUCCESS) {
      state.SkipWithError("import failed");
      return;
    }
    g_setup->importBest = std::min(g_setup->importBest, processorSeconds() - start);
    g_setup->importRuns.push_back(processorSeconds() - start);
    state.PauseTiming();
    if (table->GetRecordCount() != kRows) state.SkipWithError("records missing");
    g_setup->imported = std::move(table);
    state.ResumeTiming();
  }
}
BENCHMARK(Import)->Unit(benchmark::kMillisecond)->Iterations(5)->MeasureProcessCPUTime();

void Export(benchmark::State& state) {
  for (auto _ : state) {
    const double start = processorSeconds();
    transfermod::ExportWriter writer(FORMAT_CSV, g_setup->exported, g_setup->imported.get());
    if (writer.Write() != IMP_SUCCESS) {
      state.SkipWithError("export failed");
      return;
    }
    g_setup->exportBest = std::min(g_setup->exportBest, processorSeconds() - start);
    g_setup->exportRuns.push_back(processorSeconds() - start);
  }
}
BENCHMARK(Export)->Unit(benchmark::kMillisecond)->Iterations(5)->MeasureProcessCPUTime();

// A line of /proc/self/status ("VmRSS", "VmHWM") in bytes; -1 when it cannot be read.
long long statusBytes(const char* name) {
  QFile status(QStringLiteral("/proc/self/status"));
  if (!status.open(QIODevice::ReadOnly)) return -1;
  const QByteArray key = QByteArray(name) + ':';
  for (const QByteArray& line : status.readAll().split('\n')) {
    if (!line.startsWith(key)) continue;
    const QByteArray kb = line.mid(key.size()).trimmed().split(' ').value(0);
    bool ok = false;
    const long long value = kb.toLongLong(&ok);
    return ok ? value * 1024 : -1;
  }
  return -1;
}

// In a program started for this alone: one import of the file, printing what the process
// held before ("before"), its peak during the import ("peak") and what it holds once the
// engine is gone and only the table is left ("after"), in bytes.
int measureImportMemory(const QString& source) {
  auto table = newTable();
  const long long before = statusBytes("VmRSS");
  {
    CGetImportFields engine(APP_EXPENSE, FORMAT_CSV, DeviceEXMap, QString(), source, kAllCategories);
    if (engine.LoadImportData(FORMAT_CSV, source) != IMP_SUCCESS ||
        engine.WriteImportData(CHARSET_ANSI, table.get()) != IMP_SUCCESS || table->GetRecordCount() != kRows)
      return 1;
  }
  const long long peak = statusBytes("VmHWM");
  malloc_trim(0);  // what the engine freed goes back before the table is measured
  const long long after = statusBytes("VmRSS");
  if (before < 0 || peak < 0 || after < 0) return 1;
  std::printf("before %lld\npeak %lld\nafter %lld\n", before, peak, after);
  return 0;
}

// Median, smallest and largest of some figures.
struct Spread {
  double median, low, high;
};
Spread spreadOf(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  if (v.empty()) return {0, 0, 0};
  const size_t n = v.size();
  return {n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2, v.front(), v.back()};
}

// The import's peak memory over the file's size, each time measured in a fresh process.
void printImportMemory(const QString& source) {
  constexpr int kRuns = 5;
  std::vector<double> peaks, tables;
  const double file = double(QFileInfo(source).size());
  for (int run = 0; run < kRuns; ++run) {
    QProcess child;
    child.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--import-memory"), source});
    if (!child.waitForFinished(-1) || child.exitCode() != 0) {
      std::printf("import memory: the measuring run failed\n");
      return;
    }
    long long before = 0, peak = 0, after = 0;
    for (const QByteArray& line : child.readAllStandardOutput().split('\n')) {
      if (line.startsWith("before ")) before = line.mid(7).toLongLong();
      if (line.startsWith("peak ")) peak = line.mid(5).toLongLong();
      if (line.startsWith("after ")) after = line.mid(6).toLongLong();
    }
    peaks.push_back(double(peak - before) / file);
    tables.push_back(double(after - before) / file);
  }
  const Spread peak = spreadOf(peaks), table = spreadOf(tables);
  std::printf(
      "import memory (VmHWM of a fresh process, %d runs): file %.1f MB, peak rise %.1f MB = %.2f x the file "
      "(spread %.2f..%.2f; goal: at most 2); the table alone holds %.2f x the file (spread %.2f..%.2f)\n",
      kRuns, file / 1e6, peak.median * file / 1e6, peak.median, peak.low, peak.high, table.median, table.low,
      table.high);
}

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  Setup setup;
  g_setup = &setup;
  // Settings go to the benchmark's own folder; dates are read as a US user writes them.
  qputenv("ORVO_CONFIG_HOME", QFile::encodeName(setup.dir.path() + "/config"));
  QLocale::setDefault(QLocale(QStringLiteral("en_US")));
  if (argc == 3 && qstrcmp(argv[1], "--import-memory") == 0)
    return measureImportMemory(QString::fromLocal8Bit(argv[2]));
  writeSource(setup.source);

  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  if (!setup.imported) return 1;

  const QString python = QStandardPaths::findExecutable(QStringLiteral("python3"));
  if (python.isEmpty()) {
    std::printf("python3 not found: no reference figures\n");
    return 1;
  }
  QProcess baseline;
  baseline.start(python,
                 {QStringLiteral(TRANSFER_BENCH_BASELINE), setup.source, setup.dir.path() + "/python.csv"});
  if (!baseline.waitForFinished(-1) || baseline.exitCode() != 0) {
    std::printf("csv_baseline.py failed: %s\n", baseline.readAllStandardError().constData());
    return 1;
  }
  double pythonRead = 0, pythonWrite = 0;
  for (const QByteArray& line : baseline.readAllStandardOutput().split('\n')) {
    if (line.startsWith("read ")) pythonRead = line.mid(5).toDouble();
    if (line.startsWith("write ")) pythonWrite = line.mid(6).toDouble();
  }
  std::printf("processor time, best of the runs:\n");
  std::printf("best import %.1f ms, Python csv read %.1f ms: import ratio %.2f\n", setup.importBest * 1e3,
              pythonRead * 1e3, pythonRead / setup.importBest);
  std::printf("best export %.1f ms, Python csv write %.1f ms: export ratio %.2f\n", setup.exportBest * 1e3,
              pythonWrite * 1e3, pythonWrite / setup.exportBest);
  const Spread importRuns = spreadOf(setup.importRuns), exportRuns = spreadOf(setup.exportRuns);
  std::printf(
      "import runs: median %.1f ms (spread %.1f..%.1f); export runs: median %.1f ms (spread %.1f..%.1f)\n",
      importRuns.median * 1e3, importRuns.low * 1e3, importRuns.high * 1e3, exportRuns.median * 1e3,
      exportRuns.low * 1e3, exportRuns.high * 1e3);
  printImportMemory(setup.source);
  return 0;
}

// Start-up of the desktop program: orvo with the test module and 10,000 memos, from the
// process start to the line that says its main window was pictured (its first paint),
// against a bare Qt main window measured the same way in the same run. Prints the medians
// and their ratio.
#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <algorithm>
#include <cstdio>
#include <vector>

#include "conduitreg/registry.h"
#include "deskcore/keywords.h"
#include "deskcore/user.h"
#include "deskcore/usermgr.h"
#include "rectables/memo.h"
#include "rectables/rectables.h"
#include "shell/profile.h"
#include "testsupport/testenv.h"

namespace {

constexpr int kMemos = 10000;

std::vector<double>& samples(int which) {
  static std::vector<double> all[2];
  return all[which];
}

// Seconds from the start of the program to its snapshot line; negative when it failed.
double timeToFirstPicture(const QString& program, const QString& picture) {
  QProcess process;
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  env.insert("ORVO_SNAPSHOT", picture);
  process.setProcessEnvironment(env);
  QElapsedTimer timer;
  timer.start();
  process.start(program, {});
  double seconds = -1;
  QByteArray out;
  while (process.waitForReadyRead(60000)) {
    out += process.readAllStandardOutput();
    if (out.contains("main window picture saved")) {
      seconds = double(timer.nsecsElapsed()) / 1e9;
      break;
    }
  }
  process.waitForFinished(60000);
  return seconds;
}

void run(benchmark::State& state, int which, const QString& program, const QString& picture) {
  for (auto _ : state) {
    const double seconds = timeToFirstPicture(program, picture);
    if (seconds < 0) {
      state.SkipWithError("the program gave no picture");
      return;
    }
    samples(which).push_back(seconds);
    state.SetIterationTime(seconds);
  }
}

double median(std::vector<double> values) {
  if (values.empty()) return 0;
  std::sort(values.begin(), values.end());
  return values[values.size() / 2];
}

// A desktop with the test module and one user holding kMemos memos.
void prepareDesktop(const testsupport::TestEnvironment& env) {
  rectables::InitTables5DLL();
  shell::profile::writeString(IDS_KW_CORE, IDS_KW_PATH, env.desktopRoot());
  conduitreg::ModuleEntry entry{"memo", SHELL_TEST_MODULE, "memo", "MEMO.DAT"};
  if (!conduitreg::putModule(entry)) qFatal("cannot register the test module");
  CUserMgr users;
  users.SetDirectory(env.desktopRoot());
  auto* user = new CUser;
  user->SetName("Bench");
  if (users.AddUser(user) != UserErrorNone || users.SaveUsers() != UserErrorNone)
    qFatal("cannot add the user");
  rectables::CMemoTable table;
  for (int i = 0; i < kMemos; ++i) {
    rectables::CMemoRecord record(&table);
    table.AppendBlankRecord(record);
    record.SetMemo(QStringLiteral("Memo number %1\nwith a second line").arg(i));
  }
  const QString path = env.desktopRoot() + '/' + user->GetDirectory() + "/memo/MEMO.DAT";
  QDir().mkpath(QFileInfo(path).path());
  if (table.SaveTo(path) != 0) qFatal("cannot write the memos");
}

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication application(argc, argv);
  qputenv("QT_QPA_PLATFORM", "offscreen");
  testsupport::TestEnvironment env;
  prepareDesktop(env);
  const QString picture = env.path("picture.png");
  benchmark::RegisterBenchmark("orvo_10000_memos",
                               [&](benchmark::State& s) { run(s, 0, SHELL_ORVO, picture); })
      ->UseManualTime()
      ->Unit(benchmark::kMillisecond)
      ->Iterations(7);
  benchmark::RegisterBenchmark("bare_qt_window", [&](benchmark::State& s) { run(s, 1, SHELL_BARE, picture); })
      ->UseManualTime()
      ->Unit(benchmark::kMillisecond)
      ->Iterations(7);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  const double orvo = median(samples(0));
  const double bare = median(samples(1));
  if (orvo > 0 && bare > 0)
    std::printf(
        "median to first picture: orvo %.1f ms, bare Qt window %.1f ms, ratio %.2f (goal: at most 3)\n",
        orvo * 1e3, bare * 1e3, orvo / bare);
  return 0;
}

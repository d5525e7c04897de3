// Start-up of the desktop program, from the process start to the line that says its main
// window was pictured (its first paint):
// - orvo with the suite's calendar and expense modules, a user with 100,000 events and
//   10,000 expenses (made by orvo-demo-data, as a user's desktop would hold them);
// - orvo with the test module and 10,000 memos;
// - a bare Qt main window, the reference, measured the same way.
// The three start in turns within each round (the order moves on every round, so that
// none always starts on a warm cache), and each round's times are set against the bare
// window's of the same round; the medians and spreads of those ratios are printed.
#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QProcess>
#include <cstdio>
#include <memory>
#include <vector>

#include "conduitreg/registry.h"
#include "deskcore/keywords.h"
#include "deskcore/user.h"
#include "deskcore/usermgr.h"
#include "rectables/memo.h"
#include "rectables/rectables.h"
#include "shell/profile.h"
#include "testsupport/roundfigures.h"
#include "testsupport/testenv.h"

namespace {

constexpr int kMemos = 10000;
constexpr int kEvents = 100000;
constexpr int kExpenses = 10000;
constexpr int kRounds = 11;

// A desktop of its own (settings, registry, data) and the program started on it.
struct Desktop {
  QString program;
  std::unique_ptr<testsupport::TestEnvironment> env;  // null: the bare window needs none
  QProcessEnvironment processEnvironment = QProcessEnvironment::systemEnvironment();
};

void keepEnvironment(Desktop& d) {
  for (const char* name : {"ORVO_CONFIG_HOME", "ORVO_RUNTIME_DIR", "ORVO_DATA_HOME"})
    d.processEnvironment.insert(QString::fromLatin1(name), qEnvironmentVariable(name));
}

// The test module and one user holding kMemos memos.
void prepareMemoDesktop(Desktop& d) {
  d.env = std::make_unique<testsupport::TestEnvironment>();
  const testsupport::TestEnvironment& env = *d.env;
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
  keepEnvironment(d);
}

// The calendar and expense modules, and a user whose data orvo-demo-data writes.
void prepareRealDesktop(Desktop& d) {
  d.env = std::make_unique<testsupport::TestEnvironment>();
  if (!conduitreg::putModule({"date", SHELL_CALENDAR_MODULE, "Calbook", "DATE.DAT"}) ||
      !conduitreg::putModule({"exps", SHELL_EXPENSE_MODULE, "Expense", "EXPENSE.DAT"}))
    qFatal("cannot register the calendar and expense modules");
  QProcess demo;
  demo.start(QStringLiteral(SHELL_DEMO_DATA),
             {"--root", d.env->desktopRoot(), "--user", "Bench", "--events", QString::number(kEvents),
              "--expenses", QString::number(kExpenses)});
  if (!demo.waitForFinished(300000) || demo.exitStatus() != QProcess::NormalExit || demo.exitCode() != 0)
    qFatal("orvo-demo-data failed: %s", demo.readAllStandardError().constData());
  keepEnvironment(d);
}

// Seconds from the start of the program to its picture line; negative when it failed.
double timeToFirstPicture(const Desktop& d, const QString& picture) {
  QProcess process;
  QProcessEnvironment env = d.processEnvironment;
  env.insert("ORVO_SNAPSHOT", picture);
  env.insert("QT_QPA_PLATFORM", "offscreen");
  process.setProcessEnvironment(env);
  QElapsedTimer timer;
  timer.start();
  process.start(d.program, {});
  double seconds = -1;
  QByteArray out;
  while (process.waitForReadyRead(120000)) {
    out += process.readAllStandardOutput();
    if (out.contains("main window picture saved")) {
      seconds = double(timer.nsecsElapsed()) / 1e9;
      break;
    }
  }
  process.waitForFinished(120000);
  return seconds;
}

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication application(argc, argv);
  qputenv("QT_QPA_PLATFORM", "offscreen");
  testsupport::TestEnvironment scratch;  // the picture, and the bare window's settings
  Desktop memos{SHELL_ORVO}, real{SHELL_ORVO}, bare{SHELL_BARE};
  prepareMemoDesktop(memos);
  prepareRealDesktop(real);
  const QString picture = scratch.path("picture.png");
  // Runs, ratio to the bare window per round.
  const Desktop* const desktops[3] = {&real, &memos, &bare};
  std::vector<double> seconds[3], ratios[2];

  const auto runRounds = [&](int rounds) {
    for (int round = 0; round < rounds; ++round) {
      double t[3] = {};
      for (int k = 0; k < 3; ++k) {
        const int which = (round + k) % 3;
        t[which] = timeToFirstPicture(*desktops[which], picture);
        if (t[which] < 0) qFatal("program %d gave no picture", which);
      }
      for (int which = 0; which < 3; ++which) seconds[which].push_back(t[which]);
      ratios[0].push_back(t[0] / t[2]);
      ratios[1].push_back(t[1] / t[2]);
    }
  };
  const char* const names[3] = {"orvo_calendar_100000_expense_10000", "orvo_test_module_10000_memos",
                                "bare_qt_window"};
  for (int which = 0; which < 3; ++which) {
    benchmark::RegisterBenchmark(names[which],
                                 [&, which](benchmark::State& s) {
                                   for (auto _ : s) {
                                     const double t = timeToFirstPicture(*desktops[which], picture);
                                     if (t < 0) {
                                       s.SkipWithError("the program gave no picture");
                                       return;
                                     }
                                     s.SetIterationTime(t);
                                   }
                                 })
        ->UseManualTime()
        ->Unit(benchmark::kMillisecond)
        ->Iterations(3);
  }
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();

  runRounds(kRounds);
  std::printf("\nstart to first picture, %d rounds (wall clock):\n", kRounds);
  for (int which = 0; which < 3; ++which) {
    const testsupport::RoundFigures f = testsupport::figuresOf(seconds[which]);
    std::printf("  %s: median %.1f ms (low %.1f, high %.1f)\n", names[which], f.median * 1e3, f.low * 1e3,
                f.high * 1e3);
  }
  testsupport::printFigures("ratio, calendar (100,000 events) and expense (10,000) modules / bare window",
                            testsupport::figuresOf(ratios[0]), "x", "at most 2");
  testsupport::printFigures("ratio, test module (10,000 memos) / bare window",
                            testsupport::figuresOf(ratios[1]), "x", "at most 2");
  return 0;
}

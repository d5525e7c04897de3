// Start-up of the desktop program, from the process start to its main window's first
// paint (the line the program prints with ORVO_SNAPSHOT_TIMING as soon as that paint is
// done; the picture ORVO_SNAPSHOT then asks for is taken after it and not timed):
// - orvo with the suite's calendar and expense modules, a user with 100,000 events and
//   10,000 expenses (made by orvo-demo-data, as a user's desktop would hold them);
// - orvo with the test module and 10,000 memos;
// - a bare Qt main window, the reference, measured the same way at the size of the first
//   orvo's window.
// The three start in turns within each round (the order moves on every round, so that
// none always starts on a warm cache), and each round's times are set against the bare
// window's of the same round; the medians and spreads of those ratios are printed, for
// the wall clock (what a user waits) and for the processor time each program used up to
// its first paint (which other work on a shared machine does not inflate).
#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QImageReader>
#include <QProcess>
#include <QRegularExpression>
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
  explicit Desktop(QString name) : program(std::move(name)) {}
  QString program;
  QStringList arguments;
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

// One start: seconds of wall clock from the start of the program to its first paint and
// the processor time it had used by then; negative when it gave no first paint.
struct Start {
  double wall = -1;
  double processor = -1;
};

Start startToFirstPaint(const Desktop& d, const QString& picture) {
  QProcess process;
  QProcessEnvironment env = d.processEnvironment;
  env.insert("ORVO_SNAPSHOT", picture);
  env.insert("ORVO_SNAPSHOT_TIMING", "1");
  env.insert("QT_QPA_PLATFORM", "offscreen");
  process.setProcessEnvironment(env);
  static const QRegularExpression timing(QStringLiteral("first paint after (\\d+) us of processor time\n"));
  QElapsedTimer timer;
  timer.start();
  process.start(d.program, d.arguments);
  Start start;
  QByteArray out;
  while (start.wall < 0 && process.waitForReadyRead(120000)) {
    out += process.readAllStandardOutput();
    const QRegularExpressionMatch line = timing.match(QString::fromLatin1(out));
    if (line.hasMatch()) {
      start.wall = double(timer.nsecsElapsed()) / 1e9;
      start.processor = line.captured(1).toDouble() / 1e6;
    }
  }
  process.waitForFinished(120000);
  return start;
}

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication application(argc, argv);
  qputenv("QT_QPA_PLATFORM", "offscreen");
  testsupport::TestEnvironment scratch;  // the picture, and the bare window's settings
  Desktop memos(SHELL_ORVO), real(SHELL_ORVO), bare(SHELL_BARE);
  prepareMemoDesktop(memos);
  prepareRealDesktop(real);
  const QString picture = scratch.path("picture.png");
  // The bare window is shown at the size of orvo's window with the real modules, so that
  // both paint as many pixels.
  if (startToFirstPaint(real, picture).wall < 0) qFatal("orvo gave no first paint");
  const QSize size = QImageReader(picture).size();
  if (!size.isValid()) qFatal("orvo's picture cannot be read");
  bare.arguments = {QStringLiteral("%1x%2").arg(size.width()).arg(size.height())};
  std::printf("window size: %dx%d\n", size.width(), size.height());

  const Desktop* const desktops[3] = {&real, &memos, &bare};
  const char* const names[3] = {"orvo_calendar_100000_expense_10000", "orvo_test_module_10000_memos",
                                "bare_qt_window"};
  for (int which = 0; which < 3; ++which) {
    benchmark::RegisterBenchmark(names[which],
                                 [&, which](benchmark::State& s) {
                                   for (auto _ : s) {
                                     const Start start = startToFirstPaint(*desktops[which], picture);
                                     if (start.wall < 0) {
                                       s.SkipWithError("the program gave no first paint");
                                       return;
                                     }
                                     s.SetIterationTime(start.wall);
                                   }
                                 })
        ->UseManualTime()
        ->Unit(benchmark::kMillisecond)
        ->Iterations(3);
  }
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();

  // Per program: wall clock and processor time of each round; ratios to the bare window.
  std::vector<double> wall[3], processor[3], wallRatios[2], processorRatios[2];
  for (int round = 0; round < kRounds; ++round) {
    Start t[3];
    for (int k = 0; k < 3; ++k) {
      const int which = (round + k) % 3;
      t[which] = startToFirstPaint(*desktops[which], picture);
      if (t[which].wall < 0) qFatal("%s gave no first paint", names[which]);
    }
    for (int which = 0; which < 3; ++which) {
      wall[which].push_back(t[which].wall);
      processor[which].push_back(t[which].processor);
    }
    for (int which = 0; which < 2; ++which) {
      wallRatios[which].push_back(t[which].wall / t[2].wall);
      processorRatios[which].push_back(t[which].processor / t[2].processor);
    }
  }
  std::printf("\nstart to first paint, %d rounds:\n", kRounds);
  for (int which = 0; which < 3; ++which) {
    const testsupport::RoundFigures w = testsupport::figuresOf(wall[which]);
    const testsupport::RoundFigures p = testsupport::figuresOf(processor[which]);
    std::printf(
        "  %s: wall clock median %.1f ms (low %.1f, high %.1f), processor time median %.1f ms (low %.1f, "
        "high %.1f)\n",
        names[which], w.median * 1e3, w.low * 1e3, w.high * 1e3, p.median * 1e3, p.low * 1e3, p.high * 1e3);
  }
  testsupport::printFigures(
      "ratio, calendar (100,000 events) and expense (10,000) modules / bare window, wall clock",
      testsupport::figuresOf(wallRatios[0]), "x", "at most 2");
  testsupport::printFigures(
      "ratio, calendar (100,000 events) and expense (10,000) modules / bare window, processor",
      testsupport::figuresOf(processorRatios[0]), "x", "at most 2");
  testsupport::printFigures("ratio, test module (10,000 memos) / bare window, wall clock",
                            testsupport::figuresOf(wallRatios[1]), "x", "at most 2");
  testsupport::printFigures("ratio, test module (10,000 memos) / bare window, processor",
                            testsupport::figuresOf(processorRatios[1]), "x", "at most 2");
  return 0;
}

/*
 * Starts the suite's programs as separate processes and judges them from outside, by exit codes,
 * answers to window messages and the files they write. Short-lived tools go through runProgram,
 * which waits for their end, while the manager and the desktop run on as members until restarted,
 * closed or destroyed with the world. A sync needs makeDemoWorld and startManager first: the port
 * picked at construction goes to the demo script and is the one the handheld later dials. Its
 * success is read from the user's log, not from the handheld tool.
 */
#include "roadworld.h"

#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QTest>
#include <QTimer>

#include "commlayer/testkit.h"
#include "deskcore/user.h"
#include "deskcore/usermgr.h"
#include "platform/ipc.h"
#include "testsupport/testenv.h"

namespace road {

namespace {

constexpr int kStartMs = 30000;
constexpr int kRunMs = 120000;

// The state is checked first because a process that has already ended emits no further finished
// signal, and the loop would then last the whole timeout.
bool waitForEnd(QProcess& process, int timeoutMs) {
  if (process.state() == QProcess::NotRunning) return true;
  QEventLoop loop;
  QObject::connect(&process, &QProcess::finished, &loop, &QEventLoop::quit);
  QTimer::singleShot(timeoutMs, &loop, &QEventLoop::quit);
  loop.exec();
  return process.state() == QProcess::NotRunning;
}

// The pointer ends up null, so a second call does nothing.
void endProcess(std::unique_ptr<QProcess>& process) {
  if (!process) return;
  if (process->state() != QProcess::NotRunning) {
    process->terminate();
    if (!waitForEnd(*process, 10000)) {
      process->kill();
      process->waitForFinished(5000);
    }
  }
  process.reset();
}

QString readText(const QString& path) {
  QFile f(path);
  return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
}

}  // namespace

// The code is assigned only after a normal exit; a failed start, a timeout or a crash leaves
// ProgramRun's initial value.
ProgramRun runProgram(const QString& program, const QStringList& arguments,
                      const QProcessEnvironment& environment, const QByteArray& input) {
  QProcess process;
  process.setProcessEnvironment(environment);
  process.start(program, arguments);
  ProgramRun run;
  if (!process.waitForStarted(kStartMs)) {
    run.err = process.errorString();
    return run;
  }
  if (!input.isEmpty()) process.write(input);
  // A program that reads its input to the end would otherwise wait until the timeout.
  process.closeWriteChannel();
  if (!waitForEnd(process, kRunMs)) {
    process.kill();
    process.waitForFinished(5000);
  } else if (process.exitStatus() == QProcess::NormalExit) {
    run.code = process.exitCode();
  }
  run.out = QString::fromLocal8Bit(process.readAllStandardOutput());
  run.err = QString::fromLocal8Bit(process.readAllStandardError());
  return run;
}

// The window must return the message number itself: 0xBEC5 sent, 0xBEC5 back. No window or no
// answer gives false.
bool windowAnswers(const QString& className, uint32_t message) {
  const platform::RemoteWindow window = platform::FindWindow(className);
  const auto answer = window ? platform::SendMessage(window, message, 0, 0, 2000) : std::nullopt;
  return answer && *answer == platform::LRESULT(message);
}

RoadWorld::RoadWorld() : port_(commlayer::testkit::freePort()) {}

// Ended here so that each gets a terminate first; QProcess's own destructor would kill it.
RoadWorld::~RoadWorld() {
  endProcess(desktop_);
  endProcess(manager_);
}

QProcessEnvironment RoadWorld::environment() const {
  QProcessEnvironment vars = QProcessEnvironment::systemEnvironment();
  vars.insert("QT_QPA_PLATFORM", "offscreen");
  vars.remove("DISPLAY");
  vars.remove("WAYLAND_DISPLAY");
  return vars;
}

bool RoadWorld::makeDemoWorld(QString* output) {
  QProcessEnvironment vars = environment();
  vars.insert("ORVO_BUILD_DIR", ORVO_TEST_BUILD_DIR);
  vars.insert("ORVO_DEMO_DIR", env.root() + "/demo");
  vars.insert("ORVO_DEMO_PORT", QString::number(port_));
  const ProgramRun run =
      runProgram("bash", {QStringLiteral(ORVO_TEST_SOURCE_DIR "/scripts/demo.sh"), "setup"}, vars);
  if (output) *output = run.out + run.err;
  return run.code == 0;
}

// A new user manager on each call finds an account that the manager's process has made since.
// Empty while the demo user is not listed.
QString RoadWorld::userFolder() const {
  CUserMgr users;
  if (users.SetDirectory(desktopRoot()) != UserErrorNone) return {};
  CUser* user = nullptr;
  users.FindName(QString::fromLatin1(kDemoUser), user);
  return user ? users.SafeUserFolderPath(user->GetDirectory()) : QString();
}

QString RoadWorld::log() const {
  const QString folder = userFolder();
  // Without this check an empty folder would make the path "/Vexlink.Log", at the root of the file
  // system.
  return folder.isEmpty() ? QString() : readText(folder + "/Vexlink.Log");
}

int RoadWorld::completedOperations() const { return int(log().count("Vexlink operation complete")); }

bool RoadWorld::startManager(const QStringList& extraVariables) {
  endProcess(manager_);
  manager_ = std::make_unique<QProcess>();
  QProcessEnvironment vars = environment();
  // Split at the first '=' only: "A=b=c" sets A to "b=c". Inserted last, these override the
  // inherited values.
  for (const QString& v : extraVariables) vars.insert(v.section('=', 0, 0), v.section('=', 1));
  manager_->setProcessEnvironment(vars);
  // Where a manager without a desktop root looks for its users: inside the world.
  manager_->setWorkingDirectory(env.root());
  manager_->start(testsupport::builtProgram("vexlink"), {});
  // The wait also stops when the process exits, so an early failure shows at once; the final state
  // check tells the two apart.
  return manager_->waitForStarted(kStartMs) &&
         QTest::qWaitFor(
             [this] { return manager_->state() != QProcess::Running || windowAnswers("Albatross", 0xBEC5); },
             kStartMs) &&
         manager_->state() == QProcess::Running;
}

bool RoadWorld::startDesktop(const QStringList& extraVariables) {
  endProcess(desktop_);
  desktop_ = std::make_unique<QProcess>();
  QProcessEnvironment vars = environment();
  vars.insert("ORVO_TEST_PROBE", probeFile());
  for (const QString& v : extraVariables) vars.insert(v.section('=', 0, 0), v.section('=', 1));
  QDir().mkpath(QFileInfo(probeFile()).path());
  desktop_->setProcessEnvironment(vars);
  desktop_->setWorkingDirectory(env.root());
  desktop_->start(testsupport::builtProgram("orvo"), {});
  // Its probe listens once the user's data is loaded: the desktop is then fully up.
  return desktop_->waitForStarted(kStartMs) &&
         QTest::qWaitFor(
             [this] {
               return desktop_->state() != QProcess::Running ||
                      (windowAnswers("Gull RX-7", 0xBEC4) && probe(0));
             },
             kStartMs) &&
         desktop_->state() == QProcess::Running;
}

bool RoadWorld::probe(int code, int argument) {
  const platform::RemoteWindow window = platform::FindWindow("Orvo Test Probe");
  const auto answer = window ? platform::SendMessage(window, 0xBF00, code, argument, 10000) : std::nullopt;
  return answer && *answer == 1;
}

QStringList RoadWorld::desktopState() {
  const QString file = probeFile();
  // Removed first, so a state left by an earlier probe can't pass for the present one.
  QFile::remove(file);
  if (!probe(0)) return {"no answer from the desktop"};
  return readText(file).split('\n', Qt::SkipEmptyParts);
}

// The probe message carries only two numbers, so the text travels in a file, closed before the
// probe is told to read it.
bool RoadWorld::typeInDesktop(int controlId, const QString& text) {
  QFile input(probeFile() + ".in");
  if (!input.open(QIODevice::WriteOnly | QIODevice::Truncate)) return false;
  input.write(text.toUtf8());
  input.close();
  return probe(2, controlId);
}

// A desktop that has already exited is not probed, and its exit code is returned. The process
// object is kept, so asking again gives the same code.
int RoadWorld::closeDesktop() {
  if (!desktop_) return -1;
  if (desktop_->state() == QProcess::Running && !probe(5)) return -1;
  if (!waitForEnd(*desktop_, kRunMs)) {
    desktop_->kill();
    desktop_->waitForFinished(5000);
    return -1;
  }
  return desktop_->exitStatus() == QProcess::NormalExit ? desktop_->exitCode() : -1;
}

ProgramRun RoadWorld::condreg(const QStringList& arguments) {
  return runProgram(testsupport::builtProgram("condreg"), arguments, environment());
}

ProgramRun RoadWorld::handheld(const QStringList& arguments, const QByteArray& input) {
  return runProgram(testsupport::builtProgram("orvo-handheld"), QStringList{"--device", device()} + arguments,
                    environment(), input);
}

bool RoadWorld::sync(ProgramRun* run) {
  // Counted before the handheld starts: with 2 completed operations in the log, only a third ends
  // the wait. Before the first one the log reads as empty and counts 0.
  const int before = completedOperations();
  const ProgramRun pressed = handheld(
      {"sync", "--tcp", QStringLiteral("127.0.0.1:%1").arg(port_), "--wait", "30", "--timeout", "60"});
  if (run) *run = pressed;
  return QTest::qWaitFor([&] { return completedOperations() > before; }, kStartMs);
}

}  // namespace road

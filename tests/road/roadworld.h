#pragma once
// A demo world for one test and the suite's programs started in it as separate processes:
// the synchronisation manager `vexlink`, the desktop program `orvo` (offscreen) and the
// handheld simulator `orvo-handheld`. The world is the one `scripts/demo.sh setup` makes:
// the demo handheld of "Demo User" with three expenses and a memo, the desktop settings
// and the registrations, in the test's private folders.
#include <QProcess>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>
#include <memory>

#include "testsupport/testenv.h"

namespace road {

inline constexpr char kDemoUser[] = "Demo User";

struct ProgramRun {
  int code = -1;  // -1 when it did not end by itself
  QString out;
  QString err;
};

class RoadWorld {
 public:
  RoadWorld();
  ~RoadWorld();
  RoadWorld(const RoadWorld&) = delete;
  RoadWorld& operator=(const RoadWorld&) = delete;

  // scripts/demo.sh setup in this world; false (with the script's output) when it failed.
  bool makeDemoWorld(QString* output = nullptr);

  QString desktopRoot() const { return env.dataHome() + "/desktop"; }
  QString device() const { return env.dataHome() + "/handheld"; }
  // The demo user's folder (empty while no program has made the account).
  QString userFolder() const;
  // The demo user's Vexlink.Log as it is now.
  QString log() const;
  quint16 port() const { return port_; }

  // The world's variables for a program: its folders, offscreen, no display.
  QProcessEnvironment environment() const;

  // Starts `vexlink`; true once its window answers the presence query.
  bool startManager(const QStringList& extraVariables = {});
  // Starts `orvo` with its test probe; true once its main window answers the presence
  // query and the probe answers (the user's data is loaded then).
  bool startDesktop(const QStringList& extraVariables = {});
  QProcess& manager() { return *manager_; }
  QProcess& desktop() { return *desktop_; }

  // The desktop's test probe (shell/src/testprobe.h): a code and its argument; true when
  // the desktop answered that it did it.
  bool probe(int code, int argument = 0);
  // What the desktop shows now: "enabled 0|1", "modal <title>", "row ..." per list row,
  // "field <id> ...".
  QStringList desktopState();
  // Types text into the desktop's control of that id.
  bool typeInDesktop(int controlId, const QString& text);
  // Closes the desktop's main window as its user does and waits for the program to end;
  // its exit code, -1 when it did not end by itself.
  int closeDesktop();

  // Runs `condreg arguments...` (the set-up's registrations and settings) to its end.
  ProgramRun condreg(const QStringList& arguments);
  // The file the desktop's test probe writes what it shows into.
  QString probeFile() const { return env.root() + "/probe/state.txt"; }

  // Runs `orvo-handheld --device <device> arguments...` to its end.
  ProgramRun handheld(const QStringList& arguments, const QByteArray& input = {});
  // Presses the handheld's sync button over the network and waits until the user's log
  // closes one more operation; false when it never did. *run: the handheld's run.
  bool sync(ProgramRun* run = nullptr);

  testsupport::TestEnvironment env;

 private:
  int completedOperations() const;

  quint16 port_;
  std::unique_ptr<QProcess> manager_;
  std::unique_ptr<QProcess> desktop_;
};

// Runs a program to its end in `environment`.
ProgramRun runProgram(const QString& program, const QStringList& arguments,
                      const QProcessEnvironment& environment, const QByteArray& input = {});

// The presence query of a window class: 0xBEC5 to "Albatross" (the manager) and 0xBEC4 to
// "Gull RX-7" (the desktop), each answered with its own number.
bool windowAnswers(const QString& className, uint32_t message);

}  // namespace road

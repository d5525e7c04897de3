#pragma once
// A real orvo-handheld process pressing the sync button: "orvo-handheld --device FOLDER
// sync ARGS", killed if still running when dropped.
#include <QProcess>
#include <QString>
#include <QStringList>

namespace simtest {

class HandheldProcess {
 public:
  HandheldProcess(const QString& deviceFolder, const QStringList& syncArgs);
  ~HandheldProcess();
  HandheldProcess(const HandheldProcess&) = delete;
  HandheldProcess& operator=(const HandheldProcess&) = delete;

  // The pseudo-terminal it made ("pty: PATH" on its output); empty when none came.
  QString ptyPath();
  // The first line of its output starting with `prefix` (the rest of the line); null when
  // none came within 10 s.
  QString waitForLine(const QString& prefix);
  // Waits for the end; the exit code, -1 when it did not end within 30 s.
  int finish();
  // Kills it at once (SIGKILL), as a handheld whose power goes, and waits for its end.
  void killNow();
  // What it wrote so far (both outputs once it has finished).
  QString output() const { return output_; }
  // The process, for waiting on its signals (its end).
  const QProcess& process() const { return process_; }

 private:
  QProcess process_;
  QString output_;
};

}  // namespace simtest

#pragma once
// The Vexlink Manager program's application object: start-up, shut-down and the
// command line, on top of the engine.
#include <QString>
#include <QStringList>
#include <memory>

#include "vexlink/engine.h"

class QObject;

namespace platform {
class SingleInstanceGuard;
}

namespace vexlink {

namespace ui {
class CMainFrame;
class DialogPrompts;
class OperationWindows;
}  // namespace ui

class HotPlugWatcher;
class PowerWatcher;

class CVexlinkApp : public CVexlinkEngine {
 public:
  CVexlinkApp();
  ~CVexlinkApp() override;

  // 0 ends the program at once, 1 runs it.
  int InitInstance(const QStringList& arguments);
  // The program's exit code.
  int ExitInstance(int code);
  // The exit status after InitInstance answered 0: 0 when another copy runs, 1 when the
  // manager cannot start.
  int StartFailure() const { return startFailure_; }

  // True when an argument after the program's own name is "/", "\" or "-" followed by
  // exactly that letter, in either case (platform::hasCommandLineSwitch). A letter inside
  // another argument does not count.
  static bool HasSwitch(const QStringList& arguments, QChar letter);
  // The registry mode the switches choose: 1 for d, else 0 for r, else -1 (none).
  static int RegistryModeFor(const QStringList& arguments);
  static void SetRegistryMode(int mode);
  // The program is network capable only while NetworkCapable is absent from the settings.
  static bool ReadNetworkCapable();

  ui::CMainFrame* MainFrame() const { return frame_.get(); }

 private:
  std::unique_ptr<platform::SingleInstanceGuard> guard_;
  std::unique_ptr<ui::DialogPrompts> prompts_;
  std::unique_ptr<ui::CMainFrame> frame_;
  std::unique_ptr<ui::OperationWindows> windows_;
  std::unique_ptr<HotPlugWatcher> hotPlug_;
  std::unique_ptr<PowerWatcher> power_;
  // Names why the manager cannot start, in a box; InitInstance's answer.
  int cannotStart(const QString& why);

  bool transInit_ = false;
  int startFailure_ = 0;
  QString previousCaption_;
};

}  // namespace vexlink

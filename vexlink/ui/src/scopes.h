#pragma once
// What the manager's commands hold for as long as they run: a count of open dialogs,
// the engine's command-running flag, the wait cursor.
#include <QApplication>

#include "vexlink/engine.h"

namespace vexlink::ui {

// A counter that goes up for the life of the object.
class Counted {
 public:
  explicit Counted(int& count) : count_(count) { ++count_; }
  ~Counted() { --count_; }
  Counted(const Counted&) = delete;
  Counted& operator=(const Counted&) = delete;

 private:
  int& count_;
};

class CommandRunning {
 public:
  explicit CommandRunning(CVexlinkEngine& engine) : engine_(engine) { engine_.SetCommandRunning(true); }
  ~CommandRunning() { engine_.SetCommandRunning(false); }
  CommandRunning(const CommandRunning&) = delete;
  CommandRunning& operator=(const CommandRunning&) = delete;

 private:
  CVexlinkEngine& engine_;
};

class WaitCursor {
 public:
  WaitCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
  ~WaitCursor() { QApplication::restoreOverrideCursor(); }
  WaitCursor(const WaitCursor&) = delete;
  WaitCursor& operator=(const WaitCursor&) = delete;
};

}  // namespace vexlink::ui

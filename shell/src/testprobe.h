#pragma once
// A way in for the tests that run orvo as a separate process, next to the synchronisation
// manager and the handheld simulator: with ORVO_TEST_PROBE=<file> the program also listens
// under the window class "Orvo Test Probe" for message 0xBF00 (nothing else, and only
// from programs of the same user). It looks into the main window and does what a person
// would do with mouse and keys:
//   0 writes the window's state into <file> (see TestProbe::writeState); answers 1;
//   2 types the text of <file>.in into the shown control of id lParam;
//   3 clicks the shown button of id lParam;
//   4 runs command lParam once the answer is given (a dialog it opens stays open);
//   5 closes the main window as its user does, once the answer is given.
// A command answers 1 when it found what it acts on, else 0. Without the variable
// nothing listens.
#include <QString>
#include <memory>

#include "platform/messages.h"

class QWidget;

namespace platform {
class FrameWindow;
class WindowEndpoint;
}  // namespace platform

namespace shell {

class CMainFrame;

inline constexpr uint32_t WM_TEST_PROBE = 0xBF00;

class TestProbe : public platform::MessageTarget {
 public:
  // The probe the environment asks for, listening; null when none is asked for or the
  // name cannot be taken.
  static std::unique_ptr<TestProbe> fromEnvironment(CMainFrame& frame);
  // Not listening yet: fromEnvironment makes the probes that are.
  TestProbe(CMainFrame& frame, const QString& file);
  ~TestProbe() override;

  platform::LRESULT OnMessage(uint32_t msg, platform::WPARAM wParam, platform::LPARAM lParam) override;

 private:
  // "enabled 0|1", "modal <title>" while a modal window is open, then "row <text>" for
  // each row of each list shown (a row's columns
  // separated by " | "), then "field <id> <text>" for each text field shown that has a
  // control id.
  bool writeState() const;
  bool type(int id) const;
  bool click(int id) const;
  QWidget* shownControl(int id) const;

  CMainFrame& frame_;
  QString file_;
  std::unique_ptr<platform::WindowEndpoint> endpoint_;
};

}  // namespace shell

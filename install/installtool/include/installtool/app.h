#pragma once
// The Install Tool's start: its language library, one running copy found by its window
// title "Install Tool", and the hand-over of a second start's files to that copy.
#include <QString>
#include <QStringList>
#include <memory>

#include "installtool/installtool_ui_export.h"
#include "platform/messages.h"

namespace platform {
class WindowEndpoint;
}

namespace installtool {

class MainDialog;

class INSTALLTOOL_UI_EXPORT InstallToolApp : public platform::MessageTarget {
 public:
  InstallToolApp();
  ~InstallToolApp() override;
  InstallToolApp(const InstallToolApp&) = delete;
  InstallToolApp& operator=(const InstallToolApp&) = delete;

  // Runs the program for its arguments (without the program's name), started in
  // `currentFolder`. The first copy registers the title before it builds its window and
  // runs it; a start that finds the title taken hands its files over, asks the first
  // copy to come forward and ends. Gives the exit code: 0, or -1 when there is no user.
  int run(const QStringList& arguments, const QString& currentFolder);

  // The window while it runs.
  MainDialog* dialog() const { return dialog_; }

  // Messages from other programs, for the window once it exists.
  platform::LRESULT OnMessage(uint32_t msg, platform::WPARAM wParam, platform::LPARAM lParam) override;

 private:
  std::unique_ptr<platform::WindowEndpoint> endpoint_;
  MainDialog* dialog_ = nullptr;
};

}  // namespace installtool

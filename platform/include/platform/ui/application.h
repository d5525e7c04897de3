#pragma once
// The application object: the end of the command route, the owner of the document
// templates, and the holder of the main window. A program derives from it, does its
// start-up in InitInstance and its clean-up in ExitInstance, and calls Run.
#include <QPointer>
#include <QWidget>
#include <memory>
#include <vector>

#include "platform/commands.h"
#include "platform/ui/platform_ui_export.h"

namespace platform {

class DocTemplate;

class PLATFORM_UI_EXPORT Application : public CommandTarget {
 public:
  Application();
  ~Application() override;  // deletes the templates (and so their documents and views)

  // The application object of the program, or null.
  static Application* instance();

  // The application owns the template from now on; gives it back for the caller's use.
  DocTemplate* AddDocTemplate(std::unique_ptr<DocTemplate> docTemplate);
  std::vector<DocTemplate*> docTemplates() const;
  // Deletes every template (and so their documents and views), the last added first:
  // a program whose templates come from plug-ins does this before it lets them go.
  void DeleteDocTemplates();

  QWidget* mainWindow() const { return mainWindow_; }
  // Also makes it the main window target of messages.h when it answers messages.
  void setMainWindow(QWidget* window);

  // Start-up; false ends the program at once (ExitInstance still runs).
  virtual bool InitInstance();
  // Clean-up; gives the program's exit code. The base gives `code`.
  virtual int ExitInstance(int code);
  // InitInstance, the event loop, ExitInstance; gives the exit code.
  int Run();

 private:
  std::vector<std::unique_ptr<DocTemplate>> templates_;
  QPointer<QWidget> mainWindow_;
};

}  // namespace platform

#include "platform/application.h"

#include <QApplication>

#include "platform/doctemplate.h"
#include "platform/messages.h"

namespace platform {
namespace {
Application* theApplication = nullptr;
}

Application::Application() {
  if (!theApplication) theApplication = this;
}

Application::~Application() {
  for (auto it = templates_.rbegin(); it != templates_.rend(); ++it) delete *it;
  templates_.clear();
  if (theApplication == this) theApplication = nullptr;
}

Application* Application::instance() { return theApplication; }

void Application::AddDocTemplate(DocTemplate* docTemplate) {
  if (docTemplate) templates_.push_back(docTemplate);
}

void Application::setMainWindow(QWidget* window) {
  mainWindow_ = window;
  setMainWindowTarget(messageTargetOf(window));
}

bool Application::InitInstance() { return true; }

int Application::ExitInstance(int code) { return code; }

int Application::Run() {
  if (!InitInstance()) return ExitInstance(1);
  return ExitInstance(QCoreApplication::exec());
}

}  // namespace platform

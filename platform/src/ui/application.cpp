/*
 * Holds the application object that other code reaches through instance(), owns the document
 * templates and runs the event loop between InitInstance and ExitInstance.
 */
#include "platform/ui/application.h"

#include <QApplication>

#include "platform/messages.h"
#include "platform/ui/doctemplate.h"

namespace platform {
namespace {
Application* theApplication = nullptr;
}

Application::Application() {
  if (!theApplication) theApplication = this;
}

Application::~Application() {
  // While the templates close their documents, instance() still answers, because the pointer is
  // cleared afterwards.
  DeleteDocTemplates();
  if (theApplication == this) theApplication = nullptr;
}

void Application::DeleteDocTemplates() {
  // The last added goes first, as its documents may use what earlier ones made.
  while (!templates_.empty()) templates_.pop_back();
}

Application* Application::instance() { return theApplication; }

DocTemplate* Application::AddDocTemplate(std::unique_ptr<DocTemplate> docTemplate) {
  if (!docTemplate) return nullptr;
  templates_.push_back(std::move(docTemplate));
  // The pointer stays valid when the vector grows, since only the owning unique_ptrs move.
  return templates_.back().get();
}

std::vector<DocTemplate*> Application::docTemplates() const {
  std::vector<DocTemplate*> out;
  out.reserve(templates_.size());
  for (const auto& docTemplate : templates_) out.push_back(docTemplate.get());
  return out;
}

void Application::setMainWindow(QWidget* window) {
  mainWindow_ = window;
  setMainWindowTarget(messageTargetOf(window));
}

bool Application::InitInstance() { return true; }

int Application::ExitInstance(int code) { return code; }

int Application::Run() {
  // A failed start skips the event loop but still goes through ExitInstance, with code 1.
  if (!InitInstance()) return ExitInstance(1);
  return ExitInstance(QCoreApplication::exec());
}

}  // namespace platform

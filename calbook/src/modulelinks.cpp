/*
 * Reaches other modules' views through the platform's main window. With no application, no main
 * window, one that is no frame, or a frame without a client area, the query is dropped and the
 * caller is not told.
 */
#include "modulelinks.h"

#include "deskcore/ui/componentview.h"
#include "deskcore/ui/linkedlistview.h"
#include "platform/ui/application.h"
#include "platform/ui/frame.h"

#include <QStackedWidget>

namespace calbook {

QWidget* MainWindow() {
  platform::Application* app = platform::Application::instance();
  return app ? app->mainWindow() : nullptr;
}

void SendLinkQuery(uint32_t msg, platform::WPARAM wParam, platform::LPARAM lParam) {
  auto* frame = dynamic_cast<platform::FrameWindow*>(MainWindow());
  if (frame && frame->clientArea())
    platform::SendMessageToDescendants(frame->clientArea(), msg, wParam, lParam, false);
}

CLinkedListView* LinkedList(CComponentView* view) { return dynamic_cast<CLinkedListView*>(view); }

}  // namespace calbook

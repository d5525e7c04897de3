#pragma once
// The calendar's reach to the to-do and address modules: their views sit in the main
// frame's client area, so the link queries go to its children (one level deep); the
// main window answers the to-do module's command id. With no such module nothing answers
// and every out value keeps what the caller put in.
#include "platform/messages.h"

class CComponentView;
class CLinkedListView;
class QWidget;

namespace calbook {

// The main window, or null.
QWidget* MainWindow();
// Sends a link query (0xBEBE or 0xBEC8) to each view in the main frame's client area.
void SendLinkQuery(uint32_t msg, platform::WPARAM wParam, platform::LPARAM lParam);
// The linked view a view query names, as its list; null for no view or one without the
// interface.
CLinkedListView* LinkedList(CComponentView* view);

}  // namespace calbook

#include "calbookpane.h"

#include <map>

#include "deskcore/deskmessages.h"
#include "deskcore/options.h"

CCalbookPane::CCalbookPane(QWidget* folder, CCalbookView* view) : QWidget(folder), m_pView(view) {
  if (const CDesktopOptions* options = DeskGetOptions()) m_bHidePrivate = options->IsShowingPrivate() ? 0 : 1;
}

CCalbookPane::~CCalbookPane() = default;

void CCalbookPane::RefreshPane(int, int, int) {}
void CCalbookPane::GoToDate(int, int, int, int, int) {}
void CCalbookPane::GetDateRange(platform::TimeValue&, platform::TimeValue&) {}
void CCalbookPane::TypeNewEvent(QChar) {}
void CCalbookPane::ShowMonthOf(int, int, int) {}

CalbookFolder::~CalbookFolder() = default;

namespace {
std::map<int, PaneFactory>& Factories() {
  static std::map<int, PaneFactory> factories;
  return factories;
}
}  // namespace

void RegisterPaneFactory(int paneId, PaneFactory factory) {
  if (factory)
    Factories()[paneId] = std::move(factory);
  else
    Factories().erase(paneId);
}

CCalbookPane* CreatePane(int paneId, QWidget* folder, CCalbookView* view) {
  const auto it = Factories().find(paneId);
  return it == Factories().end() ? nullptr : it->second(folder, view);
}

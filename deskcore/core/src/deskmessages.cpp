#include "deskcore/deskmessages.h"

#include "platform/messages.h"

namespace {
platform::LRESULT askMain(uint32_t msg, platform::WPARAM wParam, const void* out) {
  return platform::SendMessage(platform::mainWindowTarget(), msg, wParam,
                               reinterpret_cast<platform::LPARAM>(out));
}
}  // namespace

CDesktopOptions* DeskGetOptions() {
  CDesktopOptions* options = nullptr;
  askMain(WM_DESK_GETOPTIONS, 0, &options);
  return options;
}

QString DeskGetCurrentUserName() {
  QString name;
  askMain(WM_DESK_CURRENTUSER, 0, &name);
  return name;
}

int DeskGetCurrentUserId() {
  int id = 0;
  askMain(WM_DESK_CURRENTUSER, 1, &id);
  return id;
}

int DeskIsArchiveMode() {
  int on = 0;
  askMain(WM_DESK_ARCHIVE, 1, &on);
  return on;
}

void DeskSetArchiveMode(const QString* archivePath) { askMain(WM_DESK_ARCHIVE, 0, archivePath); }

PAGESETUPDLG* DeskGetPageSetup() {
  PAGESETUPDLG* setup = nullptr;
  askMain(WM_DESK_PAGESETUP, 0, &setup);
  return setup;
}

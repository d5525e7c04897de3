// The frame's messages: the private messages of the modules and of other programs, the
// texts shown once the current work is done, help routing, and the host side of the lock
// against a running Vexlink operation.
#include "shell/mainframe.h"

#include <QTimer>

#include "deskcore/ui/componentview.h"
#include "deskcore/ui/datatransfer.h"
#include "deskcore/user.h"
#include "frameids.h"
#include "platform/bytes.h"
#include "platform/messagebox.h"
#include "platform/resources.h"
#include "shell/desktopapp.h"
#include "shell/strings.h"

namespace shell {

namespace {

// The frame's own message: texts waiting to be shown.
constexpr uint32_t WM_SHOW_LATER = platform::WM_APP + 0x101;

}  // namespace

// Two help contexts go straight to the application. Otherwise a disabled frame answers 1 without
// asking the view, and an enabled one passes on the view's answer, or 0x20001 when there is no
// active view.
platform::LRESULT CMainFrame::routeCommandHelp(platform::LPARAM lParam) {
  if (lParam == 0x1E904 || lParam == 0x1E905) {
    m_app.WinHelp(uint32_t(lParam));
    return 1;
  }
  if (!isEnabled()) return 1;
  platform::View* view = GetActiveView();
  return view ? platform::SendMessage(view, WM_COMMANDHELP, 0, 0) : 0x20000 + 1;
}

platform::LRESULT CMainFrame::OnMessage(uint32_t msg, platform::WPARAM wParam, platform::LPARAM lParam) {
  switch (msg) {
    case platform::WM_COMMAND:
      OnCommand(wParam, lParam);
      return 0;
    case WM_DESK_SYNCNOTIFY:
      if (wParam == kSyncShowText) {
        // Shown after the answer, so that no sender waits on the user.
        later([this, id = uint32_t(lParam)] { showText(id); });
        return 0;
      }
      return m_lock.OnSyncNotify(wParam, lParam);
    case WM_DESK_DIALOGCOUNT:
      return m_lock.OnDialogCount(wParam, lParam);
    case WM_DESK_TODOLINK: {
      constexpr uint32_t creators[] = {platform::fourCC("todo"), platform::fourCC("addr"),
                                       platform::fourCC("exps")};
      // wParam 2 to 4 picks creators[0] to creators[2], so 3 means "addr". The range check comes
      // first because the subtraction below has no guard of its own. The answer is the command id
      // of the first module with that creator, such as kFirstComponent + 5 for index 5, or -1 when
      // none is loaded.
      if (wParam < 2 || wParam > 4) return -1;
      const uint32_t wanted = creators[wParam - 2];
      for (int i = 0; i < m_app.components().GetCount(); ++i) {
        const CComponentDLL* module = m_app.components().GetModuleAt(i);
        if (module && module->m_creator == wanted) return platform::LRESULT(kFirstComponent) + i;
      }
      return -1;
    }
    case WM_SYSCOMMAND:
      // The wake of a second start: the window comes forward when it is shown at all.
      if (wParam == SC_RESTORE && isVisible()) {
        showNormal();
        raise();
        activateWindow();
      }
      return 0;
    case platform::WM_TIMECHANGE:
      OnTimeChange();
      return 0;
    case platform::WM_SETTINGCHANGE:
      // An active view that is not a CComponentView gives null here and is passed over.
      if (auto* view = dynamic_cast<CComponentView*>(GetActiveView())) view->SystemParametersChanged();
      return 0;
    case WM_COMMANDHELP:
      return routeCommandHelp(lParam);
    case WM_HELPHITTEST: {
      platform::View* view = GetActiveView();
      return view ? platform::SendMessage(view, WM_HELPHITTEST, 0, 0) : 0;
    }
    case WM_SHOW_LATER:
      // Each showLater() posts its own message, but the first to arrive shows all waiting texts
      // and the later ones find the list empty. takeFirst() removes a text before its box opens,
      // so a message handled while the box is up cannot show it twice.
      while (!m_laterTexts.isEmpty()) {
        const platform::ResourceScope shellTexts(&ShellResources());
        platform::AfxMessageBox(m_laterTexts.takeFirst(), platform::MB_OK, kShellBoxHelp);
      }
      return 0;
    default: {
      platform::LRESULT result = 0;
      // The shared desk messages get their turn before the base class; result counts only when the
      // call returns true.
      if (deskcore::answerDeskMessage(m_app, msg, wParam, lParam, &result)) return result;
      return FrameWindow::OnMessage(msg, wParam, lParam);
    }
  }
}

void CMainFrame::showText(uint32_t stringId) {
  const platform::ResourceScope shellTexts(&ShellResources());
  const QString text = ShellString(stringId);
  // An id without a text opens no box.
  if (!text.isEmpty()) platform::AfxMessageBox(text, platform::MB_OK, kShellBoxHelp);
}

void CMainFrame::showLater(const QString& text) {
  m_laterTexts << text;
  platform::PostMessage(this, WM_SHOW_LATER, 0, 0);
}

// --- the lock's host --------------------------------------------------------------------

bool CMainFrame::isCurrentUser(int userId) {
  // Ids of 0 and below are not looked up, as the cast would turn -1 into 4294967295. The test for
  // user below keeps an unknown id from matching when there is no current user either.
  const CUser* user = userId > 0 ? m_app.FindUser(uint32_t(userId)) : nullptr;
  return user && user == m_app.currentUser();
}

bool CMainFrame::isTransferring() { return CDataTransfer::IsTransferring() != 0; }

bool CMainFrame::saveAllDataQuietly() {
  QStringList messages;
  // Passing the list collects the messages, which are then queued whether or not the save
  // succeeded, so the caller gets its answer without waiting for the user.
  const bool saved = m_app.SaveAllData(&messages);
  for (const QString& text : messages) showLater(text);
  return saved;
}

void CMainFrame::loadAllData() { m_app.LoadAllData(); }

void CMainFrame::postText(uint32_t stringId) {
  // Comes back through OnMessage() as kSyncShowText, which defers the box once more with later().
  platform::PostMessage(this, WM_DESK_SYNCNOTIFY, kSyncShowText, platform::LPARAM(stringId));
}

// With the frame as context object, Qt drops the work if the frame is destroyed before the event
// loop gets to it.
void CMainFrame::later(std::function<void()> work) { QTimer::singleShot(0, this, std::move(work)); }

}  // namespace shell

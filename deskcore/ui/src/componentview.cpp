/*
 * Base view for a desktop component. It copies a component's menu into one of the main frame's
 * menus and takes it out again, stores the find text and goto item, and answers messages that read
 * or set three process-wide switches. The menu methods first look up the main frame and target
 * menu through one helper and do nothing when either is missing. The find and goto calls that
 * return a result simply return 0 here.
 */
#include "deskcore/ui/componentview.h"

#include <QAction>
#include <QMenu>
#include <QProcess>

#include "deskcore/componentdoc.h"
#include "deskcore/deskmessages.h"
#include "deskcore/strings.h"
#include "platform/cmdline.h"
#include "platform/messagebox.h"
#include "platform/ui/application.h"
#include "platform/ui/frame.h"

// Static, so all views share these three values. OnMessage reads and writes them, and it does not
// matter which view receives the message.
int CComponentView::m_bSetAddrSwitchApplicationState = 1;
int CComponentView::m_bSetToDoSwitchApplicationState = 1;
int CComponentView::m_bSetToDoSortedApplicationState = 0;

namespace {

constexpr int kMaxMenuText = 255;

// The main frame and its menu at `pos`, when both exist.
struct MainMenu {
  platform::FrameWindow* frame = nullptr;
  QMenu* menu = nullptr;
  explicit operator bool() const { return frame && menu; }
};

// The cast gives null when the main window is of another type. The frame can also be set while the
// menu stays null, which is why callers test the whole struct.
MainMenu mainMenu(unsigned pos) {
  MainMenu m;
  platform::Application* app = platform::Application::instance();
  if (!app) return m;
  m.frame = dynamic_cast<platform::FrameWindow*>(app->mainWindow());
  if (m.frame) m.menu = m.frame->subMenu(static_cast<int>(pos));
  return m;
}

// Copies one item of a module's menu into the main menu before `position`.
void copyItem(const MainMenu& m, int position, const QAction* item) {
  if (item->isSeparator()) {
    m.frame->insertSeparator(m.menu, position);
    return;
  }
  // Only the text and the command id are passed on, not the QAction itself. The removal by menu
  // therefore has to find the copies by their id.
  m.frame->insertCommand(m.menu, position, item->text().left(kMaxMenuText),
                         platform::FrameWindow::commandIdOf(item));
}

}  // namespace

CComponentView::CComponentView(uint32_t templateId, QWidget* parent)
    : platform::View(parent), m_nTemplateId(templateId) {
  // Starts with no goto item (-1) and a null find text.
  SetGotoItem(-1, static_cast<const char*>(nullptr));
  onCommand(platform::ID_FILE_PRINT, [this] { OnFilePrint(); });
  onCommand(platform::ID_FILE_PRINT_PREVIEW, [this] { OnFilePrintPreview(); });
}

CComponentView::~CComponentView() = default;

void CComponentView::ResetGlobalFind() {}

int CComponentView::GlobalFind(CGlobalFindInfo*, const QString&, int, int) { return 0; }

int CComponentView::GotoItem() { return 0; }

void CComponentView::SetFindParameters(const QString& text, int wholeWord, int matchCase) {
  m_strFindText = text;
  m_bFindWholeWord = wholeWord;
  m_bFindMatchCase = matchCase;
}

// Shares m_strFindText with SetFindParameters, so whichever is called last decides the text. The
// whole word and match case flags stay as they were. A null pointer gives a null string.
void CComponentView::SetGotoItem(long item, const char* text) {
  m_lGotoItem = item;
  m_strFindText = text ? QString::fromUtf8(text) : QString();
}

void CComponentView::SetGotoItem(long item, const QString& text) {
  m_lGotoItem = item;
  m_strFindText = text;
}

void CComponentView::SystemParametersChanged() { repaint(); }

void CComponentView::InsertComponentMenuItems(unsigned pos, int position, QMenu* menu, int separator) {
  const MainMenu m = mainMenu(pos);
  if (!m || !menu) return;
  int at = position;
  // Separators take up a place too. Three items inserted at position 2 land at 2, 3 and 4, and the
  // closing separator goes in at 5.
  for (const QAction* item : menu->actions()) copyItem(m, at++, item);
  if (separator) m.frame->insertSeparator(m.menu, at);
}

void CComponentView::InsertComponentMenuItems(unsigned pos, unsigned beforeCommand, QMenu* menu) {
  const MainMenu m = mainMenu(pos);
  if (!m || !menu) return;
  for (const QAction* item : menu->actions()) {
    // Looked up again for each item, because every insertion pushes the command one place down.
    // Inserting A and then B before X gives A, B, X.
    const int before = m.frame->commandPosition(m.menu, beforeCommand);
    if (before < 0) return;  // no such command: nothing to insert before
    copyItem(m, before, item);
  }
}

void CComponentView::AppendComponentMenuItems(unsigned pos, QMenu* menu, int separator) {
  const MainMenu m = mainMenu(pos);
  if (!m || !menu) return;
  // Goes in ahead of the items, so it parts them from the entries already there. The size is read
  // again for each item, which keeps them in their order at the end.
  if (separator) m.frame->insertSeparator(m.menu, static_cast<int>(m.menu->actions().size()));
  for (const QAction* item : menu->actions()) copyItem(m, static_cast<int>(m.menu->actions().size()), item);
}

void CComponentView::RemoveComponentMenuItems(unsigned pos, QMenu* menu) {
  const MainMenu m = mainMenu(pos);
  if (!m || !menu) return;
  for (const QAction* item : menu->actions()) {
    const uint32_t id = platform::FrameWindow::commandIdOf(item);
    if (id != 0) m.frame->removeCommand(m.menu, id);
  }
}

void CComponentView::RemoveComponentMenuItems(unsigned pos, int position, unsigned count) {
  const MainMenu m = mainMenu(pos);
  if (!m) return;
  // A copy of the list, so the indexes below still mean the same entries while actions are being
  // removed from the menu.
  const QList<QAction*> items = m.menu->actions();
  // A negative position counts from the end: with 8 entries, -2 starts at index 6.
  const int start = position < 0 ? position + static_cast<int>(items.size()) : position;
  for (int i = start; i < start + static_cast<int>(count); ++i) {
    if (i < 0 || i >= items.size()) continue;
    m.menu->removeAction(items[i]);
    // Only actions owned by this menu or the frame are deleted. One with another parent is just
    // taken out of the menu and lives on.
    if (items[i]->parent() == m.menu || items[i]->parent() == m.frame) items[i]->deleteLater();
  }
}

int CComponentView::ActivateClipboardViewer(int) {
  // The string is a whole command line: its first part is the program, the rest its arguments. An
  // empty string and a failed start both end in the same message and a result of 0.
  QStringList args = platform::splitCommandLine(DeskcoreString(IDS_CLIPBOARD_VIEWER));
  const QString program = args.isEmpty() ? QString() : args.takeFirst();
  if (program.isEmpty() || !QProcess::startDetached(program, args)) {
    platform::AfxMessageBox(DeskcoreString(IDS_NO_CLIPBOARD_VIEWER),
                            platform::MB_OK | platform::MB_ICONINFORMATION);
    return 0;
  }
  return 1;
}

platform::LRESULT CComponentView::OnMessage(uint32_t msg, platform::WPARAM wParam, platform::LPARAM lParam) {
  // The get messages carry the address of an int in lParam, while the set messages carry the value
  // itself. The result is 0 in both cases, so a caller has to read its own variable. A null
  // address is skipped.
  auto out = [lParam](int value) {
    if (lParam) *reinterpret_cast<int*>(lParam) = value;
    return platform::LRESULT(0);
  };
  switch (msg) {
    case WM_SET_ADDR_SWITCH_STATE:
      m_bSetAddrSwitchApplicationState = static_cast<int>(lParam);
      return 0;
    case WM_GET_ADDR_SWITCH_STATE:
      return out(m_bSetAddrSwitchApplicationState);
    case WM_SET_TODO_SWITCH_STATE:
      m_bSetToDoSwitchApplicationState = static_cast<int>(lParam);
      return 0;
    case WM_GET_TODO_SWITCH_STATE:
      return out(m_bSetToDoSwitchApplicationState);
    case WM_SET_TODO_SORTED_STATE:
      m_bSetToDoSortedApplicationState = static_cast<int>(lParam);
      return 0;
    case WM_GET_TODO_SORTED_STATE:
      return out(m_bSetToDoSortedApplicationState);
    case WM_COMMANDHELP:
    case WM_HELPHITTEST:
      return static_cast<platform::LRESULT>(GetHelpContext());
    default:
      return platform::View::OnMessage(msg, wParam, lParam);
  }
}

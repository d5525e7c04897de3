// The frame's modules: their menu items and launcher buttons, the switch from one module's
// view to another's, application entries started, and the Find dialog's jump to a hit.
#include "shell/mainframe.h"

#include <QAction>
#include <QApplication>
#include <QMenu>

#include "deskcore/keywords.h"
#include "deskcore/ui/componentview.h"
#include "deskcore/user.h"
#include "frameids.h"
#include "platform/messagebox.h"
#include "platform/resources.h"
#include "shell/bars.h"
#include "shell/desktopapp.h"
#include "shell/dialogs.h"
#include "shell/finddlg.h"
#include "shell/launch.h"
#include "shell/profile.h"
#include "shell/strings.h"

namespace shell {

bool CMainFrame::AddComponentMenuItem(CComponent& component) {
  // True only while no module is counted yet, so this must run before the component enters the
  // count. The first module starts out checked in launcher and menu.
  const bool firstModule = component.IsModule() && m_app.components().GetModuleCount() == 0;
  const bool separator = !component.IsModule() && m_app.components().m_bSeparatorPending;
  if (!m_pLauncher->AddComponentButton(component, firstModule, separator)) return false;
  // The pending separator is used up by the first application entry whose button was made; if the
  // button fails, it stays pending for the next.
  if (separator) m_app.components().m_bSeparatorPending = false;
  QString text;
  if (!component.GetMenuText(text)) return false;
  // Position and command id both come from m_nIndex: index 3 goes to position 3 with the id
  // kFirstComponent + 3.
  QAction* action =
      insertCommand(menu(2), component.m_nIndex, text, kFirstComponent + uint32_t(component.m_nIndex));
  if (!action) return false;
  action->setCheckable(true);
  action->setChecked(firstModule);
  return true;
}

void CMainFrame::CheckComponentMenuItem(int index, bool on) {
  if (QAction* action = findCommand(menu(2), kFirstComponent + uint32_t(index))) {
    action->setCheckable(true);
    action->setChecked(on);
  }
}

// Sets the buttons from the view that is really active. SwitchToComponent() also calls it when a
// switch is refused, so the button just clicked does not stay checked.
void CMainFrame::syncLauncher() {
  const int active = m_app.components().FindByView(GetActiveView());
  m_pLauncher->UncheckAll();
  if (active >= 0) m_pLauncher->SetComponentButton(active, true);
}

// Returns true only when another module's view was brought up. Starting an application returns
// false even if it succeeds, as does picking the module already shown.
bool CMainFrame::SwitchToComponent(int index, bool fromLauncher) {
  CComponent* component = m_app.components().GetAt(index);
  if (!component) return false;
  if (!component->IsModule()) {
    startApplication(*component);
    return false;
  }
  if (platform::Document* document = GetActiveDocument()) {
    CVetoHint veto;
    // The null sender addresses all views of the document. A view refuses to be left by setting
    // m_nVeto, which ends the switch before anything has changed.
    document->UpdateAllViews(nullptr, kHintLeaving, &veto);
    if (veto.m_nVeto != 0) {
      syncLauncher();
      return false;
    }
  }
  if (m_bArchiveMode) {
    CCloseArchiveDlg question(1, this);
    if (question.DoModal() != platform::IDOK || !CloseArchive()) {
      syncLauncher();
      return false;
    }
  }
  // The cast relies on the IsModule() test above, after which applications have already left.
  auto* module = static_cast<CComponentDLL*>(component);
  platform::View* view = module->m_pView;
  platform::View* previous = GetActiveView();
  if (!view || view == previous) {
    if (fromLauncher) syncLauncher();
    return false;
  }
  const int previousIndex = m_app.components().FindByView(previous);
  if (previousIndex >= 0) {
    CheckComponentMenuItem(previousIndex, false);
  } else {
    // The previous view belongs to no module, or there was none, so which item is checked is
    // unknown and all are cleared.
    for (int i = 0; i < m_app.components().GetCount(); ++i) CheckComponentMenuItem(i, false);
  }
  if (auto* componentView = dynamic_cast<CComponentView*>(view)) componentView->SetActiveViewID(index);
  CheckComponentMenuItem(index, true);
  // The shown view always carries the first pane's id; the one it replaces takes the id
  // the new one had.
  const int newId = platform::controlId(view);
  if (newId != int(kFirstComponent)) {
    // If the shown view has kFirstComponent and the new one kFirstComponent + 2, they trade ids
    // and both stay unique. Without an active view, the holder of the first id is searched among
    // the modules.
    platform::View* holder = previous;
    if (!holder) {
      for (int i = 0; i < m_app.components().GetCount(); ++i) {
        CComponentDLL* other = m_app.components().GetModuleAt(i);
        if (other && other->m_pView && platform::controlId(other->m_pView) == int(kFirstComponent))
          holder = other->m_pView;
      }
    }
    platform::setControlId(view, int(kFirstComponent));
    if (holder) platform::setControlId(holder, newId);
  }
  // The view must be active before syncLauncher(), which finds the button to check through
  // GetActiveView().
  SetActiveView(view, true);
  syncLauncher();
  return true;
}

QString CMainFrame::currentUserPath() const {
  const CUser* user = m_app.currentUser();
  if (!user) return {};
  return profile::readString(IDS_KW_CORE, IDS_KW_PATH) + u'/' + user->GetDirectory();
}

bool CMainFrame::startApplication(CComponent& component) {
  const CUser* user = m_app.currentUser();
  // Without a current user the arguments are expanded with an empty name and path, and the program
  // is still started.
  const QStringList arguments =
      component.m_strArguments.isEmpty()
          ? QStringList()
          : expandArguments(component.m_strArguments, user ? user->GetName() : QString(), currentUserPath());
  const StartResult result = startProgram(component.m_strPath, arguments);
  if (result.started) return true;
  const platform::ResourceScope shellTexts(&ShellResources());
  platform::AfxMessageBox(
      ShellFormat(IDS_APP_START_FAILED, {component.m_strPath, QString::number(result.error)}),
      platform::MB_OK, kShellBoxHelp);
  return false;
}

// --- find across modules ---------------------------------------------------------------

void CMainFrame::OnGlobalFind() {
  CGlobalFindDlg dialog(m_app.components(), GetActiveView(), m_app.findText(), this);
  if (dialog.DoModal() != platform::IDOK || dialog.m_result.m_nModule == -1) return;
  QApplication::setOverrideCursor(Qt::WaitCursor);
  // Whole word comes before match case here, while searchModule() hands them to GlobalFind() the
  // other way round. Both are int, so the compiler does not notice a swap.
  GoToFound(dialog.m_result, dialog.m_strFindWhat, dialog.m_bWholeWord, dialog.m_bMatchCase);
  QApplication::restoreOverrideCursor();
}

void CMainFrame::GoToFound(const CGlobalFindInfo& hit, const QString& text, int wholeWord, int matchCase) {
  CComponentDLL* module = m_app.components().GetModuleAt(hit.m_nModule);
  CComponentView* view = module ? module->ComponentView() : nullptr;
  // A hit whose module has no view any more is dropped.
  if (!view) return;
  // Item and search settings are stored in the view before it is shown, since the posted command
  // is handled only after this method has returned. The cast gives the null argument a definite
  // pointer type.
  view->SetGotoItem(hit.m_lItemId, static_cast<const char*>(nullptr));
  view->SetFindParameters(text, wholeWord, matchCase);
  // A view already shown jumps at once, because switching to it would do nothing. For another
  // module its own command is posted, kFirstComponent plus its index.
  if (view == GetActiveView())
    view->GotoItem();
  else
    platform::PostMessage(this, platform::WM_COMMAND, kFirstComponent + uint32_t(hit.m_nModule), 0);
}

}  // namespace shell

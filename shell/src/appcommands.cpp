// The application object's own commands: About, Save All, Users... and Page Setup.
#include <QPageSetupDialog>
#include <QPrinter>

#include "deskcore/componentdoc.h"
#include "deskcore/deskmessages.h"
#include "deskcore/user.h"
#include "platform/document.h"
#include "platform/messagebox.h"
#include "platform/resources.h"
#include "shell/aboutdlg.h"
#include "shell/bars.h"
#include "shell/desktopapp.h"
#include "shell/mainframe.h"
#include "shell/managerlink.h"
#include "shell/strings.h"

namespace shell {

void CDesktopApp::OnAppAbout() {
  CAboutDlg dialog;
  dialog.DoModal();
}

void CDesktopApp::OnSaveAll() { SaveAllData(); }

// Only entries that GetModuleAt returns as modules are counted, so applications add nothing. A
// module whose document is not a CComponentDoc adds nothing either.
int CDesktopApp::GetModifyCount() const {
  int count = 0;
  for (int i = 0; i < m_components.GetCount(); ++i) {
    const CComponentDLL* module = m_components.GetModuleAt(i);
    if (auto* document = module ? dynamic_cast<CComponentDoc*>(module->m_pDocument) : nullptr)
      count += document->GetModifyCount();
  }
  return count;
}

void CDesktopApp::OnUsers() {
  // A non-zero sync user id blocks the editor: the message is shown and the user list stays
  // untouched.
  if (m_pFrame && m_pFrame->lock().syncUserId() != 0) {
    const platform::ResourceScope shellTexts(&ShellResources());
    platform::AfxMessageBox(ShellString(IDS_USERS_DURING_SYNC), platform::MB_OK, kShellBoxHelp);
    return;
  }
  EditUsers(QString(), false);
  // Puts the combo back on the current user once the editor has closed.
  if (m_pFrame && m_pCurrentUser) m_pFrame->toolBar()->SelectUserName(m_pCurrentUser->GetName());
}

QPrinter& CDesktopApp::printer() {
  if (!m_printer) m_printer = std::make_unique<QPrinter>(QPrinter::HighResolution);
  return *m_printer;
}

void CDesktopApp::OnFilePageSetup() {
  if (!m_pPageSetup) m_pPageSetup = std::make_unique<PAGESETUPDLG>();
  QPrinter& chosen = printer();
  // The dialog shows the record's margins, measured from the paper's edge, which is what
  // every job prints with.
  chosen.setFullPage(true);
  const CRect& kept = m_pPageSetup->rtMargin;
  // The record keeps margins in thousandths of an inch: a left margin of 1250 is set as 1.25
  // inches.
  chosen.setPageMargins(QMarginsF(kept.left, kept.top, kept.right, kept.bottom) / 1000.0, QPageLayout::Inch);
  QPageSetupDialog dialog(&chosen, m_pFrame.get());
  // Cancelling leaves the record as it was.
  if (dialog.exec() != QDialog::Accepted) return;
  const QPageLayout layout = chosen.pageLayout();
  const QMarginsF margins = layout.margins(QPageLayout::Inch);
  // The way back to thousandths, rounded because the layout gives fractions: 0.7504 inches is kept
  // as 750.
  m_pPageSetup->rtMargin = CRect(qRound(margins.left() * 1000), qRound(margins.top() * 1000),
                                 qRound(margins.right() * 1000), qRound(margins.bottom() * 1000));
  // An empty name stands for output that is not in the native printer format, such as PDF.
  m_pPageSetup->printerName =
      chosen.outputFormat() == QPrinter::NativeFormat ? chosen.printerName() : QString();
  m_pPageSetup->paperSize = int(layout.pageSize().id());
  // The record's orientation is 2 for landscape and 1 for portrait.
  m_pPageSetup->orientation = layout.orientation() == QPageLayout::Landscape ? 2 : 1;
}

}  // namespace shell

#pragma once
// The File Link wizard: a modal sheet without a parent window with four pages, the start
// page (139), then either the new link (130) and its confirmation (140), or the existing
// links (129). It owns the desktop users and the applications that support file links;
// what the pages load and change is the link store's one state (libfilelinker.so).
#include <QString>
#include <QWizard>
#include <vector>

#include "binding.h"

namespace filelinker::wizard {

class CFLnkStartPage;
class CFLnkNewLinkPage;
class CFLnkConfirmPage;
class CFLnkExistingPage;

// A desktop user: the name and the user's folder.
struct UserEntry {
  QString name;
  QString directory;
};

class CFLnkWizardSheet : public QWizard {
 public:
  CFLnkWizardSheet(std::vector<UserEntry> users, std::vector<ApplicationEntry> applications);
  ~CFLnkWizardSheet() override;

  const std::vector<UserEntry>& Users() const { return m_users; }
  const std::vector<ApplicationEntry>& Applications() const { return m_applications; }

  CFLnkStartPage* StartPage() const { return m_pStart; }
  CFLnkNewLinkPage* NewLinkPage() const { return m_pNewLink; }
  CFLnkConfirmPage* ConfirmPage() const { return m_pConfirm; }
  CFLnkExistingPage* ExistingPage() const { return m_pExisting; }

  // Ends the wizard as cancelled once control is back in its event loop (a page may ask
  // while it is being set up).
  void EndCancelled();

 private:
  void pageChanged(int id);

  std::vector<UserEntry> m_users;
  std::vector<ApplicationEntry> m_applications;
  CFLnkStartPage* m_pStart;
  CFLnkNewLinkPage* m_pNewLink;
  CFLnkConfirmPage* m_pConfirm;
  CFLnkExistingPage* m_pExisting;
};

// What SubConfigOptions runs: the users and applications are gathered, and the wizard
// shown for the user of that name. 0 when it was shown; 1 when there was nothing to show
// (the user has been told why).
int RunWizard(const QString& userName);

}  // namespace filelinker::wizard

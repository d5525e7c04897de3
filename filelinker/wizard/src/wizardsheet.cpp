/*
 * Gathers the desktop users and the applications, then shows them in a modal wizard of four pages.
 * RunWizard() is the way in: it stops with a message when either list is empty, otherwise it hands
 * both to the sheet, whose pages read them through the pointer they get when they are made.
 */
#include "wizardsheet.h"

#include <QAbstractButton>
#include <QMetaObject>

#include "confirmpage.h"
#include "existingpage.h"
#include "ids.h"
#include "instqueue/instqueue.h"
#include "newlinkpage.h"
#include "platform/messagebox.h"
#include "startpage.h"
#include "texts.h"

namespace filelinker::wizard {

CFLnkWizardSheet::CFLnkWizardSheet(std::vector<UserEntry> users, std::vector<ApplicationEntry> applications)
    : m_users(std::move(users)), m_applications(std::move(applications)) {
  setWindowTitle(text(kTextWizardCaption));
  setWizardStyle(QWizard::ClassicStyle);
  setOption(QWizard::NoBackButtonOnStartPage);
  setButtonText(QWizard::FinishButton, text(kTextDone));
  setButtonText(QWizard::BackButton, text(kTextBack));
  setButtonText(QWizard::NextButton, text(kTextNext));
  setButtonText(QWizard::CancelButton, text(kTextCancel));
  m_pStart = new CFLnkStartPage(this);
  m_pNewLink = new CFLnkNewLinkPage(this);
  m_pConfirm = new CFLnkConfirmPage(this);
  m_pExisting = new CFLnkExistingPage(this);
  // setPage() makes the wizard the owner of the page, so the destructor deletes none of them
  // itself.
  setPage(kStartPageId, m_pStart);
  setPage(kNewLinkPageId, m_pNewLink);
  setPage(kConfirmPageId, m_pConfirm);
  setPage(kExistingPageId, m_pExisting);
  setStartId(kStartPageId);
  connect(this, &QWizard::currentIdChanged, this, &CFLnkWizardSheet::pageChanged);
}

CFLnkWizardSheet::~CFLnkWizardSheet() = default;

void CFLnkWizardSheet::EndCancelled() {
  // Calling reject() directly would close the sheet while the page that asked is still in the
  // middle of its setup or validation.
  QMetaObject::invokeMethod(this, &QWizard::reject, Qt::QueuedConnection);
}

void CFLnkWizardSheet::pageChanged(int id) {
  // The existing links page makes Modify its default button; Done takes the focus on
  // the confirmation page.
  if (id == kExistingPageId)
    m_pExisting->MakeModifyDefault();
  else if (id == kConfirmPageId)
    button(QWizard::FinishButton)->setFocus();
}

namespace {

// Unreadable users are left out, so a position in the result need not be the index given to
// InstQUserName(): if the second of three fails, the third ends up at 1.
std::vector<UserEntry> desktopUsers(int count) {
  std::vector<UserEntry> users;
  for (int i = 0; i < count; ++i) {
    char name[257] = {};
    // Set afresh for each user, since the call receives the size by pointer.
    uint16_t nameSize = sizeof name;
    if (InstQUserName(i, name, &nameSize) < 0) continue;
    char folder[257] = {};
    uint32_t folderSize = sizeof folder;
    if (InstQUserDirectory(name, folder, &folderSize) < 0) continue;
    // strnlen() stops at the end of the buffer, even if no closing zero was written.
    users.push_back({QString::fromUtf8(name, qsizetype(strnlen(name, sizeof name))),
                     QString::fromUtf8(folder, qsizetype(strnlen(folder, sizeof folder)))});
  }
  return users;
}

void tell(uint32_t id) { platform::AfxMessageBox(text(id), platform::MB_OK | platform::MB_ICONEXCLAMATION); }

}  // namespace

int RunWizard(const QString& userName) {
  setCurrentUser(userName, QString());
  // No user, or none whose name and folder can be read: nothing to link for.
  const std::vector<UserEntry> users = desktopUsers(InstQUserCount());
  if (users.empty()) {
    tell(kTextNoUsers);
    return 1;
  }
  std::vector<ApplicationEntry> applications = discoverApplications();
  if (applications.empty()) {
    tell(kTextNoApplication);
    return 1;
  }
  CFLnkWizardSheet sheet(users, std::move(applications));
  // The result is dropped: a cancelled wizard counts as shown and also gives 0.
  sheet.exec();
  return 0;
}

}  // namespace filelinker::wizard

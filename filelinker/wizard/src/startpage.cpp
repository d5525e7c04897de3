/*
 * Lets the user pick whose links to work on and whether to create or modify. The first visit fills
 * the list and preselects a user; that and each later pick go through choose(), which keeps the
 * page, the combo box and the store's current user in step. nextId() then turns the radio buttons
 * into the branch the wizard takes.
 */
#include "startpage.h"

#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QRadioButton>
#include <QVBoxLayout>

#include "ids.h"
#include "platform/ui/dialog.h"
#include "texts.h"
#include "wizardsheet.h"

namespace filelinker::wizard {

CFLnkStartPage::CFLnkStartPage(CFLnkWizardSheet* sheet) : m_pSheet(sheet) {
  setTitle(text(kTextStartPage));
  auto* label = new QLabel(text(kTextSetUpFor), this);
  m_pUsers = new QComboBox(this);
  platform::setControlId(m_pUsers, IDC_USER_COMBO);
  label->setBuddy(m_pUsers);
  auto* group = new QGroupBox(text(kTextWhatToDo), this);
  m_pCreate = new QRadioButton(text(kTextCreateLink), group);
  platform::setControlId(m_pCreate, IDC_CREATE_RADIO);
  m_pModify = new QRadioButton(text(kTextModifyLink), group);
  platform::setControlId(m_pModify, IDC_MODIFY_RADIO);
  m_pCreate->setChecked(true);
  auto* choices = new QVBoxLayout(group);
  choices->addWidget(m_pCreate);
  choices->addWidget(m_pModify);
  auto* explained = new QLabel(text(kTextStartExplained), this);
  explained->setWordWrap(true);

  auto* layout = new QVBoxLayout(this);
  layout->addWidget(explained);
  layout->addWidget(label);
  layout->addWidget(m_pUsers);
  layout->addWidget(group);
  layout->addStretch();
  // activated is not sent by setCurrentIndex(), so choose() can move the combo box without being
  // called again.
  connect(m_pUsers, &QComboBox::activated, this, &CFLnkStartPage::choose);
}

CFLnkStartPage::~CFLnkStartPage() = default;

void CFLnkStartPage::initializePage() {
  // Once per run: the chosen user survives going back to this page.
  if (m_nChosen >= 0) return;
  const std::vector<UserEntry>& users = m_pSheet->Users();
  for (const UserEntry& user : users) m_pUsers->addItem(user.name);
  // The current user when the list has that name, else the first user becomes current.
  int chosen = 0;
  const QString current = currentUserName();
  for (size_t i = 0; i < users.size(); ++i) {
    if (users[i].name == current) {
      chosen = int(i);
      break;
    }
  }
  // Goes through choose() because RunWizard() has set the name with an empty folder; only here
  // does the store get the folder too. With Pat and Lee listed, Lee gives index 1 and an unlisted
  // name gives 0.
  choose(chosen);
}

// An index outside the list, such as -1, changes nothing.
void CFLnkStartPage::choose(int index) {
  const std::vector<UserEntry>& users = m_pSheet->Users();
  if (index < 0 || size_t(index) >= users.size()) return;
  m_nChosen = index;
  setCurrentUser(users[size_t(index)].name, users[size_t(index)].directory);
  m_pUsers->setCurrentIndex(index);
}

int CFLnkStartPage::nextId() const { return m_pModify->isChecked() ? kExistingPageId : kNewLinkPageId; }

}  // namespace filelinker::wizard

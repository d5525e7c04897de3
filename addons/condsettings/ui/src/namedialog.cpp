/*
 * Asks for one name, for a new user or as a user's new name; the template id picks the caption and
 * the label. The entered name is left in m_strName for the caller to read after OK.
 */
#include "condsettings/ui/namedialog.h"

#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include "condsettings/strings.h"
#include "platform/messagebox.h"

namespace condsettings {

NameDialog::NameDialog(uint32_t templateId, QWidget* parent) : CBaseDialog(templateId, parent, 0, 0) {}

NameDialog::~NameDialog() = default;

void NameDialog::OnInitDialog() {
  CBaseDialog::OnInitDialog();
  const bool newUser = templateId() == kNewUserTemplate;
  setWindowTitle(text(newUser ? IDS_NEW_USER_CAPTION : IDS_NEW_NAME_CAPTION));
  auto* grid = new QGridLayout(this);
  auto* label = new QLabel(text(newUser ? IDS_NEW_USER_LABEL : IDS_NEW_NAME_LABEL), this);
  m_edit = new QLineEdit(this);
  platform::setControlId(m_edit, kNameId);
  label->setBuddy(m_edit);
  grid->addWidget(label, 0, 0);
  grid->addWidget(m_edit, 1, 0);
  grid->addWidget(makeButton(text(IDS_OK), platform::IDOK, true), 0, 1);
  grid->addWidget(makeButton(text(IDS_CANCEL), platform::IDCANCEL), 1, 1);
  grid->setColumnMinimumWidth(0, 240);
  m_edit->setText(m_strName);
  m_edit->setFocus();
}

// The text is taken as typed, without trimming or a check for empty; MainDialog drops an empty
// name itself.
void NameDialog::OnOK() {
  m_strName = m_edit->text();
  CBaseDialog::OnOK();
}

}  // namespace condsettings

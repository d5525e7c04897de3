/*
 * Asks which user a set of files is for: the constructor keeps the files' text, OnInitDialog
 * builds the controls and fills the combo, and OnOK stores the choice.
 */
#include "installtool/userpicker.h"

#include <QComboBox>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QGridLayout>
#include <QLabel>
#include <QMimeData>
#include <QPushButton>

#include "appicon.h"
#include "installtool/strings.h"
#include "installtool/userlist.h"
#include "platform/messagebox.h"

namespace installtool {

UserPicker::UserPicker(const QString& files, QWidget* parent)
    : platform::Dialog(parent, kTemplateId), m_strFiles(files) {
  setAcceptDrops(true);
}

UserPicker::~UserPicker() = default;

void UserPicker::OnInitDialog() {
  setWindowTitle(text(IDS_PICKER_CAPTION));
  setWindowIcon(appIcon());
  auto* grid = new QGridLayout(this);
  grid->addWidget(new QLabel(text(IDS_PICKER_PROMPT), this), 0, 0, 1, 2);
  auto* label = new QLabel(text(IDS_PICKER_USER_LABEL), this);
  m_userCombo = new QComboBox(this);
  platform::setControlId(m_userCombo, kUserComboId);
  label->setBuddy(m_userCombo);
  grid->addWidget(label, 1, 0);
  grid->addWidget(m_userCombo, 1, 1);
  grid->addWidget(makeButton(text(IDS_OK), platform::IDOK, true), 0, 2);
  grid->addWidget(makeButton(text(IDS_CANCEL), platform::IDCANCEL), 1, 2);
  grid->setColumnMinimumWidth(1, 180);
  // When filling fails, fillUserCombo has already shown its error box, and the combo stays empty.
  if (fillUserCombo(m_userCombo, this)) m_userCombo->setCurrentIndex(0);
}

void UserPicker::OnOK() {
  // The shown text is kept as it is, so a profile still carries its suffix here; userName() takes
  // it off.
  m_strUser = m_userCombo->currentText();
  platform::Dialog::OnOK();
}

void UserPicker::dragEnterEvent(QDragEnterEvent* event) {
  // Qt sends a drop only to a widget that accepted the drag, so dropEvent depends on this.
  if (event->mimeData()->hasUrls()) event->acceptProposedAction();
}

// Files dropped on the picker are taken and let go: only the main window queues drops.
void UserPicker::dropEvent(QDropEvent* event) { event->acceptProposedAction(); }

}  // namespace installtool

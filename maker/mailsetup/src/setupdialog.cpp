/*
 * Shows a user's mail settings in one form and saves them together. The constructor loads the
 * current values into the fields; on OK, setup() gathers the fields again and writeMailSetup
 * stores them for the same userFolder_. Browse changes only the text of the Maildir field, so
 * nothing reaches the disk before OK.
 */
#include "setupdialog.h"

#include <QComboBox>
#include <QFileDialog>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "platform/messagebox.h"
#include "platform/resources.h"
#include "setuptexts.h"

namespace mailsetup {

SetupDialog::SetupDialog(QString userFolder, QWidget* parent)
    : platform::Dialog(parent, IDD_MAIL_SETUP), userFolder_(std::move(userFolder)) {
  // Reads through userFolder_ because the parameter has already been moved from.
  const MailSetup current = readMailSetup(userFolder_);
  setWindowTitle(setupText(text::kCaption));
  auto* layout = new QVBoxLayout(this);
  auto* form = new QFormLayout;
  system_ = field(IDC_SYSTEM, current);
  // The default fills in only for an empty stored system; pressing OK then saves that text like
  // typed input.
  system_->setText(current.system.isEmpty() ? setupText(text::kDefaultSystem) : current.system);
  interface_ = new QComboBox(this);
  interface_->addItems({"mapi32", "vim32", "notesvim32", "mapi"});
  // The box is not editable, so only an exact match selects an entry. Lower-casing lets a stored
  // "MAPI32" match; an unlisted word leaves the first entry, mapi32, selected.
  if (!current.interfaceWord.isEmpty()) interface_->setCurrentText(current.interfaceWord.toLower());
  platform::setControlId(interface_, IDC_INTERFACE);
  profile_ = field(IDC_PROFILE, current);
  profile_->setText(current.profile);
  maildir_ = field(IDC_MAILDIR, current);
  maildir_->setText(current.maildir);
  account_ = field(IDC_ACCOUNT, current);
  account_->setText(current.account);
  address_ = field(IDC_ADDRESS, current);
  address_->setText(current.address);
  password_ = field(IDC_PASSWORD, current);
  password_->setEchoMode(QLineEdit::Password);
  password_->setText(QString::fromUtf8(current.password));
  postOffice_ = field(IDC_POSTOFFICE, current);
  postOffice_->setText(current.postOffice);
  gateway_ = field(IDC_GATEWAY, current);
  gateway_->setText(current.gateway);
  auto* maildirRow = new QHBoxLayout;
  maildirRow->addWidget(maildir_);
  maildirRow->addWidget(makeButton(setupText(text::kBrowse), IDC_BROWSE));
  form->addRow(setupText(text::kSystemLabel), system_);
  form->addRow(setupText(text::kInterfaceLabel), interface_);
  form->addRow(setupText(text::kProfileLabel), profile_);
  form->addRow(setupText(text::kMaildirLabel), maildirRow);
  form->addRow(setupText(text::kAccountLabel), account_);
  form->addRow(setupText(text::kAddressLabel), address_);
  form->addRow(setupText(text::kPasswordLabel), password_);
  form->addRow(setupText(text::kPostOfficeLabel), postOffice_);
  form->addRow(setupText(text::kGatewayLabel), gateway_);
  layout->addLayout(form);
  auto* buttons = new QHBoxLayout;
  buttons->addStretch();
  buttons->addWidget(makeButton(setupText(text::kOk), platform::IDOK, true));
  buttons->addWidget(makeButton(setupText(text::kCancel), platform::IDCANCEL));
  layout->addLayout(buttons);
}

// Sets only the parent and the control id. The caller fills in the text, and a new field also
// needs its line in setup() to be saved.
QLineEdit* SetupDialog::field(int id, const MailSetup&) {
  auto* edit = new QLineEdit(this);
  platform::setControlId(edit, id);
  return edit;
}

// The password is taken exactly as typed, since spaces at its ends may belong to it; the other
// typed texts are trimmed. UTF-8 here matches the constructor's fromUtf8.
MailSetup SetupDialog::setup() const {
  MailSetup s;
  s.system = system_->text().trimmed();
  s.interfaceWord = interface_->currentText();
  s.profile = profile_->text().trimmed();
  s.maildir = maildir_->text().trimmed();
  s.account = account_->text().trimmed();
  s.address = address_->text().trimmed();
  s.password = password_->text().toUtf8();
  s.postOffice = postOffice_->text().trimmed();
  s.gateway = gateway_->text().trimmed();
  return s;
}

void SetupDialog::OnButton(int id) {
  if (id != IDC_BROWSE) return;
  const QString folder =
      QFileDialog::getExistingDirectory(this, setupText(text::kChooseFolder), maildir_->text());
  // A cancelled chooser returns an empty string, and the path already typed is then kept.
  if (!folder.isEmpty()) maildir_->setText(folder);
}

void SetupDialog::OnOK() {
  QString error;
  if (!writeMailSetup(userFolder_, setup(), &error)) {
    platform::MessageBox(this, platform::FormatString(setupText(text::kNotWritten), {error}),
                         setupText(text::kCaption), platform::MB_OK | platform::MB_ICONEXCLAMATION);
    // Returning before the base OnOK keeps the dialog open with the input intact, so the user can
    // correct it and try again.
    return;
  }
  platform::Dialog::OnOK();
}

}  // namespace mailsetup

#pragma once
// The mail setup dialog "Orvo Mail Setup": the mail system, its word, and the fields each
// mail system needs, with a folder chooser for the Maildir store.
#include "mailsetup.h"
#include "platform/ui/dialog.h"

class QComboBox;
class QLineEdit;

namespace mailsetup {

enum : int {
  IDD_MAIL_SETUP = 100,
  IDC_SYSTEM = 101,
  IDC_INTERFACE = 102,
  IDC_PROFILE = 103,
  IDC_MAILDIR = 104,
  IDC_BROWSE = 105,
  IDC_ACCOUNT = 106,
  IDC_ADDRESS = 107,
  IDC_PASSWORD = 108,
  IDC_POSTOFFICE = 109,
  IDC_GATEWAY = 110,
};

class SetupDialog : public platform::Dialog {
 public:
  SetupDialog(QString userFolder, QWidget* parent = nullptr);
  MailSetup setup() const;

 protected:
  void OnOK() override;
  void OnButton(int id) override;

 private:
  QLineEdit* field(int id, const MailSetup& current);
  QString userFolder_;
  QLineEdit* system_;
  QComboBox* interface_;
  QLineEdit *profile_, *maildir_, *account_, *address_, *password_, *postOffice_, *gateway_;
};

}  // namespace mailsetup

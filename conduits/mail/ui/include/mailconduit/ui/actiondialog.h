#pragma once
// The mail conduit's configuration dialog (4001 "Change Vexlink Action"): what the conduit
// does at the next Vexlink operations, the current mail configuration, and the Mail Setup
// button that starts the mail setup program.
#include <QString>
#include <functional>

#include "conduitapi/conduit_api.h"
#include "platform/ui/dialog.h"

class COrvoBitmapButton;
class QCheckBox;
class QLabel;
class QRadioButton;

namespace mailconduit::ui {

// Control ids.
enum : int {
  IDD_MAIL_ACTION = 4001,
  IDC_SYSTEM_VALUE = 4202,
  IDC_ACCOUNT_VALUE = 4203,
  IDC_POSTOFFICE_VALUE = 4204,
  IDC_GATEWAY_VALUE = 4205,
  IDC_SYNC = 4206,
  IDC_PC_TO_HH = 4207,
  IDC_DO_NOTHING = 4208,
  IDC_CONFIG_LABEL = 4209,
  IDC_SET_DEFAULT = 4210,
  IDC_MAIL_SETUP = 4211,
  IDC_SYSTEM_LABEL = 4212,
  IDC_PROFILE_LABEL = 4213,
  IDC_USER_LABEL = 4214,
  IDC_POSTOFFICE_LABEL = 4215,
  IDC_GATEWAY_LABEL = 4216,
  IDC_SYNC_PICTURE = 4217,
  IDC_PC_TO_HH_PICTURE = 4218,
  IDC_DO_NOTHING_PICTURE = 4219,
  IDHELP = 9,
};

// The private message that reloads sync.ini (lParam 0).
constexpr uint32_t kReloadSettings = 0x0406;

// Starts the mail setup program for a user's folder and waits for it: its exit code, or
// -1 when it cannot be started.
using MailSetupStarter = std::function<int(const QString& program, const QStringList& arguments)>;

class CMailActionDlg : public platform::Dialog {
 public:
  CMailActionDlg(vexlink::SyncPreferenceRecord* record, MailSetupStarter starter = {},
                 QWidget* parent = nullptr);
  ~CMailActionDlg() override;

  int action() const { return action_; }
  // The mail setup program: in the running program's folder, else beside the
  // synchronisation manager (Core\VexlinkPath).
  static QString setupProgram();

 protected:
  void OnInitDialog() override;
  void OnOK() override;
  void OnButton(int id) override;
  platform::LRESULT OnMessage(uint32_t msg, platform::WPARAM wParam, platform::LPARAM lParam) override;

 private:
  void build();
  void readSettings();
  void showValues();
  void setRadios();
  void setAction(int action);
  // Runs Mail Setup: the program's exit code, -1 when it could not run.
  int runMailSetup();
  QString userFolder() const;

  int action_;
  QString password_, gateway_, postOffice_, userAccount_, profile_, system_, interface_;
  vexlink::SyncPreferenceRecord* record_;
  MailSetupStarter starter_;
  bool setAsDefault_ = false;
  QRadioButton* radios_[3] = {};
  COrvoBitmapButton* pictures_[3] = {};
  QCheckBox* setDefault_ = nullptr;
  QLabel* labels_[6] = {};
  QLabel* values_[4] = {};
};

// ConfigureConduit: the dialog, modal, on the record.
void configureMailConduit(vexlink::SyncPreferenceRecord* record);

}  // namespace mailconduit::ui

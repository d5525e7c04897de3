#pragma once
// The questions a Vexlink operation asks the person at the PC. Each dialog ends itself
// after the default dismiss time (result kPromptTimedOut); the program answers them with
// real dialogs, tests with scripted answers.
#include <QString>

#include "vexlink/vexlink_engine_export.h"

class CUser;
class CUserMgr;

namespace vexlink {

constexpr int kPromptOk = 1;      // OK, Yes, Continue
constexpr int kPromptCancel = 2;  // Cancel, No, Escape
constexpr int kPromptTimedOut = 101;
constexpr int kPromptPeerhop = 110;
constexpr int kPromptLocal = 111;

// Account questions.
constexpr int kAskCreateAccount = 159;
constexpr int kAskCreateAccountNetworkOff = 20036;
constexpr int kAskCreateAccountNoNetwork = 163;

class VEXLINK_ENGINE_EXPORT OperationPrompts {
 public:
  virtual ~OperationPrompts();
  // Dismiss time in milliseconds for every question of an operation (0: never).
  virtual void SetDismissTime(int ms) = 0;
  // 10023: the handheld's password. kPromptOk with *typed.
  virtual int AskPassword(QString* typed) = 0;
  // 159, 20036 or 163: create an account for the handheld's user?
  virtual int AskCreateAccount(int question) = 0;
  // The user dialog in its selection form; kPromptOk with *chosen.
  virtual int ChooseAccount(CUserMgr& users, const QString& preselect, CUser** chosen) = 0;
  // Closes an open account choice as cancelled (the cancel command).
  virtual void CloseAccountChoice() = 0;
  // 10006: profile data on the handheld, existing user chosen.
  virtual int WarnProfileData() = 0;
  // 10025: installing a profile overwrites the handheld. *dontAskAgain from the box.
  virtual int AskInstallProfile(bool* dontAskAgain) = 0;
  // 164: a user of that name already exists with another id.
  virtual int ShowDuplicateUser(const QString& name) = 0;
  // 10009: make this PC the Primary PC?
  virtual int AskMakePrimary() = 0;
  // 20038: Peerhop, local or cancel (kPromptPeerhop, kPromptLocal, kPromptCancel).
  virtual int AskRelayOrLocal(const QString& primaryName) = 0;
  // 20037: the Primary PC was not found: local (kPromptLocal) or cancel.
  virtual int AskPrimaryNotFound(const QString& primaryName) = 0;
  // 0xBEC9: the person confirms the desktop user's current password before it changes.
  // kPromptOk when the typed password matched `stored`.
  virtual int ConfirmDesktopPassword(const QString& userName, const QByteArray& stored) = 0;
  // A message box: the wrong password, a refused start-up, a transport's error.
  virtual void ShowMessage(const QString& text, bool stopIcon) = 0;
};

}  // namespace vexlink

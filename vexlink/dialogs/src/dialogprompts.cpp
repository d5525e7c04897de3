/*
 * Each question builds its dialog on the stack, gives it the dismiss time and runs it modally. The
 * end code then goes through answer(), so the engine gets prompt codes and not dialog ids. Typed
 * text, a check box or a chosen user is read after DoModal returns, while the dialog still exists.
 * ChooseAccount also leaves its dialog in choice_ while it runs, so CloseAccountChoice can end it
 * from within the modal loop.
 */
#include "vexlink/ui/dialogprompts.h"

#include "deskcore/ui/userdlgs.h"
#include "platform/messagebox.h"
#include "platform/resources.h"
#include "vexlink/strings.h"
#include "vexlink/ui/dismisstimer.h"
#include "vexlink/ui/managerdlg.h"

namespace vexlink::ui {

namespace {

// The dialog's answer as the engine reads it.
int answer(int result) {
  switch (result) {
    case platform::IDOK:
      return kPromptOk;
    case kDismissed:
      return kPromptTimedOut;
    // These two prompt codes serve as button ids themselves, so they pass through unchanged.
    case kPromptPeerhop:
    case kPromptLocal:
      return result;
    // Any other end code, IDCANCEL and IDNO included, counts as a refusal.
    default:
      return kPromptCancel;
  }
}

}  // namespace

// The text is copied out however the dialog ended, so after a cancel or time-out it may be half
// typed; the return value tells.
int DialogPrompts::AskPassword(QString* typed) {
  CPasswordDlg dlg(parent_);
  dlg.SetDismissTime(dismissMs_);
  const int result = dlg.DoModal();
  *typed = dlg.Typed();
  return answer(result);
}

int DialogPrompts::AskCreateAccount(int question) {
  QStringList texts;
  if (question == kAskCreateAccountNetworkOff)
    texts << VexlinkString(kStrNetworkOptionOff1) << VexlinkString(kStrNetworkOptionOff2);
  else if (question == kAskCreateAccountNoNetwork)
    texts << VexlinkString(kStrCreateAccountNoNetwork);
  else
    texts << VexlinkString(kStrCreateAccount);
  // The question's value doubles as the template id, also for a value that fell back to the plain
  // text above.
  CQuestionDlg dlg(uint32_t(question), VexlinkString(kStrNetworkVexlinkCaption), texts,
                   {{VexlinkString(kStrOk), platform::IDOK}, {VexlinkString(kStrCancel), platform::IDCANCEL}},
                   parent_);
  dlg.SetDismissTime(dismissMs_);
  return answer(dlg.DoModal());
}

int DialogPrompts::ChooseAccount(CUserMgr& users, const QString& preselect, CUser** chosen) {
  CCondsettingsDlg dlg(&users, preselect, 1, 1, parent_, 1);
  // This dialog gets its countdown attached by hand, and before DoModal, because the timer starts
  // when the dialog is shown. Left untouched it ends with 101, which becomes kPromptTimedOut.
  new DismissTimer(&dlg, dismissMs_);
  // Must be set before DoModal, which blocks until the dialog ends.
  choice_ = &dlg;
  const int result = dlg.DoModal();
  choice_ = nullptr;
  *chosen = result == platform::IDOK ? dlg.m_pSelectedUser : nullptr;
  return answer(result);
}

void DialogPrompts::CloseAccountChoice() {
  if (!choice_) return;
  // ChooseAccount then returns by its normal path, with kPromptCancel and a null user.
  if (auto* d = dynamic_cast<platform::Dialog*>(choice_.data())) d->EndDialog(platform::IDCANCEL);
}

int DialogPrompts::WarnProfileData() {
  CQuestionDlg dlg(
      10006, VexlinkString(kStrWarningCaption),
      {VexlinkString(kStrProfileWarning1), VexlinkString(kStrProfileWarning2)},
      {{VexlinkString(kStrContinue), platform::IDOK}, {VexlinkString(kStrCancel), platform::IDCANCEL}},
      parent_);
  dlg.SetDismissTime(dismissMs_);
  return answer(dlg.DoModal());
}

int DialogPrompts::AskInstallProfile(bool* dontAskAgain) {
  CQuestionDlg dlg(10025, VexlinkString(kStrAppName),
                   {VexlinkString(kStrProfileQuestion1), VexlinkString(kStrProfileQuestion2)},
                   {{VexlinkString(kStrYes), platform::IDOK}, {VexlinkString(kStrNo), platform::IDCANCEL}},
                   parent_, VexlinkString(kStrDontAskAgain));
  dlg.SetDismissTime(dismissMs_);
  // The check box is reported for No and a time-out as well, not just for Yes.
  const int result = dlg.DoModal();
  *dontAskAgain = dlg.Checked();
  return answer(result);
}

int DialogPrompts::ShowDuplicateUser(const QString& name) {
  CDuplicateUserDlg dlg(name, parent_);
  dlg.SetDismissTime(dismissMs_);
  return answer(dlg.DoModal());
}

int DialogPrompts::AskMakePrimary() {
  CQuestionDlg dlg(10009, VexlinkString(kStrNetworkVexlinkCaption),
                   {VexlinkString(kStrPrimaryPc1), VexlinkString(kStrPrimaryPc2)},
                   {{VexlinkString(kStrYes), platform::IDOK}, {VexlinkString(kStrNo), platform::IDNO}},
                   parent_);
  dlg.SetDismissTime(dismissMs_);
  // Yes and No are both answers; a dialog closed otherwise (Escape) decides nothing.
  const int result = dlg.DoModal();
  // IDNO and IDCANCEL are taken out first because answer() would turn both into kPromptCancel: No
  // gives kPromptCancel, Escape gives 0, and a time-out still gives kPromptTimedOut.
  if (result == platform::IDNO) return kPromptCancel;
  if (result == platform::IDCANCEL) return 0;
  return answer(result);
}

int DialogPrompts::AskRelayOrLocal(const QString& primaryName) {
  CRelayPromptDlg dlg(primaryName, parent_);
  dlg.SetDismissTime(dismissMs_);
  return answer(dlg.DoModal());
}

int DialogPrompts::AskPrimaryNotFound(const QString& primaryName) {
  CQuestionDlg dlg(
      20037, VexlinkString(kStrNetworkVexlinkCaption),
      {platform::FormatString(VexlinkString(kStrPrimaryNotFound1), {primaryName}),
       VexlinkString(kStrPrimaryNotFound2)},
      {{VexlinkString(kStrLocalVexlink), kPromptLocal}, {VexlinkString(kStrCancel), platform::IDCANCEL}},
      parent_);
  dlg.SetDismissTime(dismissMs_);
  return answer(dlg.DoModal());
}

int DialogPrompts::ConfirmDesktopPassword(const QString& userName, const QByteArray& stored) {
  CPasswordQuestionDlg dlg(userName, stored, parent_);
  dlg.SetDismissTime(dismissMs_);
  return answer(dlg.DoModal());
}

void DialogPrompts::ShowMessage(const QString& text, bool stopIcon) {
  // The dismiss time is not passed on here, and the box's result is dropped.
  platform::MessageBox(parent_, text, VexlinkString(kStrAppName),
                       platform::MB_OK | (stopIcon ? platform::MB_ICONSTOP : platform::MB_ICONWARNING));
}

}  // namespace vexlink::ui

/*
 * Runs the questions of OperationPrompts as modal dialogs under one parent widget. The dismiss
 * time is handed over as each question's dialog is built, so a change reaches the next question
 * and not one already open.
 */
#pragma once
// The questions of a Vexlink operation as real dialogs, each ending itself after the
// operation's dismiss time.
#include <QPointer>

#include "vexlink/prompts.h"
#include "vexlink/vexlink_dialogs_export.h"

class QDialog;
class QWidget;

namespace vexlink::ui {

class VEXLINK_DIALOGS_EXPORT DialogPrompts : public OperationPrompts {
 public:
  explicit DialogPrompts(QWidget* parent = nullptr) : parent_(parent) {}
  void SetDismissTime(int ms) override { dismissMs_ = ms; }
  int AskPassword(QString* typed) override;
  int AskCreateAccount(int question) override;
  int ChooseAccount(CUserMgr& users, const QString& preselect, CUser** chosen) override;
  void CloseAccountChoice() override;
  int WarnProfileData() override;
  int AskInstallProfile(bool* dontAskAgain) override;
  int ShowDuplicateUser(const QString& name) override;
  int AskMakePrimary() override;
  int AskRelayOrLocal(const QString& primaryName) override;
  int AskPrimaryNotFound(const QString& primaryName) override;
  int ConfirmDesktopPassword(const QString& userName, const QByteArray& stored) override;
  void ShowMessage(const QString& text, bool stopIcon) override;

 private:
  QWidget* parent_;
  // Milliseconds: one minute until SetDismissTime is called.
  int dismissMs_ = 60000;
  // Set only while ChooseAccount runs its dialog; null otherwise, which CloseAccountChoice takes
  // as nothing to close.
  QPointer<QDialog> choice_;
};

}  // namespace vexlink::ui

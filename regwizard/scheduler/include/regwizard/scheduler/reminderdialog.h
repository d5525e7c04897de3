#pragma once
// The reminder dialog the scheduler shows for a due reminder: the product's name, the
// reminder's message in the scheduler's language, and three answers. It stays above
// other windows. Its hidden control 1004 holds the words the wizard is started with
// (its language), read when the owner chooses "Register Now".
#include <QByteArrayView>
#include <QString>
#include <QStringList>

#include <platform/ui/dialog.h>

#include "regwizard/scheduler/regwizard_scheduler_export.h"

namespace regwizard::scheduler {

class REGWIZARD_SCHEDULER_EXPORT ReminderDialog : public platform::Dialog {
 public:
  // The answers (DoModal); closing the window answers kRemind.
  static constexpr int kRegisterNow = 1;
  static constexpr int kRemind = 2;
  static constexpr int kNever = 3;
  // Controls.
  static constexpr int kProductName = 1000;
  static constexpr int kMessage = 1001;
  static constexpr int kPrompt = 1002;
  static constexpr int kExtraText = 1004;

  // The dialog of a language code (English for a code without texts of its own).
  ReminderDialog(QByteArrayView languageCode, const QString& productName);

  // The words of control 1004 as read when the dialog ended with "Register Now"; empty
  // before.
  const QStringList& extraWords() const { return extraWords_; }

 protected:
  void OnInitDialog() override;
  void OnOK() override;
  void OnButton(int id) override;

 private:
  QStringList extraWords_;
};

// The dialog template of a language: 109 EN, 335 DE, 333 ES, 334 FR, 118 IT.
REGWIZARD_SCHEDULER_EXPORT int reminderTemplateId(QByteArrayView languageCode);

}  // namespace regwizard::scheduler

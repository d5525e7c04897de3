#pragma once
// The status dialog of a running submission: shown with the wizard's pages disabled,
// its Tick as the idle callback and a status line that keeps each text readable for a
// minimum time. When the scope ends the dialog goes (the wizard is enabled again) and
// the wizard comes to the front.
#include <QPointer>
#include <QString>
#include <QWidget>
#include <memory>
#include <vector>

#include <regwizard/enginecore/pump.h>
#include <regwizard/enginecore/strings.h>
#include <regwizard/wizard/status.h>

namespace regwizard::engine {
class Displayer;
}

namespace regwizard::wizard {
class RegWind;
}

namespace regwizard::submit {

class StatusScope {
 public:
  StatusScope(wizard::RegWind& wizard, int minimumGapTenths);
  ~StatusScope();
  StatusScope(const StatusScope&) = delete;
  StatusScope& operator=(const StatusScope&) = delete;

  wizard::StatusDialog& dialog() { return *dialog_; }
  engine::Displayer& sink() { return *sink_; }
  // The status line.
  void say(const engine::WizardText& text);
  void sayText(const QString& text);
  void blank();
  void picture(int iconId) { dialog_->setIcon(wizard::StatusDialog::kPictureId, iconId); }
  // Hides the dialog (before a tips dialog takes its place).
  void hide();

 private:
  wizard::RegWind& wizard_;
  std::unique_ptr<wizard::StatusDialog> dialog_;
  engine::Backgrounder idle_;
  engine::Displayer* sink_ = nullptr;
  std::vector<QPointer<QWidget>> disabled_;
};

}  // namespace regwizard::submit

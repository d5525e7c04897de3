#pragma once
// What the user sees while a submission runs: the status dialog (a status line, a
// picture that changes every two seconds while the line is busy, and Cancel) and the
// error box. The pump and the idle callback that keep it answering are the engine's
// (regwizard/enginecore/pump.h).
#include <QByteArrayView>
#include <QPointer>
#include <memory>

#include <regwizard/engine/betterdialog.h>
#include <regwizard/engine/context.h>

#include "regwizard/wizard/regwizard_wizard_export.h"

class QLabel;
class QPixmap;

namespace regwizard::engine {
class Displayer;
}

namespace regwizard::wizard {

// The picture of an icon of the program's resources (":/regwizard/icons/<id>.bmp").
REGWIZARD_WIZARD_EXPORT QPixmap iconPicture(int iconId);

class REGWIZARD_WIZARD_EXPORT StatusDialog : public engine::BetterDialog {
 public:
  static constexpr int kCancelId = 2;
  static constexpr int kStatusId = 2012;
  static constexpr int kPictureId = 2013;
  static constexpr int kFirstIcon = 2021;

  // The dialog of a language; its owner (the wizard window) is enabled again when it
  // goes. The Cancel button's text is "STAT" 2 of the script.
  StatusDialog(engine::WizardContext& context, QWidget* owner, QByteArrayView languageCode);
  ~StatusDialog() override;

  // Cancel sets this flag (the context's, unless set otherwise).
  void setCancelFlag(int* flag) { cancelFlag_ = flag; }
  // The sink on a static text of the dialog (owned by the dialog); null for id 0.
  engine::Displayer* statusSink(int controlId);
  void setIcon(int controlId, int iconId);
  // Shows the first icon and changes to the next at every Tick two seconds on.
  void animate(int controlId, int first, int last);
  void tick();
  // Ends the animation, showing the icon unless it is 0.
  void stop(int iconId);
  int currentIcon() const { return currentIcon_; }

 protected:
  // The status line says "STAT" 1 ("Cancelled") and the flag is set; the dialog stays.
  void OnCancel() override;

 private:
  engine::WizardContext& context_;
  QPointer<QWidget> owner_;
  int* cancelFlag_;
  std::unique_ptr<engine::Displayer> statusSink_;
  int animationControl_ = 0;
  int firstIcon_ = 0;
  int lastIcon_ = 0;
  int currentIcon_ = 0;
  long long lastChange_ = 0;  // whole seconds
};

// "An Error Occurred" with the system's text of the last error; returns the error code.
REGWIZARD_WIZARD_EXPORT int errorBox();

}  // namespace regwizard::wizard

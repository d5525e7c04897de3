#pragma once
// What keeps the wizard alive while a submission runs: the status dialog (a status line,
// a picture that changes every two seconds while the line is busy, and Cancel), the
// pump the communication loops call, the idle callback, an elapsed-time counter and the
// error box.
#include <QByteArrayView>
#include <QPointer>
#include <functional>
#include <memory>

#include <regwizard/engine/betterdialog.h>
#include <regwizard/engine/context.h>

#include "regwizard/wizard/regwizard_wizard_export.h"

class QLabel;
class QPixmap;

namespace regwizard::wizard {

class Displayer;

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
  Displayer* statusSink(int controlId);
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
  std::unique_ptr<Displayer> statusSink_;
  int animationControl_ = 0;
  int firstIcon_ = 0;
  int lastIcon_ = 0;
  int currentIcon_ = 0;
  long long lastChange_ = 0;  // whole seconds
};

// Calls the idle callback; when the cancel flag is set reports true without handling
// events; otherwise handles the events that are waiting and reports false.
REGWIZARD_WIZARD_EXPORT bool pump(engine::WizardContext& context);

// Sets the context's idle callback for as long as it lives (none before and after).
class REGWIZARD_WIZARD_EXPORT Backgrounder {
 public:
  explicit Backgrounder(engine::WizardContext& context);
  ~Backgrounder();
  Backgrounder(const Backgrounder&) = delete;
  Backgrounder& operator=(const Backgrounder&) = delete;
  void set(std::function<void()> callback) { context_.idle = std::move(callback); }

 private:
  engine::WizardContext& context_;
};

// Time since it was started, on the wizard's clock.
class REGWIZARD_WIZARD_EXPORT Timer {
 public:
  explicit Timer(const data::Clock& clock);
  void start();
  long seconds() const { return static_cast<long>(elapsedMs() / 1000); }
  long minutes() const { return static_cast<long>(elapsedMs() / 60000); }
  long tenths() const { return static_cast<long>(elapsedMs() / 100); }

 private:
  qint64 elapsedMs() const;
  const data::Clock& clock_;
  qint64 start_ = 0;
};

// "An Error Occurred" with the system's text of the last error; returns the error code.
REGWIZARD_WIZARD_EXPORT int errorBox();

}  // namespace regwizard::wizard

#pragma once
// A countdown attachable to any dialog: the dialog counts down in its caption
// ("Caption (59 seconds until dismissed)"), stays in front while counting, and ends
// itself with 101 when the time runs out. With stopOnTouch the countdown stops for good
// at the first click or key in the dialog (the person is there).
#include <QObject>
#include <QString>

#include "vexlink/vexlink_dialogs_export.h"

class QDialog;
class QTimer;

namespace vexlink::ui {

constexpr int kDismissed = 101;

class VEXLINK_DIALOGS_EXPORT DismissTimer : public QObject {
  Q_OBJECT

 public:
  // Attach before the dialog is shown; a time of 0 never dismisses.
  DismissTimer(QDialog* dialog, int ms, bool stopOnTouch = true, bool showCountdown = true);
  ~DismissTimer() override;

  // Starts counting (done by itself when the dialog is shown).
  void start();
  // Stops for good and puts the caption back.
  void stop();
  bool isRunning() const { return running_; }
  bool timedOut() const { return timedOut_; }
  int remainingMs() const { return remaining_; }
  // One second passed: what the countdown's timer does each second.
  void tick();

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void dismiss();
  QDialog* dialog_;
  int ms_;
  bool stopOnTouch_;
  bool showCountdown_;
  bool running_ = false;
  bool stopped_ = false;
  bool timedOut_ = false;
  bool captionTaken_ = false;
  int remaining_ = 0;
  QString caption_;
  QTimer* second_;
  QTimer* whole_;
};

}  // namespace vexlink::ui

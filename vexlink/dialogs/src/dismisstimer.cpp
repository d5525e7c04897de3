/*
 * Runs a dialog's dismiss countdown. The dialog's Show event reaches eventFilter, which calls
 * start; from there either tick or the single-shot timer leads to dismiss, which ends the dialog
 * with kDismissed, or a click or key leads to stop, which leaves it open. Both ends set stopped_,
 * so one object counts down at most once.
 */
#include "vexlink/ui/dismisstimer.h"

#include <QApplication>
#include <QDialog>
#include <QEvent>
#include <QTimer>

#include "platform/resources.h"
#include "platform/ui/dialog.h"
#include "vexlink/strings.h"

namespace vexlink::ui {

DismissTimer::DismissTimer(QDialog* dialog, int ms, bool stopOnTouch, bool showCountdown)
    : QObject(dialog),
      dialog_(dialog),
      ms_(ms),
      stopOnTouch_(stopOnTouch),
      showCountdown_(showCountdown),
      second_(new QTimer(this)),
      whole_(new QTimer(this)) {
  second_->setInterval(1000);
  whole_->setSingleShot(true);
  connect(second_, &QTimer::timeout, this, &DismissTimer::tick);
  connect(whole_, &QTimer::timeout, this, [this] {
    // With a countdown shown, tick alone ends the dialog, so this timeout does nothing.
    if (!showCountdown_) dismiss();
  });
  if (ms_ > 0) dialog_->setWindowFlag(Qt::WindowStaysOnTopHint, true);
  dialog_->installEventFilter(this);
}

DismissTimer::~DismissTimer() = default;

void DismissTimer::start() {
  if (running_ || stopped_ || ms_ <= 0) return;
  running_ = true;
  remaining_ = ms_;
  if (stopOnTouch_) qApp->installEventFilter(this);
  if (showCountdown_) second_->start();
  whole_->start(ms_);
}

void DismissTimer::stop() {
  if (stopped_) return;
  stopped_ = true;
  running_ = false;
  qApp->removeEventFilter(this);
  second_->stop();
  whole_->stop();
  if (captionTaken_) dialog_->setWindowTitle(caption_);
  if (dialog_->windowFlags() & Qt::WindowStaysOnTopHint) {
    // Qt hides a window when its flags change, so visibility is read first and restored
    // afterwards. The Show event this causes cannot restart the countdown, because stopped_ is
    // already set.
    const bool visible = dialog_->isVisible();
    dialog_->setWindowFlag(Qt::WindowStaysOnTopHint, false);
    if (visible) dialog_->show();
  }
}

void DismissTimer::tick() {
  if (!running_) return;
  if (!captionTaken_) {
    caption_ = dialog_->windowTitle();
    captionTaken_ = true;
  }
  const int before = remaining_;
  remaining_ -= 1000;
  // With 5000 ms, four ticks leave 4000, 3000, 2000 and 1000; the fifth finds before at 1000 and
  // dismisses instead of showing 0.
  if (before <= 1000) {
    dialog_->setWindowTitle(caption_);
    dismiss();
    return;
  }
  dialog_->setWindowTitle(platform::FormatString(VexlinkString(kStrCountdownCaption),
                                                 {caption_, QString::number(remaining_ / 1000)}));
}

void DismissTimer::dismiss() {
  running_ = false;
  stopped_ = true;
  qApp->removeEventFilter(this);
  second_->stop();
  whole_->stop();
  timedOut_ = true;
  if (auto* d = dynamic_cast<platform::Dialog*>(dialog_))
    d->EndDialog(kDismissed);
  else
    dialog_->done(kDismissed);
}

bool DismissTimer::eventFilter(QObject* watched, QEvent* event) {
  if (watched == dialog_ && event->type() == QEvent::Show) start();
  if (stopOnTouch_ && running_ &&
      (event->type() == QEvent::MouseButtonPress || event->type() == QEvent::KeyPress)) {
    // A click or key anywhere in the dialog: the person is there.
    auto* widget = qobject_cast<QWidget*>(watched);
    if (widget && (widget == dialog_ || dialog_->isAncestorOf(widget))) stop();
  }
  // Returning false lets the click or key still reach its widget.
  return false;
}

}  // namespace vexlink::ui

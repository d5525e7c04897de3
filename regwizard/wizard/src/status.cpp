/*
 * Shows a small status dialog with an icon, a line of text and a Cancel button, and offers a
 * message box for the last system error. The icon animation has no timer here: animate() sets the
 * range, repeated calls to tick() advance it by the context's clock, and stop() ends it.
 * Cancelling changes the text and raises a flag in the shared wizard context, but does not close
 * the dialog.
 */
#include "regwizard/wizard/status.h"

#include <platform/messagebox.h>
#include <QLabel>
#include <QPixmap>
#include <QPushButton>
#include <cerrno>
#include <cstring>

#include <regwizard/enginecore/strings.h>

#include "dialogtexts.h"
#include "regwizard/wizard/displayer.h"

namespace regwizard::wizard {
namespace {

namespace statText {
constexpr engine::WizardText kCancelled{"STAT", 1, "Cancelled"};
constexpr engine::WizardText kCancel{"STAT", 2, "Cancel"};
}  // namespace statText

}  // namespace

QPixmap iconPicture(int iconId) { return QPixmap(QStringLiteral(":/regwizard/icons/%1.bmp").arg(iconId)); }

StatusDialog::StatusDialog(engine::WizardContext& context, QWidget* owner, QByteArrayView languageCode)
    : BetterDialog(0, owner), context_(context), owner_(owner), cancelFlag_(&context.cancelFlag) {
  setWindowTitle(QString::fromUtf8(statusTexts(languageCode).title));
  setFixedSize(320, 110);
  auto* picture = new QLabel(this);
  platform::setControlId(picture, kPictureId);
  picture->setGeometry(14, 14, 32, 32);
  auto* status = new QLabel(this);
  platform::setControlId(status, kStatusId);
  status->setWordWrap(true);
  status->setGeometry(60, 14, 246, 40);
  QPushButton* cancel = makeButton(context.text(statText::kCancel), kCancelId, true);
  cancel->setGeometry(120, 70, 80, 26);
  setIcon(kPictureId, kFirstIcon);
}

StatusDialog::~StatusDialog() {
  if (owner_) owner_->setEnabled(true);
}

// The dialog owns the sink. A later call with a nonzero id destroys the previous one, so pointers
// from earlier calls must not be kept.
engine::Displayer* StatusDialog::statusSink(int controlId) {
  if (controlId == 0) return nullptr;
  statusSink_ = std::make_unique<DialogStaticDisplayer>(this, controlId, *context_.clock);
  return statusSink_.get();
}

void StatusDialog::setIcon(int controlId, int iconId) {
  if (auto* picture = item<QLabel>(controlId)) {
    picture->setPixmap(iconPicture(iconId));
    // Paints at once, so the icon changes even while the caller is busy and not returning to the
    // event loop.
    picture->repaint();
  }
  currentIcon_ = iconId;
}

void StatusDialog::animate(int controlId, int first, int last) {
  animationControl_ = controlId;
  firstIcon_ = first;
  lastIcon_ = last;
  lastChange_ = context_.clock->now();
  setIcon(controlId, first);
}

void StatusDialog::tick() {
  if (animationControl_ == 0) return;
  const long long now = context_.clock->now();
  // The clock must move on by more than one unit: an icon set at 10 stays at 11 and changes at 12.
  if (now <= lastChange_ + 1) return;
  // Icons 3 to 5 run 3, 4, 5, 3; a current icon outside the range restarts at the first.
  const int next = currentIcon_ >= lastIcon_ || currentIcon_ < firstIcon_ ? firstIcon_ : currentIcon_ + 1;
  setIcon(animationControl_, next);
  lastChange_ = now;
}

void StatusDialog::stop(int iconId) {
  animationControl_ = 0;
  if (iconId != 0) setIcon(kPictureId, iconId);
}

void StatusDialog::OnCancel() {
  if (auto* status = item<QLabel>(kStatusId)) status->setText(context_.text(statText::kCancelled));
  if (cancelFlag_) *cancelFlag_ = 1;
}

int errorBox() {
  // Copied first, since the calls below may change errno.
  const int code = errno;
  platform::MessageBox(nullptr, QString::fromLocal8Bit(std::strerror(code)),
                       QString::fromLatin1(engine::fixedText::kErrorOccurred),
                       platform::MB_OK | platform::MB_TOPMOST | platform::MB_ICONINFORMATION);
  return code;
}

}  // namespace regwizard::wizard

/*
 * Sets up the dialog, idle callback and status sink in the constructor and takes them down in the
 * destructor, so a submission is bracketed by the object's lifetime. Status texts pass through the
 * one sink as code page 1252 bytes.
 */
#include "statusscope.h"

#include <platform/codepage.h>
#include <regwizard/wizard/displayer.h>
#include <regwizard/wizard/regwind.h>

namespace regwizard::submit {

StatusScope::StatusScope(wizard::RegWind& wizard, int minimumGapTenths)
    : wizard_(wizard),
      dialog_(std::make_unique<wizard::StatusDialog>(wizard.context(), &wizard, wizard.language().code())),
      idle_(wizard.context()) {
  // Cleared before the dialog gets the flag, so an earlier cancel does not carry over.
  wizard.context().cancelFlag = 0;
  dialog_->setCancelFlag(&wizard.context().cancelFlag);
  dialog_->show();
  // The wizard's pages take no input meanwhile; disabling the wizard itself would
  // disable the dialog it owns, Cancel with it.
  for (QWidget* child : wizard.findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
    // Children already disabled are not recorded, so the destructor leaves them disabled.
    if (child->isWindow() || !child->isEnabled()) continue;
    child->setEnabled(false);
    disabled_.emplace_back(child);
  }
  wizard::StatusDialog* dialog = dialog_.get();
  idle_.set([dialog] { dialog->tick(); });
  sink_ = dialog_->statusSink(wizard::StatusDialog::kStatusId);
  sink_->setClearBeforeWrite(true);
  sink_->setMinimumGap(minimumGapTenths);
}

StatusScope::~StatusScope() {
  // Must precede the dialog's end, because the idle callback holds a raw pointer to it.
  wizard_.context().idle = nullptr;
  dialog_.reset();
  for (const QPointer<QWidget>& child : disabled_)
    if (child) child->setEnabled(true);
  wizard_.raise();
  wizard_.activateWindow();
}

void StatusScope::say(const engine::WizardText& text) { sayText(wizard_.context().text(text)); }

void StatusScope::sayText(const QString& text) { sink_->writeText(platform::toCp1252(text)); }

void StatusScope::blank() { sink_->writeText(QByteArrayView()); }

void StatusScope::hide() { dialog_->hide(); }

}  // namespace regwizard::submit

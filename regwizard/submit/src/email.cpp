/*
 * Sends the registration record as a mail, or lets the owner save it as a text file. Mail needs
 * both the wizard's permission and an available mail system; if either is lacking, a file dialog
 * opens instead. Both ways take their text from recordText, each in its own form. A mail that
 * fails ends the submission without turning to the file dialog.
 */
#include "regwizard/submit/email.h"

#include <QDir>
#include <QFileDialog>

#include <platform/atomicfile.h>
#include <platform/codepage.h>
#include <platform/messagebox.h>
#include <regwizard/submitcore/logging.h>
#include <regwizard/wizard/regwind.h>

#include "regwizard/submit/mailer.h"
#include "regwizard/submit/recordtext.h"
#include "submittexts.h"

namespace regwizard::submit {
namespace {

void inform(wizard::RegWind& wizard, const QString& text) {
  platform::MessageBox(&wizard, text, platform::applicationCaption(),
                       platform::MB_OK | platform::MB_ICONINFORMATION | platform::MB_TOPMOST);
}

bool sendByMail(wizard::RegWind& wizard, MAPIMailer& mailer) {
  const engine::RecordLists& record = wizard.record();
  QByteArray sender = record.userFields.get("LNAM");
  // The mailer refuses an empty sender, so a record without LNAM goes out under this name, which
  // also opens the subject.
  if (sender.isEmpty()) sender = "Unknown";
  mailer.set(sender, service::kEmail, sender + ' ' + record.headerFields.get("PROD") + " Registration");
  mailer.setBody(recordText(RecordForm::Email, record, wizard.context()));
  // The mailer may already have shown a box with the cause; the general message below follows it,
  // and also follows a cancel in the mail system.
  if (mailer.send(&wizard, wizard.context().stringTables)) return true;
  inform(wizard, wizard.context().text(rgwn::kNotSent));
  return false;
}

bool saveAsFile(wizard::RegWind& wizard) {
  QFileDialog dialog(&wizard);
  dialog.setAcceptMode(QFileDialog::AcceptSave);
  dialog.setFileMode(QFileDialog::AnyFile);
  dialog.setOption(QFileDialog::DontUseNativeDialog);
  dialog.setDirectory(QDir::homePath());
  dialog.selectFile(wizard.context().text(rgwn::kFileName));
  // Leaving the dialog counts as not submitted and shows no message.
  if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return false;
  const QString path = dialog.selectedFiles().constFirst();
  const QByteArray text = recordText(RecordForm::File, wizard.record(), wizard.context());
  QString error;
  if (!platform::writeFileAtomically(path, withCrLf(text), &error)) {
    qCWarning(lcSubmit).noquote() << error;
    // The log gets the error alone; the owner sees the path in the platform's notation with the
    // error below it.
    const QString message =
        engine::formatText(wizard.context().text(rgwn::kFileNotWritten), QDir::toNativeSeparators(path));
    platform::MessageBox(&wizard, message + QLatin1Char('\n') + error, platform::applicationCaption(),
                         platform::MB_OK | platform::MB_ICONEXCLAMATION);
    return false;
  }
  inform(wizard, engine::formatText(wizard.context().text(rgwn::kFileSaved), QDir::toNativeSeparators(path)));
  return true;
}

}  // namespace

bool submitByEmail(wizard::RegWind& wizard, MAPIMailer& mailer) {
  if (wizard.mailAllowed() && mailer.isMailAvailable()) return sendByMail(wizard, mailer);
  return saveAsFile(wizard);
}

}  // namespace regwizard::submit

/*
 * Sends a mail through a MAPI library that is loaded when a send first needs it. The sender,
 * address, subject and body are set beforehand; the send then points the MAPI structures at local
 * copies, makes the call and reduces its result to true or false. Whether mail is available is
 * decided once, from a setting and the presence of the library file, and kept for the life of the
 * object.
 */
#include "regwizard/submit/mailer.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QWidget>

#include <mapi32/mapi.h>
#include <platform/localtime.h>
#include <platform/messagebox.h>
#include <platform/settings.h>
#include <regwizard/submitcore/logging.h>

#include "submittexts.h"

namespace regwizard::submit {
namespace {

// Longer text is cut without notice. The result is a copy, so it does not depend on the caller's
// bytes.
QByteArray cut(QByteArrayView text) {
  return text.first(std::min(text.size(), MAPIMailer::kMaxText)).toByteArray();
}

// WIN.INI's [MAIL] MAPI: a number, kept as a number or a text.
bool mailSwitchedOn() {
  const platform::SettingsStore& store = platform::SettingsStore::instance();
  const QString key = QStringLiteral("Mail"), name = QStringLiteral("MAPI");
  // A stored number wins, and 0 means off. Otherwise the text is read: " 1 " counts as on, while
  // an empty text or one that is no number gives 0, off.
  if (const std::optional<int32_t> number = store.readIntIfPresent(key, name)) return *number != 0;
  return store.readString(key, name).trimmed().toInt() != 0;
}

}  // namespace

MAPIMailer::MAPIMailer(QString libraryPath, data::Clock& clock)
    : libraryPath_(std::move(libraryPath)), clock_(clock) {}

QString MAPIMailer::defaultLibraryPath() {
  QString folder = qEnvironmentVariable("ORVO_LIB_DIR");
  // Without the variable the folder is found beside the program's own: a program in /opt/app/bin
  // gives /opt/app/lib.
  if (folder.isEmpty())
    folder = QDir::cleanPath(QCoreApplication::applicationDirPath() + QStringLiteral("/../lib"));
  return folder + QLatin1Char('/') + QLatin1String(mapi32::kLibraryName);
}

bool MAPIMailer::isMailAvailable() {
  // The first answer is kept, so a setting or library file changed later is not noticed by this
  // object.
  if (!available_) available_ = mailSwitchedOn() && QFileInfo(libraryPath_).isFile();
  return *available_;
}

void MAPIMailer::set(QByteArrayView senderName, QByteArrayView address, QByteArrayView subject) {
  sender_ = cut(senderName);
  address_ = cut(address);
  subject_ = cut(subject);
}

bool MAPIMailer::send(QWidget* owner, const engine::StringTableMgr& texts) {
  // These refusals show no message. The body is not checked, so a mail may go out without text.
  if (!isMailAvailable() || sender_.isEmpty() || address_.isEmpty() || subject_.isEmpty()) return false;
  // A loaded library serves later sends; a failed load is tried again at the next one.
  if (!library_.isLoaded() && !library_.load(libraryPath_)) {
    qCWarning(lcSubmit).noquote() << library_.errorString();
    platform::AfxMessageBox(engine::lookupText(texts, rgwn::kNoMailSupport), platform::MB_ICONEXCLAMATION);
    return false;
  }
  const auto sendMail = library_.function<mapi32::MAPISendMailFn>(mapi32::kSendMailExport);
  if (!sendMail) {
    qCWarning(lcSubmit).noquote() << library_.errorString();
    platform::AfxMessageBox(engine::lookupText(texts, rgwn::kMailDllInvalid), platform::MB_ICONEXCLAMATION);
    return false;
  }

  const platform::LocalParts t = platform::splitLocal(clock_.now());
  QByteArray date =
      QString::asprintf("%04d/%02d/%02d %02d:%02d", t.year, t.month, t.day, t.hour, t.minute).toLatin1();
  // The MAPI structures hold writable pointers and copy nothing, so each text is a local array
  // that lives until the call returns. Taking data() from the copies leaves the members untouched.
  QByteArray messageType = "IPM.Note";
  QByteArray recipientName = "Registration Program";
  QByteArray recipientAddress = "SMTP:" + address_;
  QByteArray sender = sender_, subject = subject_, body = body_;
  mapi32::MapiRecipDesc originator{0, mapi32::MAPI_ORIG, sender.data(), nullptr, 0, nullptr};
  mapi32::MapiRecipDesc recipient{0, mapi32::MAPI_TO, recipientName.data(), recipientAddress.data(),
                                  0, nullptr};
  // The fields are given by position: the 1 is the count of recipients, and the last 0 and null
  // mean no attachments.
  mapi32::MapiMessage message{0, subject.data(), body.data(), messageType.data(), date.data(), nullptr,
                              0, &originator,    1,           &recipient,         0,           nullptr};

  // The owner takes no input while the mail system may ask for its logon.
  if (owner) owner->setEnabled(false);
  // With session 0 and this flag, the mail system may open a logon of its own for this one
  // message.
  const mapi32::ULONG result =
      sendMail(0, reinterpret_cast<mapi32::ULONG_PTR>(owner), &message, mapi32::MAPI_LOGON_UI, 0);
  if (owner) {
    // Done before the result is examined, so every return leaves the owner enabled again.
    owner->setEnabled(true);
    owner->activateWindow();
  }
  switch (result) {
    case mapi32::SUCCESS_SUCCESS:
      return true;
    // A cancel or a failed logon is only logged here; other errors also show a box.
    case mapi32::MAPI_USER_ABORT:
    case mapi32::MAPI_E_LOGIN_FAILURE:
      qCInfo(lcSubmit) << "The mail was not sent: the mail system answered" << result;
      return false;
    default:
      qCWarning(lcSubmit) << "The mail system failed to send the message:" << result;
      platform::AfxMessageBox(engine::lookupText(texts, rgwn::kSendMailFailed), platform::MB_ICONEXCLAMATION);
      return false;
  }
}

}  // namespace regwizard::submit

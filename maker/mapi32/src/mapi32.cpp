// libmapi32.so: Simple MAPI's MAPISendMail over the local mail folder. The message is
// written as a plain-text mail (Windows-1252, the suite's 8-bit character set) into the
// "outgoing" Maildir, where the desktop's mail conduit picks it up.
#include <QByteArray>
#include <QDateTime>
#include <QLocale>

#include "mailstore.h"
#include "mapi32/mapi.h"

#define MAPI32_EXPORT extern "C" __attribute__((visibility("default")))

namespace mapi32 {
namespace {

QByteArray text(const char* s) { return s ? QByteArray(s) : QByteArray(); }

// A header value: a line break in a name or subject would start a header of its own.
QByteArray headerValue(QByteArray value) {
  value.replace('\r', ' ').replace('\n', ' ');
  return value;
}

QByteArray quotedName(const QByteArray& name) {
  QByteArray quoted = headerValue(name);
  quoted.replace('\\', "\\\\").replace('"', "\\\"");
  return '"' + quoted + '"';
}

QByteArray bareAddress(QByteArray address) {
  if (address.startsWith("SMTP:") || address.startsWith("smtp:")) address.remove(0, 5);
  address = headerValue(address.trimmed());
  address.replace('<', "").replace('>', "");
  return address;
}

QByteArray mailbox(const MapiRecipDesc& recipient) {
  const QByteArray address = bareAddress(text(recipient.lpszAddress));
  const QByteArray name = text(recipient.lpszName);
  if (address.isEmpty()) return quotedName(name) + " <>";
  return name.isEmpty() ? '<' + address + '>' : quotedName(name) + " <" + address + '>';
}

// The message's date ("YYYY/MM/DD HH:MM", local time) in the mail form; the current
// time when the message gives none or one that cannot be read.
QByteArray dateHeader(const char* received) {
  QDateTime when =
      QDateTime::fromString(QString::fromLatin1(text(received)), QStringLiteral("yyyy/MM/dd HH:mm"));
  if (!when.isValid()) when = QDateTime::currentDateTime();
  return when.toString(Qt::RFC2822Date).toLatin1();
}

QByteArray crLfLines(QByteArray body) {
  body.replace("\r\n", "\n").replace('\r', '\n').replace("\n", "\r\n");
  if (!body.endsWith("\r\n")) body += "\r\n";
  return body;
}

}  // namespace
}  // namespace mapi32

using namespace mapi32;

MAPI32_EXPORT ULONG MAPISendMail(LHANDLE, ULONG_PTR, MapiMessage* message, FLAGS, ULONG) {
  if (!message) return MAPI_E_INVALID_MESSAGE;
  if (message->nFileCount > 0) return MAPI_E_ATTACHMENT_NOT_FOUND;  // the store carries text only
  QByteArray to, cc;
  for (ULONG i = 0; i < message->nRecipCount; ++i) {
    if (!message->lpRecips) return MAPI_E_INVALID_RECIPS;
    const MapiRecipDesc& recipient = message->lpRecips[i];
    if (bareAddress(text(recipient.lpszAddress)).isEmpty()) return MAPI_E_UNKNOWN_RECIPIENT;
    QByteArray& list = recipient.ulRecipClass == MAPI_CC ? cc : to;
    if (recipient.ulRecipClass != MAPI_TO && recipient.ulRecipClass != MAPI_CC &&
        recipient.ulRecipClass != MAPI_BCC)
      return MAPI_E_BAD_RECIPTYPE;
    if (recipient.ulRecipClass == MAPI_BCC) continue;  // blind copies leave no header
    if (!list.isEmpty()) list += ",\r\n ";
    list += mailbox(recipient);
  }
  if (to.isEmpty() && cc.isEmpty()) return MAPI_E_INVALID_RECIPS;

  QByteArray mail;
  if (message->lpOriginator) mail += "From: " + mailbox(*message->lpOriginator) + "\r\n";
  if (!to.isEmpty()) mail += "To: " + to + "\r\n";
  if (!cc.isEmpty()) mail += "Cc: " + cc + "\r\n";
  mail += "Subject: " + headerValue(text(message->lpszSubject)) + "\r\n";
  mail += "Date: " + dateHeader(message->lpszDateReceived) + "\r\n";
  if (message->lpszMessageType && *message->lpszMessageType)
    mail += "X-Message-Type: " + headerValue(text(message->lpszMessageType)) + "\r\n";
  mail +=
      "MIME-Version: 1.0\r\nContent-Type: text/plain; charset=windows-1252\r\n"
      "Content-Transfer-Encoding: 8bit\r\n\r\n";
  mail += crLfLines(text(message->lpszNoteText));
  return deliver(mailRoot(), QStringLiteral("outgoing"), mail).isEmpty() ? MAPI_E_FAILURE : SUCCESS_SUCCESS;
}

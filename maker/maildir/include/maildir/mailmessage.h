#pragma once
// One mail message as the mail adapters see it, and its RFC 5322 file form: the form
// written into a Maildir (UTF-8 MIME, encoded headers) and the reading of whatever a mail
// program left there (headers, the first text/plain part, the other parts counted as
// attachments with their names).
#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QString>

namespace maildir {

struct MailAddress {
  QString name;
  QString address;
  bool operator==(const MailAddress&) const = default;
};

struct MailAttachment {
  QString name;         // as the message names it: its file name, else its part name (may be empty);
                        // never a path to trust
  QString partName;     // the part's own name alone (Content-Type "name")
  QString description;  // Content-Description
  QByteArray data;
};

struct MailMessage {
  QString subject;
  MailAddress from;
  QList<MailAddress> to;
  QList<MailAddress> cc;
  QList<MailAddress> bcc;
  QDateTime date;    // invalid: none
  int priority = 1;  // 0 high, 1 normal, 2 low
  bool readReceipt = false;
  bool deliveryReceipt = false;
  QString messageType;  // X-Message-Type, empty for none
  QString body;         // line ends as "\r\n"
  QList<MailAttachment> attachments;
};

// The message in its file form. A line break in any header text becomes a blank (no
// header can be slipped in through a name or subject); non-ASCII header texts are encoded
// words; the body is UTF-8, 8bit (quoted-printable when a line would be too long for
// mail). Blind-copy recipients are kept as a Bcc header: the user's mail program removes
// it when it sends. `now` stands in for a message without a date.
QByteArray composeMessage(const MailMessage& message, const QDateTime& now);

// Reads any bytes as a message: never fails, never reads outside the data. Headers
// without a blank line between them and the body, bare line feeds, 8-bit header bytes
// (UTF-8 when valid, else Windows-1252), broken MIME (the text as it stands) and unknown
// character sets (Windows-1252) all give a message.
MailMessage parseMessage(const QByteArray& bytes);

// The mailboxes of an address header's value ("Ann <a@b>, b@c (Bob)").
QList<MailAddress> parseAddressList(const QByteArray& value);

// Text in a named character set as Qt knows it, else Windows-1252.
QString decodeText(const QByteArray& bytes, const QByteArray& charset);

}  // namespace maildir

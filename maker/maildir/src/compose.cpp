// The file form of a message we write.
#include <QStringList>

#include "maildir/mailmessage.h"

namespace maildir {

namespace {

// Mail lines may hold at most 998 bytes.
constexpr qsizetype kMaxLine = 998;

// Each CR and each LF turns into its own blank, so "a\r\nb" comes out with two blanks between the
// letters.
QString oneLine(QString text) {
  text.replace(QLatin1Char('\r'), QLatin1Char(' ')).replace(QLatin1Char('\n'), QLatin1Char(' '));
  return text;
}

// Control characters other than tab also fail the test, so a header text holding one is sent as an
// encoded word, not raw.
bool isAscii(const QString& text) {
  for (QChar c : text)
    if (c.unicode() >= 0x80 || (c.unicode() < 0x20 && c != u'\t')) return false;
  return true;
}

// A header text: as it is when plain ASCII, else one or more UTF-8 encoded words.
QByteArray headerText(const QString& text) {
  const QString line = oneLine(text);
  if (isAscii(line)) return line.toLatin1();
  QByteArray out;
  // Encoded words of at most 45 bytes of text each, cut on character boundaries.
  QByteArray chunk;
  const QByteArray utf8 = line.toUtf8();
  for (qsizetype i = 0; i < utf8.size();) {
    // The lead byte tells how long the character is: 0xC3 opens two bytes, 0xE2 three. Characters
    // are kept whole because the reader decodes every encoded word on its own.
    qsizetype n = 1;
    const uchar lead = uchar(utf8[i]);
    if (lead >= 0xF0)
      n = 4;
    else if (lead >= 0xE0)
      n = 3;
    else if (lead >= 0xC0)
      n = 2;
    // 45 bytes make 60 base64 characters; with the 12 around them a word is 72 long, under the
    // limit of 75. A two-byte character arriving at 44 bytes starts the next word.
    if (chunk.size() + n > 45) {
      out += (out.isEmpty() ? "" : "\r\n ") + QByteArray("=?UTF-8?B?") + chunk.toBase64() + "?=";
      chunk.clear();
    }
    chunk += utf8.mid(i, n);
    i += n;
  }
  if (!chunk.isEmpty())
    out += (out.isEmpty() ? "" : "\r\n ") + QByteArray("=?UTF-8?B?") + chunk.toBase64() + "?=";
  return out;
}

// Brackets inside the address are dropped because the callers put their own pair around it. The
// result may be empty.
QByteArray bareAddress(const QString& address) {
  QString a = oneLine(address).trimmed();
  a.remove(QLatin1Char('<')).remove(QLatin1Char('>'));
  return a.toUtf8();
}

QByteArray mailbox(const MailAddress& who) {
  const QByteArray address = bareAddress(who.address);
  const QString name = oneLine(who.name).trimmed();
  QByteArray shownName;
  // A name that only repeats the address adds nothing.
  if (!name.isEmpty() && name.compare(QString::fromUtf8(address), Qt::CaseInsensitive) != 0) {
    if (isAscii(name)) {
      QString quoted = name;
      // Backslashes are doubled before quotes are escaped; the other way round, the backslashes
      // added for the quotes would be doubled too.
      quoted.replace(QLatin1Char('\\'), QLatin1String("\\\\"))
          .replace(QLatin1Char('"'), QLatin1String("\\\""));
      shownName = '"' + quoted.toLatin1() + '"';
    } else {
      shownName = headerText(name);
    }
  }
  if (shownName.isEmpty()) return '<' + address + '>';
  return shownName + " <" + address + '>';
}

// One mailbox to a line, each further line starting with a blank so that it continues the header.
QByteArray addressList(const QList<MailAddress>& list) {
  QByteArray out;
  for (const MailAddress& a : list) {
    if (!out.isEmpty()) out += ",\r\n ";
    out += mailbox(a);
  }
  return out;
}

QByteArray crLfLines(const QString& text) {
  QByteArray body = text.toUtf8();
  // Line ends are first brought down to "\n" and then widened. Replacing a lone "\r" first would
  // turn "\r\n" into two line ends. An empty text becomes a single "\r\n".
  body.replace("\r\n", "\n").replace('\r', '\n').replace("\n", "\r\n");
  if (!body.endsWith("\r\n")) body += "\r\n";
  return body;
}

// Counts bytes of UTF-8 without the line end, so 998 bytes still pass and 999 do not. Expects the
// "\r\n" line ends made by crLfLines.
bool hasLongLine(const QByteArray& body) {
  qsizetype start = 0;
  while (start < body.size()) {
    qsizetype end = body.indexOf("\r\n", start);
    if (end < 0) end = body.size();
    if (end - start > kMaxLine) return true;
    start = end + 2;
  }
  return false;
}

QByteArray quotedPrintable(const QByteArray& body) {
  QByteArray out;
  qsizetype lineLength = 0;
  auto put = [&](const QByteArray& piece) {
    // 75 characters plus the "=" of the soft break stay within the 76 a quoted-printable line may
    // have. An escape is put as one piece, so it is never split over two lines.
    if (lineLength + piece.size() > 75) {
      out += "=\r\n";
      lineLength = 0;
    }
    out += piece;
    lineLength += piece.size();
  };
  for (qsizetype i = 0; i < body.size(); ++i) {
    const uchar c = uchar(body[i]);
    // A real line end is copied as it is and starts the count anew; escaped, it would no longer be
    // a line break in the mail.
    if (c == '\r' && i + 1 < body.size() && body[i + 1] == '\n') {
      out += "\r\n";
      lineLength = 0;
      ++i;
    } else if ((c >= 33 && c <= 126 && c != '=') || c == ' ') {
      put(QByteArray(1, char(c)));
    } else {
      // Every other byte is escaped with two digits: a tab gives "=09", and the two UTF-8 bytes of
      // "é" give "=C3=A9".
      put(QByteArray("=") + QByteArray::number(c, 16).toUpper().rightJustified(2, '0'));
    }
  }
  return out;
}

}  // namespace

QByteArray composeMessage(const MailMessage& m, const QDateTime& now) {
  QByteArray mail;
  mail += "From: " + mailbox(m.from) + "\r\n";
  if (!m.to.isEmpty()) mail += "To: " + addressList(m.to) + "\r\n";
  if (!m.cc.isEmpty()) mail += "Cc: " + addressList(m.cc) + "\r\n";
  if (!m.bcc.isEmpty()) mail += "Bcc: " + addressList(m.bcc) + "\r\n";
  mail += "Subject: " + headerText(m.subject) + "\r\n";
  const QDateTime date = m.date.isValid() ? m.date : now;
  mail += "Date: " + date.toString(Qt::RFC2822Date).toLatin1() + "\r\n";
  if (!m.messageType.isEmpty()) mail += "X-Message-Type: " + headerText(m.messageType) + "\r\n";
  // Only high and low are written. Normal priority has no header, and priorityOf reads that
  // absence back as 1.
  if (m.priority == 0) mail += "X-Priority: 1\r\nImportance: high\r\n";
  if (m.priority == 2) mail += "X-Priority: 5\r\nImportance: low\r\n";
  const QByteArray sender = bareAddress(m.from.address);
  // A receipt is sent to the sender, so without a sender address the request is left out.
  if (m.readReceipt && !sender.isEmpty()) mail += "Disposition-Notification-To: <" + sender + ">\r\n";
  if (m.deliveryReceipt && !sender.isEmpty()) mail += "Return-Receipt-To: <" + sender + ">\r\n";
  mail += "MIME-Version: 1.0\r\nContent-Type: text/plain; charset=utf-8\r\n";
  const QByteArray body = crLfLines(m.body);
  // The choice needs the body with its final line ends, and the encoding header has to be written
  // before the blank line that ends the headers.
  if (hasLongLine(body)) {
    mail += "Content-Transfer-Encoding: quoted-printable\r\n\r\n" + quotedPrintable(body);
  } else {
    mail += "Content-Transfer-Encoding: 8bit\r\n\r\n" + body;
  }
  return mail;
}

}  // namespace maildir

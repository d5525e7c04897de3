// Reading whatever a mail program left in a Maildir.
#include <QStringDecoder>

#include "maildir/mailmessage.h"
#include "platform/codepage.h"

namespace maildir {

namespace {

// MIME parts nested deeper than this are taken as plain text.
constexpr int kMaxDepth = 8;

// Names are lowered when read, so every lookup must pass a lower-case name.
struct Header {
  QByteArray name;   // lower case
  QByteArray value;  // unfolded, raw bytes
};

struct Part {
  QList<Header> headers;
  QByteArray body;
  // The first header of that name counts. An absent header and an empty one both give an empty
  // value; has() tells them apart.
  QByteArray header(const char* name) const {
    for (const Header& h : headers)
      if (h.name == name) return h.value;
    return {};
  }
  bool has(const char* name) const {
    for (const Header& h : headers)
      if (h.name == name) return true;
    return false;
  }
};

// The name before the colon must be printable ASCII without blanks. "Subject: x" passes, while
// "Dear Ann: hello" fails because of the blank.
bool looksLikeHeaderLine(const QByteArray& line) {
  const qsizetype colon = line.indexOf(':');
  if (colon <= 0) return false;
  for (qsizetype i = 0; i < colon; ++i) {
    const uchar c = uchar(line[i]);
    if (c <= 32 || c >= 127) return false;
  }
  return true;
}

// Splits headers from the body: the headers end at the first empty line; a file whose
// first line is no header has no headers at all.
Part splitPart(const QByteArray& bytes) {
  Part part;
  qsizetype pos = 0;
  QByteArray current;
  // A header is stored only when the next one starts or the headers end, since continuation lines
  // may still add to it. "Subject: a" followed by " b" is stored as "subject" with "a b".
  auto flush = [&] {
    if (current.isEmpty()) return;
    const qsizetype colon = current.indexOf(':');
    part.headers.append({current.left(colon).trimmed().toLower(), current.mid(colon + 1).trimmed()});
    current.clear();
  };
  // Until one line has been taken there is no header to continue, so a leading blank on the very
  // first line means the file has no headers.
  bool first = true;
  while (pos < bytes.size()) {
    qsizetype end = bytes.indexOf('\n', pos);
    const qsizetype next = end < 0 ? bytes.size() : end + 1;
    if (end < 0) end = bytes.size();
    QByteArray line = bytes.mid(pos, end - pos);
    if (line.endsWith('\r')) line.chop(1);
    // The empty line belongs to neither side: pos moves past it, and the body starts on the next
    // line.
    if (line.isEmpty()) {
      pos = next;
      break;
    }
    if ((line[0] == ' ' || line[0] == '\t') && !first) {
      current += ' ' + line.trimmed();
    } else if (looksLikeHeaderLine(line)) {
      flush();
      current = line;
    } else if (first) {
      part.body = bytes;  // no headers
      return part;
    } else {
      // pos still points at this line, so it is kept as the first line of the body.
      break;  // a line that is neither header nor blank: the body starts here
    }
    first = false;
    pos = next;
  }
  flush();
  part.body = bytes.mid(pos);
  return part;
}

// A header text as raw bytes: UTF-8 when valid, else Windows-1252.
QString rawText(const QByteArray& bytes) {
  // Stateless makes a character cut off at the end count as an error too. hasError is asked only
  // after the conversion to QString, because that is when the bytes are decoded.
  QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
  const QString text = utf8.decode(bytes);
  if (!utf8.hasError()) return text;
  return platform::fromCp1252(bytes);
}

// Used for bodies and for Q encoded words. In header form "_" stands for a blank and there are no
// soft line breaks. An "=" without two hex digits after it is kept as it stands.
QByteArray decodeQuotedPrintable(const QByteArray& in, bool headerForm) {
  QByteArray out;
  out.reserve(in.size());
  for (qsizetype i = 0; i < in.size(); ++i) {
    const char c = in[i];
    if (c == '=' && i + 2 < in.size()) {
      const QByteArray hex = in.mid(i + 1, 2);
      bool ok = false;
      const int v = hex.toInt(&ok, 16);
      if (ok && hex.size() == 2) {
        out += char(v);
        i += 2;
        continue;
      }
    }
    if (c == '=' && !headerForm) {
      // A soft line break: "=" at the end of a line.
      qsizetype j = i + 1;
      if (j < in.size() && in[j] == '\r') ++j;
      if (j < in.size() && in[j] == '\n') {
        i = j;
        continue;
      }
      // An "=" at the very end of the data is a soft break with nothing after it, and is dropped.
      if (j >= in.size()) continue;
    }
    out += (headerForm && c == '_') ? ' ' : c;
  }
  return out;
}

// Encoded words (=?charset?B|Q?text?=) decoded; the rest as raw text. Blanks between two
// encoded words are dropped.
QString headerText(const QByteArray& value) {
  QString out;
  qsizetype pos = 0;
  bool lastWasWord = false;
  while (pos < value.size()) {
    const qsizetype start = value.indexOf("=?", pos);
    if (start < 0) {
      out += rawText(value.mid(pos));
      break;
    }
    const qsizetype q1 = value.indexOf('?', start + 2);
    const qsizetype q2 = q1 < 0 ? -1 : value.indexOf('?', q1 + 1);
    // The search starts after the third "?", since Q text may begin with "=": in "=?utf-8?Q?=41?="
    // the "?=" before "41" is not the end of the word.
    const qsizetype end = q2 < 0 ? -1 : value.indexOf("?=", q2 + 1);
    // Exactly one letter must stand between the second and third "?". If the form is broken,
    // everything from pos on is taken as raw text, including later words.
    if (q1 < 0 || q2 != q1 + 2 || end < 0) {
      out += rawText(value.mid(pos));
      break;
    }
    const QByteArray between = value.mid(pos, start - pos);
    // Long texts are cut into several words with a line fold between them, and that fold is no
    // part of the text. Blanks next to ordinary text are kept.
    if (!(lastWasWord && between.trimmed().isEmpty())) out += rawText(between);
    QByteArray charset = value.mid(start + 2, q1 - start - 2);
    if (const qsizetype star = charset.indexOf('*'); star >= 0) charset.truncate(star);  // language
    // Setting bit 0x20 lowers the letter, so "B" and "b" are alike. Any letter but b is read as Q.
    const char encoding = char(value[q1 + 1] | 0x20);
    const QByteArray text = value.mid(q2 + 1, end - q2 - 1);
    const QByteArray bytes =
        encoding == 'b' ? QByteArray::fromBase64(text) : decodeQuotedPrintable(text, true);
    out += decodeText(bytes, charset);
    pos = end + 2;
    lastWasWord = true;
  }
  return out;
}

// A header parameter ("boundary", "charset", "name", "filename"); quoted or not.
QByteArray parameter(const QByteArray& value, const char* name) {
  // Names are searched in a lowered copy, but the value is cut from the original, because a
  // boundary must keep its case. Both have the same length, so positions match.
  const QByteArray lower = value.toLower();
  const QByteArray key = QByteArray(name) + '=';
  qsizetype pos = 0;
  while ((pos = lower.indexOf(key, pos)) >= 0) {
    // The character before must be a separator; otherwise "name=" would be found inside
    // "filename=".
    if (pos == 0 || lower[pos - 1] == ';' || lower[pos - 1] == ' ' || lower[pos - 1] == '\t') break;
    pos += key.size();
  }
  if (pos < 0) return {};
  pos += key.size();
  if (pos < value.size() && value[pos] == '"') {
    QByteArray out;
    for (++pos; pos < value.size() && value[pos] != '"'; ++pos) {
      // A backslash makes the next character literal, so an escaped quote does not end the value.
      if (value[pos] == '\\' && pos + 1 < value.size()) ++pos;
      out += value[pos];
    }
    return out;
  }
  const qsizetype end = value.indexOf(';', pos);
  return value.mid(pos, end < 0 ? -1 : end - pos).trimmed();
}

// The type without its parameters: "Text/HTML; charset=x" gives "text/html". A part without a
// Content-Type is plain text.
QByteArray mediaType(const Part& part) {
  QByteArray type = part.header("content-type");
  const qsizetype semi = type.indexOf(';');
  if (semi >= 0) type.truncate(semi);
  type = type.trimmed().toLower();
  return type.isEmpty() ? QByteArray("text/plain") : type;
}

QByteArray transferDecoded(const Part& part) {
  const QByteArray encoding = part.header("content-transfer-encoding").trimmed().toLower();
  // fromBase64 passes over characters outside its alphabet, so the line breaks in the body do no
  // harm. Encodings not named here leave the bytes unchanged.
  if (encoding == "base64") return QByteArray::fromBase64(part.body);
  if (encoding == "quoted-printable") return decodeQuotedPrintable(part.body, false);
  return part.body;
}

QString bodyText(const Part& part) {
  QString text = decodeText(transferDecoded(part), parameter(part.header("content-type"), "charset"));
  // The same order as in crLfLines, so mixed line ends all become "\r\n" and none is doubled.
  text.replace(QLatin1String("\r\n"), QLatin1String("\n"));
  text.replace(QLatin1Char('\r'), QLatin1Char('\n'));
  text.replace(QLatin1String("\n"), QLatin1String("\r\n"));
  return text;
}

// Fills in the names and description only; walk adds the data once it knows the part is kept.
MailAttachment attachmentOf(const Part& part) {
  MailAttachment a;
  a.partName = headerText(parameter(part.header("content-type"), "name"));
  a.name = headerText(parameter(part.header("content-disposition"), "filename"));
  if (a.name.isEmpty()) a.name = a.partName;
  a.description = headerText(part.header("content-description")).trimmed();
  return a;
}

QList<QByteArray> splitMultipart(const QByteArray& body, const QByteArray& boundary) {
  QList<QByteArray> parts;
  const QByteArray marker = "--" + boundary;
  // A marker counts only at the start of a line, so text before the first one is skipped. The
  // found position is the line break, hence the step forward below.
  qsizetype pos = body.startsWith(marker) ? 0 : body.indexOf("\n" + marker);
  if (pos < 0) return parts;
  if (pos > 0) ++pos;
  while (pos >= 0 && pos < body.size()) {
    pos += marker.size();
    if (body.mid(pos, 2) == "--") break;  // the closing marker
    const qsizetype lineEnd = body.indexOf('\n', pos);
    if (lineEnd < 0) break;
    const qsizetype start = lineEnd + 1;
    // The search starts at the line break ending the marker line, so a part with nothing in it is
    // noticed when the next marker follows at once. end is then one less than start, and the max
    // below makes the length 0.
    qsizetype next = body.indexOf("\n" + marker, start - 1);
    qsizetype end = next < 0 ? body.size() : next;
    // The line break before a marker belongs to the marker. In "--b\r\nA\r\n--b--" next is 7, end
    // goes back to 6, and the part is just "A".
    if (end > start && body[end - 1] == '\r') --end;
    parts.append(body.mid(start, std::max<qsizetype>(0, end - start)));
    // Without a further marker the last part runs to the end of the data and the loop stops.
    pos = next < 0 ? -1 : next + 1;
  }
  return parts;
}

// Visits the parts depth first in file order. haveBody is shared by the whole walk, so the first
// fitting text becomes the body and later ones cannot replace it.
void walk(const Part& part, int depth, MailMessage* m, bool* haveBody) {
  const QByteArray type = mediaType(part);
  const QByteArray disposition = part.header("content-disposition").trimmed().toLower();
  const bool isAttachment = disposition.startsWith("attachment");
  if (type.startsWith("multipart/") && depth < kMaxDepth) {
    const QByteArray boundary = parameter(part.header("content-type"), "boundary");
    const QList<QByteArray> parts =
        boundary.isEmpty() ? QList<QByteArray>{} : splitMultipart(part.body, boundary);
    if (parts.isEmpty()) {
      // Broken MIME: the text as it stands.
      if (!*haveBody) {
        // The part is rebuilt without headers, so no transfer encoding or character set is
        // applied: the text is UTF-8 when valid, else Windows-1252.
        m->body = bodyText(Part{{}, part.body});
        *haveBody = true;
      }
      return;
    }
    for (const QByteArray& bytes : parts) walk(splitPart(bytes), depth + 1, m, haveBody);
    return;
  }
  // A text file sent as an attachment does not become the body, even when it comes first.
  if (type == "text/plain" && !isAttachment && !*haveBody) {
    m->body = bodyText(part);
    *haveBody = true;
    return;
  }
  // Reached by files, by text marked as attachment and by texts that are not the body. A text part
  // stays only if it is marked as attachment or has a name.
  MailAttachment attachment = attachmentOf(part);
  // Parts that are other forms of the text (an HTML copy) are no attachments.
  if (!isAttachment && attachment.name.isEmpty() && type.startsWith("text/")) return;
  attachment.data = transferDecoded(part);
  m->attachments.append(attachment);
}

}  // namespace

// Splits the raw bytes first and decodes names afterwards, so a comma that appears only after
// decoding cannot split a mailbox. For example, "Doe, Ann" in quotes before <a@b>, then b@c (Bob),
// gives two mailboxes named Doe, Ann and Bob.
QList<MailAddress> parseAddressList(const QByteArray& value) {
  // Split at commas outside quotes, angle brackets and parentheses.
  QList<QByteArray> items;
  QByteArray current;
  bool quoted = false;
  int angle = 0, paren = 0;
  for (qsizetype i = 0; i < value.size(); ++i) {
    const char c = value[i];
    // An escaped quote must not end the quoted text. The backslash is dropped here, while the
    // outer quotes stay until the name is taken.
    if (c == '\\' && quoted && i + 1 < value.size()) {
      current += value[++i];
      continue;
    }
    if (c == '"')
      quoted = !quoted;
    else if (!quoted && c == '<')
      ++angle;
    else if (!quoted && c == '>' && angle > 0)
      --angle;
    else if (!quoted && c == '(')
      ++paren;
    else if (!quoted && c == ')' && paren > 0)
      --paren;
    // A quote or bracket that is never closed keeps the rest of the value as one item. Closing
    // brackets without an opening one are not counted, so they cannot stop later commas from
    // splitting.
    if (c == ',' && !quoted && angle == 0 && paren == 0) {
      items.append(current);
      current.clear();
      continue;
    }
    current += c;
  }
  items.append(current);
  QList<MailAddress> out;
  for (const QByteArray& raw : items) {
    const QByteArray item = raw.trimmed();
    if (item.isEmpty()) continue;
    MailAddress a;
    // The last pair of brackets holds the address, so a "<" inside the name does no harm.
    const qsizetype lt = item.lastIndexOf('<');
    const qsizetype gt = item.lastIndexOf('>');
    if (lt >= 0 && gt > lt) {
      a.address = rawText(item.mid(lt + 1, gt - lt - 1).trimmed());
      QByteArray name = item.left(lt).trimmed();
      if (name.size() >= 2 && name.startsWith('"') && name.endsWith('"')) name = name.mid(1, name.size() - 2);
      a.name = headerText(name).trimmed();
    } else if (const qsizetype open = item.indexOf('('); open >= 0) {
      a.address = rawText(item.left(open).trimmed());
      // Without a closing parenthesis the name runs to the end of the item.
      const qsizetype close = item.lastIndexOf(')');
      a.name = headerText(item.mid(open + 1, (close > open ? close : item.size()) - open - 1)).trimmed();
    } else {
      a.address = rawText(item);
    }
    out.append(a);
  }
  return out;
}

namespace {

// X-Priority wins over Importance, and only its first character is read: "1 (Highest)" gives 0. A
// value such as "3" gives 1 without a look at Importance.
int priorityOf(const Part& part) {
  const QByteArray x = part.header("x-priority").trimmed();
  if (!x.isEmpty()) {
    const char c = x[0];
    if (c == '1' || c == '2') return 0;
    if (c == '4' || c == '5') return 2;
    return 1;
  }
  const QByteArray importance = part.header("importance").trimmed().toLower();
  if (importance == "high") return 0;
  if (importance == "low") return 2;
  return 1;
}

}  // namespace

// Without a character set the bytes are tried as UTF-8 first. With a known one there is no second
// try: bytes that do not fit it become replacement characters.
QString decodeText(const QByteArray& bytes, const QByteArray& charset) {
  const QByteArray name = charset.trimmed();
  if (name.isEmpty()) return rawText(bytes);
  auto decoder = QStringDecoder::encodingForName(name.constData());
  if (!decoder) return platform::fromCp1252(bytes);
  QStringDecoder d(*decoder, QStringDecoder::Flag::Stateless);
  return d.decode(bytes);
}

// Splits the headers off, reads the fields from the top part only, then lets walk find the body
// and attachments. Empty data gives a message with the default values.
MailMessage parseMessage(const QByteArray& bytes) {
  const Part top = splitPart(bytes);
  MailMessage m;
  m.subject = headerText(top.header("subject")).trimmed();
  const QList<MailAddress> from = parseAddressList(top.header("from"));
  // A From header with several mailboxes gives its first; without any, the sender stays empty.
  if (!from.isEmpty()) m.from = from.first();
  // Recipients are gathered from every header of their kind, as a message may repeat them. The
  // other fields use the first header.
  for (const Header& h : top.headers) {
    if (h.name == "to")
      m.to += parseAddressList(h.value);
    else if (h.name == "cc")
      m.cc += parseAddressList(h.value);
    else if (h.name == "bcc")
      m.bcc += parseAddressList(h.value);
  }
  const QByteArray date = top.header("date").trimmed();
  // A date that cannot be read gives an invalid QDateTime, the same as no date.
  if (!date.isEmpty()) m.date = QDateTime::fromString(QString::fromLatin1(date), Qt::RFC2822Date);
  m.priority = priorityOf(top);
  // Only the presence of the receipt headers counts; the address in them is not read.
  m.readReceipt = top.has("disposition-notification-to");
  m.deliveryReceipt = top.has("return-receipt-to");
  m.messageType = headerText(top.header("x-message-type")).trimmed();
  bool haveBody = false;
  walk(top, 0, &m, &haveBody);
  return m;
}

}  // namespace maildir

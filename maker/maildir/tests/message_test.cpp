// The message file form: what we write reads back the same, and what mail programs leave
// in a Maildir (any bytes) reads as a message.
#include <gtest/gtest.h>

#include <QTimeZone>

#include "maildir/mailmessage.h"

namespace maildir {
namespace {

// Fills the message with values that need encoding or quoting, checks a few raw header lines, then
// compares each field after parsing.
TEST(MailMessage, WrittenThenReadBackKeepsEveryField) {
  MailMessage m;
  m.subject =
      QStringLiteral("Grüße aus Köln – a long subject that needs more than one encoded word to carry");
  m.from = {QStringLiteral("Jürgen \"JJ\" Ö"), QStringLiteral("j@example.org")};
  m.to = {{QStringLiteral("Ann Smith"), QStringLiteral("ann@example.org")},
          {{}, QStringLiteral("bob@example.org")}};
  m.cc = {{QStringLiteral("Zoë"), QStringLiteral("zoe@example.org")}};
  // An address without a name is written in angle brackets alone, as the Bcc check below expects.
  m.bcc = {{{}, QStringLiteral("hidden@example.org")}};
  // An offset of 3600 seconds is one hour ahead of UTC. The time has no milliseconds, which a mail
  // Date header could not carry.
  m.date = QDateTime(QDate(2024, 3, 15), QTime(10, 12), QTimeZone(3600));
  m.priority = 0;
  m.readReceipt = true;
  // Already ends in CRLF, so it comes back unchanged; a body without a final line break would gain
  // one.
  m.body = QStringLiteral("Zeile eins – ü\r\nline two\r\n");
  const QByteArray bytes = composeMessage(m, QDateTime::currentDateTime());
  // The first empty line ends the headers, so the body is left out of this check.
  for (char c : bytes.left(bytes.indexOf("\r\n\r\n")))
    ASSERT_LT(uchar(c), 0x80) << "headers are 7-bit:\n" << bytes.toStdString();
  EXPECT_TRUE(bytes.contains("\r\nBcc: <hidden@example.org>\r\n"));
  // Priority 0 in the message stands as 1 in the header and must come back as 0.
  EXPECT_TRUE(bytes.contains("\r\nX-Priority: 1\r\n"));
  // The receipt goes to the sender, whose address is the only part of From used here.
  EXPECT_TRUE(bytes.contains("\r\nDisposition-Notification-To: <j@example.org>\r\n"));
  const MailMessage back = parseMessage(bytes);
  EXPECT_EQ(back.subject, m.subject);
  EXPECT_EQ(back.from, m.from);
  EXPECT_EQ(back.to, m.to);
  EXPECT_EQ(back.cc, m.cc);
  EXPECT_EQ(back.bcc, m.bcc);
  EXPECT_EQ(back.date, m.date);
  EXPECT_EQ(back.priority, 0);
  EXPECT_TRUE(back.readReceipt);
  // Was not set above, so asking for a read receipt must not turn this one on as well.
  EXPECT_FALSE(back.deliveryReceipt);
  EXPECT_EQ(back.body, m.body);
}

// Line breaks inside a subject, a name or an address must not end the header line they are written
// in.
TEST(MailMessage, HeaderTextsCannotStartHeadersOfTheirOwn) {
  MailMessage m;
  m.subject = QStringLiteral("Hi\r\nBcc: someone@example.org");
  m.from = {QStringLiteral("Eve\nX-Evil: 1"), QStringLiteral("eve@example.org>\r\nCc: x@y")};
  m.to = {{{}, QStringLiteral("ann@example.org")}};
  const QByteArray bytes = composeMessage(m, QDateTime::currentDateTime());
  // The words may still occur within a line; what must not appear is a line that begins with them.
  EXPECT_FALSE(bytes.contains("\r\nBcc:"));
  EXPECT_FALSE(bytes.contains("\r\nX-Evil:"));
  EXPECT_FALSE(bytes.contains("\r\nCc:"));
  // CR and LF each become one space, hence the two spaces after "Hi".
  EXPECT_EQ(parseMessage(bytes).subject, QStringLiteral("Hi  Bcc: someone@example.org"));
}

TEST(MailMessage, ANameThatRepeatsTheAddressIsLeftOut) {
  MailMessage m;
  m.from = {QStringLiteral("Pat@Example.org"), QStringLiteral("pat@example.org")};
  m.to = {{QStringLiteral("Ann"), QStringLiteral("ann@example.org")}};
  const QByteArray bytes = composeMessage(m, QDateTime::currentDateTime());
  EXPECT_TRUE(bytes.startsWith("From: <pat@example.org>\r\nTo: \"Ann\" <ann@example.org>\r\n"))
      << bytes.toStdString();
}

TEST(MailMessage, VeryLongLinesAreQuotedPrintable) {
  MailMessage m;
  m.to = {{{}, QStringLiteral("a@b")}};
  // The equals sign is the escape character of quoted-printable, so it must be encoded itself to
  // survive the way back.
  m.body = QString(5000, QLatin1Char('x')) + QStringLiteral("=é");
  const QByteArray bytes = composeMessage(m, QDateTime::currentDateTime());
  EXPECT_TRUE(bytes.contains("Content-Transfer-Encoding: quoted-printable"));
  // Mail allows 998 characters in a line before CRLF. Splitting at the line feed leaves the CR on,
  // hence 999.
  for (const QByteArray& line : bytes.split('\n')) EXPECT_LE(line.size(), 999);
  // The body had no final line break, so composing adds one.
  EXPECT_EQ(parseMessage(bytes).body, m.body + QStringLiteral("\r\n"));
}

// Runs one table of raw messages through parseMessage; a malformed one must still yield its text
// rather than nothing.
TEST(MailMessage, WhatMailProgramsLeaveReadsAsAMessage) {
  struct Case {
    const char* what;
    QByteArray bytes;
    QString subject;
    QString body;
    int attachments;
  };
  // Bodies come back with CRLF whatever line ends they arrived with. Header bytes that are not
  // valid UTF-8 are expected to read as Windows-1252. Two string literals are split before "e"
  // because a hex escape takes in every hex digit that follows it.
  const Case cases[] = {
      {"no headers", "just some text\nmore\n", {}, QStringLiteral("just some text\r\nmore\r\n"), 0},
      {"bare line feeds", "Subject: lf\nFrom: a@b\n\nline\n", QStringLiteral("lf"),
       QStringLiteral("line\r\n"), 0},
      {"8-bit UTF-8 header",
       "Subject: Gr\xc3\xbc\xc3\x9f"
       "e\n\nx",
       QStringLiteral("Grüße"), QStringLiteral("x"), 0},
      {"8-bit Windows-1252 header",
       "Subject: Gr\xfc\xdf"
       "e\n\nx",
       QStringLiteral("Grüße"), QStringLiteral("x"), 0},
      {"folded header", "Subject: one\r\n two\r\n\r\nb", QStringLiteral("one two"), QStringLiteral("b"), 0},
      {"unknown charset",
       "Subject: =?x-nothing?Q?caf=E9?=\nContent-Type: text/plain; charset=x-nothing\n\ncaf\xe9",
       QStringLiteral("café"), QStringLiteral("café"), 0},
      {"base64 latin-1 body",
       "Content-Type: text/plain; charset=iso-8859-1\nContent-Transfer-Encoding: base64\n\nY2Fm6Q==\n",
       {},
       QStringLiteral("café"),
       0},
      {"multipart without its boundary",
       "Content-Type: multipart/mixed\n\nplain anyway",
       {},
       QStringLiteral("plain anyway"),
       0},
      {"boundary never found",
       "Content-Type: multipart/mixed; boundary=zz\n\nplain anyway",
       {},
       QStringLiteral("plain anyway"),
       0},
      {"alternative with an html copy and two files",
       "Content-Type: multipart/mixed; boundary=\"o\"\n\n--o\nContent-Type: multipart/alternative; "
       "boundary=i\n\n"
       "--i\nContent-Type: text/plain\n\nthe text\n--i\nContent-Type: text/html\n\n<p>the text</p>\n--i--\n"
       "--o\nContent-Type: image/png\nContent-Disposition: attachment; filename=\"../../a.png\"\n"
       "Content-Transfer-Encoding: base64\n\niVBO\n--o\nContent-Type: text/plain; name=notes.txt\n"
       "Content-Disposition: attachment\nContent-Description: =?UTF-8?Q?M=C3=A4rz?= notes\n\nnotes\n--o--\n",
       {},
       QStringLiteral("the text"),
       2},
      {"empty file", "", {}, {}, 0},
  };
  for (const Case& c : cases) {
    // Names the failing case in the output, as all cases share the same three checks.
    SCOPED_TRACE(c.what);
    const MailMessage m = parseMessage(c.bytes);
    EXPECT_EQ(m.subject, c.subject);
    EXPECT_EQ(m.body, c.body);
    EXPECT_EQ(m.attachments.size(), c.attachments);
  }
  // Index 9 is the case with two files. A case inserted before it shifts this index and the checks
  // below.
  const MailMessage withFiles = parseMessage(cases[9].bytes);
  EXPECT_EQ(withFiles.attachments[0].name, QStringLiteral("../../a.png"))
      << "the name as given; users sanitise it";
  // The first file has a file name in its disposition but no name on its content type, and these
  // are kept apart.
  EXPECT_TRUE(withFiles.attachments[0].partName.isEmpty());
  EXPECT_TRUE(withFiles.attachments[0].description.isEmpty());
  // The line break before a boundary belongs to the boundary, so the data ends without one.
  EXPECT_EQ(withFiles.attachments[1].data, QByteArray("notes"));
  EXPECT_EQ(withFiles.attachments[1].name, QStringLiteral("notes.txt"))
      << "the part's name when no file name";
  EXPECT_EQ(withFiles.attachments[1].partName, QStringLiteral("notes.txt"));
  // Only the first word is encoded; the space between it and the plain text after it has to stay.
  EXPECT_EQ(withFiles.attachments[1].description, QStringLiteral("März notes"));
}

TEST(MailMessage, AddressesInTheirUsualForms) {
  // Covers a bare name, a quoted name, a name given as a trailing comment, an address alone and an
  // encoded name.
  const MailMessage m = parseMessage(
      "From: Ann Smith <ann@example.org>\nTo: \"Smith, Bob\" <bob@example.org>, carl@example.org (Carl C), "
      "dora@example.org\nCc: =?UTF-8?Q?J=C3=BCrgen?= <j@example.org>\n\n");
  EXPECT_EQ(m.from, (MailAddress{QStringLiteral("Ann Smith"), QStringLiteral("ann@example.org")}));
  // Three, not four: the comma inside the quoted "Smith, Bob" does not separate addresses. Checked
  // with ASSERT because the next lines index the list.
  ASSERT_EQ(m.to.size(), 3);
  EXPECT_EQ(m.to[0], (MailAddress{QStringLiteral("Smith, Bob"), QStringLiteral("bob@example.org")}));
  EXPECT_EQ(m.to[1], (MailAddress{QStringLiteral("Carl C"), QStringLiteral("carl@example.org")}));
  EXPECT_EQ(m.to[2], (MailAddress{{}, QStringLiteral("dora@example.org")}));
  // value(0) gives an empty address when the list is empty, so a parsing failure shows as a failed
  // check.
  EXPECT_EQ(m.cc.value(0).name, QStringLiteral("Jürgen"));
}

}  // namespace
}  // namespace maildir

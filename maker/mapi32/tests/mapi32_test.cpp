// The mail adapter loaded as a program loads it: by path, its export by name.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>

#include <platform/library.h>

#include "mapi32/mapi.h"
#include "testsupport/testenv.h"

namespace mapi32 {
namespace {

// Sends without a logon and with no profile set up, so the messages go to the default store, Mail
// below the environment's data folder. The recipient and originator are shared by the tests; the
// originator has a name but no address.
class MailAdapter : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(library.load(testsupport::builtLibrary(kLibraryName))) << library.errorString().toStdString();
    send = library.function<MAPISendMailFn>(kSendMailExport);
    ASSERT_NE(send, nullptr);
  }
  QStringList delivered() const { return QDir(env.dataHome() + "/Mail/outgoing/new").entryList(QDir::Files); }
  // The text of the one delivered message. With none, several or an unreadable file it returns a
  // bracketed note such as "<0 messages>", which fails the caller's checks and shows the reason in
  // their output.
  QByteArray only() const {
    const QStringList files = delivered();
    if (files.size() != 1) return "<" + QByteArray::number(files.size()) + " messages>";
    QFile file(env.dataHome() + "/Mail/outgoing/new/" + files[0]);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<unreadable>");
  }

  testsupport::TestEnvironment env;
  platform::Library library;
  MAPISendMailFn send = nullptr;
  // Writable arrays, because the MAPI structures take char* and not const char*.
  char sender[16] = "Ann Smith";
  char to[32] = "SMTP:register@example.org";
  char toName[32] = "Registration Program";
  MapiRecipDesc originator{0, MAPI_ORIG, sender, nullptr, 0, nullptr};
  MapiRecipDesc recipient{0, MAPI_TO, toName, to, 0, nullptr};
};

TEST_F(MailAdapter, TheMessageLandsWholeInTheOutgoingFolder) {
  // The subject carries a line break and a forged Bcc header, to show that a caller's text cannot
  // add headers.
  char subject[] = "Ann Smith KXRW Registration\r\nBcc: someone@example.org";
  char body[] = "\n>BeginFields\nLNAM:Smith\n>EndFields\n";
  char type[] = "IPM.Note";
  char date[] = "2024/03/15 10:12";
  MapiMessage message{0, subject, body, type, date, nullptr, 0, &originator, 1, &recipient, 0, nullptr};
  ASSERT_EQ(send(0, 0, &message, MAPI_LOGON_UI, 0), SUCCESS_SUCCESS);
  const QByteArray mail = only();
  // The missing originator address leaves empty angle brackets, and the "SMTP:" prefix is dropped
  // from the recipient's.
  EXPECT_TRUE(
      mail.startsWith("From: \"Ann Smith\" <>\r\nTo: \"Registration Program\" <register@example.org>\r\n"))
      << mail.toStdString();
  // The \r and the \n each become a space, hence the two spaces before "Bcc:".
  EXPECT_TRUE(mail.contains("\r\nSubject: Ann Smith KXRW Registration  Bcc: someone@example.org\r\n"))
      << "a line break in the subject starts no header of its own";
  EXPECT_FALSE(mail.contains("\r\nBcc:"));
  EXPECT_TRUE(mail.contains("\r\nDate: ") && mail.contains("15 Mar 2024 10:12:00")) << mail.toStdString();
  EXPECT_TRUE(mail.contains("\r\nX-Message-Type: IPM.Note\r\n"));
  // The first two \r\n end the headers; the third is the body's own leading \n, turned into \r\n
  // like its other line ends.
  EXPECT_TRUE(mail.endsWith("\r\n\r\n\r\n>BeginFields\r\nLNAM:Smith\r\n>EndFields\r\n"));
  // Nothing may stay behind in tmp once the message has been moved into new.
  EXPECT_TRUE(QDir(env.dataHome() + "/Mail/outgoing/tmp").isEmpty());
  EXPECT_EQ(testsupport::permissionsOf(env.dataHome() + "/Mail/outgoing/new/" + delivered()[0]), 0600);
}

TEST_F(MailAdapter, MessagesItCannotCarryOrStoreAreRefused) {
  char subject[] = "s";
  char body[] = "b";
  MapiMessage none{0, subject, body, nullptr, nullptr, nullptr, 0, &originator, 0, nullptr, 0, nullptr};
  EXPECT_EQ(send(0, 0, &none, 0, 0), MAPI_E_INVALID_RECIPS);
  // The prefix with nothing after it counts as no address, which gives another error than an empty
  // recipient list.
  char empty[] = "SMTP:";
  MapiRecipDesc nobody{0, MAPI_TO, toName, empty, 0, nullptr};
  MapiMessage noAddress{0, subject, body, nullptr, nullptr, nullptr, 0, &originator, 1, &nobody, 0, nullptr};
  EXPECT_EQ(send(0, 0, &noAddress, 0, 0), MAPI_E_UNKNOWN_RECIPIENT);
  EXPECT_EQ(send(0, 0, nullptr, 0, 0), MAPI_E_INVALID_MESSAGE);
  // All three refusals come before anything is delivered.
  EXPECT_TRUE(delivered().isEmpty());
  // A file where the mail folder should be.
  QDir().mkpath(env.dataHome());
  // With a plain file at this path the Maildir folders cannot be made, so a valid message fails to
  // be stored. This step stays last, since no delivery can succeed while the file is there.
  QFile blocker(env.dataHome() + "/Mail");
  ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
  blocker.close();
  MapiMessage message{0, subject, body, nullptr, nullptr, nullptr, 0, &originator, 1, &recipient, 0, nullptr};
  EXPECT_EQ(send(0, 0, &message, 0, 0), MAPI_E_FAILURE);
}

}  // namespace
}  // namespace mapi32

// The rest of Simple MAPI over a real store: logon by profile, the inbox walk, reading
// with and without the read mark, deleting, attachments and their temporary files.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include "maildir/mailmessage.h"
#include "maildir/profiles.h"
#include "mapi32/mapi.h"
#include "platform/library.h"
#include "platform/settings.h"
#include "testsupport/testenv.h"

namespace mapi32 {
namespace {

// The folder must exist already, since QFile does not make it. The file is flushed and closed when
// f goes out of scope, so the adapter sees the full content once this returns. A failed ASSERT
// leaves only this helper; the calling test goes on.
void writeFile(const QString& path, const QByteArray& bytes) {
  QFile f(path);
  ASSERT_TRUE(f.open(QIODevice::WriteOnly)) << path.toStdString();
  f.write(bytes);
}

// Gives each test its own environment, a freshly loaded adapter and one profile, "Work", whose
// owner is Ann Smith. The tests reach the adapter through the looked-up function pointers alone,
// as a mail program would, and look at the Maildir files directly to see what a call did.
class SimpleMapi : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(library.load(testsupport::builtLibrary(kLibraryName))) << library.errorString().toStdString();
    logon = library.function<MAPILogonFn>(kLogonExport);
    logoff = library.function<MAPILogoffFn>(kLogoffExport);
    sendMail = library.function<MAPISendMailFn>(kSendMailExport);
    findNext = library.function<MAPIFindNextFn>(kFindNextExport);
    readMail = library.function<MAPIReadMailFn>(kReadMailExport);
    deleteMail = library.function<MAPIDeleteMailFn>(kDeleteMailExport);
    freeBuffer = library.function<MAPIFreeBufferFn>(kFreeBufferExport);
    resolveName = library.function<MAPIResolveNameFn>(kResolveNameExport);
    // One missing export fails here, and gtest then skips the test body, so no test calls through
    // a null pointer.
    ASSERT_TRUE(logon && logoff && sendMail && findNext && readMail && deleteMail && freeBuffer &&
                resolveName);
    // openSession refuses a profile whose folder is missing, so the root must be there before any
    // open(). Its subfolders are left for the logon to make.
    ASSERT_TRUE(QDir().mkpath(store));
    platform::SettingsStore::resetInstance();
    ASSERT_TRUE(maildir::writeProfile(platform::SettingsStore::instance(),
                                      {"Work", store, "ann@example.org", "Ann Smith"}, false));
  }
  // The name is copied because the export takes a writable char*. The flags 0x1002 are
  // MAPI_FORCE_DOWNLOAD (0x1000) with MAPI_NEW_SESSION (0x2). A failed logon is reported but does
  // not stop the test, and the handle returned is then normally still 0.
  LHANDLE open(const char* profile = "Work") {
    LHANDLE s = 0;
    QByteArray p(profile);
    EXPECT_EQ(logon(0, p.data(), nullptr, 0x1002, 0, &s), SUCCESS_SUCCESS);
    return s;
  }
  // Collects the inbox by feeding each id back as the seed of the next call: "" gives the first
  // id, that id gives the second, and so on until a call returns anything but success. Both
  // buffers have kMessageIdBufferSize bytes, so the strcpy fits for any id that keeps to the
  // interface's limit.
  QStringList walk(LHANDLE s) {
    QStringList ids;
    char seed[kMessageIdBufferSize] = {};
    char id[kMessageIdBufferSize];
    while (findNext(s, 0, nullptr, seed, MAPI_LONG_MSGID, 0, id) == SUCCESS_SUCCESS) {
      ids << QString::fromUtf8(id);
      std::strcpy(seed, id);
    }
    return ids;
  }

  testsupport::TestEnvironment env;
  // Initialised from env.root(), so it must stay declared after env: members are built in the
  // order they are declared.
  QString store = env.root() + "/mail";
  platform::Library library;
  MAPILogonFn logon;
  MAPILogoffFn logoff;
  MAPISendMailFn sendMail;
  MAPIFindNextFn findNext;
  MAPIReadMailFn readMail;
  MAPIDeleteMailFn deleteMail;
  MAPIFreeBufferFn freeBuffer;
  MAPIResolveNameFn resolveName;
};

TEST_F(SimpleMapi, LogonNeedsAKnownProfileWithItsFolder) {
  LHANDLE s = 0;
  char unknown[] = "Nobody";
  // A name that is given but not found is an error and does not fall back to the default profile;
  // only an empty name may do that.
  EXPECT_EQ(logon(0, unknown, nullptr, 0, 0, &s), MAPI_E_LOGIN_FAILURE);
  ASSERT_TRUE(maildir::writeProfile(platform::SettingsStore::instance(),
                                    {"Gone", env.root() + "/missing", "a@b", "A"}, false));
  char gone[] = "Gone";
  EXPECT_EQ(logon(0, gone, nullptr, 0, 0, &s), MAPI_E_LOGIN_FAILURE);
  s = open();
  ASSERT_NE(s, 0u);
  // The fixture made only the store's root, so this folder comes from the logon, open to its owner
  // alone.
  EXPECT_EQ(testsupport::permissionsOf(store + "/incoming/new"), 0700);
  EXPECT_EQ(logoff(s, 0, 0, 0), SUCCESS_SUCCESS);
  // The first logoff dropped the handle from the session table, so the same number is now unknown.
  EXPECT_EQ(logoff(s, 0, 0, 0), MAPI_E_INVALID_SESSION);
}

TEST_F(SimpleMapi, SendThenReadBackWithPriorityReceiptAndNonAscii) {
  const LHANDLE s = open();
  char subject[] = "(High Priority) Grüße";
  char body[] = "Zeile – eins\r\nline two";
  char date[] = "2024/03/15 10:12";
  char toName[] = "Bob";
  char toAddress[] = "SMTP:bob@example.org";
  char bccAddress[] = "hidden@example.org";
  // One address carries the "SMTP:" prefix and the other does not; the adapter has to take both
  // forms.
  MapiRecipDesc recips[] = {{0, MAPI_TO, toName, toAddress, 0, nullptr},
                            {0, MAPI_BCC, nullptr, bccAddress, 0, nullptr}};
  // The originator is null here, which is what makes the profile's owner the sender in the check
  // on back.from below.
  MapiMessage m{0,       subject, body,   nullptr, date,   nullptr, MAPI_RECEIPT_REQUESTED,
                nullptr, 2,       recips, 0,       nullptr};
  ASSERT_EQ(sendMail(s, 0, &m, 0, 0), SUCCESS_SUCCESS);
  const QStringList sent = QDir(store + "/outgoing/new").entryList(QDir::Files);
  ASSERT_EQ(sent.size(), 1);
  QFile f(store + "/outgoing/new/" + sent[0]);
  ASSERT_TRUE(f.open(QIODevice::ReadOnly));
  const maildir::MailMessage back = maildir::parseMessage(f.readAll());
  EXPECT_EQ(back.subject, QStringLiteral("(High Priority) Grüße"));
  // The body sent had no line end after "line two"; the stored message closes its last line, so
  // one more \r\n comes back.
  EXPECT_EQ(back.body, QStringLiteral("Zeile – eins\r\nline two\r\n"));
  EXPECT_EQ(back.from, (maildir::MailAddress{"Ann Smith", "ann@example.org"})) << "the owner stands in";
  EXPECT_EQ(back.bcc.value(0).address, "hidden@example.org") << "blind copies are not lost";
  EXPECT_TRUE(back.readReceipt);
  EXPECT_EQ(back.date, QDateTime(QDate(2024, 3, 15), QTime(10, 12)));
  logoff(s, 0, 0, 0);
}

TEST_F(SimpleMapi, PeekLeavesUnreadReadMarksDeleteRemoves) {
  ASSERT_TRUE(QDir().mkpath(store + "/incoming/new"));
  ASSERT_TRUE(QDir().mkpath(store + "/incoming/cur"));
  // The files must be in place before open(), because the session takes its inbox list at logon.
  // They are written out of order so that the walk cannot pass by creation order: 1.a and 2.b come
  // sorted from new, and 0.c comes last, although its name sorts first, because it lies in cur.
  // The ":2,S" suffix is Maildir's seen flag and not part of the id.
  writeFile(store + "/incoming/new/2.b", "From: Carl <carl@example.org>\nSubject: second\n\nhello\n");
  writeFile(store + "/incoming/new/1.a", "Subject: first\nDate: Fri, 15 Mar 2024 10:12:00 +0000\n\nhi\n");
  writeFile(store + "/incoming/cur/0.c:2,S", "Subject: old\n\nread long ago\n");
  const LHANDLE s = open();
  EXPECT_EQ(walk(s), (QStringList{"1.a", "2.b", "0.c"}));
  char id[] = "2.b";
  MapiMessage* m = nullptr;
  ASSERT_EQ(readMail(s, 0, id, MAPI_PEEK, 0, &m), SUCCESS_SUCCESS);
  EXPECT_STREQ(m->lpszSubject, "second");
  EXPECT_STREQ(m->lpszNoteText, "hello\r\n");
  EXPECT_EQ(m->flFlags & MAPI_UNREAD, MAPI_UNREAD);
  EXPECT_STREQ(m->lpOriginator->lpszName, "Carl");
  EXPECT_STREQ(m->lpOriginator->lpszAddress, "SMTP:carl@example.org");
  EXPECT_EQ(freeBuffer(m), SUCCESS_SUCCESS);
  EXPECT_TRUE(QFile::exists(store + "/incoming/new/2.b")) << "peeking leaves it unread";
  // Reading without MAPI_PEEK marks the message as read even when only the envelope is asked for:
  // the file moves from new to cur and gains ":2,S". Its id stays "2.b".
  ASSERT_EQ(readMail(s, 0, id, MAPI_ENVELOPE_ONLY, 0, &m), SUCCESS_SUCCESS);
  EXPECT_EQ(m->lpszNoteText, nullptr);
  freeBuffer(m);
  EXPECT_TRUE(QFile::exists(store + "/incoming/cur/2.b:2,S"));
  char unread[kMessageIdBufferSize];
  char seed[] = "";
  // An empty seed starts at the beginning. With 2.b now read, 1.a is the one unread message left,
  // so the search seeded with 1.a below passes over 2.b and 0.c and finds nothing.
  ASSERT_EQ(findNext(s, 0, nullptr, seed, MAPI_UNREAD_ONLY, 0, unread), SUCCESS_SUCCESS);
  EXPECT_STREQ(unread, "1.a");
  char first[] = "1.a";
  ASSERT_EQ(findNext(s, 0, nullptr, first, MAPI_UNREAD_ONLY, 0, unread), MAPI_E_NO_MESSAGES);
  EXPECT_EQ(deleteMail(s, 0, first, 0, 0), SUCCESS_SUCCESS);
  EXPECT_FALSE(QFile::exists(store + "/incoming/new/1.a"));
  EXPECT_EQ(deleteMail(s, 0, first, 0, 0), MAPI_E_INVALID_MESSAGE);
  // The walk still follows the order taken at logon: 2.b keeps its place although its file was
  // moved and renamed, and the deleted 1.a is skipped without ending the walk.
  EXPECT_EQ(walk(s), (QStringList{"2.b", "0.c"})) << "a removed message is passed over";
  // An id is a bare Maildir name, so one with path parts must be refused and not open a file
  // outside the store.
  char outside[] = "../../etc/passwd";
  EXPECT_EQ(readMail(s, 0, outside, MAPI_PEEK, 0, &m), MAPI_E_INVALID_MESSAGE);
  logoff(s, 0, 0, 0);
}

TEST_F(SimpleMapi, AttachmentsGoToTheSessionsFolderUnderSafeNamesAndLeaveWithIt) {
  ASSERT_TRUE(QDir().mkpath(store + "/incoming/new"));
  // Three parts: a plain text that becomes the note, an attachment whose file name tries to climb
  // out of its folder, and a PDF named only by its Content-Type. Only the last two count as files,
  // hence the nFileCount of 2.
  writeFile(
      store + "/incoming/new/1.a",
      "Subject: files\nContent-Type: multipart/mixed; boundary=x\n\n--x\nContent-Type: text/plain\n\nsee "
      "files\n--x\nContent-Disposition: attachment; filename=\"../../escape.sh\"\n\nrm -rf\n--x\n"
      "Content-Type: application/pdf; name=report.pdf\nContent-Transfer-Encoding: "
      "base64\n\nJVBERg==\n--x--\n");
  const LHANDLE s = open();
  char id[] = "1.a";
  MapiMessage* m = nullptr;
  ASSERT_EQ(readMail(s, 0, id, MAPI_PEEK, 0, &m), SUCCESS_SUCCESS);
  ASSERT_EQ(m->nFileCount, 2u);
  // Copied out while m is alive, since the path text belongs to the block that freeBuffer
  // releases. The folder is needed again after the logoff.
  const QString folder = QFileInfo(QString::fromUtf8(m->lpFiles[0].lpszPathName)).absolutePath();
  EXPECT_TRUE(QFileInfo(folder).fileName().startsWith(kAttachmentFolderPrefix));
  EXPECT_EQ(QFileInfo(folder).absolutePath(), QFileInfo(env.runtimeDir()).absoluteFilePath());
  EXPECT_EQ(testsupport::permissionsOf(folder), 0700);
  // Only the last part of "../../escape.sh" is kept, behind a prefix that ends in a dash.
  EXPECT_TRUE(QString::fromUtf8(m->lpFiles[0].lpszPathName).endsWith("-escape.sh"));
  QFile pdf(QString::fromUtf8(m->lpFiles[1].lpszPathName));
  ASSERT_TRUE(pdf.open(QIODevice::ReadOnly));
  // The base64 text JVBERg== decodes to the four bytes %PDF, so the file holds the decoded
  // content.
  EXPECT_EQ(pdf.readAll(), QByteArray("%PDF"));
  freeBuffer(m);
  logoff(s, 0, 0, 0);
  EXPECT_FALSE(QFileInfo::exists(folder)) << "logoff removes the session's folder";
}

TEST_F(SimpleMapi, OnlyTheOwnerResolves) {
  const LHANDLE s = open();
  MapiRecipDesc* r = nullptr;
  // The case differs from the profile's on purpose: the match ignores it, and the answer carries
  // the address as the profile spells it.
  char owner[] = "SMTP:Ann@Example.org";
  ASSERT_EQ(resolveName(s, 0, owner, 0, 0, &r), SUCCESS_SUCCESS);
  EXPECT_STREQ(r->lpszName, "Ann Smith");
  EXPECT_STREQ(r->lpszAddress, "SMTP:ann@example.org");
  EXPECT_EQ(freeBuffer(r), SUCCESS_SUCCESS);
  // The first call took the block out of the table, so the same pointer is no longer known and the
  // call fails without a double free.
  EXPECT_NE(freeBuffer(r), SUCCESS_SUCCESS) << "freed once only";
  char other[] = "bob@example.org";
  EXPECT_EQ(resolveName(s, 0, other, 0, 0, &r), MAPI_E_UNKNOWN_RECIPIENT);
  logoff(s, 0, 0, 0);
}

}  // namespace
}  // namespace mapi32

// VIM over a real Maildir store, the library loaded by path as the mail conduit loads it:
// sessions, the inbox in batches, reading, marks and Trash, sending, the address book,
// and what it answers to bad handles, a missing store and folders it cannot write.
#include <gtest/gtest.h>
#include <unistd.h>

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <cstring>

#include "maildir/mailmessage.h"
#include "maildir/profiles.h"
#include "platform/settings.h"
#include "testsupport/testenv.h"
#include "vimlibrary.h"

namespace vim32 {
namespace {

// ASSERT_TRUE needs a void function and leaves just this helper, so the calling test goes on after
// the failure is recorded.
void writeFile(const QString& path, const QByteArray& bytes) {
  QFile f(path);
  ASSERT_TRUE(f.open(QIODevice::WriteOnly)) << path.toStdString();
  f.write(bytes);
}

// A folder the store needs, replaced by a file: nothing can be made or moved there, whoever
// runs the test.
void block(const QString& folder) {
  QDir(folder).removeRecursively();
  writeFile(folder, "in the way");
}

// The extra text goes in as whole header lines, each with its own line end, because the empty line
// that ends the headers follows directly.
QByteArray message(const QString& subject, const QByteArray& extra = {}) {
  return "From: Ann Smith <ann@example.org>\nTo: Pat <pat@example.org>, carl@example.org\nCc: Dora "
         "<dora@example.org>\nSubject: " +
         subject.toUtf8() + "\nDate: Fri, 15 Mar 2024 10:12:34 +0000\n" + extra + "\nHello\n";
}

// Gives each test its own store and a library that is loaded and initialized. The helpers check
// the calls they make, so a test can use their handles directly and keep its own checks for what
// it is about.
class Vim : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(vim.load(testsupport::builtLibrary(kLibraryName))) << vim.library.errorString().toStdString();
    platform::SettingsStore::resetInstance();
    // The store starts with two folders of the inbox only; the others are left for the library to
    // make when a session opens.
    ASSERT_TRUE(QDir().mkpath(store + "/incoming/new") && QDir().mkpath(store + "/incoming/cur"));
    ASSERT_EQ(vim.initialize(), VIMSTS_SUCCESS);
  }
  // Ending the library closes whatever a test left open, which is why most tests do not close
  // their handles.
  void TearDown() override { vim.terminate(); }

  // The password is there to show that it is accepted without being checked.
  VimSession open(const char* name = "Pat <pat@example.org>") {
    VimSession s = 0;
    EXPECT_EQ(vim.openSession(QFile::encodeName(store).constData(), name, "secret", kVimVersion,
                              VIM_CHARSET_WINDOWS_1252, &s),
              VIMSTS_SUCCESS);
    return s;
  }
  // A null name stands for the inbox.
  VimContainer inbox(VimSession s) {
    VimContainer c = 0;
    EXPECT_EQ(vim.openMessageContainer(s, nullptr, &c), VIMSTS_SUCCESS);
    return c;
  }
  // Maildir keeps unseen messages in new under a bare name and others in cur with flags after
  // ":2,"; S means seen.
  void deliver(const QString& name, const QByteArray& bytes, bool read = false) {
    writeFile(read ? store + "/incoming/cur/" + name + ":2,S" : store + "/incoming/new/" + name, bytes);
  }
  // One enumeration call of up to `wanted` entries.
  struct Batch {
    VIMSTATUS status = 0;
    std::vector<VimRef> refs;
    std::vector<VIMBOOL> unread;
    VIMBOOL more = 0;
  };
  // The position is read and moved on, so passing the same one again continues where the last call
  // ended.
  Batch enumerate(VimContainer c, VimRef* position, VIMWORD wanted = 10, int32_t skip = 1) {
    Batch b;
    b.refs.resize(wanted);
    b.unread.resize(wanted);
    VimAttribDesc d[2] = {{VIM_REF, sizeof(VimRef), b.refs.data()},
                          {VIM_UNREAD, sizeof(VIMBOOL), b.unread.data()}};
    VIMWORD count = wanted;
    // On success count shrinks to what was delivered and the arrays are cut to it. A refused call
    // leaves count alone, so the arrays keep their full length with zeroed entries: look at status
    // before counting refs.
    b.status = vim.enumerateMessages(c, position, skip, 2, d, &count, VIM_NO_FILTER, nullptr, &b.more);
    b.refs.resize(count);
    b.unread.resize(count);
    return b;
  }
  // Gives 0 when the inbox is empty or the message does not open, with the failure already
  // recorded.
  VimMessage openFirst(VimContainer c) {
    VimRef position{};
    const Batch b = enumerate(c, &position, 1);
    VimMessage m = 0;
    EXPECT_EQ(b.refs.size(), 1u);
    if (!b.refs.empty()) {
      EXPECT_EQ(vim.openMessage(c, &b.refs[0], nullptr, &m), VIMSTS_SUCCESS);
    }
    return m;
  }
  QStringList files(const QString& folder) const { return QDir(store + "/" + folder).entryList(QDir::Files); }
  QByteArray onlyFile(const QString& folder) const {
    const QStringList all = files(folder);
    // Any other number of files comes back as text such as "<2 files>", so a failed comparison
    // shows how many there were.
    if (all.size() != 1) return "<" + QByteArray::number(all.size()) + " files>";
    QFile f(store + "/" + folder + "/" + all[0]);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
  }

  // The order of these members matters: store is built from env, and destruction runs backwards,
  // so the library object goes before the environment it worked in.
  testsupport::TestEnvironment env;
  QString store = env.root() + "/post office";
  vimtest::VimLibrary vim;
};

TEST_F(Vim, SessionsOpenOnAnExistingStoreOnly) {
  uint32_t version = 0;
  EXPECT_EQ(vim.queryCapability(VIM_VERSION, sizeof version, &version), VIMSTS_SUCCESS);
  EXPECT_EQ(version, kVimVersion);
  // Two bytes cannot hold the four byte version.
  EXPECT_EQ(vim.queryCapability(VIM_VERSION, 2, &version), VIMSTS_BUF_TOO_SMALL);
  VimSession s = 0;
  const QByteArray missing = QFile::encodeName(env.root() + "/no such store");
  EXPECT_EQ(vim.openSession(missing.constData(), "Pat", nullptr, version, VIM_CHARSET_WINDOWS_1252, &s),
            VIMSTS_NAME_NOT_FOUND);
  EXPECT_FALSE(QDir(env.root() + "/no such store").exists()) << "a missing store is not made";
  const QByteArray folder = QFile::encodeName(store);
  // The version is in order here, so the refusal comes from the character set; the next call turns
  // that round.
  EXPECT_EQ(vim.openSession(folder.constData(), "Pat", nullptr, version, 1, &s), VIMSTS_CONV_NOT_SUPPORTED);
  EXPECT_EQ(vim.openSession(folder.constData(), "Pat", nullptr, 0x200, VIM_CHARSET_WINDOWS_1252, &s),
            VIMSTS_UNSUP_VERSION);
  s = open();
  ASSERT_NE(s, 0u);
  // What the library makes is private.
  for (const char* folder : {"incoming/tmp", "outgoing/cur", "sent/new", "Trash/cur"})
    EXPECT_EQ(testsupport::permissionsOf(store + "/" + folder), 0700) << folder;
  VimContainer c = 0;
  EXPECT_EQ(vim.openMessageContainer(s, "Drafts", &c), VIMSTS_NAME_NOT_FOUND);
  c = inbox(s);
  // A handle of one kind never passes for another, nor once closed.
  VimContainer wrong = 0;
  // A container's handle is passed where a session is wanted. Handles share one counter, so it
  // cannot happen to equal a session's.
  EXPECT_EQ(vim.openMessageContainer(c, nullptr, &wrong), VIMSTS_INVALID_OBJECT);
  EXPECT_EQ(vim.closeSession(s), VIMSTS_SUCCESS);
  EXPECT_EQ(vim.closeMessageContainer(c), VIMSTS_INVALID_OBJECT) << "closed with its session";
  EXPECT_EQ(vim.closeSession(s), VIMSTS_INVALID_OBJECT);
  // Nothing works before VIMInitialize or after VIMTerminate.
  s = open();
  EXPECT_EQ(vim.terminate(), VIMSTS_SUCCESS);
  // After VIMTerminate the answer is the general failure, whatever the handle; whether the handle
  // is known is not looked at.
  EXPECT_EQ(vim.closeSession(s), VIMSTS_FAILURE);
  EXPECT_EQ(vim.terminate(), VIMSTS_FAILURE);
  EXPECT_EQ(vim.initialize(), VIMSTS_SUCCESS);
  // The second VIMInitialize is needed to see this: only then does the call get as far as looking
  // the handle up and finding it gone.
  EXPECT_EQ(vim.closeSession(s), VIMSTS_INVALID_OBJECT) << "VIMTerminate closed it";
}

TEST_F(Vim, WithoutAPathTheDefaultProfilesStoreAndOwner) {
  char path[1024];
  char name[1024];
  // No profile: the default store, made when a session opens on it.
  ASSERT_EQ(vim.getDefaultSessionInfo(sizeof path, path, sizeof name, name), VIMSTS_SUCCESS);
  // Asking for the default works before the folder exists, since the call just names it.
  EXPECT_EQ(QFile::decodeName(path), env.dataHome() + "/Mail");
  EXPECT_STREQ(name, "");
  VimSession s = 0;
  // Both defaults are used: a null path for the store and an empty name for the owner.
  ASSERT_EQ(vim.openSession(nullptr, "", nullptr, kVimVersion, VIM_CHARSET_WINDOWS_1252, &s), VIMSTS_SUCCESS);
  EXPECT_TRUE(QDir(env.dataHome() + "/Mail/incoming/new").exists());

  ASSERT_TRUE(maildir::writeProfile(platform::SettingsStore::instance(),
                                    {"Work", store, "pat@example.org", "Pat"}, true));
  // The profile just written is seen without a restart of the library, because each call looks it
  // up again.
  ASSERT_EQ(vim.getDefaultSessionInfo(sizeof path, path, sizeof name, name), VIMSTS_SUCCESS);
  EXPECT_EQ(QFile::decodeName(path), store);
  EXPECT_STREQ(name, "Pat <pat@example.org>");
  // Eight bytes are too few for this path. Nothing is written on refusal, so name still holds the
  // owner for the session opened below.
  EXPECT_EQ(vim.getDefaultSessionInfo(8, path, sizeof name, name), VIMSTS_BUF_TOO_SMALL)
      << "a folder cut short would name another";
  deliver("1.a", message("in the profile's store"));
  ASSERT_EQ(vim.openSession(nullptr, name, nullptr, kVimVersion, VIM_CHARSET_WINDOWS_1252, &s),
            VIMSTS_SUCCESS);
  VimRef position{};
  EXPECT_EQ(enumerate(inbox(s), &position).refs.size(), 1u);

  ASSERT_TRUE(maildir::writeProfile(platform::SettingsStore::instance(),
                                    {"Work", env.root() + "/gone", "pat@example.org", "Pat"}, true));
  // The profile's folder is missing and is not made, unlike the default store above.
  EXPECT_EQ(vim.openSession(nullptr, name, nullptr, kVimVersion, VIM_CHARSET_WINDOWS_1252, &s),
            VIMSTS_NAME_NOT_FOUND);
}

TEST_F(Vim, TheInboxComesInBatchesFixedAtTheSessionsStart) {
  // Multiples of 5 are delivered as read: 0, 5, 10, 15 and 20, leaving 20 unread. The two digit
  // padding makes name order the same as number order.
  for (int i = 0; i < 25; ++i)
    deliver(QStringLiteral("17100000%1.x").arg(i, 2, 10, QLatin1Char('0')), message(QString::number(i)),
            i % 5 == 0);
  const VimSession s = open();
  const VimContainer c = inbox(s);
  // Arrives after the session took its list, so the counts below stay at 25.
  deliver("1800000000.late", message("after the start"));
  VimRef position{};
  std::vector<size_t> sizes;
  std::vector<VimRef> all;
  std::vector<VIMBOOL> unread;
  // Runs on more alone, as a caller would; the position carries the place from batch to batch.
  for (VIMBOOL more = 1; more;) {
    const Batch b = enumerate(c, &position);
    ASSERT_EQ(b.status, VIMSTS_SUCCESS);
    sizes.push_back(b.refs.size());
    all.insert(all.end(), b.refs.begin(), b.refs.end());
    unread.insert(unread.end(), b.unread.begin(), b.unread.end());
    more = b.more;
  }
  // 25 messages at 10 a call make 10, 10 and 5. The third call reaches the end and clears more, so
  // there is no empty fourth batch.
  EXPECT_EQ(sizes, (std::vector<size_t>{10, 10, 5}));
  ASSERT_EQ(all.size(), 25u);
  // New (unread) before cur (read), each in name order.
  EXPECT_EQ(std::count(unread.begin(), unread.end(), VIMBOOL(1)), 20);
  // The five read messages fill the end of the list although their numbers are spread over it.
  EXPECT_TRUE(std::all_of(unread.begin(), unread.begin() + 20, [](VIMBOOL u) { return u == 1; }));
  VimMessage m = 0;
  ASSERT_EQ(vim.openMessage(c, &all[0], nullptr, &m), VIMSTS_SUCCESS);
  char subject[256];
  VimAttribDesc d{VIM_SUBJECT, sizeof subject, subject};
  ASSERT_EQ(vim.getMessageHeader(m, 1, &d), VIMSTS_SUCCESS);
  // Message 0 was delivered as read and sorts behind the unread ones, so the first entry is
  // message 1.
  EXPECT_STREQ(subject, "1");

  // Skipping passes entries over; a message removed meanwhile is passed over too.
  ASSERT_TRUE(QFile::remove(store + "/incoming/new/1710000002.x"));
  position = {};
  // Two entries from the beginning with skip 2: one present message is passed, place 1. Place 2 is
  // the removed file and costs no skip, so places 3 and 4 are delivered.
  Batch b = enumerate(c, &position, 2, 2);
  ASSERT_EQ(b.refs.size(), 2u);
  EXPECT_EQ(b.refs[0].value[0], all[2].value[0]) << "the first passed by the skip, the second by its removal";
  EXPECT_EQ(b.refs[1].value[0], all[3].value[0]);
  // The reference is well formed and its file is gone, which is told apart from a reference that
  // is wrong in itself.
  EXPECT_EQ(vim.openMessage(c, &all[1], nullptr, &m), VIMSTS_NAME_NOT_FOUND);
  // Positions and references of another session, or past the end, are refused.
  VimRef foreign{{1, s + 1000}};
  EXPECT_EQ(enumerate(c, &foreign).status, VIMSTS_BAD_PARAM);
  // One past the 25 in the list. The late message would have been the next, but this session has
  // no place for it.
  VimRef beyond{{26, s}};
  EXPECT_EQ(vim.openMessage(c, &beyond, nullptr, &m), VIMSTS_BAD_PARAM);
  VIMWORD count = 1;
  VIMBOOL more = 0;
  VimAttribDesc subjectDesc{VIM_SUBJECT, 256, subject};
  position = {};
  // Enumeration gives references and unread marks; a subject has to be read from the opened
  // message.
  EXPECT_EQ(vim.enumerateMessages(c, &position, 1, 1, &subjectDesc, &count, VIM_NO_FILTER, nullptr, &more),
            VIMSTS_NOT_SUPPORTED);
  // With no descriptors at all the call is otherwise valid, so the refusal is for the filter.
  EXPECT_EQ(vim.enumerateMessages(c, &position, 1, 0, nullptr, &count, 57, nullptr, &more),
            VIMSTS_NOT_SUPPORTED);
}

TEST_F(Vim, AMessageReadWithItsHeadersItemsAndRecipients) {
  QByteArray body;
  // Long enough to need several reads of the 8,191 byte buffer used below.
  for (int i = 0; i < 2000; ++i) body += "line " + QByteArray::number(i) + " of a long text\n";
  // The message mixes cases: a sender in encoded words, a subject in plain UTF-8, recipients in
  // three classes, and two attachments of which the second has no name in its Content-Type.
  deliver("1.a",
          "From: =?UTF-8?Q?J=C3=BCrgen_M=C3=BCller?= <jm@example.org>\nTo: Pat <pat@example.org>, "
          "carl@example.org\nCc: Dora <dora@example.org>\nBcc: eve@example.org\nSubject: Gr\xc3\xbc\xc3\x9f"
          "e\nDate: Fri, 15 Mar 2024 10:12:34 +0000\nX-Priority: 1\nDisposition-Notification-To: "
          "<jm@example.org>\nContent-Type: multipart/mixed; boundary=b\n\n--b\nContent-Type: text/plain; "
          "charset=utf-8\n\n" +
              body +
              "--b\nContent-Type: application/pdf; name=plan.pdf\nContent-Disposition: attachment; "
              "filename=\"Plan 2024.pdf\"\nContent-Description: the plan\n\n%PDF\n--b\nContent-Type: "
              "text/plain\nContent-Disposition: attachment; filename=rfc822.txt\n\nheaders\n--b--\n");
  const VimContainer c = inbox(open());
  const VimMessage m = openFirst(c);
  ASSERT_NE(m, 0u);

  VimName from;
  char subject[256];
  VimDate date;
  // The preset 9 is none of the expected values, so a field the library fails to write shows up.
  VIMWORD priority = 9;
  VIMBOOL receipt = 9, delivery = 9, unread = 9;
  VimAttribDesc d[7] = {{VIM_FROM, sizeof from, &from},
                        {VIM_SUBJECT, sizeof subject, subject},
                        {VIM_DATE, sizeof date, &date},
                        {VIM_PRIORITY, sizeof priority, &priority},
                        {VIM_RETURN_RECEIPT, sizeof receipt, &receipt},
                        {VIM_DELIVERY_REPORT, 2, &delivery},
                        {VIM_UNREAD, 2, &unread}};
  ASSERT_EQ(vim.getMessageHeader(m, 7, d), VIMSTS_SUCCESS);
  // The record is looked at as bytes because callers depend on its layout, not just on the names
  // of its fields.
  const char* raw = reinterpret_cast<const char*>(&from);
  EXPECT_EQ(from.type, VIM_NAME_AND_ADDRESS);
  EXPECT_STREQ(raw + 264, "J\xfcrgen M\xfcller") << "the name at byte 264, in Windows-1252";
  EXPECT_STREQ(raw + 1292, "jm@example.org") << "the address at byte 1,292";
  EXPECT_STREQ(subject,
               "Gr\xfc\xdf"
               "e");
  // 1710497554 is the message's Date, 10:12:34 UTC on 15 March 2024. The record carries local
  // time, so the expected parts are worked out in the zone of the machine running the test.
  const QDateTime local = QDateTime::fromSecsSinceEpoch(1710497554).toLocalTime();
  // Year, month and day are packed from the high bytes down: 15 March 2024 is 2024 * 65536 + 3 *
  // 256 + 15 = 132645647.
  EXPECT_EQ(date.date, local.date().year() * 65536 + local.date().month() * 256 + local.date().day());
  // Hour, minute and second take the three upper bytes and the lowest stays 0: 10:12:34 would be
  // 168567296. The 34 can be fixed because the zone shifts whole minutes here.
  EXPECT_EQ(date.time, local.time().hour() * 16777216 + local.time().minute() * 65536 + 34 * 256)
      << "seconds kept";
  EXPECT_EQ(priority, 2) << "high";
  EXPECT_EQ(receipt, 1);
  EXPECT_EQ(delivery, 0);
  EXPECT_EQ(unread, 1);
  // "Grüße" is five bytes in Windows-1252, one for each letter, and six with the terminator.
  char small[8];
  VimAttribDesc cut{VIM_SUBJECT, sizeof small, small};
  EXPECT_EQ(vim.getMessageHeader(m, 1, &cut), VIMSTS_SUCCESS);
  EXPECT_STREQ(small,
               "Gr\xfc\xdf"
               "e")
      << "fits";
  cut.size = 3;
  EXPECT_EQ(vim.getMessageHeader(m, 1, &cut), VIMSTS_SUCCESS);
  EXPECT_STREQ(small, "Gr") << "cut to the buffer with its terminator";
  // A sender is a record, and one that does not fit is refused instead of cut, unlike the subject
  // above.
  VimAttribDesc tooSmall{VIM_FROM, 2000, &from};
  EXPECT_EQ(vim.getMessageHeader(m, 1, &tooSmall), VIMSTS_BUF_TOO_SMALL);

  // Items: the text, then each attachment, one at a time.
  std::vector<VimItemInfo> items;
  VimRef position{};
  for (VIMBOOL more = 1; more;) {
    VimItemInfo item{};
    VIMWORD count = 1;
    ASSERT_EQ(vim.enumerateMessageItems(m, &position, &item, &count, VIM_NO_FILTER, nullptr, &more),
              VIMSTS_SUCCESS);
    // Count is looked at as well as more, so a call that delivers nothing would not add an empty
    // item.
    if (count == 1) items.push_back(item);
  }
  ASSERT_EQ(items.size(), 3u);
  EXPECT_EQ(items[0].itemClass, VIM_NOTE_PART);
  EXPECT_EQ(items[1].itemClass, VIM_ATTACH_FILE);
  // The name comes from the Content-Type and the file name from the Content-Disposition. The
  // second attachment has just the latter, so its name stays empty.
  EXPECT_STREQ(items[1].name, "plan.pdf");
  EXPECT_STREQ(items[1].fileName, "Plan 2024.pdf");
  EXPECT_STREQ(items[1].description, "the plan");
  EXPECT_STREQ(items[2].name, "");
  EXPECT_STREQ(items[2].fileName, "rfc822.txt");
  VimItem text = 0;
  // The item is the text but the type is unknown; the next call has a known type on an attachment,
  // which cannot be opened as text. The two get different answers.
  EXPECT_EQ(vim.openMessageItem(m, &items[0].ref, "VIM_RTF", &text), VIMSTS_UNSUP_TYPE);
  EXPECT_EQ(vim.openMessageItem(m, &items[1].ref, kTextItemType, &text), VIMSTS_NOT_SUPPORTED);
  ASSERT_EQ(vim.openMessageItem(m, &items[0].ref, kTextItemType, &text), VIMSTS_SUCCESS);
  QByteArray read;
  std::vector<uint32_t> pieces;
  for (;;) {
    char buffer[8191];
    uint32_t got = 0;
    ASSERT_EQ(vim.readMessageItem(text, buffer, sizeof buffer, &got), VIMSTS_SUCCESS);
    // The end of an item is a successful read of 0 bytes, not an error status.
    if (got == 0) break;
    pieces.push_back(got);
    read.append(buffer, got);
  }
  // The line end before the next part's boundary belongs to the boundary.
  QByteArray expected = body.chopped(1);
  // The store's text has bare line feeds, while callers get CR LF.
  expected.replace("\n", "\r\n");
  EXPECT_EQ(read, expected);
  // The text is 50,888 bytes after the line ends are widened: six full pieces of 8,191 and a last
  // one of 1,742, so seven. The formula holds because the length is no multiple of 8,191.
  EXPECT_EQ(pieces.size(), size_t(expected.size() / 8191 + 1));
  EXPECT_EQ(pieces.front(), 8191u);
  EXPECT_EQ(vim.closeMessageItem(text), VIMSTS_SUCCESS);

  // Recipients by class, one at a time.
  auto recipients = [&](VIMWORD recipientClass) {
    QStringList out;
    // The position starts afresh for each class, since places are counted within the class asked
    // for.
    VimRef at{};
    for (VIMBOOL more = 1; more;) {
      VimName who;
      VimAttribDesc r{VIM_RECIPIENT, sizeof who, &who};
      VIMWORD count = 1;
      EXPECT_EQ(vim.enumerateMessageRecipients(m, recipientClass, &at, 1, &r, &count, &more), VIMSTS_SUCCESS);
      if (count == 1) out << QString::fromLatin1(who.name) + "|" + QString::fromLatin1(who.address.text);
    }
    return out;
  };
  EXPECT_EQ(recipients(VIM_TO), (QStringList{"Pat|pat@example.org", "|carl@example.org"}));
  EXPECT_EQ(recipients(VIM_CC), QStringList{"Dora|dora@example.org"});
  // Blind copies are reported too when the stored message names them.
  EXPECT_EQ(recipients(VIM_BCC), QStringList{"|eve@example.org"});
  EXPECT_EQ(vim.closeMessage(m), VIMSTS_SUCCESS);
  EXPECT_EQ(files("incoming/new").size(), 1) << "opening leaves the message unread";
}

TEST_F(Vim, MessagesThatAreNotMailStillRead) {
  static const char binary[] = "\x00\x01\xff no headers at all\r\r\n";
  // The length is given because the text begins with a zero byte and would otherwise count as
  // empty. The one taken off is the literal's own terminator.
  deliver("1.a", QByteArray(binary, sizeof binary - 1));
  // Three faults in one message: a subject far longer than the buffer, a date that is no date, and
  // a character set nobody knows with a byte beyond ASCII in the body.
  deliver("2.b", "Subject: " + QByteArray(5000, 'x') +
                     "\nDate: yesterday\nContent-Type: text/plain; charset=nothing\n\n\xe9");
  const VimContainer c = inbox(open());
  VimRef position{};
  const Batch b = enumerate(c, &position);
  ASSERT_EQ(b.refs.size(), 2u);
  for (const VimRef& ref : b.refs) {
    VimMessage m = 0;
    ASSERT_EQ(vim.openMessage(c, &ref, nullptr, &m), VIMSTS_SUCCESS);
    char subject[256];
    VimDate date;
    VimAttribDesc d[2] = {{VIM_SUBJECT, sizeof subject, subject}, {VIM_DATE, sizeof date, &date}};
    ASSERT_EQ(vim.getMessageHeader(m, 2, d), VIMSTS_SUCCESS);
    // 256 bytes of buffer leave 255 for text.
    EXPECT_LE(std::strlen(subject), 255u);
    EXPECT_EQ(date.date, -1) << "no date";
    EXPECT_EQ(date.time, -1);
    vim.closeMessage(m);
  }
}

TEST_F(Vim, MarksAndTrashMoveFilesAndNeverErase) {
  deliver("1.a", message("read me"));
  // Delivered as read, so it lies in cur and comes second in the list, after the unread message.
  deliver("2.b", message("throw me away"), true);
  const VimContainer c = inbox(open());
  VimRef position{};
  const Batch b = enumerate(c, &position);
  ASSERT_EQ(b.refs.size(), 2u);
  EXPECT_EQ(vim.markMessageAsRead(c, &b.refs[0]), VIMSTS_SUCCESS);
  // Marking as read moves the file from new to cur and adds the S flag to its name.
  EXPECT_EQ(files("incoming/new"), QStringList());
  EXPECT_TRUE(files("incoming/cur").contains("1.a:2,S"));
  // Neither this name nor the path below is the Trash category, and both get the same answer
  // without the file being moved.
  EXPECT_EQ(vim.setMessageCategory(c, &b.refs[1], "Archive"), VIMSTS_NAME_NOT_FOUND);
  EXPECT_EQ(vim.setMessageCategory(c, &b.refs[1], "../../elsewhere"), VIMSTS_NAME_NOT_FOUND);
  ASSERT_EQ(vim.setMessageCategory(c, &b.refs[1], kTrashCategory), VIMSTS_SUCCESS);
  EXPECT_EQ(files("Trash/cur"), QStringList{"2.b:2,S"}) << "moved with its flags";
  EXPECT_EQ(files("incoming/cur"), QStringList{"1.a:2,S"});
  // The reference still has its place in the session's list, but the file is no longer in the
  // inbox.
  EXPECT_EQ(vim.setMessageCategory(c, &b.refs[1], kTrashCategory), VIMSTS_NAME_NOT_FOUND) << "gone already";
  VimRef position2{};
  // The moved message is passed over although the list taken at the start still names it.
  EXPECT_EQ(enumerate(c, &position2).refs.size(), 1u);
}

TEST_F(Vim, FoldersThatCannotBeWrittenFailAndLoseNothing) {
  deliver("1.a", message("stays unread"));
  deliver("2.b", message("stays in the inbox"));
  // The session has to open before the folders are blocked, because opening one makes missing
  // folders.
  const VimSession s = open();
  const VimContainer c = inbox(s);
  // Both messages are in new, so the inbox can still be listed while the targets for marking,
  // trashing and sending are each unusable.
  block(store + "/incoming/cur");
  block(store + "/Trash");
  block(store + "/outgoing/tmp");
  VimRef position{};
  const Batch b = enumerate(c, &position);
  ASSERT_EQ(b.refs.size(), 2u);
  EXPECT_EQ(vim.markMessageAsRead(c, &b.refs[0]), VIMSTS_WRITE_FAILURE);
  EXPECT_EQ(vim.setMessageCategory(c, &b.refs[1], kTrashCategory), VIMSTS_WRITE_FAILURE);
  // A failed move leaves both files under their old names, without flags.
  EXPECT_EQ(files("incoming/new"), (QStringList{"1.a", "2.b"}));
  VimMessage m = 0;
  ASSERT_EQ(vim.createMessage(s, kMailMessageType, &m), VIMSTS_SUCCESS);
  VimName to{};
  to.type = VIM_NAME_AND_ADDRESS;
  std::strcpy(to.address.text, "ann@example.org");
  ASSERT_EQ(vim.setMessageRecipient(m, VIM_TO, &to), VIMSTS_SUCCESS);
  // The recipient is in order, so the failure can only come from writing the file.
  EXPECT_EQ(vim.sendMessage(m, nullptr), VIMSTS_WRITE_FAILURE);
  EXPECT_EQ(vim.closeMessage(m), VIMSTS_SUCCESS) << "the message stays open for its caller to close";
}

TEST_F(Vim, AReadOnlyStoreCanStillBeRead) {
  if (::geteuid() == 0) GTEST_SKIP() << "root writes into read-only folders all the same";
  deliver("1.a", message("readable"));
  // Without write permission on the store's own folder the library cannot add the missing ones
  // beside incoming. Opening must succeed all the same.
  ASSERT_TRUE(QFile::setPermissions(store, QFileDevice::ReadOwner | QFileDevice::ExeOwner));
  const VimContainer c = inbox(open());
  EXPECT_NE(openFirst(c), 0u);
  // Write permission comes back because removing what lies in a folder needs it.
  QFile::setPermissions(store, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
}

TEST_F(Vim, SendingWritesTheMessageForTheMailProgram) {
  const VimSession s = open();
  VimMessage m = 0;
  EXPECT_EQ(vim.createMessage(s, "VIM_FORM", &m), VIMSTS_UNSUP_TYPE);
  ASSERT_EQ(vim.createMessage(s, kMailMessageType, &m), VIMSTS_SUCCESS);
  // The literal is split because a hex escape takes every hex digit that follows: "\xdfe" would be
  // read as one character.
  const char subject[] =
      "Gr\xfc\xdf"
      "e aus M\xfcnchen";
  const VIMBOOL yes = 1;
  const VIMWORD high = 2;
  // The size counts the text without its terminator, here and for the conversation id below.
  ASSERT_EQ(vim.setMessageHeader(m, VIM_SUBJECT, sizeof subject - 1, subject), VIMSTS_SUCCESS);
  ASSERT_EQ(vim.setMessageHeader(m, VIM_CONVERSATION_ID, 3, "c-1"), VIMSTS_SUCCESS);
  ASSERT_EQ(vim.setMessageHeader(m, VIM_RETURN_RECEIPT, 2, &yes), VIMSTS_SUCCESS);
  ASSERT_EQ(vim.setMessageHeader(m, VIM_DELIVERY_REPORT, 2, &yes), VIMSTS_SUCCESS);
  ASSERT_EQ(vim.setMessageHeader(m, VIM_PRIORITY, 2, &high), VIMSTS_SUCCESS);
  ASSERT_EQ(vim.setMessageHeader(m, VIM_NON_DELIVERY_REPORT, 2, &yes), VIMSTS_SUCCESS);
  ASSERT_EQ(vim.setMessageHeader(m, VIM_NON_RECEIPT_NOTIFICATION, 2, &yes), VIMSTS_SUCCESS);
  const VIMWORD bad = 7;
  // The refused value must not replace the priority set before; the sent message is checked for it
  // further down.
  EXPECT_EQ(vim.setMessageHeader(m, VIM_PRIORITY, 2, &bad), VIMSTS_BAD_PARAM);
  EXPECT_EQ(vim.setMessageHeader(m, VIM_FROM, 2, &bad), VIMSTS_NOT_SUPPORTED) << "the owner sends";
  struct Recipient {
    VIMWORD recipientClass;
    const char* name;
    const char* address;
    VIMSTATUS status;
  };
  // One row for each way a recipient is resolved or refused. The gateway is dropped after an
  // address with "@", "bob at Notes Hub" has none and stays whole, and a name without an address
  // has to be found in the address book.
  const Recipient recipients[] = {
      {VIM_TO, "Ann Smith", "ann@example.org at Internet-Mail", VIMSTS_SUCCESS},
      {VIM_TO, "Bob", "bob at Notes Hub", VIMSTS_SUCCESS},
      {VIM_CC, "pat@example.org", "", VIMSTS_SUCCESS},  // found in the address book
      {VIM_BCC, "", "boss@example.org", VIMSTS_SUCCESS},
      {VIM_CC, "Nobody", "", VIMSTS_NAME_NOT_FOUND},
      {42, "Ann", "ann@example.org", VIMSTS_BAD_PARAM},
  };
  for (const Recipient& r : recipients) {
    VimName who{};
    who.type = VIM_NAME_AND_ADDRESS;
    std::strcpy(who.name, r.name);
    std::strcpy(who.address.text, r.address);
    EXPECT_EQ(vim.setMessageRecipient(m, r.recipientClass, &who), r.status) << r.name;
  }
  VimName other{};
  other.type = 7;
  // The record's type is checked as well; no name or address is filled in here.
  EXPECT_EQ(vim.setMessageRecipient(m, VIM_TO, &other), VIMSTS_UNSUP_TYPE);
  const QByteArray body = "Hallo,\r\nbis bald.";
  const VimContent content{uint32_t(body.size()), body.constData()};
  // Only the note part can be set, so the same content passes as VIM_NOTE_PART in the next call.
  EXPECT_EQ(vim.setMessageItem(m, VIM_ATTACH_FILE, kUnwrappedTextItemType, nullptr, &content),
            VIMSTS_NOT_SUPPORTED);
  ASSERT_EQ(vim.setMessageItem(m, VIM_NOTE_PART, kUnwrappedTextItemType, nullptr, &content), VIMSTS_SUCCESS);
  // The refusal leaves the message open and complete, which the successful send after it depends
  // on.
  EXPECT_EQ(vim.sendMessage(m, &content), VIMSTS_NOT_SUPPORTED) << "no options are offered";
  ASSERT_EQ(vim.sendMessage(m, nullptr), VIMSTS_SUCCESS);
  EXPECT_EQ(vim.closeMessage(m), VIMSTS_INVALID_OBJECT) << "a message sent is closed";

  const QByteArray file = onlyFile("outgoing/new");
  // The file is read back with the store's own parser, so the checks are on what a mail program
  // would find and not on the exact header text.
  const maildir::MailMessage mail = maildir::parseMessage(file);
  EXPECT_EQ(mail.from, (maildir::MailAddress{"Pat", "pat@example.org"}));
  EXPECT_EQ(mail.subject, QStringLiteral("Grüße aus München"));
  EXPECT_EQ(mail.to,
            (QList<maildir::MailAddress>{{"Ann Smith", "ann@example.org"}, {"Bob", "bob at Notes Hub"}}));
  // The name alone was given; the address was filled in from the session's owner.
  EXPECT_EQ(mail.cc, (QList<maildir::MailAddress>{{"Pat", "pat@example.org"}}));
  EXPECT_EQ(mail.bcc, (QList<maildir::MailAddress>{{{}, "boss@example.org"}}));
  // High is 2 for the caller and 0 in the store's message, so the value is translated and not
  // copied.
  EXPECT_EQ(mail.priority, 0);
  EXPECT_TRUE(mail.readReceipt);
  EXPECT_TRUE(mail.deliveryReceipt);
  // The text was set without a final line end, and the file has one.
  EXPECT_EQ(mail.body, "Hallo,\r\nbis bald.\r\n");

  // Nobody to send to.
  ASSERT_EQ(vim.createMessage(s, kMailMessageType, &m), VIMSTS_SUCCESS);
  // A message without recipients is refused before anything is written, and stays open for its
  // caller to close.
  EXPECT_EQ(vim.sendMessage(m, nullptr), VIMSTS_ALL_PARAMS_REQUIRED);
  EXPECT_EQ(vim.closeMessage(m), VIMSTS_SUCCESS);
  // Still the one file of the first send.
  EXPECT_EQ(files("outgoing/new").size(), 1);
}

TEST_F(Vim, TheAddressBookHoldsTheStoresOwner) {
  const VimSession s = open("Pat Doe <pat@example.org>");
  VimRef position{};
  char names[10][256];
  // The size is that of one row, so the ten rows of names serve as an array of ten entries.
  VimAttribDesc d{VIM_NAME, 256, names};
  VIMWORD count = 10;
  VIMBOOL more = 1;
  ASSERT_EQ(vim.enumerateAddressBooks(s, &position, 1, &d, &count, &more), VIMSTS_SUCCESS);
  ASSERT_EQ(count, 1);
  EXPECT_EQ(more, 0);
  // Count has to be set again before each call, because the call before replaced it with what it
  // delivered.
  count = 10;
  ASSERT_EQ(vim.enumerateAddressBooks(s, &position, 1, &d, &count, &more), VIMSTS_SUCCESS);
  EXPECT_EQ(count, 0) << "nothing after the last";
  VimAddressBook book = 0;
  EXPECT_EQ(vim.openAddressBook(s, "Elsewhere", &book), VIMSTS_NAME_NOT_FOUND);
  // The name that the enumeration gave opens the book, so the two calls agree on it.
  ASSERT_EQ(vim.openAddressBook(s, names[0], &book), VIMSTS_SUCCESS);
  VimRef entry{};
  // Case and outer spaces do not matter, and either half of the owner is enough.
  for (const char* found : {"pat@example.org", "PAT DOE", " Pat@Example.org "}) {
    EXPECT_EQ(vim.matchAddressBook(book, VIM_NAME_OR_ADDRESS, found, &entry), VIMSTS_SUCCESS) << found;
  }
  // The gateway form is not taken apart when matching, though it is for recipients. An empty text
  // matches nobody.
  for (const char* missing : {"", "ann@example.org", "pat@example.org at Internet-Mail"}) {
    EXPECT_EQ(vim.matchAddressBook(book, VIM_NAME_OR_ADDRESS, missing, &entry), VIMSTS_NO_MATCH) << missing;
  }
  ASSERT_EQ(vim.matchAddressBook(book, VIM_NAME_OR_ADDRESS, "Pat Doe", &entry), VIMSTS_SUCCESS);
  char name[1024];
  VimAddress address;
  VimAttribDesc attributes[2] = {{VIM_NAME, sizeof name, name}, {VIM_ADDRESS, sizeof address, &address}};
  ASSERT_EQ(vim.getABEntryAttributes(book, &entry, 2, attributes), VIMSTS_SUCCESS);
  EXPECT_STREQ(name, "Pat Doe");
  // Another layout callers depend on, checked as bytes for the same reason as the sender record.
  EXPECT_STREQ(reinterpret_cast<const char*>(&address) + 4, "pat@example.org") << "the text from byte 4";
  EXPECT_EQ(vim.closeAddressBook(book), VIMSTS_SUCCESS);
  // The handle is dead although the session that opened the book is still there.
  EXPECT_EQ(vim.matchAddressBook(book, VIM_NAME_OR_ADDRESS, "Pat Doe", &entry), VIMSTS_INVALID_OBJECT);
}

}  // namespace
}  // namespace vim32

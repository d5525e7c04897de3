// Runs of the VIM adapter in the test process: libvim32.so over a real Maildir store against
// the handheld simulator, through OpenConduit's choice. A recording stand-in of the library
// shows the calls where the Maildir alone cannot (batches, the gateway, the address book).
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>

#include "mailconduit/mailsettings.h"
#include "mailconduit/openconduit.h"
#include "mailconduit/vimmailsync.h"
#include "maildir/mailmessage.h"
#include "mailrun.h"
#include "platform/localtime.h"

namespace mailtest {
namespace {

// Points the conduit at another library folder while it lives.
class LibraryFolder {
 public:
  // The old value is copied before the body overwrites the variable, and the destructor puts it
  // back. Declaring one of these in a block therefore limits the other folder to the runs made in
  // that block.
  explicit LibraryFolder(const QString& folder) : saved_(qgetenv("ORVO_LIB_DIR")) {
    qputenv("ORVO_LIB_DIR", folder.toUtf8());
  }
  ~LibraryFolder() { qputenv("ORVO_LIB_DIR", saved_); }

 private:
  QByteArray saved_;
};

// Each test gets a fresh world with its own store, handheld and sync.ini, so no test depends on
// another's leftovers. A test sets up both sides, calls run() for one whole operation, and then
// compares the files, the handheld records and, under the recorder, the logged calls.
class VimRun : public ::testing::Test {
 protected:
  // Writes the default settings. A test that needs others calls setUp again before run(), which
  // replaces the whole file. The record path lies under this world's root, so it has to be set
  // anew for each test.
  void SetUp() override {
    setUp("vim32");
    qputenv("ORVO_VIM_RECORD", recordFile().toUtf8());
  }
  void TearDown() override { qunsetenv("ORVO_VIM_RECORD"); }

  // An empty post office means the world's own Maildir; a test passes a path only to name a
  // different store. An empty gateway leaves the choice of route to the conduit.
  void setUp(const QString& interfaceWord, const QString& account = "Pat <pat@example.org>",
             const QString& gateway = {}, QString postOffice = {}) {
    if (postOffice.isEmpty()) postOffice = world.store();
    // Opening for writing only truncates, so a second call leaves no lines of the first. The file
    // is flushed and closed when f goes out of scope, before any run can read it.
    QFile f(world.user() + "/sync.ini");
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(
        QStringLiteral("[Mail]\nSystem=s:Maildir store\nInterface=s:%1\nUserAccount=s:%2\nPostOffice=s:%3\n"
                       "Gateway=s:%4\n")
            .arg(interfaceWord, account, postOffice, gateway)
            .toUtf8());
  }
  RunOutcome run(int syncType = 0) {
    QStringList progress;
    return world.open(syncType, true, &progress);
  }
  QString recordFile() const { return world.env.root() + "/vim-calls.txt"; }
  // The recorded calls starting with the prefix, one per line.
  std::string calls(const QString& prefix) const {
    // The recorder appends, so the lines of every run in the test so far come back together; check
    // them before a further run if only one counts. The prefix is plain text: VIMOpenMessage would
    // also take in VIMOpenMessageContainer. Without a record file the result is empty.
    QFile f(recordFile());
    if (!f.open(QIODevice::ReadOnly)) return {};
    QStringList out;
    for (const QString& line : QString::fromUtf8(f.readAll()).split('\n'))
      if (line.startsWith(prefix)) out << line;
    return out.join('\n').toStdString();
  }
  // The count is an EXPECT because an ASSERT cannot return from a function with a value. With
  // nothing sent, value(0) gives an empty name instead of reading past the list, and the test goes
  // on to report its own mismatches.
  maildir::MailMessage onlySent() const {
    const QStringList sent = world.files("outgoing/new");
    EXPECT_EQ(sent.size(), 1);
    return maildir::parseMessage(world.file("outgoing/new/" + sent.value(0)));
  }
  // The texts of a record follow its first six bytes, each ended by a zero byte. Empty texts keep
  // their place in the split, so the body is always index 7, the eighth; a record with fewer texts
  // gives an empty body.
  QByteArray recordBody(int i) const {
    const QByteArray data = world.database()->recordAt(i)->data;
    QList<QByteArray> texts = data.mid(6).split('\0');
    return texts.value(7);
  }

  MailWorld world;
};

TEST_F(VimRun, TheInboxInBatchesOfTenAndTheOutboxThroughTheInternetGateway) {
  // Number and minute are padded to two digits: message 7 is the file 1710490007.a, dated 10:07.
  // Every message thus has its own date and subject, which the second run below needs to link each
  // one to its record.
  for (int i = 0; i < 25; ++i)
    world.deliver(
        QStringLiteral("17104900%1.a").arg(i, 2, 10, QLatin1Char('0')),
        mailFile(QStringLiteral("Message %1").arg(i), "Ann Smith <ann@example.org>", "Hi",
                 QStringLiteral("Fri, 15 Mar 2024 10:%1:00 +0000").arg(i, 2, 10, QLatin1Char('0'))));
  // The outgoing mail covers both forms of address: one with a name in parentheses, one bare. The
  // 1 given to addRecord is the category that records() prints before the subject, here the
  // outbox.
  HandheldMail out;
  out.subject = "Re: Lunch";
  out.to = "ann@example.org (Ann Smith)";
  out.cc = "bob@example.org";
  out.body = "Yes.";
  out.priority = 0;
  world.addRecord(out, 1);

  // Stays in force to the end of the test, so the second run goes through the recorder as well.
  const LibraryFolder recorder(VIM_RECORDER_FOLDER "/full");
  const RunOutcome r = run();
  ASSERT_EQ(r.result, 0) << r.log.toStdString();
  EXPECT_TRUE(r.log.contains("OK Mail"));
  EXPECT_EQ(world.records().size(), 25);
  // 25 messages come as 10, 10 and 5, and the loop ends at the first answer with more=0. This is
  // compared before the second run, which would append its own lines.
  EXPECT_EQ(calls("VIMEnumerateMessages"),
            "VIMEnumerateMessages skip=1 asked=10 got=10 more=1\n"
            "VIMEnumerateMessages skip=1 asked=10 got=10 more=1\n"
            "VIMEnumerateMessages skip=1 asked=10 got=5 more=0");
  // Neither address names a route, so " at Internet-Mail" is added to each. The To recipient has a
  // name of its own; the Cc one has none, so its address serves as the name too.
  EXPECT_EQ(calls("VIMSetMessageRecipient"),
            "VIMSetMessageRecipient class=97 name=Ann Smith address=ann@example.org at Internet-Mail\n"
            "VIMSetMessageRecipient class=10 name=bob@example.org address=bob@example.org at Internet-Mail");
  EXPECT_EQ(calls("VIMOpenSession"),
            ("VIMOpenSession path=" + world.store() + " name=Pat <pat@example.org>").toStdString());
  const maildir::MailMessage sent = onlySent();
  EXPECT_EQ(sent.from, (maildir::MailAddress{"Pat", "pat@example.org"}));
  EXPECT_EQ(sent.to, (QList<maildir::MailAddress>{{"Ann Smith", "ann@example.org"}}));
  EXPECT_EQ(sent.cc, (QList<maildir::MailAddress>{{{}, "bob@example.org"}}));
  EXPECT_EQ(sent.subject, "Re: Lunch") << "priority goes as its own header";
  EXPECT_EQ(sent.priority, 0);
  EXPECT_EQ(world.files("incoming/new").size(), 25) << "bringing messages leaves them unread";

  // A second operation links the messages again by date and subject: nothing twice.
  const RunOutcome second = run();
  EXPECT_EQ(second.result, 0) << second.log.toStdString();
  EXPECT_EQ(world.records().size(), 25);
  EXPECT_EQ(world.files("outgoing/new").size(), 1);
}

// The gateway from the settings is added only to an address without a route. "carl at Notes Hub"
// already has one, so it keeps it: the address part is put in lower case, while the name stays as
// typed.
TEST_F(VimRun, AGatewayOfTheUsersOwnAndAddressesThatHaveOne) {
  setUp("vim32", "Pat <pat@example.org>", "SMTP Hub");
  HandheldMail out;
  out.subject = "routes";
  out.to = "ann@example.org, carl at Notes Hub";
  world.addRecord(out, 1);
  const LibraryFolder recorder(VIM_RECORDER_FOLDER "/full");
  ASSERT_EQ(run().result, 0);
  EXPECT_EQ(calls("VIMSetMessageRecipient"),
            "VIMSetMessageRecipient class=97 name=ann@example.org address=ann@example.org at SMTP Hub\n"
            "VIMSetMessageRecipient class=97 name=carl at Notes Hub address=carl at notes hub");
}

TEST_F(VimRun, ARecipientTheAddressBookKnowsIsNamedByItsText) {
  HandheldMail out;
  out.subject = "to myself";
  out.to = "pat";
  world.addRecord(out, 1);
  // Rewrites sync.ini with "pat" as the account's name, so that the address book has an entry the
  // recipient's text can match.
  setUp("vim32", "pat <pat@example.org>");
  {
    const LibraryFolder recorder(VIM_RECORDER_FOLDER "/full");
    const RunOutcome r = run();
    ASSERT_EQ(r.result, 0) << r.log.toStdString();
  }
  EXPECT_EQ(calls("VIMMatchAddressBook"), "VIMMatchAddressBook pat found");
  EXPECT_EQ(calls("VIMSetMessageRecipient"), "VIMSetMessageRecipient class=97 name=pat address=");
  EXPECT_EQ(onlySent().to, (QList<maildir::MailAddress>{{"pat", "pat@example.org"}}));
}

TEST_F(VimRun, WithoutTheAddressBookRecipientsGoAsStored) {
  HandheldMail out;
  out.subject = "no book";
  out.to = "ann@example.org (Ann Smith)";
  world.addRecord(out, 1);
  // This build of the recorder lacks the address book's entry points. The logon must succeed
  // without them, and the recipient takes the same gateway form as one the book does not know.
  const LibraryFolder recorder(VIM_RECORDER_FOLDER "/noaddressbook");
  const RunOutcome r = run();
  ASSERT_EQ(r.result, 0) << r.log.toStdString();
  EXPECT_EQ(calls("VIMSetMessageRecipient"),
            "VIMSetMessageRecipient class=97 name=Ann Smith address=ann@example.org at Internet-Mail");
  EXPECT_EQ(onlySent().to, (QList<maildir::MailAddress>{{"Ann Smith", "ann@example.org"}}));
}

TEST_F(VimRun, DeletedOnTheHandheldTheMessageGoesToTrash) {
  world.deliver("1000.a", mailFile("Throw away"));
  world.deliver("1001.b", mailFile("Keep", "Bob <bob@example.org>", "x", "Sat, 16 Mar 2024 09:00:00 +0000"));
  // The first run creates the records and links them to their messages; a deletion can reach the
  // store only through such a link. The check after it fixes which record has index 0.
  ASSERT_EQ(run().result, 0);
  ASSERT_EQ(world.records(), (QStringList{"0:Throw away", "0:Keep"}));
  handheld::Database* db = world.database();
  // Deletes as the user would on the handheld. The store learns of it in the next run, not here.
  db->userDelete(db->recordAt(0)->id);
  const RunOutcome r = run();
  EXPECT_EQ(r.result, 0) << r.log.toStdString();
  // The S after "2," is the Maildir flag for a seen message. Bringing a message does not set it,
  // so it comes from the deletion.
  EXPECT_EQ(world.files("Trash/cur"), QStringList{"1000.a:2,S"}) << "marked read, then moved: not erased";
  EXPECT_EQ(world.files("incoming/new"), QStringList{"1001.b"});
  EXPECT_EQ(world.records(), QStringList{"0:Keep"});
}

TEST_F(VimRun, AttachedFilesAreListedBeforeTheBodyExceptTheHeaderFile) {
  // Three ways to name a part: plan.pdf by its Content-Type with a description, b.png by its
  // disposition, and the header file in capitals. The second message has the header file in small
  // letters as its only attachment, so the name must be matched in any case.
  world.deliver(
      "1.a",
      "From: ann@example.org\nSubject: files\nDate: Fri, 15 Mar 2024 10:12:00 +0000\n"
      "Content-Type: multipart/mixed; boundary=x\n\n--x\nContent-Type: text/plain\n\nsee files\n"
      "--x\nContent-Type: application/pdf; name=plan.pdf\nContent-Description: the plan\n\n%PDF\n"
      "--x\nContent-Type: image/png\nContent-Disposition: attachment; filename=b.png\n\npng\n"
      "--x\nContent-Type: text/plain\nContent-Disposition: attachment; filename=RFC822.TXT\n\nh\n--x--\n");
  world.deliver("2.b",
                "From: ann@example.org\nSubject: header file only\nDate: Fri, 15 Mar 2024 11:00:00 +0000\n"
                "Content-Type: multipart/mixed; boundary=x\n\n--x\nContent-Type: text/plain\n\njust text\n"
                "--x\nContent-Type: text/plain; name=rfc822.txt\n\nh\n--x--\n");
  const RunOutcome r = run();
  ASSERT_EQ(r.result, 0) << r.log.toStdString();
  // One line per file, each after a tab, with the description in parentheses only where the part
  // has one. An empty line parts the list from the text.
  EXPECT_EQ(
      recordBody(0),
      "* The following file(s) are attached to this message on your Desktop:\n\tplan.pdf (the plan)\n\tb.png"
      "\n\nsee files");
  // With nothing left to list, the heading is dropped as well, not just the file's line.
  EXPECT_EQ(recordBody(1), "just text");
}

TEST_F(VimRun, LongTextsAreReadInPiecesOfOneByteLessThan8K) {
  QString body;
  // The lines add up to 26,890 characters: three full pieces of 8191 make 24,573 and leave 2,317
  // for a fourth.
  for (int i = 0; i < 1000; ++i) body += QStringLiteral("line %1 of a long message\n").arg(i);
  world.deliver("1.a", mailFile("long", "ann@example.org", body));
  // The length is given because the bytes contain zeros; without it the array would end before the
  // first one.
  world.setPreference(1, QByteArray("\x00\x01\x00\x00\x7f\xff\0\0\0", 9));
  const LibraryFolder recorder(VIM_RECORDER_FOLDER "/full");
  ASSERT_EQ(run().result, 0);
  const QStringList reads = QString::fromStdString(calls("VIMReadMessageItem")).split('\n');
  ASSERT_GE(reads.size(), 4);
  EXPECT_EQ(reads.first(), "VIMReadMessageItem size=8191 read=8191");
  // Reading goes on until a call brings nothing, so a short piece alone is not taken as the end.
  EXPECT_EQ(reads.last(), "VIMReadMessageItem size=8191 read=0");
  EXPECT_TRUE(recordBody(0).startsWith("line 0 of a long message\nline 1 of"));
  EXPECT_TRUE(recordBody(0).contains("line 999 of a long message"));
}

TEST_F(VimRun, NotesLoadsTheLibraryFromTheFolderItsIniFileNames) {
  // The Notes client's folder holds its copy of the library; the program folder has none.
  const QString notes = world.env.root() + "/Notes Client";
  ASSERT_TRUE(QDir().mkpath(notes));
  // The recorder has the real library's path built in, so a copy works from any folder and still
  // logs its calls.
  ASSERT_TRUE(QFile::copy(QString(VIM_RECORDER_FOLDER "/full/libvim32.so"), notes + "/libvim32.so"));
  QFile ini(world.env.dataHome() + "/lotus.ini");
  ASSERT_TRUE(ini.open(QIODevice::WriteOnly));
  // The entry names the program, not its folder: the last part, "notes", has to be cut off to
  // reach the library.
  ini.write(("[Lotus Applications]\nnotes=" + notes + "/notes\n").toUtf8());
  ini.close();
  setUp("notesvim32");
  world.deliver("1.a", mailFile("via the client"));
  // Points the usual folder at one that does not exist, so a successful run can only have used the
  // copy beside the client.
  const LibraryFolder empty(world.env.root() + "/no libraries");
  const QString before = QDir::currentPath();
  const RunOutcome r = run();
  // Checked before the result is asserted, so that a run that fails is held to it too: the working
  // folder must be the same afterwards. The run without the ini file repeats the check on the
  // failing path.
  EXPECT_EQ(QDir::currentPath(), before);
  ASSERT_EQ(r.result, 0) << r.log.toStdString();
  EXPECT_EQ(world.records(), QStringList{"0:via the client"});
  EXPECT_EQ(calls("VIMGetDefaultSessionInfo"), "VIMGetDefaultSessionInfo");
  // "(none)" is the recorder's text for a null pointer: the store of the settings is not passed
  // on, although sync.ini names one.
  EXPECT_EQ(calls("VIMOpenSession"), "VIMOpenSession path=(none) name=Pat <pat@example.org>")
      << "the default profile's store and owner";

  // Without the ini file the library is looked for by name, in the program's folder.
  ASSERT_TRUE(QFile::remove(world.env.dataHome() + "/lotus.ini"));
  const RunOutcome missing = run();
  EXPECT_EQ(missing.result, 4352);
  EXPECT_TRUE(missing.log.contains("Failed while trying to Logon to the Desktop Mail System"));
  EXPECT_EQ(QDir::currentPath(), before);
}

// Two logons fail at different points: first no library can be loaded, which gives 4352, then the
// library loads but refuses the store, and its own status 15 becomes the result.
TEST_F(VimRun, WithoutTheLibraryOrTheStoreTheLogonFailsAndNothingIsTouched) {
  world.deliver("1.a", mailFile("waits"));
  HandheldMail m;
  m.subject = "stays in the outbox";
  m.to = "ann@example.org";
  world.addRecord(m, 1);
  {
    const LibraryFolder empty(world.env.root() + "/no libraries");
    const RunOutcome r = run();
    EXPECT_EQ(r.result, 4352);
    EXPECT_TRUE(r.log.contains("Failed while trying to Logon to the Desktop Mail System"))
        << r.log.toStdString();
    EXPECT_TRUE(r.log.contains("FAILED Mail"));
  }
  setUp("vim32", "Pat <pat@example.org>", {}, world.env.root() + "/no store");
  const RunOutcome r = run();
  EXPECT_EQ(r.result, 15) << "VIM's name-not-found";
  EXPECT_TRUE(r.log.contains("Failed while trying to Logon to the Desktop Mail System"))
      << r.log.toStdString();
  // A wrong path must not bring a new, empty store into being. The checks after it show that no
  // mail.dat was written either and that both sides still hold their message.
  EXPECT_FALSE(QDir(world.env.root() + "/no store").exists());
  EXPECT_FALSE(QFile::exists(world.mailDat()));
  EXPECT_EQ(world.records(), QStringList{"1:stays in the outbox"});
  EXPECT_EQ(world.files("incoming/new"), QStringList{"1.a"});
}

TEST_F(VimRun, AnUnwritableOutgoingFolderKeepsTheMessageOnTheHandheld) {
  HandheldMail m;
  m.subject = "cannot go";
  m.to = "ann@example.org";
  world.addRecord(m, 1);
  // A plain file in place of the folder makes delivery fail for every user; taking away
  // permissions would not stop a test run as root.
  QDir(world.store() + "/outgoing/tmp").removeRecursively();
  QFile blocker(world.store() + "/outgoing/tmp");
  ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
  blocker.close();
  const RunOutcome r = run();
  EXPECT_TRUE(r.log.contains("Could not send the following message to the Desktop Mail System"))
      << r.log.toStdString();
  // The record keeps category 1, so it remains in the outbox for a later operation.
  EXPECT_EQ(world.records(), QStringList{"1:cannot go"});
  EXPECT_TRUE(world.device->log().contains("1 of your message(s) could not be sent"));
}

TEST_F(VimRun, AMessageTheMailSystemRefusesPartOfIsNotSent) {
  // Sending it without the refused recipient would lose that recipient with the outbox copy.
  HandheldMail m;
  m.subject = "to both";
  m.to = "ann@example.org, bob@example.org (Bob)";
  world.addRecord(m, 1);
  HandheldMail other;
  other.subject = "to carl";
  other.to = "carl@example.org";
  world.addRecord(other, 1);
  const LibraryFolder recorder(VIM_RECORDER_FOLDER "/full");
  // The recorder looks for this text in each whole line, so it hits only the recipient line
  // "name=Bob address=...". The space at the end keeps longer names out. The variable is removed
  // right after the run, before any check.
  qputenv("ORVO_VIM_REFUSE", "name=Bob ");
  const RunOutcome r = run();
  qunsetenv("ORVO_VIM_REFUSE");
  EXPECT_TRUE(r.log.contains("Could not send the following message to the Desktop Mail System"))
      << r.log.toStdString();
  // Only the refused message stays. The refusal does not end the outbox pass: the one to carl
  // still goes out.
  EXPECT_EQ(world.records(), QStringList{"1:to both"});
  EXPECT_EQ(onlySent().subject, "to carl");
  EXPECT_TRUE(world.device->log().contains("1 of your message(s) could not be sent"));
  EXPECT_NE(calls("VIMCloseMessage"), "") << "the refused message is closed";
}

TEST_F(VimRun, RefusedCallsAreLoggedAndLoseNothing) {
  world.deliver("1000.a", mailFile("Throw away"));
  // This run uses the real library and only makes the link that the deletion needs.
  ASSERT_EQ(run().result, 0);
  handheld::Database* db = world.database();
  db->userDelete(db->recordAt(0)->id);
  const struct {
    const char* refused;
    const char* line;
  } cases[] = {
      {"VIMSetMessageCategory", "Could not delete the following message from the Desktop Mail System"},
      {"VIMTerminate", "Failed while trying to Logoff of the Desktop Mail System"},
  };
  const LibraryFolder recorder(VIM_RECORDER_FOLDER "/full");
  // Both cases work on the same world in order: the first run is refused the move to Trash, and
  // the second meets whatever state that left, with only the logoff refused.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.refused);
    qputenv("ORVO_VIM_REFUSE", c.refused);
    const RunOutcome r = run();
    qunsetenv("ORVO_VIM_REFUSE");
    EXPECT_TRUE(r.log.contains(c.line)) << r.log.toStdString();
  }
  // The sum covers incoming/cur too, because a message marked as read leaves incoming/new even
  // when its move to Trash is refused. Exactly 1 rules out a second copy as well as a loss.
  EXPECT_EQ(world.files("incoming/new").size() + world.files("incoming/cur").size() +
                world.files("Trash/cur").size(),
            1)
      << "the message is in the inbox or in Trash, never lost";
}

TEST(InterfaceWords, ChooseTheAdapterInAnyCase) {
  using mailconduit::MailSystem;
  // Only whole words count: "vim" without the 32 selects nothing, just like an empty or unknown
  // word.
  const struct {
    const char* word;
    MailSystem system;
  } cases[] = {
      {"MAPI32", MailSystem::SimpleMapi}, {"Mapi", MailSystem::Mapi16},         {"smtp", MailSystem::None},
      {"vim32", MailSystem::Vim},         {"NotesVim32", MailSystem::NotesVim}, {"", MailSystem::None},
      {"vim", MailSystem::None}};
  for (const auto& c : cases) EXPECT_EQ(mailconduit::mailSystemFor(c.word), c.system) << c.word;
}

TEST(VimDates, PackedPairsAndTimeValues) {
  mailconduit::CMailSettings settings;
  vexlink::SyncProperties properties{};
  // The date methods work on the object's packedDate and packedTime, so they are called directly,
  // with no library opened.
  mailconduit::CVimMailBase base([](const char*) { return 0; }, properties, settings);
  struct Case {
    const char* what;
    int32_t date, time;
    uint32_t expected;
  };
  // A date packs as year * 65536 + month * 256 + day, a time as hour * 16777216 + minute * 65536 +
  // second * 256, both local. 15 March 2024 is 0x07E8030F and 10:12:34 is 0x0A0C2200. A field of
  // -1 is absent; without a date, or with one before 1970, the result is 0.
  const Case cases[] = {
      {"no date", -1, -1, 0},
      {"no date, a time all the same", -1, 10 << 24, 0},
      {"a date without a time is its midnight", 2024 * 65536 + 3 * 256 + 15, -1,
       uint32_t(platform::makeLocal(2024, 3, 15))},
      {"seconds kept", 2024 * 65536 + 3 * 256 + 15, 10 * 16777216 + 12 * 65536 + 34 * 256,
       uint32_t(platform::makeLocal(2024, 3, 15, 10, 12, 34))},
      {"before 1970", 1965 * 65536 + 1 * 256 + 1, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    base.packedDate = c.date;
    base.packedTime = c.time;
    // Starts at a value no case expects, so a case that expects 0 proves that 0 was written.
    uint32_t time = 12345;
    base.ParseDate(&time);
    EXPECT_EQ(time, c.expected);
  }
  // Time 0 packs as two zeros, not as the -1 that marks an absent field.
  base.FormatDate(0);
  EXPECT_EQ(base.packedDate, 0);
  EXPECT_EQ(base.packedTime, 0);
  // High values in every field, so one spilling into its neighbour would show. Reading the pair
  // back must give the same second.
  const uint32_t when = uint32_t(platform::makeLocal(2024, 12, 31, 23, 59, 58));
  base.FormatDate(when);
  EXPECT_EQ(base.packedDate, 2024 * 65536 + 12 * 256 + 31);
  EXPECT_EQ(base.packedTime, 23 * 16777216 + 59 * 65536 + 58 * 256);
  uint32_t back = 0;
  base.ParseDate(&back);
  EXPECT_EQ(back, when);
}

}  // namespace
}  // namespace mailtest

// The mail conduit as the manager runs it: conduit-run loads libmailconduit.so and a real
// orvo-handheld process synchronises over TCP. Mail goes onto the device with mail-add and
// is read back with mail-show; the desktop's side is set up with mailsetupwiz.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QProcess>

#include "conduitrun.h"
#include "mailconduit/maildat.h"
#include "maildir/mailmessage.h"
#include "testsupport/testenv.h"

namespace {

using conduittest::handheldCommand;

// Each step runs in a process of its own, so the tests share state with the conduit through files
// alone: the device folder, the root with the user's log and mail.dat, and the Maildir store. All
// lie under env, which lets a test copy or change them between two syncs. SetUp leaves an empty
// mail database and a working mapi32 setup.
class MailOperation : public ::testing::Test {
 protected:
  void SetUp() override {
    // Starting at -1 means that a command which never reports an exit code fails the assertion as
    // well.
    int code = -1;
    handheldCommand(device(), {"create", "--name", "Pat", "--id", "4711", "--clock", "1710497520"}, &code);
    ASSERT_EQ(code, 0);
    handheldCommand(device(), {"db-create", "MailDB", "--creator", "mail"}, &code);
    ASSERT_EQ(code, 0);
    QDir().mkpath(root() + "/Pat");
    setup("mapi32");
  }
  // May be called again to change the interface: the 16-bit test does so after SetUp has chosen
  // mapi32.
  void setup(const QString& interfaceWord) {
    wizard({"--interface", interfaceWord, "--profile", "Work", "--maildir", store(), "--account", "pat",
            "--address", "pat@example.org"});
  }
  void wizard(const QStringList& options) {
    QProcess wizard;
    // With both channels merged, the text shown when the exit code is wrong includes what the
    // wizard wrote to its error output.
    wizard.setProcessChannelMode(QProcess::MergedChannels);
    wizard.start(testsupport::builtProgram("mailsetupwiz"),
                 QStringList{"/C", root() + "/Pat", "--system", "Maildir store"} + options);
    ASSERT_TRUE(wizard.waitForFinished(30000));
    ASSERT_EQ(wizard.exitCode(), 0) << wizard.readAll().toStdString();
  }
  conduittest::RunResult sync(int type = 0) {
    conduittest::Operation op;
    op.device = device();
    op.root = root();
    // The conduit is described by its library, sync type, name, local file, handheld database and
    // creator. Name and creator must agree with the database made in SetUp.
    op.conduits = {{"libmailconduit.so", type, "Mail", "mail.dat", "MailDB", "mail"}};
    return conduittest::runOverTcp(op);
  }
  QString log() const {
    QFile f(root() + "/Pat/Vexlink.Log");
    // A log that cannot be opened reads as empty, so a check that a line is absent proves little
    // unless another line is found too.
    return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
  }
  void deliver(const QString& name, const QByteArray& bytes) {
    QFile f(store() + "/incoming/new/" + name);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
  }
  QString mailShow() { return handheldCommand(device(), {"mail-show", "MailDB"}); }

  QString device() const { return env.path("hh"); }
  QString root() const { return env.path("root"); }
  QString store() const { return env.root() + "/Maildir"; }
  testsupport::TestEnvironment env;
};

TEST_F(MailOperation, OutboxOutInboxInWithTheLogLines) {
  int code = -1;
  const QString added = handheldCommand(
      device(),
      {"mail-add", "MailDB", "--subject", "Quarterly figures", "--from", "pat@example.org (Pat)", "--to",
       "ann@example.org (Ann Smith)", "--bcc", "boss@example.org", "--body", "Attached below.\nPat", "--date",
       "2024-03-15 10:12", "--priority", "0"},
      &code);
  ASSERT_EQ(code, 0) << added.toStdString();
  // The subject is split after \x9f because a hex escape takes in every hex digit that follows,
  // and the final e of Grüße is one.
  deliver("1710497000.M1P1Q1.host",
          "From: Ann Smith <ann@example.org>\nTo: pat@example.org\nSubject: Gr\xc3\xbc\xc3\x9f"
          "e\n"
          "Date: Fri, 15 Mar 2024 09:00:00 +0000\nContent-Type: text/plain; charset=utf-8\n\nHallo Pat\n");

  const conduittest::RunResult r = sync();
  ASSERT_EQ(r.resultOf("libmailconduit.so"), 0) << r.output.toStdString() << log().toStdString();
  const QStringList sent = QDir(store() + "/outgoing/new").entryList(QDir::Files);
  ASSERT_EQ(sent.size(), 1);
  QFile out(store() + "/outgoing/new/" + sent[0]);
  ASSERT_TRUE(out.open(QIODevice::ReadOnly));
  const maildir::MailMessage mail = maildir::parseMessage(out.readAll());
  // The record was added with priority 0, the high one, and the sent message carries that as a
  // prefix to its subject.
  EXPECT_EQ(mail.subject, "(High Priority) Quarterly figures");
  EXPECT_EQ(mail.from.address, "pat@example.org");
  // value(0) gives an empty address when the list is empty, so a lost recipient fails the check
  // instead of reading past the end.
  EXPECT_EQ(mail.to.value(0).name, "Ann Smith");
  EXPECT_EQ(mail.bcc.value(0).address, "boss@example.org");
  // The handheld text has a bare line feed and no final one; the message read back has CR LF after
  // both lines.
  EXPECT_EQ(mail.body, "Attached below.\r\nPat\r\n");

  const QString shown = mailShow();
  EXPECT_TRUE(shown.contains("category=0")) << shown.toStdString();
  // Category 1 is the outbox and 0 the inbox, so after the sync just the message brought from the
  // desktop may be left.
  EXPECT_FALSE(shown.contains("category=1")) << "the outbox was emptied";
  EXPECT_TRUE(shown.contains(QString::fromUtf8("subject: Grüße")));
  EXPECT_TRUE(shown.contains("from: ann@example.org (Ann Smith)"));
  EXPECT_TRUE(shown.contains("date=2024-03-15"));
  // mail-show prints a line feed as the four characters \x0a, hence the doubled backslash.
  EXPECT_TRUE(shown.contains("body: Hallo Pat\\x0a"));
  EXPECT_TRUE(log().contains("OK Mail")) << log().toStdString();
  // The failing 16-bit run further down does log "-- Mail", so its absence here goes with the OK
  // line as a sign of success.
  EXPECT_FALSE(log().contains("-- Mail")) << log().toStdString();

  // A second operation finds the message again and copies nothing twice.
  ASSERT_EQ(sync().resultOf("libmailconduit.so"), 0);
  EXPECT_EQ(mailShow().count("category=0"), 1);
}

TEST_F(MailOperation, ALineCutAnywhereFailsAndLeavesAWholeMailDat) {
  deliver("1.a", "Subject: one\nDate: Fri, 15 Mar 2024 09:00:00 +0000\n\nx\n");
  // This complete first run gives the handheld one message and leaves a mail.dat behind. The
  // second message is delivered but not yet synced, so each cut run has an old list to preserve
  // and new work to lose.
  ASSERT_EQ(sync().resultOf("libmailconduit.so"), 0);
  const QString dat = root() + "/Pat/Mail/mail.dat";
  deliver("2.b", "Subject: two\nDate: Fri, 15 Mar 2024 10:00:00 +0000\n\ny\n");
  const QString saved = env.root() + "/saved";
  ASSERT_TRUE(QDir().mkpath(saved));
  // Root, device and store are saved together because they describe one state; putting back just
  // some of them would start a run from sides that disagree.
  ASSERT_TRUE(conduittest::copyTree(root(), saved + "/root") &&
              conduittest::copyTree(device(), saved + "/hh") &&
              conduittest::copyTree(store(), saved + "/store"));
  // The first callback restores the saved state, the second runs the sync that is cut, and the
  // third checks the outcome. An ASSERT inside a callback leaves that callback alone, not the
  // whole test.
  const int cuts = conduittest::cutAtEveryRequest(
      device(),
      [&] {
        ASSERT_TRUE(conduittest::copyTree(saved + "/root", root()));
        ASSERT_TRUE(conduittest::copyTree(saved + "/hh", device()));
        ASSERT_TRUE(conduittest::copyTree(saved + "/store", store()));
      },
      [&] { return sync(); },
      [&](const conduittest::RunResult& cut) {
        EXPECT_NE(cut.resultOf("libmailconduit.so"), 0) << "a cut run says it failed";
        mailconduit::CMessageMgr list;
        // The list file must load after a cut at any request, whether it holds the old list or the
        // new one; its contents are left to the repair sync below.
        EXPECT_EQ(mailconduit::loadMailDat(dat, list), 0) << "mail.dat is whole";
        // The next operation mends it: both messages once on the handheld.
        ASSERT_EQ(sync().resultOf("libmailconduit.so"), 0);
        EXPECT_EQ(mailShow().count("category=0"), 2) << mailShow().toStdString();
      });
  // Guards against a loop that ends at once: with hardly any cuts made, the checks above would
  // prove nothing.
  EXPECT_GT(cuts, 5);
}

TEST_F(MailOperation, TheHandheldsPreferencesSetWithPrefSetDecide) {
  int code = -1;
  // Send only (mode 1), high priority passes, truncation 4000, no words.
  handheldCommand(device(),
                  {"pref-set", "mail", "1", "--hex",
                   "01010000"
                   "0fa0"
                   "000000"},
                  &code);
  ASSERT_EQ(code, 0);
  // Reading the preference back shows that the device holds it as given: 4 + 2 + 3 = 9 bytes, with
  // 0fa0 being 4000, high byte first.
  EXPECT_TRUE(handheldCommand(device(), {"pref-show", "mail", "1"})
                  .contains("bytes=9 01010000"
                            "0fa0"
                            "000000"));
  handheldCommand(
      device(),
      {"mail-add", "MailDB", "--subject", "out", "--from", "pat@example.org", "--to", "ann@example.org"},
      &code);
  ASSERT_EQ(code, 0);
  deliver("1.a", "Subject: stays on the desktop\nDate: Fri, 15 Mar 2024 09:00:00 +0000\n\nx\n");
  ASSERT_EQ(sync().resultOf("libmailconduit.so"), 0) << log().toStdString();
  EXPECT_EQ(QDir(store() + "/outgoing/new").entryList(QDir::Files).size(), 1);
  // No record of any category is left: the outgoing one was deleted after sending, and mode 1 kept
  // the inbox message from being copied.
  EXPECT_FALSE(mailShow().contains("category=")) << "sent and deleted; nothing brought";
}

TEST_F(MailOperation, VimThroughTheInternetGatewayWithTheInboxInThreeBatches) {
  // The post office is the store; mailsetupwiz makes it.
  const QString postOffice = env.root() + "/Post Office";
  // This second wizard run replaces the mapi32 setup from SetUp and moves the mail to the post
  // office, so the checks below look there and not in store().
  wizard({"--interface", "vim32", "--post-office", postOffice, "--account", "Pat <pat@example.org>"});
  ASSERT_TRUE(QDir(postOffice + "/incoming/new").exists());
  for (int i = 0; i < 25; ++i) {
    // The number is padded to two digits, so 7 becomes 07, which keeps file names in numeric order
    // and makes valid minutes in the Date header. Subjects, dates and texts all differ, so no two
    // messages can be taken for one.
    QFile f(postOffice + QStringLiteral("/incoming/new/17104900%1.x").arg(i, 2, 10, QLatin1Char('0')));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(QStringLiteral("From: Ann <ann@example.org>\nSubject: Note %1\nDate: Fri, 15 Mar 2024 09:%1:00 "
                           "+0000\n\nText %1\n")
                .arg(i, 2, 10, QLatin1Char('0'))
                .toUtf8());
  }
  int code = -1;
  handheldCommand(device(),
                  {"mail-add", "MailDB", "--subject", "Figures", "--from", "pat@example.org", "--to",
                   "ann@example.org (Ann Smith)", "--body", "See below."},
                  &code);
  ASSERT_EQ(code, 0);
  // The library folder of a recording stand-in that passes each call on to libvim32.so.
  const QString calls = env.root() + "/vim-calls.txt";
  conduittest::Operation op;
  op.device = device();
  op.root = root();
  op.conduits = {{"libmailconduit.so", 0, "Mail", "mail.dat", "MailDB", "mail"}};
  op.prepareDesktop = [&](QProcess& p) {
    // setProcessEnvironment replaces the whole environment of the process, so the present one is
    // copied first and the two variables are added to it.
    QProcessEnvironment e = QProcessEnvironment::systemEnvironment();
    e.insert("ORVO_LIB_DIR", VIM_RECORDER_FOLDER "/full");
    e.insert("ORVO_VIM_RECORD", calls);
    p.setProcessEnvironment(e);
  };
  const conduittest::RunResult r = conduittest::runOverTcp(op);
  ASSERT_EQ(r.resultOf("libmailconduit.so"), 0) << r.output.toStdString() << log().toStdString();
  EXPECT_TRUE(log().contains("OK Mail")) << log().toStdString();
  EXPECT_EQ(mailShow().count("category=0"), 25);
  EXPECT_TRUE(mailShow().contains("subject: Note 24"));
  EXPECT_FALSE(mailShow().contains("category=1")) << "the outbox was emptied";
  const QStringList sent = QDir(postOffice + "/outgoing/new").entryList(QDir::Files);
  ASSERT_EQ(sent.size(), 1);
  QFile out(postOffice + "/outgoing/new/" + sent[0]);
  ASSERT_TRUE(out.open(QIODevice::ReadOnly));
  const maildir::MailMessage mail = maildir::parseMessage(out.readAll());
  EXPECT_EQ(mail.subject, "Figures");
  // The record named the sender by address alone, yet the sent message carries the name Pat as
  // well.
  EXPECT_EQ(mail.from, (maildir::MailAddress{"Pat", "pat@example.org"}));
  EXPECT_EQ(mail.to, (QList<maildir::MailAddress>{{"Ann Smith", "ann@example.org"}}));
  QFile record(calls);
  ASSERT_TRUE(record.open(QIODevice::ReadOnly));
  const QString text = QString::fromUtf8(record.readAll());
  // At ten messages a call, 25 take three calls: 10, 10 and 5. The space after the name keeps a
  // longer function name from being counted.
  EXPECT_EQ(text.count("VIMEnumerateMessages "), 3) << text.toStdString();
  EXPECT_TRUE(text.contains("VIMEnumerateMessages skip=1 asked=10 got=5 more=0"));
  EXPECT_TRUE(text.contains(
      "VIMSetMessageRecipient class=97 name=Ann Smith address=ann@example.org at Internet-Mail"));
}

TEST_F(MailOperation, SixteenBitMapiWithoutAThunkSaysSo) {
  setup("mapi");
  const conduittest::RunResult r = sync();
  // The same code as the in-process test gets after a refused registration, here with a separate
  // desktop process that has no thunk to use.
  EXPECT_EQ(r.resultOf("libmailconduit.so"), 4352) << r.output.toStdString();
  const QString text = log();
  EXPECT_TRUE(text.contains("-- Mail")) << text.toStdString();
  EXPECT_TRUE(text.contains("Failed while trying to Logon to the Desktop Mail System"));
  EXPECT_TRUE(text.contains("FAILED Mail"));
}

}  // namespace

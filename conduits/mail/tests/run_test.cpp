// Whole runs of the mail conduit in the test process: the Simple MAPI adapter over a real
// Maildir store and libmapi32.so, against the handheld simulator.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>

#include "mailconduit/maildat.h"
#include "maildir/mailmessage.h"
#include "mailrun.h"

namespace mailtest {
namespace {

// A new world is built for each test, with its own store, settings and simulated handheld. State
// carries over between runs inside one test, which the tests on repeated runs depend on.
class MailRun : public ::testing::Test {
 protected:
  void SetUp() override { world.setUp(); }
  MailWorld world;
};

TEST_F(MailRun, TheInboxComesOnceAndTheOutboxGoes) {
  // The last argument of the second delivery files it as already read. Both messages must reach
  // the handheld, since this mode doesn't look at the read state.
  world.deliver("1000.a", mailFile("Lunch?"));
  world.deliver("1001.b",
                mailFile("Report", "Bob <bob@example.org>", "see you", "Sat, 16 Mar 2024 09:00:00 +0000"),
                true);
  HandheldMail outgoing;
  outgoing.subject = "Re: Lunch";
  outgoing.from = "pat@example.org (Pat)";
  outgoing.to = "ann@example.org (Ann Smith), carl@example.org";
  outgoing.bcc = "boss@example.org";
  outgoing.body = "Yes.\nAt noon.";
  outgoing.priority = 0;
  // Category 1 is the outbox and 0 the inbox. records() shows each record as category and subject,
  // so "0:Lunch?" is an inbox record.
  world.addRecord(outgoing, 1);

  const RunOutcome first = world.run();
  EXPECT_EQ(first.result, 0) << first.log.toStdString();
  EXPECT_FALSE(first.log.contains("-- Mail")) << first.log.toStdString();
  EXPECT_TRUE(first.log.contains("OK Mail"));
  // The outbox record is no longer listed: once sent it leaves the handheld, and only the two
  // inbox copies remain.
  EXPECT_EQ(world.records(), (QStringList{"0:Lunch?", "0:Report"}));
  const QStringList sent = world.files("outgoing/new");
  ASSERT_EQ(sent.size(), 1);
  const maildir::MailMessage mail = maildir::parseMessage(world.file("outgoing/new/" + sent[0]));
  // Priority 0 is the high one, and it travels as a prefix in the subject.
  EXPECT_EQ(mail.subject, "(High Priority) Re: Lunch");
  EXPECT_EQ(mail.to.size(), 2);
  EXPECT_EQ(mail.to[0].name, "Ann Smith");
  // value(0) gives a default entry if the list is empty, so a lost blind copy fails the check
  // instead of reading out of bounds.
  EXPECT_EQ(mail.bcc.value(0).address, "boss@example.org");
  EXPECT_EQ(mail.body, "Yes.\r\nAt noon.\r\n");
  EXPECT_EQ(world.files("incoming/new"), QStringList{"1000.a"}) << "bringing a message leaves it unread";

  // Nothing has changed on either side, so the second run has to match the inbox against what the
  // first one saved and find no work.
  const RunOutcome second = world.run();
  EXPECT_EQ(second.result, 0);
  EXPECT_EQ(world.records(), (QStringList{"0:Lunch?", "0:Report"})) << "nothing is copied twice";
  EXPECT_EQ(world.files("outgoing/new").size(), 1);
}

TEST_F(MailRun, SendOnlyModeSendsAndBringsNothing) {
  // Mode byte 1 sends only. The truncation length is 4000, and the three zero bytes at the end are
  // three empty word lists.
  world.setPreference(1, QByteArray("\x01\x01\x00\x00\x0f\xa0\0\0\0", 9));
  world.deliver("1000.a", mailFile("Stays on the desktop"));
  HandheldMail m;
  m.subject = "out";
  m.to = "ann@example.org";
  world.addRecord(m, 1);
  // Both sync types run in the same world. The first sends the outbox record; the second finds the
  // outbox empty, so one outgoing file in all also shows that nothing was sent twice.
  for (int type : {0, 3}) {
    SCOPED_TRACE(type);
    EXPECT_EQ(world.run(type).result, 0);
    EXPECT_TRUE(world.records().isEmpty());
  }
  EXPECT_EQ(world.files("outgoing/new").size(), 1);
}

TEST_F(MailRun, HandheldDeletionsReachTheInboxOnlyForInboxMessages) {
  world.deliver("1000.a", mailFile("From the inbox"));
  ASSERT_EQ(world.run().result, 0);
  HandheldMail filed;
  filed.subject = "Kept in a category";
  filed.to = "x@example.org";
  world.addRecord(filed, 3);
  // This run makes the filed record known to the conduit before it is deleted, so the next run
  // sees two deletions of known records.
  ASSERT_EQ(world.run().result, 0);
  handheld::Database* db = world.database();
  // Walking by index needs userDelete to leave the entry in place. If later entries moved up, the
  // loop would skip one.
  for (int i = 0; i < db->entryCount(); ++i) db->userDelete(db->recordAt(i)->id);
  const RunOutcome r = world.run();
  EXPECT_EQ(r.result, 0) << r.log.toStdString();
  // Only the message from category 0 has a counterpart in the store. The record filed in category
  // 3 just disappears from the handheld.
  EXPECT_TRUE(world.files("incoming/new").isEmpty());
  EXPECT_TRUE(world.files("incoming/cur").isEmpty()) << "marked read, then removed";
  EXPECT_TRUE(world.records().isEmpty());
}

TEST_F(MailRun, AMessageRemovedFromTheInboxLeavesTheHandheld) {
  world.deliver("1000.a", mailFile("Soon gone"));
  world.deliver("1001.b", mailFile("Stays", "Ann <ann@example.org>", "x", "Sat, 16 Mar 2024 09:00:00 +0000"));
  ASSERT_EQ(world.run().result, 0);
  ASSERT_EQ(world.records().size(), 2);
  // The file is still in new because bringing a message doesn't mark it read. Removing it here
  // stands for a deletion by another mail program between two runs.
  ASSERT_TRUE(QFile::remove(world.store() + "/incoming/new/1000.a"));
  ASSERT_EQ(world.run().result, 0);
  EXPECT_EQ(world.records(), QStringList{"0:Stays"});
}

TEST_F(MailRun, UnreadOnlyModeTakesReadMessagesOff) {
  // Mode byte 3 takes unread messages only, so the message delivered as read is never copied.
  world.setPreference(1, QByteArray("\x03\x01\x00\x00\x0f\xa0\0\0\0", 9));
  world.deliver("1000.a", mailFile("Unread"));
  world.deliver("1001.b", mailFile("Read", "Ann <ann@example.org>", "x", "Sat, 16 Mar 2024 09:00:00 +0000"),
                true);
  ASSERT_EQ(world.run().result, 0);
  EXPECT_EQ(world.records(), QStringList{"0:Unread"});
  // Read on the desktop since: it leaves the handheld.
  ASSERT_TRUE(
      QFile::rename(world.store() + "/incoming/new/1000.a", world.store() + "/incoming/cur/1000.a:2,S"));
  // Moving a file to cur with the S flag is how a Maildir records that it was seen. The message
  // still exists on the desktop, so only its read state can take it off the handheld.
  ASSERT_EQ(world.run().result, 0);
  EXPECT_TRUE(world.records().isEmpty());
}

TEST_F(MailRun, ReplacementSavesTheSettings) {
  // Sets the world up again with an extra settings line, a placeholder value that saving has to
  // empty.
  world.setUp("mapi32", "PostOffice=s:Not Applicable\n");
  world.deliver("1000.a", mailFile("Fresh copy"));
  HandheldMail old;
  old.subject = "old inbox copy";
  world.addRecord(old, 0);
  // Type 3 replaces the handheld's inbox: the old record, which has no message in the store, gives
  // way to the delivered one. This run also writes the settings back.
  const RunOutcome r = world.run(3);
  EXPECT_EQ(r.result, 0) << r.log.toStdString();
  EXPECT_EQ(world.records(), QStringList{"0:Fresh copy"});
  QFile ini(world.user() + "/sync.ini");
  ASSERT_TRUE(ini.open(QIODevice::ReadOnly));
  const QByteArray text = ini.readAll();
  EXPECT_FALSE(text.contains("Not Applicable"));
  EXPECT_TRUE(text.contains("Password=")) << text.toStdString();
}

TEST_F(MailRun, UnsentMessagesStayAndTheHandheldIsTold) {
  // Two messages are needed so that the count told to the handheld can be checked as a total.
  for (const char* subject : {"first", "second"}) {
    HandheldMail m;
    m.subject = subject;
    m.to = "ann@example.org";
    world.addRecord(m, 1);
  }
  // A file where the outgoing Maildir's tmp belongs: nothing can be written there.
  QDir(world.store() + "/outgoing/tmp").removeRecursively();
  // Maildir delivery writes into tmp before moving to new, so a plain file of that name makes
  // every delivery fail. Unlike removed permissions, this also works when the tests run as root.
  QFile blocker(world.store() + "/outgoing/tmp");
  ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
  blocker.close();
  const RunOutcome r = world.run();
  EXPECT_TRUE(r.log.contains("Could not send the following message to the Desktop Mail System"))
      << r.log.toStdString();
  // Both records keep category 1, so a later run can try them again.
  EXPECT_EQ(world.records(), (QStringList{"1:first", "1:second"}));
  EXPECT_TRUE(
      world.device->log().contains("2 of your message(s) could not be sent, please check your outbox and "
                                   "make proper corrections before sending "
                                   "again.\n\n"))
      << world.device->log().toStdString();
}

TEST_F(MailRun, TheRoomBudgetFollowsTheHandheldsRefusal) {
  // Three inbox messages whose records take 3,000, 2,999 and 3,001 bytes.
  // A record takes its texts' lengths and 15: a one-letter subject, "a@b", the To text
  // "pat@example.org (Pat)" (21) and the body with its line end.
  auto withRecordSize = [&](const QString& name, const char* subject, int size, const char* date) {
    // The 15 are 6 bytes of fixed fields, 8 text ends and the closing zero. For a size of 3,000
    // the body gets 3,000 - 15 - 1 - 3 - 21 - 1 = 2,959 letters.
    const QByteArray body(size - 15 - 1 - 3 - 21 - 1, 'b');
    world.deliver(name, mailFile(subject, "a@b", QString::fromLatin1(body), date));
  };
  // The truncation length is 0x7fff = 32,767, so no body is cut and the computed sizes hold.
  world.setPreference(1, QByteArray("\x00\x01\x00\x00\x7f\xff\0\0\0", 9));
  withRecordSize("1.a", "s", 3000, "Fri, 15 Mar 2024 10:00:00 +0000");
  withRecordSize("2.b", "t", 2999, "Fri, 15 Mar 2024 11:00:00 +0000");
  withRecordSize("3.c", "u", 3001, "Fri, 15 Mar 2024 12:00:00 +0000");
  // A single write is refused, yet two messages fail. After the refusal at 3,000 bytes, only
  // smaller records count as fitting: 2,999 goes through, and 3,001 is given up although no
  // refusal was planned for it.
  world.planAnswer("SyncWriteRemoteRecord", 1, 0x4014);
  const RunOutcome r = world.run();
  EXPECT_NE(r.result, 0);
  EXPECT_EQ(world.records(), QStringList{"0:t"}) << r.log.toStdString();
  EXPECT_EQ(r.log.count("Could not copy the following record to the handheld"), 2);
}

TEST_F(MailRun, ADamagedMailDatIsKeptAsideAndNamed) {
  world.deliver("1000.a", mailFile("One"));
  ASSERT_EQ(world.run().result, 0);
  QFile dat(world.mailDat());
  ASSERT_TRUE(dat.open(QIODevice::ReadWrite));
  const QByteArray whole = dat.readAll();
  // Losing the last 5 bytes leaves a file that exists and opens but is incomplete.
  dat.resize(whole.size() - 5);
  dat.close();
  const RunOutcome r = world.run();
  EXPECT_EQ(r.result, 0) << r.log.toStdString();
  const QStringList aside = QDir(world.conduitFolder()).entryList({"mail.dat.damaged-*"});
  ASSERT_EQ(aside.size(), 1);
  // The size shows that the damaged bytes were kept as found and not rewritten.
  EXPECT_EQ(QFile(world.conduitFolder() + aside[0]).size(), whole.size() - 5);
  EXPECT_TRUE(r.log.contains("mail.dat was damaged")) << r.log.toStdString();
  EXPECT_TRUE(r.log.contains(aside[0]));
  // The run also leaves a new mail.dat that loads, so the next run starts from a whole list.
  mailconduit::CMessageMgr list;
  EXPECT_EQ(mailconduit::loadMailDat(world.mailDat(), list), 0);
}

TEST_F(MailRun, AttachmentsAreCountedAndTheirFilesGo) {
  world.deliver(
      "1000.a",
      "From: ann@example.org\nSubject: files\nDate: Fri, 15 Mar 2024 10:12:00 +0000\n"
      "Content-Type: multipart/mixed; boundary=x\n\n--x\nContent-Type: text/plain\n\nsee files\n"
      "--x\nContent-Type: application/pdf; name=a.pdf\n\n%PDF\n--x\nContent-Type: image/png; name=b.png\n\n"
      "png\n--x--\n");
  // The message has one text part and two attachments. The record carries the text with a line
  // above it that counts the attachments, not the attachments themselves.
  ASSERT_EQ(world.run().result, 0);
  const QByteArray record = world.database()->recordAt(0)->data;
  EXPECT_TRUE(record.contains("* There are 2 file(s) attached to this message on your Desktop.\n\nsee files"))
      << record.toStdString();
  EXPECT_TRUE(QDir(world.env.runtimeDir()).entryList({"mapi32-*"}, QDir::Dirs).isEmpty())
      << "the files and their folder are gone";
}

// Missing settings count as not set up, not as an error: the run ends with 0 and leaves no
// mail.dat behind.
TEST_F(MailRun, WithoutSettingsTheRunSaysSoAndEndsWell) {
  QFile::remove(world.user() + "/sync.ini");
  const RunOutcome r = world.run();
  EXPECT_EQ(r.result, 0);
  EXPECT_TRUE(r.log.contains("Your Orvo Mail is not properly configured"));
  EXPECT_FALSE(QFile::exists(world.mailDat()));
}

TEST_F(MailRun, AnUnreadableStoreIsAFailure) {
  QFile ini(world.user() + "/sync.ini");
  ASSERT_TRUE(ini.open(QIODevice::WriteOnly));
  // The section header lacks its closing bracket. A file that exists but can't be parsed must fail
  // the run, unlike a missing one.
  ini.write("[Mail\nSystem=s:broken");
  ini.close();
  const RunOutcome r = world.run();
  EXPECT_NE(r.result, 0);
  EXPECT_TRUE(r.log.contains("-- Mail")) << r.log.toStdString();
  EXPECT_TRUE(r.log.contains("sync.ini"));
  EXPECT_TRUE(r.log.contains("FAILED Mail"));
}

TEST_F(MailRun, WithoutTheAdapterLibraryTheLogonFailsAndNothingIsTouched) {
  world.deliver("1.a", mailFile("waits"));
  HandheldMail m;
  m.subject = "stays in the outbox";
  m.to = "ann@example.org";
  world.addRecord(m, 1);
  const QByteArray libraries = qgetenv("ORVO_LIB_DIR");
  // Points the library search at a folder that doesn't exist, so loading the adapter fails at
  // logon.
  qputenv("ORVO_LIB_DIR", (world.env.root() + "/no-libraries").toUtf8());
  const RunOutcome r = world.run();
  // Put back before the checks, because the environment belongs to the whole process and later
  // tests load the adapter through it.
  qputenv("ORVO_LIB_DIR", libraries);
  EXPECT_EQ(r.result, 4352);
  EXPECT_TRUE(r.log.contains("Failed while trying to Logon to the Desktop Mail System"))
      << r.log.toStdString();
  EXPECT_TRUE(r.log.contains("FAILED Mail"));
  EXPECT_FALSE(QFile::exists(world.mailDat())) << "mail.dat is neither read nor written";
  // The outbox record survives: a failed logon comes before any change to the handheld.
  EXPECT_EQ(world.records(), QStringList{"1:stays in the outbox"});
}

TEST_F(MailRun, OpenConduitChoosesTheMailSystemByItsWord) {
  QStringList progress;
  RunOutcome r = world.open(0, false, &progress);
  EXPECT_EQ(r.result, -1) << "GetConduitVersion was not called in this load";
  // Type 6 does nothing. It still succeeds and leaves exactly one line in the log.
  r = world.open(6, true, &progress);
  EXPECT_EQ(r.result, 0);
  EXPECT_EQ(r.log.count("Mail - sync configured to Do Nothing"), 1) << r.log.toStdString();
  // With a word the conduit doesn't handle, it answers -1 and writes nothing about mail to the
  // log.
  world.setUp("smtp");
  r = world.open(0, true, &progress);
  EXPECT_EQ(r.result, -1);
  EXPECT_FALSE(r.log.contains("Mail")) << r.log.toStdString();
  // Upper case here and lower case in other tests choose the same adapter, so the word is compared
  // without regard to case.
  world.setUp("MAPI32");
  world.deliver("1.a", mailFile("via Simple MAPI"));
  EXPECT_EQ(world.open(0, true, &progress).result, 0);
  EXPECT_EQ(world.records(), QStringList{"0:via Simple MAPI"});
  // These sync types are turned away with 4114, even though the settings are good and the run just
  // before succeeded.
  for (int type : {2, 4, 5, 7}) EXPECT_EQ(world.open(type, true, &progress).result, 4114) << type;
  EXPECT_TRUE(progress.isEmpty());
  // 16-bit MAPI: no thunk library on this system.
  world.setUp("Mapi");
  r = world.open(0, true, &progress);
  EXPECT_EQ(r.result, 4352);
  EXPECT_TRUE(r.log.contains("Failed while trying to Logon to the Desktop Mail System"))
      << r.log.toStdString();
  EXPECT_TRUE(r.log.contains("FAILED Mail"));
  // The same list was handed to every call and was still empty before this one, so the entry comes
  // from the 16-bit attempt.
  EXPECT_EQ(progress, QStringList{"NoUnload"});
}

}  // namespace
}  // namespace mailtest

// mail.dat: its bytes, a round trip, and damaged or missing files.
#include <gtest/gtest.h>

#include <QFile>

#include "mailconduit/maildat.h"
#include "platform/atomicfile.h"
#include "testsupport/filesizelimit.h"
#include "testsupport/testenv.h"

namespace mailconduit {
namespace {

// Nearly every field gets a value unlike an empty message's, so a field lost on the way to the
// file or back shows up in expectSame. The reference and the modified state are set for the
// opposite reason: a load is expected to bring them back cleared.
std::unique_ptr<CMessage> sample(uint32_t id, const QString& subject) {
  auto m = std::make_unique<CMessage>();
  m->recordId = id;
  m->desktopId = "1700000000.M1P2Q3.host";
  m->reference[0] = 5;
  m->category = 3;
  m->readOnDesktop = 1;
  m->onHandheld = 1;
  m->date = 1700000000;
  m->subject = subject;
  m->senderName = "Jürgen";
  m->senderAddress = "j@example.org";
  m->body = "one\r\ntwo";
  m->priority = 0;
  m->confirmRead = 1;
  m->cutOnHandheld = 1;
  m->conversationId = "conv";
  m->handheldState = kModifiedOnHandheld;
  m->addRecipient(1, "Bob", "bob@example.org");
  m->addRecipient(3, "", "hidden@example.org");
  return m;
}

// Leaves out handheldState and the reference, because a loaded message has them reset and would
// differ from its original there.
void expectSame(const CMessage& a, const CMessage& b) {
  EXPECT_EQ(a.recordId, b.recordId);
  EXPECT_EQ(a.desktopId, b.desktopId);
  EXPECT_EQ(a.category, b.category);
  EXPECT_EQ(a.readOnDesktop, b.readOnDesktop);
  EXPECT_EQ(a.readOnHandheld, b.readOnHandheld);
  EXPECT_EQ(a.onHandheld, b.onHandheld);
  EXPECT_EQ(a.date, b.date);
  EXPECT_EQ(a.subject, b.subject);
  EXPECT_EQ(a.senderName, b.senderName);
  EXPECT_EQ(a.senderAddress, b.senderAddress);
  EXPECT_EQ(a.body, b.body);
  EXPECT_EQ(a.priority, b.priority);
  EXPECT_EQ(a.confirmRead, b.confirmRead);
  EXPECT_EQ(a.cutOnHandheld, b.cutOnHandheld);
  EXPECT_EQ(a.conversationId, b.conversationId);
  EXPECT_EQ(a.toCount, b.toCount);
  EXPECT_EQ(a.blindCopyCount, b.blindCopyCount);
  EXPECT_TRUE(a.recipients == b.recipients);
}

TEST(MailDat, GoldenBytes) {
  CMessageMgr all;
  all.Append(sample(1, "a"));
  all.Append(sample(2, "b"));
  // Writing also prunes the list it is given: both messages are dropped, so the file is just a
  // four-byte count of zero.
  all.At(0)->dropped = all.At(1)->dropped = 1;
  EXPECT_EQ(writeMailDat(all), QByteArray("\0\0\0\0", 4));
  EXPECT_EQ(all.Count(), 0) << "dropped messages leave the list";

  CMessageMgr one;
  // 300 does not fit a single length byte, so this text takes the long form: FF, then 300 = 0x012C
  // with the low byte first, which is 2C 01.
  one.Append(sample(7, QString(300, 's')));
  const QByteArray bytes = writeMailDat(one);
  EXPECT_EQ(bytes.left(4), QByteArray("\1\0\0\0", 4));
  EXPECT_EQ(bytes.mid(4, 4), QByteArray("\7\0\0\0", 4));
  const qsizetype subject = bytes.indexOf(QByteArray("\xff\x2c\x01") + QByteArray(300, 's'));
  EXPECT_GT(subject, 0) << "a 300-character subject: FF 2C 01 and its bytes";
  // The leading 06 counts encoded bytes: Jürgen is six bytes in Windows-1252, where ü is the
  // single byte FC, but would be seven in UTF-8.
  EXPECT_TRUE(bytes.contains(QByteArray("\x06J\xfcrgen"))) << "names in Windows-1252";
}

TEST(MailDat, LoadSaveLoadKeepsTheList) {
  testsupport::TestEnvironment env;
  const QString path = env.path("conduit/mail.dat");
  CMessageMgr list;
  list.Append(sample(1, "first"));
  list.Append(sample(2, "second"));
  list.Append(sample(3, "dropped"));
  list.At(2)->dropped = 1;
  int yields = 0;
  // Two of the three messages are live, and each yields once for itself and once for its
  // recipients: 2 * 2 = 4. The dropped one adds nothing.
  ASSERT_EQ(saveMailDat(path, list, [&] { ++yields; }), 0);
  EXPECT_EQ(yields, 4) << "one per message and one per recipient list";
  EXPECT_EQ(testsupport::permissionsOf(path), 0600);
  CMessageMgr loaded;
  ASSERT_EQ(loadMailDat(path, loaded), 0);
  ASSERT_EQ(loaded.Count(), 2);
  EXPECT_EQ(loaded.At(0)->handheldState, kUnchanged);
  EXPECT_FALSE(loaded.At(0)->hasReference());
  // Saving the loaded list again and reading that back catches a value that survives one pass but
  // is changed by the second.
  ASSERT_EQ(saveMailDat(path, loaded), 0);
  CMessageMgr again;
  ASSERT_EQ(loadMailDat(path, again), 0);
  // The first save took the dropped message out of list, so positions 0 and 1 name the same
  // messages in both lists.
  for (int i = 0; i < 2; ++i) expectSame(*again.At(i), *list.At(i));
}

TEST(MailDat, MessagesOfNumbersAloneReadBack) {
  // The smallest message there is: every text empty and no recipients.
  CMessageMgr list;
  for (uint32_t id = 1; id <= 3; ++id) {
    list.Append(std::make_unique<CMessage>());
    list.At(int(id) - 1)->recordId = id;
  }
  const QByteArray bytes = writeMailDat(list);
  // Each message takes 64 bytes of numbers, one length byte for each of its six empty texts and a
  // four-byte recipient count: 74 bytes, so 4 + 3 * 74 = 226. A reader that guesses a larger
  // minimum size per message would refuse this count.
  EXPECT_EQ(bytes.size(), 4 + 3 * (16 * 4 + 6 + 4));
  CMessageMgr read;
  QString why;
  EXPECT_EQ(readMailDat(bytes, read, {}, &why), 0) << why.toStdString();
  ASSERT_EQ(read.Count(), 3);
  EXPECT_EQ(read.At(2)->recordId, 3u);
}

TEST(MailDat, DamagedFilesKeepWhatWasReadBefore) {
  CMessageMgr list;
  list.Append(sample(1, "first"));
  list.Append(sample(2, "second"));
  const QByteArray bytes = writeMailDat(list);
  struct Case {
    const char* what;
    QByteArray data;
    int kept;
  } cases[] = {
      {"cut inside the second message", bytes.left(bytes.size() - 10), 1},
      {"cut after the count", bytes.left(4), 0},
      {"shorter than a count", bytes.left(2), 0},
      {"a message count past the end", QByteArray("\xff\xff\xff\x7f", 4) + bytes.mid(4), 0},
      {"a recipient count past the end",
       [&] {
         QByteArray b = bytes;
         // The pattern is a recipient count of 2, a first recipient of type 1 and the name Bob
         // with its length byte. Its length is given as 12 because the bytes hold zeros. The first
         // hit lies in the first message, so raising that count to 65535 leaves no message to
         // keep.
         const qsizetype at = b.indexOf(QByteArray("\2\0\0\0\1\0\0\0\3Bob", 12));
         b.replace(at, 4, QByteArray("\xff\xff\0\0", 4));
         return b;
       }(),
       0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    CMessageMgr read;
    QString why;
    // Damage is reported, yet messages completed before it stay in the list, so a caller must look
    // at the result and not just at the count.
    EXPECT_EQ(readMailDat(c.data, read, {}, &why), kMailDatDamaged);
    EXPECT_FALSE(why.isEmpty());
    EXPECT_EQ(read.Count(), c.kept);
  }
}

TEST(MailDat, MissingFileAndFailedSave) {
  testsupport::TestEnvironment env;
  CMessageMgr list;
  list.Append(sample(1, "kept"));
  EXPECT_EQ(loadMailDat(env.path("nothing/mail.dat"), list), kMailDatMissing);
  EXPECT_EQ(list.Count(), 1) << "a missing file leaves the list";
  const QString path = env.path("conduit/mail.dat");
  ASSERT_EQ(saveMailDat(path, list), 0);
  list.Append(sample(2, "new"));
  QString why;
  {
    // The limit holds for this block alone, so the load below runs without it. Two messages need
    // far more than 64 bytes, so the save must fail partway.
    testsupport::FileSizeLimit diskFull(64);
    ASSERT_TRUE(diskFull.active());
    EXPECT_NE(saveMailDat(path, list, {}, &why), 0);
  }
  EXPECT_TRUE(why.contains("mail.dat")) << why.toStdString();
  CMessageMgr previous;
  ASSERT_EQ(loadMailDat(path, previous), 0);
  EXPECT_EQ(previous.Count(), 1) << "the previous file is whole";
}

TEST(MessageList, FindersKeepTheFirstMatch) {
  CMessageMgr list;
  list.Append(sample(4, "same"));
  list.Append(sample(4, "same"));
  int position = -1;
  // With a duplicate id the earlier entry wins, and the position given back belongs to that same
  // entry.
  EXPECT_EQ(list.FindById(4, &position), list.At(0));
  EXPECT_EQ(position, 0);
  CMessage probe;
  probe.date = 1700000000;
  probe.subject = "same";
  EXPECT_EQ(list.FindUnlinked(probe), nullptr) << "both have desktop ids";
  // Clearing the desktop id and the reference removes both links to a desktop message, after which
  // the second entry can be found by date and subject.
  list.At(1)->desktopId.clear();
  list.At(1)->reference[0] = 0;
  EXPECT_EQ(list.FindUnlinked(probe), list.At(1));
  // Envelope: not on the handheld, earlier or less than 60 s later, same subject, sender,
  // category and body (or the cut body).
  list.At(1)->onHandheld = 0;
  probe.senderAddress = "j@example.org";
  probe.category = 3;
  // This body starts with the listed one and goes on. The match holds because sample() marks the
  // listed message as cut on the handheld.
  probe.body = "one\r\ntwo and more the handheld kept";
  probe.date = 1700000059;
  EXPECT_EQ(list.FindByEnvelope(probe), list.At(1)) << "cut on handheld: the record's body cut to length";
  probe.date = 1800000000;
  EXPECT_EQ(list.FindByEnvelope(probe), list.At(1)) << "a listed date before the record's always qualifies";
  // The window is measured from the probe to the listed date: 1700000000 - 1699999941 = 59 seconds
  // is accepted, and one second more, 60, is refused.
  probe.date = 1699999941;
  EXPECT_EQ(list.FindByEnvelope(probe), list.At(1)) << "59 s after the record's";
  probe.date = 1699999940;
  EXPECT_EQ(list.FindByEnvelope(probe), nullptr) << "60 s after the record's";
}

}  // namespace
}  // namespace mailconduit

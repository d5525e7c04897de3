// The handheld mail record and preferences: unpacking any bytes, packing with its cuts.
#include <gtest/gtest.h>

#include "mailconduit/mailtexts.h"
#include "mailconduit/recordformat.h"
#include "platform/bytes.h"
#include "platform/localtime.h"
#include "testsupport/zoneguard.h"

namespace mailconduit {
namespace {

// Builds raw record bytes by hand, so unpacking is checked without relying on the packer: three
// big-endian 16-bit fields (6 bytes), then each text followed by a zero byte.
QByteArray record(uint16_t date, uint16_t time, uint16_t flags, const QList<QByteArray>& texts) {
  platform::ByteWriter fixed(platform::ByteOrder::BigEndian);
  for (uint16_t v : {date, time, flags}) fixed.u16(v);
  QByteArray r = fixed.take();
  for (const QByteArray& t : texts) r += t + '\0';
  return r;
}

// Year since 1904 goes above bit 9, month into bits 5 to 8, day into bits 0 to 4. 2024-03-15 gives
// 120 << 9 | 3 << 5 | 15 = 0xf06f, the value the packing test expects.
uint16_t packedDate(int year, int month, int day) { return uint16_t((year - 1904) << 9 | month << 5 | day); }

class RecordFormat : public ::testing::Test {
 protected:
  CFilter filter;
  CStdMailRecordFormat format{[] { return QStringLiteral("pat"); }};
  // Record dates carry no zone and are read as local time, so the zone is pinned to keep the
  // results independent of the machine.
  testsupport::ZoneGuard zone{"Europe/Berlin"};
};

// Follows one record through every text slot. The order is subject, sender, To, copy, blind copy,
// reply address, sent-to and body, and a text's position alone decides its meaning.
TEST_F(RecordFormat, RecordBecomesMessage) {
  // The time field holds the hour in its high byte and the minute in its low byte: 10 << 8 | 12 is
  // 10:12. The priority sits at bits 10 and 11, here 0.
  const QByteArray data =
      record(packedDate(2024, 3, 15), 10 << 8 | 12, 0x8000 | 0x4000 | 0x2000 | (0 << 10),
             {"Sub\nject", "Ann Smith <Ann@Example.org>", "bob@x.org (Bob), carl@y.org", "dora@z.org",
              "eve@w.org;fay@v.org", "reply@x", "sent@x", "line one\nline two"});
  CMessage m;
  // The braces give record id, category, attribute byte and data. Attribute 0x40 becomes the
  // modified state, and 0x80 further down becomes the deleted state.
  ASSERT_EQ(format.RecordToMessage(filter, m, {7, 1, 0x40, data}), 0);
  EXPECT_EQ(m.recordId, 7u);
  EXPECT_EQ(m.category, 1);
  EXPECT_EQ(m.handheldState, kModifiedOnHandheld);
  EXPECT_EQ(m.onHandheld, 1);
  // A line feed inside the subject is dropped because a subject is one line, while in the body
  // each one becomes a carriage return and line feed.
  EXPECT_EQ(m.subject, "Subject");
  EXPECT_EQ(m.body, "line one\r\nline two");
  EXPECT_EQ(m.senderAddress, "ann smith <ann@example.org>") << "the text before any '(', lower case";
  EXPECT_EQ(m.senderName, "Ann Smith");
  EXPECT_EQ(m.date, uint32_t(platform::makeLocal(2024, 3, 15, 10, 12)));
  EXPECT_EQ(m.readOnHandheld, 1);
  EXPECT_EQ(m.signature, 1);
  EXPECT_EQ(m.confirmRead, 1);
  EXPECT_EQ(m.confirmDelivery, 0);
  EXPECT_EQ(m.priority, 0);
  // Commas and semicolons both separate recipients: the To text uses a comma, the blind copy text
  // a semicolon, and each yields two.
  EXPECT_EQ(m.toCount, 2);
  EXPECT_EQ(m.copyCount, 1);
  EXPECT_EQ(m.blindCopyCount, 2);
  ASSERT_EQ(m.recipients.Count(), 5);
  // Recipients keep the order To, copy, blind copy, with kinds 1, 2 and 3. A name in parentheses
  // is split off; without one the address serves as the name too.
  EXPECT_EQ(*m.recipients.At(0), (CRecipient{1, "Bob", "bob@x.org"}));
  EXPECT_EQ(*m.recipients.At(4), (CRecipient{3, "fay@v.org", "fay@v.org"}));
}

TEST_F(RecordFormat, DatesAreMendedIntoRange) {
  // Year 1965 is raised to 1970, month 13 lowered to 12, and month 0 and day 0 raised to 1. A
  // field that is wholly 0 is the exception: it means no date and stays 0 instead of being mended.
  struct Case {
    uint16_t field;
    uint32_t expected;
  } cases[] = {
      {packedDate(1965, 3, 4), uint32_t(platform::makeLocal(1970, 3, 4))},
      {0, 0},
      {uint16_t((2020 - 1904) << 9 | 13 << 5 | 5), uint32_t(platform::makeLocal(2020, 12, 5))},
      {uint16_t((2020 - 1904) << 9 | 0 << 5 | 0), uint32_t(platform::makeLocal(2020, 1, 1))},
  };
  for (const Case& c : cases) {
    CMessage m;
    format.RecordToMessage(filter, m, {1, 0, 0, record(c.field, 0, 0, {"s"})});
    EXPECT_EQ(m.date, c.expected) << c.field;
  }
}

TEST_F(RecordFormat, AnyBytesUnpackWithinTheirSize) {
  CMessage shortRecord;
  // Three bytes are less than the six of the fixed part, so none of it is used: 0x1234 would
  // otherwise give a mended, non-zero date. The priority falls to 1, not to the 0 that empty flags
  // would give.
  ASSERT_EQ(format.RecordToMessage(filter, shortRecord, {1, 0, 0, QByteArray("\x12\x34\x56", 3)}), 0);
  EXPECT_EQ(shortRecord.date, 0u);
  EXPECT_EQ(shortRecord.priority, 1);
  EXPECT_TRUE(shortRecord.subject.isEmpty());
  CMessage unterminated;
  // A text without its zero byte runs to the end of the data, and the texts after it are empty.
  format.RecordToMessage(filter, unterminated, {1, 0, 0, record(0, 0, 0, {}) + "subject without end"});
  EXPECT_EQ(unterminated.subject, "subject without end");
  EXPECT_TRUE(unterminated.body.isEmpty());
  CMessage deleted;
  format.RecordToMessage(filter, deleted, {9, 2, 0x80, record(0, 0, 0, {"gone"})});
  EXPECT_EQ(deleted.handheldState, kDeletedOnHandheld);
  EXPECT_TRUE(deleted.subject.isEmpty()) << "nothing more is read of a deleted record";
}

// The stray carriage return in the subject must vanish on packing, and the second recipient has no
// name, so it is packed as a bare address without parentheses.
CMessage message(const QString& body) {
  CMessage m;
  m.subject = "Hello\r";
  m.senderAddress = "ann@x.org";
  m.senderName = "Ann";
  m.body = body;
  m.priority = 2;
  m.readOnHandheld = 1;
  m.addRecipient(1, "Bob", "bob@x.org");
  m.addRecipient(2, "", "pat@home.org");
  return m;
}

TEST_F(RecordFormat, MessageBecomesRecordAndBack) {
  CMessage m = message("one\r\ntwo");
  m.date = uint32_t(platform::makeLocal(2024, 3, 15, 10, 12));
  MailRecord r;
  ASSERT_EQ(format.MessageToRecord(filter, m, &r), 0);
  // f06f is the date and 0a0c the time 10:12. 8900 is 0x8000 for read, 2 << 10 = 0x0800 for the
  // priority and 0x0100 for the user among the copy recipients.
  EXPECT_EQ(r.data.left(6), QByteArray::fromHex("f06f0a0c8900"))
      << "read, low priority, user is a copy recipient";
  // The length is given because the literal contains zero bytes. After the copy text come three
  // empty ones (blind copy, reply, sent-to), then the body with its own zero and one more that
  // closes the record.
  EXPECT_EQ(r.data.mid(6),
            QByteArray("Hello\0ann@x.org (Ann)\0bob@x.org (Bob)\0pat@home.org\0\0\0\0one\ntwo\0\0", 63));
  CMessage back;
  ASSERT_EQ(format.RecordToMessage(filter, back, {0, 0, 0, r.data}), 0);
  EXPECT_EQ(back.subject, "Hello");
  EXPECT_EQ(back.body, "one\r\ntwo");
  EXPECT_EQ(back.date, m.date);
  EXPECT_EQ(back.priority, 2);
}

// The filter's default truncation is 4,000. Exactly that many letters stay, the note follows them,
// and the message itself is marked as cut. Such a cut still answers 0.
TEST_F(RecordFormat, LongBodiesAreCutToTheTruncationLength) {
  CMessage m = message(QString(5000, 'b'));
  MailRecord r;
  EXPECT_EQ(format.MessageToRecord(filter, m, &r), 0);
  EXPECT_EQ(m.cutOnHandheld, 1);
  const QByteArray note = mailText(text::kTruncatedNote).toLatin1();
  EXPECT_TRUE(r.data.contains(QByteArray(4000, 'b') + note + '\0'));
  EXPECT_FALSE(r.data.contains(QByteArray(4001, 'b')));
}

TEST_F(RecordFormat, TextsThatDoNotFitAreCutOrReplaced) {
  const QByteArray note = mailText(text::kFieldTooLarge).toLatin1();
  // Raised above every body length used here, so that the record buffer is the limit and not the
  // truncation length.
  filter.truncation = 40000;
  struct Case {
    const char* what;
    int kind;  // 0 subject, else the recipient kind
    int answer;
    bool replaced;
  } cases[] = {{"subject cut", 0, 1, false},
               {"to list replaced", 1, 1, true},
               {"copy list replaced", 2, 1, true},
               {"blind copy alone answers 0", 3, 0, true}};
  // With 31,000 letters of body, neither a 2,000-letter subject nor a list of 100 addresses fits.
  // The list takes 10 × 20 + 90 × 21 = 2,090 letters before its separators. A subject is
  // shortened, but a list is replaced whole by the note.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    CMessage m;
    m.body = QString(31000, 'x');
    if (c.kind == 0) {
      m.subject = QString(2000, 's');
    } else {
      for (int i = 0; i < 100; ++i)
        m.addRecipient(c.kind, "", QStringLiteral("someone%1@example.org").arg(i));
    }
    MailRecord r;
    EXPECT_EQ(format.MessageToRecord(filter, m, &r), c.answer);
    EXPECT_LE(r.data.size(), kRecordBufferSize);
    EXPECT_EQ(r.data.contains(note.left(40)), c.replaced);
    EXPECT_TRUE(r.data.contains(QByteArray(31000, 'x'))) << "the body keeps its room";
  }
  // Here the body alone exceeds the buffer: it is cut to fill the record exactly and the answer is
  // 1. Without a record to write into, the answer is -1.
  CMessage huge;
  huge.body = QString(40000, 'y');
  MailRecord r;
  EXPECT_EQ(format.MessageToRecord(filter, huge, &r), 1);
  EXPECT_EQ(r.data.size(), kRecordBufferSize);
  EXPECT_EQ(r.data[32766], '\0');
  EXPECT_EQ(format.MessageToRecord(filter, huge, nullptr), -1);
}

// Preferences are six fixed bytes, with the truncation length last and big-endian (0x0fa0 = 4000),
// then three zero-terminated word lists.
TEST_F(RecordFormat, PreferencesBecomeTheFilter) {
  QByteArray p("\x02\x01\x01\x00\x0f\xa0", 6);
  p += QByteArray("the ann,and bob\0a; carl\0Urgent or news\0", 39);
  CFilter f;
  ASSERT_EQ(format.PreferencesToFilter(f, p), 0);
  EXPECT_EQ(f.mode, kModeRetrieveWords);
  EXPECT_EQ(f.highPriority, 1);
  EXPECT_EQ(f.truncation, 4000);
  // Spaces, commas and semicolons split the lists, and "the", "and", "a" and "or" are dropped.
  // That leaves ann and bob, carl, Urgent and news, so counts are 2, 1 and 2, and the kind is the
  // list's index.
  ASSERT_EQ(f.words.Count(), 5);
  EXPECT_EQ(f.words.At(0)->word, "ann");
  EXPECT_EQ(f.words.At(1)->word, "bob");
  EXPECT_EQ(f.words.At(2)->kind, 1);
  EXPECT_EQ(f.words.At(4)->word, "news");
  EXPECT_EQ(f.counts[0], 2);
  EXPECT_EQ(f.counts[1], 1);
  EXPECT_EQ(f.counts[2], 2);
  CFilter shortOne;
  format.PreferencesToFilter(shortOne, QByteArray("\x03", 1));
  EXPECT_EQ(shortOne.mode, kModeUnreadOnly);
  EXPECT_EQ(shortOne.truncation, 4000) << "missing fields keep the defaults";
  EXPECT_EQ(shortOne.highPriority, 1);
  CFilter ignore;
  // The mode byte is 2 as in the first case; the bytes after it select ignoring instead of
  // retrieving. The word list has no closing zero, so its end is the end of the data.
  format.PreferencesToFilter(ignore, QByteArray("\x02\x00\x00\x00\x00\x10", 6) + QByteArray(3000, 'w'));
  EXPECT_EQ(ignore.mode, kModeIgnoreWords);
  EXPECT_EQ(ignore.words.At(0)->word.size(), 1023) << "a word is cut to 1,023 characters";
  // The signature ends at the first zero byte, and whatever follows is left out.
  EXPECT_EQ(format.SignatureText(QByteArray("-- Pat\0junk", 11)), "-- Pat");
  EXPECT_EQ(format.SignatureText({}), "");
}

}  // namespace
}  // namespace mailconduit

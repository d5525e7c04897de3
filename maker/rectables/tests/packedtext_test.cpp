// Expense and memo texts kept packed (in the loaded file or the table's arena): every kind of text
// comes back as it was set, through edits, purges, saves, reloads and the table's end.
#include <gtest/gtest.h>

#include <QFile>
#include <QString>
#include <memory>
#include <vector>

#include "rectables/expense.h"
#include "rectables/memo.h"
#include "testsupport/testenv.h"

using namespace rectables;

namespace {

// Texts around every length form of the files (one byte below 255, three below 65535,
// seven beyond) and every UTF-8 width.
std::vector<QString> sampleTexts() {
  return {
      QString(),
      QStringLiteral("a"),
      QString::fromUtf8("Caf\xC3\xA9 Z\xC3\xBCrich \xE2\x82\xAC 12,50"),
      QString::fromUtf8("\xF0\x9F\x9A\x95 taxi"),  // a character beyond the 16-bit range
      QString(254, u'x'),
      QString(255, u'y'),
      QString(300, QChar(0x00E9)),
      QString(70000, u'z'),
      QStringLiteral("line one\r\nline two"),
  };
}

struct Texts {
  QString amount, vendor, city, attendees, note;
  bool operator==(const Texts&) const = default;
};

Texts textsOf(const CExpenseRecord& r) {
  return {r.GetAmount(), r.GetVendor(), r.GetCity(), r.GetAttendees(), r.GetNote()};
}

// Row i's texts: each field a different sample.
Texts expected(size_t i) {
  const auto s = sampleTexts();
  return {s[i % s.size()], s[(i + 1) % s.size()], s[(i + 2) % s.size()], s[(i + 3) % s.size()],
          s[(i + 4) % s.size()]};
}

void setTexts(CExpenseRecord& r, const Texts& t) {
  r.SetAmount(t.amount);
  r.SetVendor(t.vendor);
  r.SetCity(t.city);
  r.SetAttendees(t.attendees);
  r.SetNote(t.note);
}

QByteArray fileBytes(const QString& path) {
  QFile file(path);
  return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

std::vector<Texts> allTexts(CExpenseTable& table) {
  std::vector<Texts> out;
  CExpenseRecord rec(table);
  CExpenseIterator it(table);
  for (long rc = it.FindFirst(rec, 0); rc == RT_OK; rc = it.FindNext(rec, 0)) out.push_back(textsOf(rec));
  return out;
}

}  // namespace

TEST(PackedTexts, EveryTextComesBackThroughEditsPurgesSavesAndReloads) {
  testsupport::TestEnvironment env;
  const size_t count = sampleTexts().size() * 2;
  CExpenseTable table;
  std::vector<Texts> want;
  for (size_t i = 0; i < count; ++i) {
    CExpenseRecord rec(table);
    ASSERT_EQ(table.AppendBlankRecord(rec), RT_OK);
    setTexts(rec, expected(i));
    want.push_back(expected(i));
  }
  ASSERT_EQ(allTexts(table), want);
  const QString path = env.path("EXPENSE.DAT");
  ASSERT_EQ(table.SaveTo(path), RT_OK);

  CExpenseTable loaded;
  ASSERT_EQ(loaded.OpenFrom(path), RT_OK);
  ASSERT_EQ(allTexts(loaded), want);

  // One field of a loaded row edited: only that field changes, and the row is modified;
  // the same text again changes nothing.
  CExpenseRecord rec(loaded);
  CExpenseIterator it(loaded);
  ASSERT_EQ(it.GetAt(rec, 3), RT_OK);
  rec.SetStatus(RS_NONE);
  const uint64_t before = loaded.Generation();
  rec.SetVendor(want[3].vendor);
  EXPECT_TRUE(rec.IsNone());
  EXPECT_EQ(loaded.Generation(), before);
  rec.SetVendor(QStringLiteral("Edited vendor"));
  want[3].vendor = QStringLiteral("Edited vendor");
  EXPECT_TRUE(rec.IsModified());
  rec.SetNote(QString());  // a text emptied
  want[3].note.clear();
  EXPECT_FALSE(rec.IsNote());

  // Rows deleted and purged, one appended: the rest keep their texts.
  for (long position : {0L, 5L, 6L}) {
    ASSERT_EQ(it.GetAt(rec, position), RT_OK);
    rec.SetStatus(RS_DELETED);
  }
  ASSERT_EQ(loaded.PurgeDeletedRecords(), RT_OK);
  want.erase(want.begin() + 6);
  want.erase(want.begin() + 5);
  want.erase(want.begin());
  CExpenseRecord added(loaded);
  ASSERT_EQ(loaded.AppendBlankRecord(added), RT_OK);
  setTexts(added, expected(1));
  want.push_back(expected(1));
  ASSERT_EQ(allTexts(loaded), want);

  ASSERT_EQ(loaded.SaveTo(path), RT_OK);
  CExpenseTable again;
  ASSERT_EQ(again.OpenFrom(path), RT_OK);
  EXPECT_EQ(allTexts(again), want);
  // The file written from packed texts is the file written again after a reload.
  const QString second = env.path("AGAIN.DAT");
  ASSERT_EQ(again.SaveTo(second), RT_OK);
  EXPECT_EQ(fileBytes(path), fileBytes(second));
}

TEST(PackedTexts, RecordsKeepTheirTextsAfterReloadsAndTheTableEnds) {
  testsupport::TestEnvironment env;
  const QString path = env.path("EXPENSE.DAT");
  auto table = std::make_unique<CExpenseTable>();
  CExpenseRecord appended(*table);
  ASSERT_EQ(table->AppendBlankRecord(appended), RT_OK);
  setTexts(appended, expected(2));
  ASSERT_EQ(table->SaveTo(path), RT_OK);

  // A record on a loaded row, and one on a row set after the load (in the arena).
  CExpenseRecord loadedRow(*table), setRow(*table);
  ASSERT_EQ(table->OpenFrom(path), RT_OK);
  CExpenseIterator(*table).GetAt(loadedRow, 0);
  ASSERT_EQ(table->AppendBlankRecord(setRow), RT_OK);
  setTexts(setRow, expected(5));
  // The first record's row left the table with the reload; it keeps its texts.
  EXPECT_FALSE(appended.IsBound());
  EXPECT_EQ(textsOf(appended), expected(2));

  // A reload and then the table's end: every record keeps what its row held, and can
  // still be changed on its own.
  ASSERT_EQ(table->OpenFrom(path), RT_OK);
  table.reset();
  EXPECT_EQ(textsOf(loadedRow), expected(2));
  EXPECT_EQ(textsOf(setRow), expected(5));
  setRow.SetCity(QStringLiteral("Lyon"));
  EXPECT_EQ(setRow.GetCity(), QStringLiteral("Lyon"));
  EXPECT_EQ(setRow.GetNote(), expected(5).note);
}

TEST(PackedTexts, CopiesAndComparisonsGoByTheText) {
  CExpenseTable table;
  CExpenseRecord source(table), copy(table);
  ASSERT_EQ(table.AppendBlankRecord(source), RT_OK);
  setTexts(source, expected(3));
  ASSERT_EQ(table.AppendDuplicateRecord(source, copy), RT_OK);
  EXPECT_EQ(textsOf(copy), expected(3));
  EXPECT_TRUE(copy == source);
  // A record duplicated onto itself moves to the new row with its texts.
  copy.SetCity(QStringLiteral("Bern"));
  ASSERT_EQ(table.AppendDuplicateRecord(copy, copy), RT_OK);
  EXPECT_EQ(copy.GetOffset(), 2);
  EXPECT_EQ(copy.GetCity(), QStringLiteral("Bern"));
  EXPECT_EQ(copy.GetVendor(), expected(3).vendor);
  ASSERT_EQ(table.DiscardRecordsFrom(2), RT_OK);
  ASSERT_EQ(CExpenseIterator(table).GetAt(copy, 1), RT_OK);
  EXPECT_EQ(copy.GetCity(), QStringLiteral("Bern"));

  // A record in no table holds texts of its own; Assign copies them across.
  CExpenseRecord loose(table);
  setTexts(loose, expected(3));
  EXPECT_TRUE(loose == source);
  loose.SetAttendees(QStringLiteral("someone else"));
  EXPECT_FALSE(loose == source);
  source.Assign(loose);
  EXPECT_EQ(source.GetAttendees(), QStringLiteral("someone else"));
  loose.SetAttendees(QStringLiteral("third"));
  EXPECT_EQ(source.GetAttendees(), QStringLiteral("someone else"));
  EXPECT_EQ(copy.GetAttendees(), expected(3).attendees);

  // An unpaired surrogate is kept as the replacement character, as in a saved file.
  loose.SetNote(QString(QChar(0xD800)) + u'x');
  EXPECT_EQ(loose.GetNote(), QString(QChar(0xFFFD)) + u'x');
}

TEST(PackedTexts, TextsCopiedIntoRowsOfATableOutliveWhatTheyCameFrom) {
  testsupport::TestEnvironment env;
  const QString otherPath = env.path("OTHER.DAT");
  {
    CExpenseTable saved;
    CExpenseRecord rec(saved);
    ASSERT_EQ(saved.AppendBlankRecord(rec), RT_OK);
    setTexts(rec, expected(4));
    ASSERT_EQ(saved.SaveTo(otherPath), RT_OK);
  }
  // Sources a merge or a duplicate copies from: a row of another table as loaded (texts
  // in its file's bytes), one set after the load (its arena), a record in no table (bytes
  // of its own), and a row of the same table.
  auto other = std::make_unique<CExpenseTable>();
  ASSERT_EQ(other->OpenFrom(otherPath), RT_OK);
  CExpenseRecord otherLoaded(*other), otherSet(*other);
  ASSERT_EQ(CExpenseIterator(*other).GetAt(otherLoaded, 0), RT_OK);
  ASSERT_EQ(other->AppendBlankRecord(otherSet), RT_OK);
  setTexts(otherSet, expected(6));

  auto table = std::make_unique<CExpenseTable>();
  std::vector<std::unique_ptr<CExpenseRecord>> rows;
  for (int i = 0; i < 5; ++i) {
    rows.push_back(std::make_unique<CExpenseRecord>(*table));
    ASSERT_EQ(table->AppendBlankRecord(*rows.back()), RT_OK);
    setTexts(*rows.back(), expected(i == 4 ? 4 : 0));
  }
  CExpenseRecord duplicate(*table);
  {
    auto loose = std::make_unique<CExpenseRecord>(*table);
    setTexts(*loose, expected(3));
    rows[0]->Assign(*loose);
    rows[1]->Assign(otherLoaded);
    rows[2]->Assign(otherSet);
    rows[3]->Assign(*rows[1]);
    rows[4]->Assign(otherLoaded);  // the same texts already
    ASSERT_EQ(table->AppendDuplicateRecord(otherSet, duplicate), RT_OK);
    // The sources change and go: the copies are unmoved.
    setTexts(*loose, expected(7));
    setTexts(*rows[1], expected(8));
  }
  other.reset();
  otherLoaded.SetVendor(QStringLiteral("changed after its table went"));
  otherSet.SetNote(QString());
  const std::vector<Texts> want{expected(3), expected(8), expected(6), expected(4), expected(4), expected(6)};
  ASSERT_EQ(allTexts(*table), want);

  const QString path = env.path("EXPENSE.DAT");
  ASSERT_EQ(table->SaveTo(path), RT_OK);
  CExpenseTable loaded;
  ASSERT_EQ(loaded.OpenFrom(path), RT_OK);
  EXPECT_EQ(allTexts(loaded), want);
  // The records outlive their table with what their rows held.
  table.reset();
  for (size_t i = 0; i < rows.size(); ++i) EXPECT_EQ(textsOf(*rows[i]), want[i]) << i;
  EXPECT_EQ(textsOf(duplicate), want[5]);
}

// Memos keep their one text packed the same way: through a save and reload, a setter from
// UTF-8 bytes, and records that outlive their table.
TEST(PackedTexts, MemosComeBackAndOutliveTheirTable) {
  testsupport::TestEnvironment env;
  const QString path = env.path("MEMO.DAT");
  const auto samples = sampleTexts();
  {
    CMemoTable table;
    for (const QString& text : samples) {
      CMemoRecord rec(table);
      ASSERT_EQ(table.AppendBlankRecord(rec), RT_OK);
      rec.SetMemo(text);
    }
    ASSERT_EQ(table.SaveTo(path), RT_OK);
  }
  auto table = std::make_unique<CMemoTable>();
  ASSERT_EQ(table->OpenFrom(path), RT_OK);
  std::vector<std::unique_ptr<CMemoRecord>> kept;
  CBaseIterator it(*table);
  for (size_t i = 0; i < samples.size(); ++i) {
    kept.push_back(std::make_unique<CMemoRecord>(*table));
    ASSERT_EQ(it.GetAt(*kept.back(), long(i)), RT_OK);
    EXPECT_EQ(kept.back()->GetMemo(), samples[i]) << i;
  }
  // The same bytes again change nothing; other bytes change the memo and mark it.
  CMemoRecord& first = *kept[2];
  first.SetStatus(RS_NONE);
  first.SetMemoUtf8(samples[2].toUtf8());
  EXPECT_TRUE(first.IsNone());
  first.SetMemoUtf8("Z\xC3\xBCrich\nnotes");
  EXPECT_TRUE(first.IsModified());
  EXPECT_EQ(first.GetMemo(), QString::fromUtf8("Z\xC3\xBCrich\nnotes"));
  // A surrogate without its partner reads as the string's UTF-8 form makes it, as the
  // memo files hold it.
  CMemoRecord& second = *kept[3];
  const QString lone = QStringLiteral("a") + QChar(0xD800) + QStringLiteral("b");
  second.SetMemo(lone);
  EXPECT_EQ(second.GetMemo().toUtf8(), lone.toUtf8());
  second.SetStatus(RS_NONE);
  second.SetMemo(lone);
  EXPECT_TRUE(second.IsNone());
  second.SetMemo(samples[3]);
  table.reset();
  EXPECT_EQ(first.GetMemo(), QString::fromUtf8("Z\xC3\xBCrich\nnotes"));
  for (size_t i = 0; i < samples.size(); ++i)
    if (i != 2) EXPECT_EQ(kept[i]->GetMemo(), samples[i]) << i;
}

// The expense document over real files: a new data file, damaged and foreign files
// (never written over), archive mode, and Revert.
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include "deskcore/strings.h"
#include "expbook/expensedoc.h"
#include "expbooktest.h"
#include "modulehost.h"
#include "platform/messagebox.h"
#include "testsupport/messageboxscript.h"
#include "testsupport/testenv.h"

using expbooktest::readFile;
using rectables::CExpenseTable;

namespace {

// Opens, saves and reverts expense documents on real files in a test folder and compares the bytes
// on disk before and after. writeTable makes sound files, and tests flip or cut bytes in them to
// get damaged ones. A MessageBoxScript declared around a call supplies the answers to the message
// boxes that call brings up. The same document object is often opened several times in one test,
// so what one step leaves in it is part of the next check.
class DocTest : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(QDir().mkpath(folder())); }
  QString folder() const { return env.path("Demo/Expense"); }
  QString dataPath() const { return folder() + "/EXPENSE.DAT"; }
  QString archivePath() const { return folder() + "/Trip.EXA"; }

  // A data or archive file holding expenses with these vendors.
  void writeTable(const QString& path, const QStringList& vendors) {
    // The record object that add returns is dropped at once; the record itself stays in the table.
    // SaveTo gives 0 on success.
    CExpenseTable table;
    for (const QString& v : vendors) expbooktest::add(table, {.vendor = v});
    ASSERT_EQ(table.SaveTo(path), 0) << table.errorString().toStdString();
  }
  QStringList vendors(CExpenseDoc& doc) {
    // A document without a table yields a marker text, so a comparison fails with a readable list
    // instead of following a null pointer.
    return doc.GetExpenseTable() ? expbooktest::vendors(*doc.GetExpenseTable()) : QStringList{"<no table>"};
  }

  // Members are destroyed in reverse order, so the document goes first, while the host and the
  // environment still exist.
  testsupport::TestEnvironment env;
  modulehost::TestDeskHost host;
  CExpenseDoc doc;
};

}  // namespace

TEST_F(DocTest, ANewDataFileGetsNewYorkThenParisAndIsWrittenOnSave) {
  ASSERT_TRUE(doc.OnOpenDocument(dataPath()));
  ASSERT_NE(doc.GetExpenseTable(), nullptr);
  rectables::CCategoryMgr* cats = doc.GetCategoryMgr();
  // The two new categories follow the one at index 0 that a table has anyway; an archive, which
  // gets no defaults, has a count of 1.
  ASSERT_EQ(cats->GetCount(), 3);
  EXPECT_EQ(cats->GetAt(1)->GetName(), "New York");
  EXPECT_EQ(cats->GetAt(2)->GetName(), "Paris");
  EXPECT_EQ(doc.GetTitle(), "Expense");
  // The new document already counts as modified, although nothing has been written to disk yet.
  EXPECT_EQ(doc.GetModifyCount(), 1);
  EXPECT_FALSE(QFile::exists(dataPath()));
  ASSERT_TRUE(doc.OnSaveDocument(dataPath()));
  CExpenseTable back;
  ASSERT_EQ(back.OpenFrom(dataPath()), 0);
  EXPECT_EQ(back.GetCategoryManager()->GetCount(), 3);
}

TEST_F(DocTest, FilesThatDoNotLoadAreNeverWrittenOver) {
  struct Case {
    const char* name;
    QByteArray bytes;
    const char* problem;
  };
  writeTable(dataPath(), {"Cab", "Hotel"});
  QByteArray damaged = readFile(dataPath());
  // XOR with a value other than zero is bound to change the byte, whatever it was. Being near the
  // end, it leaves the start of the file as it was.
  damaged[damaged.size() - 3] = char(damaged[damaged.size() - 3] ^ 0x5A);
  const Case cases[] = {
      {"damaged", damaged, "damaged"},
      {"short", damaged.left(20), "cut short"},
      {"foreign", QByteArray("MEMO file with other contents"), "not a Expense file"},
      {"empty", QByteArray(), "too short"},
  };
  for (const Case& c : cases) {
    // Each round writes its own bytes, so a file changed in one round can't influence the next.
    // The empty case works too: opening for writing truncates, and 0 bytes written equals the size
    // of 0.
    ASSERT_TRUE(expbooktest::writeFile(dataPath(), c.bytes));
    {
      // The user is told which file and what is wrong with it.
      testsupport::MessageBoxScript boxes;
      boxes.expect(dataPath());
      EXPECT_FALSE(doc.OnOpenDocument(dataPath())) << c.name;
      ASSERT_EQ(boxes.shown().size(), 1u);
      EXPECT_TRUE(boxes.shown()[0].text.contains(c.problem)) << boxes.shown()[0].text.toStdString();
    }
    EXPECT_EQ(doc.GetExpenseTable(), nullptr) << c.name;
    EXPECT_TRUE(doc.errorString().contains(dataPath())) << doc.errorString().toStdString();
    EXPECT_TRUE(doc.errorString().contains(c.problem)) << doc.errorString().toStdString();
    // With no table loaded there is nothing to save, and the save must fail before it touches the
    // file.
    EXPECT_FALSE(doc.OnSaveDocument(dataPath())) << c.name;
    EXPECT_EQ(readFile(dataPath()), c.bytes) << c.name;
  }
}

TEST_F(DocTest, ArchiveModeSavesIntoTheArchivePurgingDeletedRecords) {
  writeTable(dataPath(), {"Cab", "Hotel"});
  writeTable(archivePath(), {"Old dinner", "Old taxi"});
  ASSERT_TRUE(doc.OnOpenDocument(dataPath()));
  // Kept to show that a save in archive mode leaves the data file alone, even when it is given
  // that file's path.
  const QByteArray dataBefore = readFile(dataPath());

  doc.OpenArchiveFile(archivePath());
  EXPECT_TRUE(host.archiveMode);
  EXPECT_EQ(host.archivePath, archivePath());
  EXPECT_EQ(doc.GetArchiveFile(), archivePath());
  EXPECT_EQ(vendors(doc), QStringList({"Old dinner", "Old taxi"}));
  // An archive never gets the two default categories.
  EXPECT_EQ(doc.GetCategoryMgr()->GetCount(), 1);

  // Delete one record; a save for the data path goes to the archive without it.
  {
    // The record and the iterator refer to the document's table, so their scope ends before Revert
    // loads the file again.
    rectables::CExpenseRecord r(doc.GetExpenseTable(), 1);
    rectables::CExpenseIterator it(doc.GetExpenseTable());
    ASSERT_EQ(it.FindFirst(r, 0), 0);
    // This only marks the first record, "Old dinner"; it leaves the file when the table is saved.
    r.SetStatus(rectables::RS_DELETED);
  }
  ASSERT_TRUE(doc.OnSaveDocument(dataPath()));
  EXPECT_EQ(readFile(dataPath()), dataBefore);
  CExpenseTable archive;
  ASSERT_EQ(archive.OpenFrom(archivePath()), 0);
  EXPECT_EQ(expbooktest::vendors(archive), QStringList({"Old taxi"}));

  // Revert while the archive is shown reloads the archive.
  {
    testsupport::MessageBoxScript boxes;
    // The question comes up in archive mode too, and OK then reads the archive, not the data file.
    boxes.expect("Revert to the previously saved Expense file?", platform::IDOK);
    doc.OnRevert();
  }
  EXPECT_EQ(vendors(doc), QStringList({"Old taxi"}));

  // Opening the data file again saves the archive and leaves archive mode.
  ASSERT_TRUE(doc.OnOpenDocument(dataPath()));
  EXPECT_TRUE(doc.GetArchiveFile().isEmpty());
  EXPECT_EQ(vendors(doc), QStringList({"Cab", "Hotel"}));
}

TEST_F(DocTest, OpenArchiveRefusesFilesThatAreNoSoundArchives) {
  writeTable(dataPath(), {"Cab"});
  ASSERT_TRUE(doc.OnOpenDocument(dataPath()));
  writeTable(archivePath(), {"Old"});
  const QByteArray archive = readFile(archivePath());
  QByteArray damagedBody = archive;
  damagedBody[damagedBody.size() - 2] = char(damagedBody[damagedBody.size() - 2] ^ 0x33);
  QByteArray wrongMagic = archive;
  wrongMagic[0] = 0x01;
  struct Case {
    const char* name;
    QByteArray bytes;
    bool readOnly;
  };
  const Case cases[] = {
      {"first four bytes not 00 01 58 45", wrongMagic, false},
      {"shorter than its two header strings", archive.left(9), false},
      {"only the signature", archive.left(4), false},
      {"read-only", archive, true},
      {"damaged body behind a good header", damagedBody, false},
  };
  for (const Case& c : cases) {
    // The read-only round leaves the file without write permission, and the next writeFile would
    // fail without this.
    QFile::setPermissions(archivePath(), QFile::ReadOwner | QFile::WriteOwner);
    ASSERT_TRUE(expbooktest::writeFile(archivePath(), c.bytes));
    if (c.readOnly) QFile::setPermissions(archivePath(), QFile::ReadOwner);
    // Opening with ReadWrite does not truncate, so this probe leaves the bytes as they are.
    if (c.readOnly && QFile(archivePath()).open(QIODevice::ReadWrite)) {
      // As root every file can be written: nothing to test for this case.
      continue;
    }
    {
      testsupport::MessageBoxScript boxes;
      boxes.expect(archivePath() + " is not a Expense archive file, or the file is corrupt.");
      doc.OpenArchiveFile(archivePath());
    }
    EXPECT_FALSE(host.archiveMode) << c.name;
    EXPECT_TRUE(doc.GetArchiveFile().isEmpty()) << c.name;
    // A refused archive must leave the open table in place. The damaged body is the hard case, as
    // its header is good and the fault shows only when the rest is read.
    EXPECT_EQ(vendors(doc), QStringList({"Cab"})) << c.name;
    EXPECT_EQ(readFile(archivePath()), c.bytes) << c.name;
  }
  EXPECT_TRUE(CExpenseDoc::IsExpenseArchive(dataPath()));  // the data file has the same form
  EXPECT_FALSE(CExpenseDoc::IsExpenseArchive(folder() + "/missing.EXA"));
}

TEST_F(DocTest, RevertReloadsTheSavedFileAndCancelKeepsTheEdits) {
  writeTable(dataPath(), {"Cab"});
  ASSERT_TRUE(doc.OnOpenDocument(dataPath()));
  // This record exists in memory only, so it tells a reload from a Revert that was cancelled.
  expbooktest::add(*doc.GetExpenseTable(), {.vendor = "Unsaved"});
  {
    testsupport::MessageBoxScript boxes;
    boxes.expect("Revert", platform::IDCANCEL);
    doc.OnRevert();
  }
  EXPECT_EQ(vendors(doc), QStringList({"Cab", "Unsaved"}));
  {
    testsupport::MessageBoxScript boxes;
    boxes.expect("Revert", platform::IDOK);
    doc.OnRevert();
  }
  EXPECT_EQ(vendors(doc), QStringList({"Cab"}));

  // A file damaged meanwhile: Revert says why and leaves no table to be saved over it.
  QByteArray bytes = readFile(dataPath());
  bytes[bytes.size() - 1] = char(bytes[bytes.size() - 1] ^ 0x7F);
  ASSERT_TRUE(expbooktest::writeFile(dataPath(), bytes));
  {
    // Two boxes come up in this order: the question, then the message naming the file that did not
    // load.
    testsupport::MessageBoxScript boxes;
    boxes.expect("Revert", platform::IDOK);
    boxes.expect(dataPath());
    doc.OnRevert();
  }
  // The unsaved state is gone as well, since the old table is not kept when the reload fails.
  EXPECT_EQ(doc.GetExpenseTable(), nullptr);
  EXPECT_FALSE(doc.OnSaveDocument(dataPath()));
  EXPECT_EQ(readFile(dataPath()), bytes);
}

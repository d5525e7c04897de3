// The calendar's document and view over files: loading, damaged and foreign files,
// archives, revert, export and import, the view state and hints, the program's messages,
// Purge Events and the command update rules.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include "calbookdialogs.h"
#include "calbookpane.h"
#include "deskcore/deskmessages.h"
#include "deskcore/intltime.h"
#include "deskcore/textutil.h"
#include "eventedit.h"
#include "foldercontrol.h"
#include "gridtest.h"
#include "monthpane.h"
#include "orvocmn/support.h"
#include "platform/atomicfile.h"
#include "platform/commands.h"
#include "platform/ui/dialog.h"
#include "testsupport/messageboxscript.h"
#include "testsupport/modal.h"
#include "transfermod/expfiledialog.h"
#include "transfermod/transferstrings.h"

using namespace gridtest;
using rectables::CCalBkRecord;
using rectables::CCalBkTable;

namespace {

// An unreadable or missing file gives an empty array and no failure, so a comparison of two
// results proves something only when the file is known to exist, as in the tests below that write
// it first.
QByteArray Bytes(const QString& path) {
  QFile file(path);
  return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The assertion leaves only this helper, not the calling test: the failure is recorded and the
// test goes on. Truncate drops the earlier content, which lets a test put a damaged or foreign
// body under a name already used. The file is closed, and so flushed, when the function returns.
void Write(const QString& path, const QByteArray& bytes) {
  QFile file(path);
  ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
  file.write(bytes);
}

// A calendar file with the given events (descriptions), written through the table.
void WriteCalendar(const QString& path, const QStringList& texts, bool asArchive = false) {
  CCalBkTable table;
  for (int i = 0; i < texts.size(); ++i) {
    CCalBkRecord record(&table);
    // The blank row is appended first and then filled through the same record object, so the
    // setters work on a row that already belongs to the table when it is written out below.
    table.AppendBlankRecord(record);
    record.SetDescription(texts[i]);
    // Each event takes the hour after the one before it: three texts give 9-10, 10-11 and 11-12 on
    // 12 March 2024. Events touch but do not overlap. A list of more than fourteen texts would
    // reach hour 24.
    record.SetStartTime(makeLocal(2024, 3, 12, 9 + i));
    record.SetEndTime(makeLocal(2024, 3, 12, 10 + i));
    // Set last, so that the record goes into the write as an unchanged one, neither RS_ADDED nor
    // RS_DELETED, whatever status the append and the setters gave it.
    record.SetStatus(rectables::RS_NONE);
  }
  QString message;
  // The two forms are written by different calls: ExportTo makes the archive that Open Archive and
  // Import read, SaveTo the user's own data file. Pass true for each file that is given to one of
  // those two commands as a good archive.
  if (asArchive)
    ASSERT_EQ(table.ExportTo(path, message), rectables::RT_OK);
  else
    ASSERT_EQ(table.SaveTo(path), rectables::RT_OK);
}

// Walks the table with one record object that the iterator moves from row to row, in the
// iterator's order. The loop ends at the first code other than RT_OK, so a read error shortens the
// list just as the end of the table does.
QStringList Descriptions(CCalBkTable* table) {
  QStringList out;
  rectables::CCalBkIterator it(table);
  CCalBkRecord record(table);
  for (long rc = it.FindFirst(record); rc == rectables::RT_OK; rc = it.FindNext(record))
    out << record.GetDescription();
  return out;
}

// Chooses a file in the file dialog that is open now, as a person types its name.
void ChooseFile(QWidget* modal, const QString& path) {
  auto* dialog = qobject_cast<QFileDialog*>(modal);
  ASSERT_NE(dialog, nullptr);
  auto* name = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
  ASSERT_NE(name, nullptr);
  name->setText(path);
  // The dialog is accepted only when it reports exactly this path as its first file. value(0)
  // yields an empty string while the list is empty, so the wait also covers the moment before
  // there is a selection.
  ASSERT_TRUE(QTest::qWaitFor([&] { return dialog->selectedFiles().value(0) == path; }));
  // accept() is protected in QFileDialog, so it is called by its slot name through the
  // meta-object.
  QMetaObject::invokeMethod(dialog, "accept");
}

// The cast is not checked, so the modal must be a platform::Dialog. For Qt's own file dialog this
// helper does not fit; such a dialog is closed with reject().
void Cancel(QWidget* modal) { static_cast<platform::Dialog*>(modal)->EndDialog(platform::IDCANCEL); }

// Asks the view as a menu does before it opens, without running the command. A command whose state
// no handler sets counts as enabled, so a false result proves that a rule ran, while a true one
// may also mean that nobody answered.
bool Enabled(CCalbookView* view, uint32_t id) {
  platform::CommandUI ui(id);
  view->OnCmdMsg(id, platform::CmdMsg::Update, &ui);
  return ui.enabled().value_or(true);
}

}  // namespace

TEST(Document, MissingAndDamagedDataFiles) {
  ShownWeek week;
  CCalbookDoc* doc = week.fixture->doc();
  const QString missing = week.env.path("user/Calbook/DATE.DAT");
  EXPECT_TRUE(doc->OnOpenDocument(missing)) << "no file: a new, empty table";
  EXPECT_TRUE(doc->IsTableLoaded());
  EXPECT_EQ(doc->GetTable()->GetRecordCount(), 0);
  EXPECT_EQ(doc->GetTitle(), QStringLiteral("Zizu Vore"));
  // The count is 1 although the table holds no record: a table made because the file is missing
  // already counts as modified.
  EXPECT_EQ(doc->GetModifyCount(), 1);

  // A damaged file: the user learns which file; nothing is written over it; the commands
  // that change events are off.
  const QString damaged = week.env.path("user/Calbook/DAMAGED.DAT");
  WriteCalendar(damaged, {"kept"});
  QByteArray bytes = Bytes(damaged);
  // XOR with a value other than zero is certain to change the byte. The length stays the same, so
  // the damage can be noticed only from the content and not from a short file.
  bytes[bytes.size() - 3] = char(bytes[bytes.size() - 3] ^ 0x5A);
  Write(damaged, bytes);
  {
    testsupport::MessageBoxScript boxes;
    boxes.expect(damaged);
    EXPECT_FALSE(doc->OnOpenDocument(damaged));
  }
  EXPECT_FALSE(doc->IsTableLoaded());
  // After the failed load there is no table to write, so the save must report failure. The byte
  // comparison that follows shows that the damaged file is still there as it was, for someone to
  // recover.
  EXPECT_FALSE(doc->OnSaveDocument(damaged));
  EXPECT_EQ(Bytes(damaged), bytes);
  CCalbookView* view = week.fixture->view();
  for (uint32_t id : {ID_NEW_EVENT, ID_NEW_ITEM, ID_PURGE_EVENTS, ID_CALBOOK_IMPORT, ID_EVENT_EDIT_EVENT})
    EXPECT_FALSE(Enabled(view, id)) << id;
  // A good file again: loaded, saved.
  WriteCalendar(damaged, {"again"});
  // The same document object is used again after the failure, so this also shows that a failed
  // load leaves no lasting state behind: the import command comes back on together with the table.
  EXPECT_TRUE(doc->OnOpenDocument(damaged));
  EXPECT_TRUE(Enabled(view, ID_CALBOOK_IMPORT));
  EXPECT_EQ(Descriptions(doc->GetTable()), QStringList{"again"});
}

TEST(Document, OpenArchiveGoodForeignAndBroken) {
  ShownWeek week;
  CCalbookDoc* doc = week.fixture->doc();
  const QString data = week.env.path("user/Calbook/DATE.DAT");
  WriteCalendar(data, {"mine"});
  // The user's own file is loaded first, because the failing cases below must have something to go
  // back to. Its one event, "mine", tells it apart from the content of the archives.
  ASSERT_TRUE(doc->OnOpenDocument(data));

  // Not an archive.
  const QString foreign = week.env.path("user/Calbook/notes.DBA");
  Write(foreign, "just some text that is not a calendar");
  {
    testsupport::MessageBoxScript boxes;
    boxes.expect(QStringLiteral("is not a Zizu Vore archive file"));
    // The hook is set before the command, since OnOpenArchive does not return until its file
    // dialog has closed. The hook serves one dialog, so it is set again for each open.
    testsupport::onNextModal([&](QWidget* modal) { ChooseFile(modal, foreign); });
    doc->OnOpenArchive();
  }
  EXPECT_FALSE(doc->IsArchive());
  EXPECT_FALSE(week.host.archiveMode);

  // The archive's bytes at its start, a broken body: the user's file comes back.
  const QString broken = week.env.path("user/Calbook/broken.DBA");
  // The length is given because the first byte is zero: built from the bare literal, the array
  // would end before its first character. With the filler the file has 44 bytes.
  Write(broken, QByteArray("\x00\x01\x42\x44", 4) + QByteArray(40, 'x'));
  {
    testsupport::MessageBoxScript boxes;
    // The expected text differs from the foreign file's: there the start of the file already
    // fails, here the start is accepted and the load fails later, so the message names the file
    // instead of calling it no archive.
    boxes.expect(broken);
    testsupport::onNextModal([&](QWidget* modal) { ChooseFile(modal, broken); });
    doc->OnOpenArchive();
  }
  EXPECT_FALSE(doc->IsArchive());
  EXPECT_FALSE(week.host.archiveMode);
  // By this time the document had begun to replace its table, so the events are compared as well
  // as the flags: the user's calendar must be loaded again, not just marked as loaded.
  EXPECT_EQ(Descriptions(doc->GetTable()), QStringList{"mine"});
  EXPECT_TRUE(doc->IsTableLoaded());

  // A good archive: shown, and the program enters archive mode.
  const QString archive = week.env.path("user/Calbook/2023.DBA");
  WriteCalendar(archive, {"old one", "old two"}, true);
  testsupport::onNextModal([&](QWidget* modal) {
    auto* dialog = qobject_cast<QFileDialog*>(modal);
    EXPECT_EQ(dialog->windowTitle(), QStringLiteral("Open Zizu Vore Archive"));
    EXPECT_EQ(QDir::cleanPath(dialog->directory().absolutePath()), QFileInfo(data).absolutePath());
    ChooseFile(modal, archive);
  });
  doc->OnOpenArchive();
  EXPECT_TRUE(doc->IsArchive());
  EXPECT_EQ(doc->GetArchiveFile(), archive);
  EXPECT_TRUE(week.host.archiveMode);
  EXPECT_EQ(week.host.archivePath, archive);
  EXPECT_EQ(Descriptions(doc->GetTable()), (QStringList{"old one", "old two"}));

  // An unchanged archive saves nothing.
  const QByteArray before = Bytes(archive);
  // Without write permission an attempt to write would normally fail, so the true result of the
  // save shows that none was made. The byte comparison covers an account that may write anyway.
  // The permission is given back before the next save, which does have to write.
  QFile::setPermissions(archive, QFileDevice::ReadOwner);
  EXPECT_TRUE(doc->OnSaveDocument(data));
  QFile::setPermissions(archive, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
  EXPECT_EQ(Bytes(archive), before);
  // A changed one purges its deleted records and keeps no changes.
  rectables::CCalBkIterator it(doc->GetTable());
  // The first record is "old one", so after the purge "old two" is the one that must remain in the
  // file.
  CCalBkRecord record(doc->GetTable());
  ASSERT_EQ(it.FindFirst(record), rectables::RT_OK);
  record.SetStatus(rectables::RS_DELETED);
  // The path passed is the user's data file, yet what gets written is the archive that is shown.
  // The checks below read both files: the archive has lost its deleted record and the data file
  // still holds "mine".
  EXPECT_TRUE(doc->OnSaveDocument(data));
  // A second table reads the file from disk, so the check sees what was saved and not what the
  // document holds in memory.
  CCalBkTable reread;
  ASSERT_EQ(reread.OpenFrom(archive), rectables::RT_OK);
  EXPECT_EQ(Descriptions(&reread), QStringList{"old two"});
  // The user's data was saved before the archive replaced it, and is untouched since.
  CCalBkTable mine;
  ASSERT_EQ(mine.OpenFrom(data), rectables::RT_OK);
  EXPECT_EQ(Descriptions(&mine), QStringList{"mine"});
  // Opening the user's file again saves the archive first and leaves it.
  EXPECT_TRUE(doc->OnOpenDocument(data));
  EXPECT_FALSE(doc->IsArchive());
}

TEST(Document, AReadOnlyArchiveIsRefused) {
  // Permission bits do not stop the superuser, so under that account the archive would open
  // normally and the expected message would not appear.
  if (::geteuid() == 0) GTEST_SKIP() << "root opens a read-only file for writing all the same";
  ShownWeek week;
  CCalbookDoc* doc = week.fixture->doc();
  const QString archive = week.env.path("user/Calbook/locked.DBA");
  WriteCalendar(archive, {"old"}, true);
  ::chmod(archive.toLocal8Bit().constData(), 0400);
  testsupport::MessageBoxScript boxes;
  // The refusal uses the same text as a file of another kind: an archive that cannot be opened for
  // writing is not shown read-only, it is turned down.
  boxes.expect(QStringLiteral("is not a Zizu Vore archive file"));
  testsupport::onNextModal([&](QWidget* modal) { ChooseFile(modal, archive); });
  doc->OnOpenArchive();
  EXPECT_FALSE(doc->IsArchive());
}

TEST(Document, RevertGoesBackToTheSavedFile) {
  ShownWeek week;
  CCalbookDoc* doc = week.fixture->doc();
  const QString data = week.env.path("user/Calbook/DATE.DAT");
  WriteCalendar(data, {"saved"});
  ASSERT_TRUE(doc->OnOpenDocument(data));
  // This event exists only in memory, as nothing saves between here and the revert. It is the
  // difference that shows whether the table was read from the file again.
  week.Add("unsaved", makeLocal(2024, 3, 12, 15), makeLocal(2024, 3, 12, 16));
  {
    testsupport::MessageBoxScript boxes;
    // Cancel is answered first, while the unsaved event is still there to lose. The script sits in
    // its own block so that it has ended before the second one, with the OK answer, begins.
    boxes.expect(QStringLiteral("Revert to the previously saved Zizu Vore file?"), platform::IDCANCEL);
    doc->OnRevert();
  }
  EXPECT_EQ(Descriptions(doc->GetTable()), (QStringList{"saved", "unsaved"}));
  testsupport::MessageBoxScript boxes;
  boxes.expect(QStringLiteral("Revert"), platform::IDOK);
  doc->OnRevert();
  EXPECT_EQ(Descriptions(doc->GetTable()), QStringList{"saved"});
}

TEST(Document, ExportAndImportOfAnArchive) {
  ShownWeek week;
  week.host.options.SetShowingPrivate(0);
  CCalbookDoc* doc = week.fixture->doc();
  const QString data = week.env.path("user/Calbook/DATE.DAT");
  // No file exists at this path, so the document starts with an empty table and the four events
  // added below are its whole content.
  ASSERT_TRUE(doc->OnOpenDocument(data));
  week.Add("public", makeLocal(2024, 3, 12, 9), makeLocal(2024, 3, 12, 10));
  // Two of the four events must stay out of the export: this one because private records are
  // hidden, the next because its archive bit is set. That leaves "public" and "series".
  week.Add("secret", makeLocal(2024, 3, 12, 11), makeLocal(2024, 3, 12, 12))->SetPrivate(1);
  week.Add("archived", makeLocal(2024, 3, 12, 13), makeLocal(2024, 3, 12, 14))->SetArchiveBit(1);
  auto series = week.Add("series", makeLocal(2024, 3, 12, 15), makeLocal(2024, 3, 12, 16));
  // 12 March 2024 is a Tuesday, which is weekday 2 when Sunday is 0, so the series' weekday agrees
  // with its start.
  series->SetRepDaily(rectables::CDayName(2, 1, rectables::maxDate(), 1));

  // Hidden private records: the warning comes first; Cancel there writes nothing.
  const QString folder = week.env.path("out.d/x").chopped(2);
  testsupport::onNextModal([](QWidget* modal) { Cancel(modal); });
  doc->OnExport();
  EXPECT_FALSE(QFile::exists(folder + "/export.dba"));

  // Export: a name without a dot in a folder whose name has one gets ".dba".
  testsupport::onNextModal([&](QWidget* modal) {
    // The hook for the file dialog is set inside the hook for the warning, before OK is clicked
    // there. Set side by side beforehand, the two would not be tied to the order in which the
    // dialogs appear.
    testsupport::onNextModal([&](QWidget* files) {
      auto* dialog = qobject_cast<CExpFileDialog*>(files);
      ASSERT_NE(dialog, nullptr);
      dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"))->setText(folder + "/export");
      // The dialog's own OK button is clicked instead of calling accept by name, so the name
      // passes through the same steps as a person's click, including the added ".dba".
      QTest::mouseClick(platform::findControl<QPushButton>(dialog, platform::IDOK), Qt::LeftButton);
    });
    QTest::mouseClick(static_cast<platform::Dialog*>(modal)->item<QPushButton>(platform::IDOK),
                      Qt::LeftButton);
  });
  {
    testsupport::MessageBoxScript boxes;
    boxes.expect(QStringLiteral("Export complete."));
    doc->OnExport();
  }
  const QString exported = folder + "/export.dba";
  ASSERT_TRUE(QFile::exists(exported));
  CCalBkTable out;
  ASSERT_EQ(out.OpenFrom(exported), rectables::RT_OK);
  EXPECT_EQ(Descriptions(&out), (QStringList{"public", "series"}));

  // Import into another calendar: the records arrive as added, the views hear of it.
  CCalbookDoc other;
  // The second calendar starts empty, so its content after the import is exactly what the archive
  // delivered.
  ASSERT_TRUE(other.OpenTable(week.env.path("other/DATE.DAT")));
  testsupport::onNextModal([&](QWidget* modal) { ChooseFile(modal, exported); });
  {
    testsupport::MessageBoxScript boxes;
    boxes.expect(QStringLiteral("2 Record(s) Imported."));
    other.OnImport();
  }
  EXPECT_EQ(Descriptions(other.GetTable()), (QStringList{"public", "series"}));
  CCalBkRecord first(other.GetTable());
  rectables::CCalBkIterator it(other.GetTable());
  ASSERT_EQ(it.FindFirst(first), rectables::RT_OK);
  EXPECT_EQ(first.GetStatus(), rectables::RS_ADDED);
  EXPECT_EQ(first.GetRecordId(), 0u);

  // Importing into the shown calendar refreshes the pane (hint 102).
  week.pane()->calls.clear();
  testsupport::onNextModal([&](QWidget* modal) { ChooseFile(modal, exported); });
  {
    testsupport::MessageBoxScript boxes;
    boxes.expect(QStringLiteral("2 Record(s) Imported."));
    doc->OnImport();
  }
  EXPECT_EQ(week.pane()->calls.back(), QStringLiteral("RefreshPane(0,0,0)"));
  // The four events from the start plus the two imported ones. An import does not look for equal
  // records: "public" and "series" are now in the table twice.
  EXPECT_EQ(doc->GetTable()->GetRecordCount(), 6);
}

namespace {

// Hears the document's hints.
class HintRecorder : public platform::DocumentView {
 public:
  // Keeps only the hint numbers, in the order they arrive, so a test can check that an expected
  // hint came and also that no other did.
  void OnUpdate(platform::DocumentView*, platform::LPARAM hint, platform::HintObject*) override {
    hints.push_back(static_cast<int>(hint));
  }
  std::vector<int> hints;
};

// A calendar that holds at most `room` records.
class SmallTable : public CCalBkTable {
 public:
  explicit SmallTable(int room) : m_nRoom(room) {}
  // The count is checked before the base class is called, so a refused append leaves the table as
  // it was. With room for 2, the third append finds 2 records and gets RT_ERR_TABLE_FULL.
  long AppendBlankRecord(rectables::CBaseRecord& record) override {
    if (GetRecordCount() >= m_nRoom) return rectables::RT_ERR_TABLE_FULL;
    return CCalBkTable::AppendBlankRecord(record);
  }

 private:
  int m_nRoom;
};

class SmallDoc : public CCalbookDoc {
 public:
  explicit SmallDoc(int room) : m_nRoom(room) {}

 protected:
  // The document gets its table from this factory, so OpenTable and the import work on the limited
  // table without knowing about it.
  std::unique_ptr<CCalBkTable> NewTable() const override { return std::make_unique<SmallTable>(m_nRoom); }

 private:
  int m_nRoom;
};

}  // namespace

TEST(Document, ImportRefusesATemplateTypeAndStopsWhenTheTableIsFull) {
  ShownWeek week;
  const QString archive = week.env.path("in/three.dba");
  WriteCalendar(archive, {"one", "two", "three"}, true);

  // A template of the desktop's folder lists a type the calendar cannot import: the user
  // is told, and the dialog comes back for another choice.
  const QString root = orvocmn::desktopRoot();
  QDir().mkpath(root);
  // The template has to be in the folder before the import dialog is opened, because the extra
  // file type it describes must be offered there.
  Write(root + "/month.tpd", "CSV,Calendar sheet (*.csv)|*.csv|\n");
  const QString sheet = week.env.path("in/month.csv");
  Write(sheet, "a,b\n");
  CCalbookDoc doc;
  ASSERT_TRUE(doc.OpenTable(week.env.path("other/DATE.DAT")));
  int dialogs = 0;
  // Becomes null by itself when the dialog is destroyed. The timer tests it before using the
  // dialog, as a tick may come after the command has ended.
  QPointer<QWidget> shown;
  QTimer reopened;  // the same dialog, shown again after the message
  reopened.setInterval(10);
  QObject::connect(&reopened, &QTimer::timeout, [&] {
    // While the message box is up the dialog is hidden, and the timer simply tries again 10 ms
    // later. Once the dialog is visible again, the timer is stopped before the reject, so the
    // second showing is counted once.
    if (!shown || !shown->isVisible()) return;
    reopened.stop();
    ++dialogs;
    static_cast<QFileDialog*>(shown.data())->reject();
  });
  // This hook sees the first showing only. The second is the same widget made visible again, which
  // is why the timer has to watch for it.
  testsupport::onNextModal([&](QWidget* modal) {
    ++dialogs;
    shown = modal;
    ChooseFile(modal, sheet);
    // Started only after the choice is made. ChooseFile runs the event loop while it waits, and a
    // tick during that wait would find the dialog still visible from its first showing and reject
    // it.
    reopened.start();
  });
  {
    testsupport::MessageBoxScript boxes;
    boxes.expect(
        QStringLiteral("Unable to import '%1' in the selected format.").arg(QDir::toNativeSeparators(sheet)));
    doc.OnImport();
  }
  // One showing with the unsuitable file and one after the message. A count of 1 would mean that
  // the command gave up after the error.
  EXPECT_EQ(dialogs, 2);
  EXPECT_EQ(doc.GetTable()->GetRecordCount(), 0);

  // Room for two of the three: the two stay, the user learns the table is full and how
  // many came in, the views hear of it, and the command ends (no dialog again).
  SmallDoc small(2);
  HintRecorder views;
  // The recorder is added before the table is opened, so the comparison below also shows that
  // opening it sends this view no hint.
  small.AddView(&views);
  ASSERT_TRUE(small.OpenTable(week.env.path("small/DATE.DAT")));
  testsupport::onNextModal([&](QWidget* modal) { ChooseFile(modal, archive); });
  {
    testsupport::MessageBoxScript boxes;
    // The boxes are expected in this order: first the reason for stopping, then the count of what
    // had come in by then.
    boxes.expect(TransferString(IDS_TABLE_FULL));
    boxes.expect(QStringLiteral("2 Record(s) Imported."));
    small.OnImport();
  }
  EXPECT_EQ(Descriptions(small.GetTable()), (QStringList{"one", "two"}));
  // Exactly one hint for the whole import, not one for each record, and it is sent although the
  // import stopped early.
  EXPECT_EQ(views.hints, std::vector<int>{kHintImported});
  // The recorder is declared after the document and so is destroyed before it. Left in the list,
  // it would leave the document with a pointer to a dead view.
  small.RemoveView(&views);

  // An archive whose records are all archived adds none, and says so.
  const QString old = week.env.path("in/old.dba");
  {
    CCalBkTable table;
    CCalBkRecord record(&table);
    table.AppendBlankRecord(record);
    record.SetDescription(QStringLiteral("archived"));
    record.SetStartTime(makeLocal(2024, 3, 12, 9));
    record.SetEndTime(makeLocal(2024, 3, 12, 10));
    record.SetArchiveBit(1);
    QString message;
    ASSERT_EQ(table.ExportTo(old, message), rectables::RT_OK);
  }
  testsupport::onNextModal([&](QWidget* modal) { ChooseFile(modal, old); });
  {
    testsupport::MessageBoxScript boxes;
    boxes.expect(QStringLiteral("0 Record(s) Imported."));
    // This document still has the empty table from the first part of the test, where nothing was
    // imported, so a count of 0 afterwards shows that the archived record was not added.
    doc.OnImport();
  }
  EXPECT_EQ(doc.GetTable()->GetRecordCount(), 0);
}

TEST(View, StateHintsAndMessages) {
  ShownWeek week;
  CCalbookView* view = week.fixture->view();
  CCalbookDoc* doc = week.fixture->doc();
  // Hint 101 stores the pane and the to-do category as "%d %d".
  doc->UpdateAllViews(nullptr, 101);
  EXPECT_EQ(doc->GetTable()->GetTableString(), QStringLiteral("101 16"));

  // A new view takes the stored pane and category; a view with a pane keeps its pane.
  struct StateCase {
    const char* text;
    int paneId;
    int category;
  };
  // The two numbers are judged separately. Unreadable text gives no pane (-1) and category 16;
  // "101 99" keeps its pane while the category falls back to 16. The id 150 is taken over as it
  // stands, and only the switch to it shows whether there is a pane.
  const StateCase cases[] = {
      {"102 5", 102, 5}, {"100 16", 100, 16}, {"garbage", -1, 16}, {"101 99", 101, 16}, {"150 3", 150, 3},
  };
  for (const StateCase& c : cases) {
    doc->GetTable()->SetTableString(QString::fromLatin1(c.text));
    // A new view is made for each text, because a view that already has a pane would keep it and
    // ignore the stored one.
    CCalbookView fresh;
    doc->AddView(&fresh);
    fresh.OnInitialUpdate();
    EXPECT_EQ(fresh.CurrentPaneId(), c.paneId) << c.text;
    EXPECT_EQ(fresh.ToDoCategory(), c.category) << c.text;
    if (c.paneId != -1) {
      fresh.SwitchPane(c.paneId);
      if (c.paneId != kDayPaneId) {
        // The expectation is worked out from the id: up to kMonthPaneId the switch must create a
        // pane, above it the view must be left without one.
        EXPECT_EQ(fresh.CurrentPane() != nullptr, c.paneId <= kMonthPaneId) << c.text;
      }
    }
    // The view lives only for this round of the loop, so it has to leave the document's list
    // before it is destroyed.
    doc->RemoveView(&fresh);
  }
  doc->GetTable()->SetTableString(QStringLiteral("102 5"));
  view->OnInitialUpdate();
  // The stored text names pane 102, but this view already shows the Week pane and stays with it.
  // The category has no such protection: it changes to 5.
  EXPECT_EQ(view->CurrentPaneId(), kWeekPaneId);
  EXPECT_EQ(view->ToDoCategory(), 5);

  // 0xBEBF: lParam 1 changes the flag without refreshing the pane.
  week.pane()->calls.clear();
  // The flag is the reverse of wParam: 0 hides the private events, 1 shows them. With lParam 0, as
  // in the second message, the pane is refreshed as well.
  platform::SendMessage(view, 0xBEBF, 0, 1);
  EXPECT_EQ(week.pane()->m_bHidePrivate, 1);
  EXPECT_TRUE(week.pane()->calls.empty());
  platform::SendMessage(view, 0xBEBF, 1, 0);
  EXPECT_EQ(week.pane()->m_bHidePrivate, 0);
  EXPECT_EQ(week.pane()->calls, std::vector<QString>{"RefreshPane(0,1,0)"});

  // 0xBEC1: the data path.
  const QString path = QStringLiteral("/some/where/DATE.DAT");
  platform::SendMessage(view, WM_DESK_DATAPATH, 0, reinterpret_cast<platform::LPARAM>(&path));
  EXPECT_EQ(doc->m_strDataPath, path);
  // A null pointer must leave the stored path alone and not clear it.
  platform::SendMessage(view, WM_DESK_DATAPATH, 0, 0);
  EXPECT_EQ(doc->m_strDataPath, path);

  // The folder's tabs; a tab without a pane leaves the view without one.
  auto* folder = dynamic_cast<CFolderControl*>(view->Folder());
  ASSERT_NE(folder, nullptr);
  ASSERT_EQ(folder->Tabs().size(), 3u);
  EXPECT_EQ(folder->Tabs()[1]->Text(), QStringLiteral("&Week"));
  EXPECT_EQ(folder->Side(), CFolderControl::kRight);
  ASSERT_TRUE(folder->TabFont().has_value());
  EXPECT_EQ(folder->TabFont()->family(), QStringLiteral("MS San Serif"));
  // The folder posts the choice; the view makes the pane when it arrives.
  platform::ExecuteCommand(view, ID_VIEW_MONTH);
  QCoreApplication::sendPostedEvents();
  EXPECT_EQ(view->CurrentPaneId(), kMonthPaneId);
  EXPECT_NE(dynamic_cast<CMonthPane*>(view->CurrentPane()), nullptr);
  platform::ExecuteCommand(view, ID_VIEW_WEEK);
  QCoreApplication::sendPostedEvents();
  ASSERT_NE(dynamic_cast<calbook::testkit::TestWeekPane*>(view->CurrentPane()), nullptr);

  // 0xBEC6: the week settings are read again and the pane made again.
  week.host.options.SetWorkWeekBegins(0);
  week.host.options.SetWorkDayBegins(9);
  // A QPointer turns null when its object is destroyed. Comparing addresses would not do, since
  // the new pane could be given the memory of the old one.
  QPointer<CCalbookPane> before = view->CurrentPane();
  platform::SendMessage(view, WM_DESK_OPTIONSCHANGED);
  // The options were changed in the host before the message, but the week settings are separate
  // values that follow only when the message makes the view read the options again.
  EXPECT_EQ(calbook::WeekStart(), 0);
  EXPECT_EQ(calbook::DayStart(), 9);
  EXPECT_TRUE(before.isNull()) << "the pane is made again";
  EXPECT_NE(view->CurrentPane(), nullptr);
}

TEST(View, AClockChangeAndTodayGoToToday) {
  ShownWeek week;
  CCalbookView* view = week.fixture->view();
  const TimeValue before = platform::currentTime();
  const platform::LocalParts today = platform::splitLocal(before);
  // Numbers are put in without leading zeros, as the pane records them: 5 March 2024 becomes
  // "2024-3-5".
  const QString date = QStringLiteral("%1-%2-%3").arg(today.year).arg(today.month).arg(today.day);

  // The clock was changed: the pane hears the picker's selection of today and refreshes.
  week.pane()->calls.clear();
  platform::SendMessage(view, platform::WM_TIMECHANGE);
  // The whole list is compared, so the order counts: the selection arrives first and one refresh
  // follows it.
  EXPECT_EQ(week.pane()->calls,
            (std::vector<QString>{"DateSelected(" + date + ")", QStringLiteral("RefreshPane(1,1,1)")}));

  // A double click on a tab (0x1D65): the Week pane goes to today, the view's date is now.
  view->SetCurrentDate(makeLocal(2024, 3, 12));
  week.pane()->calls.clear();
  platform::SendMessage(view, WM_FOLDER_TODAY);
  // Here the pane is told to go to the date and nothing else: neither a selection nor a refresh is
  // recorded, unlike after the clock change.
  EXPECT_EQ(week.pane()->calls, std::vector<QString>{"GoToDate(" + date + ")"});
  // Both sides are cut to midnight because the view's date carries the present time of day, which
  // has moved on since it was taken above.
  EXPECT_EQ(platform::localMidnight(view->CurrentDate()), platform::localMidnight(before));
}

TEST(View, ActivationRunsTheTimerAndMergesTheMenus) {
  ShownWeek week;
  modulehost::HostFrame frame;
  CCalbookView* view = week.fixture->view();
  frame.addView(view);
  frame.SetActiveView(view);
  EXPECT_TRUE(view->TimerRunning());
  // The menus are found by position, so the numbers here and below depend on the frame's own menu
  // layout and change with it.
  QMenu* file = frame.subMenu(0);
  QMenu* edit = frame.subMenu(1);
  QMenu* tools = frame.subMenu(3);
  EXPECT_EQ(platform::FrameWindow::commandIdOf(file->actions()[4]), ID_CALBOOK_IMPORT);
  EXPECT_EQ(platform::FrameWindow::commandIdOf(file->actions()[5]), ID_CALBOOK_EXPORT);
  EXPECT_TRUE(file->actions()[6]->isSeparator());
  EXPECT_EQ(platform::FrameWindow::commandIdOf(edit->actions()[8]), ID_NEW_EVENT);
  EXPECT_EQ(platform::FrameWindow::commandIdOf(edit->actions()[10]), ID_DELETE_EVENT);
  EXPECT_EQ(platform::FrameWindow::commandIdOf(tools->actions()[3]), ID_PURGE_EVENTS);
  // Taken while the view's items are in the menu. Leaving the view must remove three of them:
  // import, export and the separator after them.
  const int fileItems = file->actions().size();
  frame.SetActiveView(nullptr);
  EXPECT_FALSE(view->TimerRunning());
  EXPECT_EQ(file->actions().size(), fileItems - 3);
  EXPECT_EQ(frame.commandPosition(edit, ID_NEW_EVENT), -1);
  EXPECT_EQ(frame.commandPosition(tools, ID_PURGE_EVENTS), -1);
  // A second activation shows that the first one was undone properly and that the timer can be
  // started again.
  frame.SetActiveView(view);
  EXPECT_TRUE(view->TimerRunning());
  frame.SetActiveView(nullptr);
  // The view goes back to the window that owns it before the frame goes.
  view->setParent(week.fixture->window());
}

TEST(View, PurgeWithAgeIndexThree) {
  ShownWeek week;
  calbook::testkit::DialogScope dialogs;
  // This option is what the dialog is opened with: the first answer below finds the archive box
  // already checked, then clears it.
  week.host.options.SetAutoArchive(1);
  const TimeValue today = platform::localMidnight(platform::currentTime());
  TimeValue cutoffDay = today;
  IncrDate(cutoffDay, -28);
  // Gives an hour on a day counted from the cutoff day. The date is taken apart and built again
  // with the hour, so 22 means 22 on the clock even when the time zone changed its offset in
  // between.
  auto day = [&](int offset, int hour) {
    TimeValue d = cutoffDay;
    IncrDate(d, offset);
    const platform::LocalParts p = platform::splitLocal(d);
    return makeLocal(p.year, p.month, p.day, hour);
  };
  // These two events lie two hours apart, 23:00 on the cutoff day to 1:00 on the next, and enclose
  // the limit: the whole of the 28th day back still belongs to the purge, and the day after it
  // does not.
  auto onCutoff = week.Add("on the day", day(0, 22), day(0, 23));
  auto after = week.Add("a day later", day(1, 1), day(1, 2));
  // A series is judged by its last day and not by its first occurrence. This one ended ten days
  // before the cutoff. The open one below starts equally early but runs on, so it must stay.
  auto ended = week.Add("ended series", day(-40, 8), day(-40, 9));
  ended->SetRepDaily(rectables::CDayName(platform::splitLocal(day(-40, 8)).weekday, 1, day(-10, 0), 0));
  auto open = week.Add("open series", day(-40, 7), day(-40, 8));
  open->SetRepDaily(
      rectables::CDayName(platform::splitLocal(day(-40, 7)).weekday, 1, rectables::maxDate(), 0));
  // Stands in for the person at the dialog: it checks the values the dialog is opened with, fills
  // in the choice and returns true so that the purge goes ahead. Answers must be queued before the
  // command runs.
  dialogs->purgeAnswers.push_back([](int archive, int archiveOpen, calbook::PurgeDialogResult& r) {
    EXPECT_EQ(archive, 1);
    EXPECT_EQ(archiveOpen, 0);
    r.archive = 0;
    r.ageIndex = 3;
    return true;
  });
  platform::ExecuteCommand(week.fixture->view(), ID_PURGE_EVENTS);
  EXPECT_TRUE(onCutoff->IsDeleted());
  EXPECT_FALSE(after->IsDeleted());
  EXPECT_TRUE(ended->IsDeleted());
  EXPECT_FALSE(open->IsDeleted()) << "a daily series without an end is never purged";
  EXPECT_EQ(week.pane()->calls.back(), QStringLiteral("ReloadPaneEvents"));

  // With the archive box checked the events are marked for archiving instead.
  auto second = week.Add("archive me", day(-3, 9), day(-3, 10));
  dialogs->purgeAnswers.push_back([](int, int, calbook::PurgeDialogResult& r) {
    r.archive = 1;
    r.ageIndex = 3;
    return true;
  });
  platform::ExecuteCommand(week.fixture->view(), ID_PURGE_EVENTS);
  // Archiving and deleting exclude each other here: the archived event keeps its place in the
  // table and is only marked.
  EXPECT_TRUE(second->IsArchived());
  EXPECT_FALSE(second->IsDeleted());
}

TEST(View, UpdateRulesAsATable) {
  ShownWeek week;
  CCalbookView* view = week.fixture->view();
  CEventGrid* grid = week.grid();
  auto only = week.Add("private only", makeLocal(2024, 3, 12, 9), makeLocal(2024, 3, 12, 10));
  only->SetPrivate(1);
  // The private flag was set after the event was added, so the grid is loaded again before its
  // items are looked up.
  week.Reload();
  struct Rule {
    const char* state;
    std::function<void()> setUp;
    uint32_t id;
    bool enabled;
  };
  // The item is looked up anew for each use instead of being kept, so a grid that has rebuilt its
  // items does not leave a stale pointer. Items without a record are passed over, and null means
  // the event is not in the grid.
  auto box = [&]() -> CEventItem* {
    for (const auto& item : grid->Items())
      if (item->Record() && item->Record()->IsSameRecord(*only)) return item.get();
    return nullptr;
  };
  auto select = [&] { grid->SelectEvent(box(), CEventGrid::kSelect | CEventGrid::kRepaint); };
  auto edit = [&](const QString& text, bool selectAll) {
    grid->SelectEvent(box(), CEventGrid::kSelect | CEventGrid::kStartEdit);
    grid->Editor()->SetWindowText(text);
    if (selectAll) grid->Editor()->SelectAll();
  };
  // Closes an edit that may still be open, so the row is checked with neither an editor nor a
  // selection.
  auto none = [&] { grid->CommitEdit(true); };
  // The rows run in this order, and the show-private option set by the export rows stays in force
  // for those after them. Export needs at least one record it may write, so with a single private
  // event it depends on that option alone.
  const Rule rules[] = {
      {"always", none, ID_EDIT_CATEGORIES, false},
      {"always", none, ID_CALBOOK_IMPORT, true},
      {"only a private record, private shown", [&] { week.host.options.SetShowingPrivate(1); },
       ID_CALBOOK_EXPORT, true},
      {"only a private record, private hidden", [&] { week.host.options.SetShowingPrivate(0); },
       ID_CALBOOK_EXPORT, false},
      {"no selection", none, ID_DELETE_EVENT, false},
      {"no selection", none, ID_EVENT_EDIT_EVENT, false},
      {"no selection", none, ID_EDIT_DELETE, false},
      {"no selection", none, platform::ID_EDIT_UNDO, false},
      {"a selected event", select, ID_DELETE_EVENT, true},
      {"a selected event", select, ID_EVENT_EDIT_EVENT, true},
      {"a selected event", select, ID_EDIT_DELETE, true},
      {"a selected event", select, platform::ID_EDIT_CUT, true},
      {"editing, all selected", [&] { edit("text", true); }, platform::ID_EDIT_CUT, true},
      {"editing, all selected", [&] { edit("text", true); }, platform::ID_EDIT_COPY, true},
      {"editing, all selected", [&] { edit("text", true); }, ID_EDIT_SELECT_ALL, true},
      {"editing, all selected", [&] { edit("text", true); }, ID_EDIT_DELETE, true},
      {"editing an empty text", [&] { edit("", false); }, ID_EDIT_DELETE, false},
      {"editing an empty text", [&] { edit("", false); }, ID_EDIT_SELECT_ALL, false},
      {"editing, nothing selected", [&] { edit("text", false); }, platform::ID_EDIT_COPY, false},
  };
  for (const Rule& rule : rules) {
    rule.setUp();
    EXPECT_EQ(Enabled(view, rule.id), rule.enabled) << rule.state << " " << rule.id;
    // The record's own description is put back before the edit is ended, so the trial text, or the
    // empty one, cannot end up in the event that the later rows still use.
    if (grid->Editor()->IsActive()) grid->Editor()->SetWindowText(only->GetDescription());
    grid->CancelEdit(true);
    // Without this the selection would carry over, and the next row would not start from the state
    // its text describes.
    grid->SelectEvent(nullptr, CEventGrid::kRepaint);
  }
  // The status bar's date indicator shows today.
  platform::CommandUI ui(ID_INDICATOR_DATE);
  view->OnCmdMsg(ID_INDICATOR_DATE, platform::CmdMsg::Update, &ui);
  EXPECT_EQ(ui.text().value_or(QString()), CIntlTime(platform::currentTime()).FormatDate(SHORT_DATE));
}

// File > Import and File > Export of the expense module in the test host, with the
// import and export module's dialogs driven for real.
#include <QApplication>
#include <QComboBox>
#include <QFile>
#include <QFileDialog>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QTimer>

#include "rectables/category.h"
#include "testsupport/modal.h"
#include "transfermod/expfiledialog.h"
#include "transfermod/expflds.h"
#include "transfermod/impflds.h"
#include "transfermod/progressdlg.h"
#include "viewtest.h"

namespace {

using expbooktest::day;
using V = CExpenseView;

// Runs the import and export commands with their real dialogs and checks the written files, the
// table and the rows of the list. Handlers are queued with onNextModal before the command starts,
// and where one dialog leads to another, the handler for the second is queued inside the first
// before that one is accepted. chooseFile fills in the file dialog, press clicks a button by its
// id, and Showings steps through a dialog that comes back after a refusal. Archives to import are
// built by writeArchive from a separate table with its own category numbers.
void chooseFile(QWidget* modal, const QString& path, int filter = -1) {
  auto* dialog = qobject_cast<QFileDialog*>(modal);
  ASSERT_NE(dialog, nullptr);
  // A negative filter leaves the dialog's own choice of file type as it is.
  if (filter >= 0) dialog->selectNameFilter(dialog->nameFilters().value(filter));
  // This is the object name of the name field in Qt's own file dialog. A native dialog has no such
  // child, and the ASSERT below then ends the step.
  auto* name = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
  ASSERT_NE(name, nullptr);
  name->setText(path);
  // The dialog must have taken the typed path over as its selection before it is accepted.
  ASSERT_TRUE(QTest::qWaitFor([&] { return dialog->selectedFiles().value(0) == path; }));
  // accept is protected in QFileDialog, so it is called by name through the meta object.
  QMetaObject::invokeMethod(dialog, "accept");
}

// Drives a dialog that the command shows again after each step: step n runs at its n-th
// showing (the first at once).
class Showings : public QObject {
 public:
  // The dialog becomes the parent and deletes this object, which is why callers use a bare new. It
  // is already on screen at this point, so the first step runs from here and not from a Show
  // event.
  Showings(QWidget* dialog, std::vector<std::function<void(QWidget*)>> steps)
      : QObject(dialog), dialog_(dialog), steps_(std::move(steps)) {
    dialog->installEventFilter(this);
    next();
  }

 protected:
  bool eventFilter(QObject*, QEvent* event) override {
    // The Show event arrives while the dialog is still being shown, so the step waits for the
    // event loop. With this as the context, the timer is dropped if the object is destroyed first.
    if (event->type() == QEvent::Show) QTimer::singleShot(0, this, [this] { next(); });
    return false;
  }

 private:
  void next() {
    // The counter moves on before the step is called, so a showing caused by the step itself gets
    // the next one. Showings beyond the last step do nothing.
    if (step_ < steps_.size()) steps_[step_++](dialog_);
  }
  QWidget* dialog_;
  std::vector<std::function<void(QWidget*)>> steps_;
  size_t step_ = 0;
};

void press(QWidget* dialog, int id) {
  auto* button = platform::findControl<QPushButton>(dialog, id);
  ASSERT_NE(button, nullptr);
  QTest::mouseClick(button, Qt::LeftButton);
}

class ImportExportTest : public expbooktest::ViewFixture {
 protected:
  // Private records are shown unless a test says otherwise, so the option is set after the
  // fixture's own setup.
  void SetUp() override {
    ViewFixture::SetUp();
    host.options.SetShowingPrivate(1);
  }
  rectables::CExpenseTable* table() const { return doc->GetExpenseTable(); }
  // Asks the view for the command's state by an update message; if no handler sets one, the
  // command counts as off.
  bool exportEnabled() {
    platform::CommandUI ui(ID_EXP_EXPORT);
    view->OnCmdMsg(ID_EXP_EXPORT, platform::CmdMsg::Update, &ui);
    return ui.enabled().value_or(false);
  }
  // Export through the export file dialog: the file name, the type's row, and the range.
  void exportTo(const QString& path, int filter, bool selectedOnly, std::function<void(QWidget*)> next = {}) {
    // The handler copies its values, as it may open further dialogs. The field dialog's handler is
    // queued before chooseFile accepts, because accepting is what brings that dialog up.
    testsupport::onNextModal([=](QWidget* modal) {
      auto* dialog = qobject_cast<CExpFileDialog*>(modal);
      ASSERT_NE(dialog, nullptr);
      if (selectedOnly) platform::findControl<QRadioButton>(dialog, CExpFileDialog::kSelectedId)->click();
      if (next) testsupport::onNextModal(next);
      chooseFile(dialog, path, filter);
    });
    platform::ExecuteCommand(view, ID_EXP_EXPORT);
    QApplication::processEvents();
  }
  // An archive of its own: categories "Paris" (1) and "Rome" (2), and records.
  QString writeArchive(const QString& name, const std::vector<expbooktest::Expense>& expenses,
                       std::function<void(rectables::CExpenseRecord&, int)> touch = {}) {
    rectables::CExpenseTable archive;
    archive.InitializeStrings();
    archive.GetCategoryManager()->Add(new rectables::CCategory(1, 0, "Paris"));
    archive.GetCategoryManager()->Add(new rectables::CCategory(2, 0, "Rome"));
    int i = 0;
    // The index i counts expenses and not successful additions, so touch gets the position in the
    // caller's list.
    for (const auto& e : expenses) {
      auto record = expbooktest::add(archive, e);
      if (record && touch) touch(*record, i);
      ++i;
    }
    const QString path = env.path(name);
    QString message;
    // EXPECT is used because ASSERT returns without a value, which a function returning a QString
    // can't do.
    EXPECT_EQ(archive.ExportTo(path, message), 0) << message.toStdString();
    return path;
  }
  void show(const QString& category) {
    // As with a user's choice, activated has to be emitted by hand; setting the index alone does
    // not emit it.
    auto* combo = control<QComboBox>(V::IDC_SHOW_CATEGORY);
    combo->setCurrentIndex(combo->findText(category));
    emit combo->activated(combo->currentIndex());
  }
  QStringList categoriesOf(rectables::CExpenseTable& t) {
    QStringList out;
    rectables::CExpenseRecord r(&t, 1);
    rectables::CExpenseIterator it(&t);
    for (long rc = it.FindFirst(r, 0); rc == 0; rc = it.FindNext(r, 0)) {
      // Reset for each record, so that a category number without a category gives "?" and not the
      // name found before.
      rectables::CCategory* c = nullptr;
      t.GetCategoryManager()->FindIndex(r.GetCategoryId(), c);
      out << r.GetVendor() + "@" + (c ? c->GetName() : QString("?"));
    }
    return out;
  }
};

TEST(ArchiveExportPath, OnlyTheFilesOwnExtensionBecomesExa) {
  const struct {
    const char* in;
    const char* out;
  } cases[] = {
      {"/tmp/trip", "/tmp/trip.exa"},
      {"/tmp/trip.csv", "/tmp/trip.exa"},
      {"/tmp/trip.", "/tmp/trip.exa"},
      {"/tmp/a/my.docs/trip", "/tmp/a/my.docs/trip.exa"},
      {"/tmp/a/my.docs/trip.EXA", "/tmp/a/my.docs/trip.exa"},
  };
  // The dot in "my.docs" belongs to the folder and stays. A trailing dot counts as an empty
  // extension, so "trip." becomes "trip.exa", and ".EXA" is replaced by the lower-case form.
  for (const auto& c : cases) EXPECT_EQ(CExpenseDoc::ArchiveExportPath(c.in), c.out) << c.in;
}

TEST_F(ImportExportTest, AnArchiveExportLeavesOutDeletedArchivedAndHiddenPrivateRecords) {
  // One record is exported in any case; each of the others has one reason to be left out.
  open({{.date = day(2024, 3, 5), .vendor = "public"},
        {.date = day(2024, 3, 6), .vendor = "secret", .isPrivate = true},
        {.date = day(2024, 3, 7), .vendor = "deleted"},
        {.date = day(2024, 3, 8), .vendor = "archived"}});
  {
    rectables::CExpenseRecord r(table(), 1);
    rectables::CExpenseIterator it(table());
    for (long rc = it.FindFirst(r, 0); rc == 0; rc = it.FindNext(r, 0)) {
      if (r.GetVendor() == "deleted") r.SetStatus(rectables::RS_DELETED);
      if (r.GetVendor() == "archived") r.SetArchiveBit(1);
    }
  }
  const QString folder = env.path("my.docs");
  ASSERT_TRUE(QDir().mkpath(folder));

  // Private records shown: they go into the archive; a name without extension gets ".exa".
  host.options.SetShowingPrivate(1);
  {
    testsupport::MessageBoxScript boxes;
    boxes.expect("Export complete.");
    // Filter 0 is the archive type. The range is the whole table, so only the state of each record
    // decides.
    exportTo(folder + "/trip", 0, false);
  }
  rectables::CExpenseTable out;
  ASSERT_EQ(out.OpenFrom(folder + "/trip.exa"), 0);
  EXPECT_EQ(expbooktest::vendors(out), (QStringList{"public", "secret"}));

  // Hidden: the warning first (Cancel there ends the export), then an archive without them.
  host.options.SetShowingPrivate(0);
  // No file dialog handler and no message box script are set up for this run, as Cancel has to end
  // the command here.
  testsupport::onNextModal([](QWidget* modal) {
    ASSERT_NE(dynamic_cast<CExportNonPrivateDlg*>(modal), nullptr);
    press(modal, platform::IDCANCEL);
  });
  platform::ExecuteCommand(view, ID_EXP_EXPORT);
  testsupport::onNextModal([&](QWidget* modal) {
    ASSERT_NE(dynamic_cast<CExportNonPrivateDlg*>(modal), nullptr);
    // Queued before OK is pressed, because the file dialog follows the warning within the same
    // command.
    testsupport::onNextModal([&](QWidget* files) { chooseFile(files, folder + "/hidden.csv", 0); });
    press(modal, platform::IDOK);
  });
  {
    testsupport::MessageBoxScript boxes;
    boxes.expect("Export complete.");
    platform::ExecuteCommand(view, ID_EXP_EXPORT);
    QApplication::processEvents();
  }
  // The archive type decides the extension, so the typed ".csv" is replaced and no file of that
  // name appears.
  EXPECT_FALSE(QFile::exists(folder + "/hidden.csv"));
  // The same table object is opened again; the single vendor shows that the earlier content was
  // replaced.
  ASSERT_EQ(out.OpenFrom(folder + "/hidden.exa"), 0);
  EXPECT_EQ(expbooktest::vendors(out), QStringList{"public"});
}

TEST_F(ImportExportTest, TheSelectionExportsAsCommaSeparatedTextThroughTheFieldDialog) {
  open({{.date = day(2024, 3, 5), .amount = "12.50", .vendor = "Cab Co"},
        {.date = day(2024, 3, 6), .amount = "99.00", .vendor = "Hotel Uno"},
        {.date = day(2024, 3, 7), .amount = "3.20", .vendor = "Cafe"}});
  clickRow(0);
  // Ctrl adds the third row to the selection and leaves the middle one out, so "Hotel Uno" tells a
  // selected export from a full one.
  clickRow(2, Qt::ControlModifier);
  const QString path = env.path("chosen.csv");
  {
    testsupport::MessageBoxScript boxes;
    boxes.expect("Export complete.");
    // Filter 1 is comma-separated text, which asks for the fields after the file has been chosen.
    exportTo(path, 1, true, [](QWidget* fields) {
      ASSERT_NE(dynamic_cast<CExpFlds*>(fields), nullptr);
      press(fields, platform::IDOK);
    });
  }
  const QByteArray written = expbooktest::readFile(path);
  EXPECT_TRUE(written.contains("Cab Co")) << written.constData();
  EXPECT_TRUE(written.contains("Cafe"));
  EXPECT_FALSE(written.contains("Hotel Uno"));
  EXPECT_TRUE(written.contains("12.50"));
}

TEST_F(ImportExportTest, ExportIsOffForTablesWithNothingToShow) {
  // One ordinary and one private record: the loop below archives the first, so that only the
  // private one can still keep the export on.
  open({{.vendor = "old"}, {.vendor = "mine", .isPrivate = true}});
  EXPECT_TRUE(exportEnabled());
  rectables::CExpenseRecord r(table(), 1);
  rectables::CExpenseIterator it(table());
  for (long rc = it.FindFirst(r, 0); rc == 0; rc = it.FindNext(r, 0))
    if (r.GetVendor() == "old") r.SetArchiveBit(1);
  EXPECT_TRUE(exportEnabled()) << "the private record may be shown";
  // The first parameter is the new setting, 0 to hide private records and 1 to show them; the test
  // checks the command after each switch.
  platform::SendMessage(view, WM_DESK_SHOWPRIVATE, 0, 0);
  EXPECT_FALSE(exportEnabled()) << "archived only, and a private record that is hidden";
  platform::SendMessage(view, WM_DESK_SHOWPRIVATE, 1, 0);
  EXPECT_TRUE(exportEnabled());
}

TEST_F(ImportExportTest, AnArchiveImportFilesItsRecordsIntoTheShownCategoryOrByName) {
  // In the module's table Paris is category 2, in the archive it is 1. An import that copied the
  // numbers would file its records wrongly.
  open({{.date = day(2024, 3, 1), .vendor = "mine", .category = 2}});
  const QString archive = writeArchive("trip.exa",
                                       {{.date = day(2024, 3, 5), .vendor = "in Paris", .category = 1},
                                        {.date = day(2024, 3, 6), .vendor = "in Rome", .category = 2},
                                        {.date = day(2024, 3, 7), .vendor = "gone", .category = 1},
                                        {.date = day(2024, 3, 8), .vendor = "filed away", .category = 1}},
                                       [](rectables::CExpenseRecord& r, int i) {
                                         // The third and fourth records are marked after they were
                                         // added, and the import must skip both, which makes the
                                         // count in the message 2.
                                         if (i == 2) r.SetStatus(rectables::RS_DELETED);
                                         if (i == 3) r.SetArchiveBit(1);
                                       });

  show("Paris");
  testsupport::onNextModal([&](QWidget* modal) { chooseFile(modal, archive); });
  {
    testsupport::MessageBoxScript boxes;
    boxes.expect("2 expense record(s) imported.");
    platform::ExecuteCommand(view, ID_EXP_IMPORT);
  }
  // With one category shown, every imported record goes into it, so even the one from Rome ends up
  // in Paris.
  EXPECT_EQ(categoriesOf(*table()), (QStringList{"mine@Paris", "in Paris@Paris", "in Rome@Paris"}));
  EXPECT_EQ(rows(), (QStringList{"mine", "in Paris", "in Rome"}));
  EXPECT_EQ(list()->GetSelectedRows(), (std::vector<int>{1, 2})) << "the imported rows end up selected";
  rectables::CExpenseRecord last(table(), 1);
  // Positions start at 0, so this is "in Rome", the last record. It arrives as a newly added one
  // with record id 0.
  ASSERT_EQ(rectables::CExpenseIterator(table()).GetAt(last, 2), 0);
  EXPECT_EQ(last.GetStatus(), rectables::RS_ADDED);
  EXPECT_EQ(last.GetRecordId(), 0u);

  show("All");
  testsupport::onNextModal([&](QWidget* modal) { chooseFile(modal, archive); });
  {
    testsupport::MessageBoxScript boxes;
    boxes.expect("2 expense record(s) imported.");
    platform::ExecuteCommand(view, ID_EXP_IMPORT);
  }
  // With all categories shown, the name decides: Paris exists here under another number, while
  // Rome does not exist and falls back to Unfiled. mid(3) skips the records from before this
  // import.
  EXPECT_EQ(categoriesOf(*table()).mid(3), (QStringList{"in Paris@Paris", "in Rome@Unfiled"}));
  EXPECT_EQ(list()->GetCount(), 5);
}

TEST_F(ImportExportTest, FilesThatAreNoSoundArchivesMergeNothingAndTheDialogComesBack) {
  open({{.vendor = "mine"}});
  const QString notArchive = env.path("notes.exa");
  ASSERT_TRUE(expbooktest::writeFile(notArchive, "just some text, not an archive"));
  const QString sound = writeArchive("sound.exa", {{.vendor = "a"}, {.vendor = "b"}, {.vendor = "c"}});
  QByteArray bytes = expbooktest::readFile(sound);
  const QString damaged = env.path("damaged.exa");
  // Only the end is cut off, so the file still starts like an archive and gets a different message
  // from the plain text.
  ASSERT_TRUE(expbooktest::writeFile(damaged, bytes.left(bytes.size() - 9)));

  // Each refused file brings the file dialog back (cancelled here).
  const struct {
    QString file;
    const char* message;
  } cases[] = {{notArchive, "is not a Expense archive file, or the file is corrupt"},
               {damaged, "could not be imported"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.file.toStdString());
    testsupport::MessageBoxScript boxes;
    boxes.expect(c.message);
    testsupport::onNextModal([&](QWidget* files) {
      // The first step chooses the bad file; the second runs when the dialog is shown again and
      // rejects it, which ends the command.
      new Showings(files, {[&](QWidget* d) { chooseFile(d, c.file); },
                           [](QWidget* d) { qobject_cast<QFileDialog*>(d)->reject(); }});
    });
    platform::ExecuteCommand(view, ID_EXP_IMPORT);
  }
  // Both the table and the list are checked, so a half-done merge that has no rows yet would be
  // noticed too.
  EXPECT_EQ(expbooktest::vendors(*table()), QStringList{"mine"});
  EXPECT_EQ(rows(), QStringList{"mine"});
}

TEST_F(ImportExportTest, ACommaSeparatedFileIsImportedThroughTheFieldDialog) {
  host.options.SetShowingPrivate(0);
  open({{.date = day(2024, 3, 1), .vendor = "mine"}});
  platform::SendMessage(view, WM_DESK_SHOWPRIVATE, 0, 0);
  const QString csv = env.path("trip.csv");
  ASSERT_TRUE(expbooktest::writeFile(csv,
                                     "3/5/2024,Taxi,$,12.50,Cash,Cab Co,Boston,,first ride,Paris\r\n"
                                     "3/6/2024,Lunch,DM,8.20,Cash,Deli,Bonn,Ann,,New York\r\n"));
  testsupport::onNextModal([&](QWidget* files) {
    // The field dialog opens after the file is accepted, so its handler has to be waiting by then.
    testsupport::onNextModal([](QWidget* fields) {
      ASSERT_NE(dynamic_cast<CImpFlds*>(fields), nullptr);
      press(fields, platform::IDOK);
    });
    chooseFile(files, csv, 1);
  });
  {
    testsupport::MessageBoxScript boxes;
    boxes.expect("2 expense record(s) imported.");
    platform::ExecuteCommand(view, ID_EXP_IMPORT);
  }
  // The last column is matched with the categories by name, and both names exist in a new data
  // file.
  EXPECT_EQ(categoriesOf(*table()), (QStringList{"mine@Unfiled", "Cab Co@Paris", "Deli@New York"}));
  EXPECT_EQ(rows(), (QStringList{"mine", "Cab Co", "Deli"}));
  rectables::CExpenseRecord deli(table(), 1);
  ASSERT_EQ(rectables::CExpenseIterator(table()).GetAt(deli, 2), 0);
  EXPECT_EQ(deli.GetAmount(), "8.20");
  // The texts are turned into codes: "DM" becomes currency 8 and "Lunch" becomes expense type 15.
  EXPECT_EQ(deli.GetCurrency(), 8);
  EXPECT_EQ(deli.GetExpenseType(), 15);
  EXPECT_EQ(text(V::IDC_VENDOR), "Cab Co") << "the first imported row is current";
}

TEST_F(ImportExportTest, AFileThatCannotBeReadSaysWhereAndWhy) {
  open({{.vendor = "mine"}});
  const QString csv = env.path("broken.csv");
  // The first line merely stops after four fields, which is not the complaint. The quote before
  // Lunch in the second line has no partner, and that is the line the message must name.
  ASSERT_TRUE(expbooktest::writeFile(csv, "3/5/2024,Taxi,$,12.50\r\n3/6/2024,\"Lunch,DM,8.20\r\n"));
  testsupport::onNextModal([&](QWidget* files) {
    new Showings(files, {[&](QWidget* d) { chooseFile(d, csv, 1); },
                         [](QWidget* d) { qobject_cast<QFileDialog*>(d)->reject(); }});
  });
  // Declared without an inner block, because the text of the box is read after the command has
  // returned.
  testsupport::MessageBoxScript boxes;
  boxes.expect("Unable to import");
  platform::ExecuteCommand(view, ID_EXP_IMPORT);
  ASSERT_EQ(boxes.shown().size(), 1u);
  const QString text = boxes.shown()[0].text;
  // The file, the line and what is wrong there.
  EXPECT_TRUE(text.contains("broken.csv")) << text.toStdString();
  EXPECT_TRUE(text.contains(", line 2: ")) << text.toStdString();
  EXPECT_TRUE(text.contains("never closed")) << text.toStdString();
  EXPECT_EQ(rows(), QStringList{"mine"});
}

TEST_F(ImportExportTest, PrivateRecordsImportedWhileHiddenGetNoRow) {
  open({{.vendor = "mine"}});
  platform::SendMessage(view, WM_DESK_SHOWPRIVATE, 0, 0);
  const QString archive = writeArchive(
      "private.exa", {{.vendor = "open"}, {.date = day(2024, 3, 9), .vendor = "hidden", .isPrivate = true}});
  testsupport::onNextModal([&](QWidget* modal) { chooseFile(modal, archive); });
  {
    testsupport::MessageBoxScript boxes;
    // The count covers every record taken into the table, including the private one that gets no
    // row.
    boxes.expect("2 expense record(s) imported.");
    platform::ExecuteCommand(view, ID_EXP_IMPORT);
  }
  EXPECT_EQ(expbooktest::vendors(*table()), (QStringList{"mine", "open", "hidden"}));
  EXPECT_EQ(rows(), (QStringList{"mine", "open"}));
}

}  // namespace

// An import into the module's data while its view is hidden (another module shown) and its
// list not filled yet: every record is kept and listed, the imported ones selected.
TEST_F(ImportExportTest, AnImportWhileTheListWaitsListsEveryRecord) {
  // The category differs from that of the imported records, so the rows also show that none is
  // lost by category.
  openHidden({{.date = day(2024, 3, 1), .vendor = "mine", .category = 1}});
  ASSERT_TRUE(view->IsListPending());
  const QString archive = writeArchive("trip.exa", {{.date = day(2024, 3, 5), .vendor = "one", .category = 1},
                                                    {.date = day(2024, 3, 6), .vendor = "two"}});
  testsupport::onNextModal([&](QWidget* modal) { chooseFile(modal, archive); });
  {
    testsupport::MessageBoxScript boxes;
    boxes.expect("2 expense record(s) imported.");
    // Called on the document and not through the view's command, as the view is hidden at this
    // time.
    doc->OnImport();
  }
  EXPECT_EQ(expbooktest::vendors(*table()), (QStringList{"mine", "one", "two"}));
  // Activating the view makes it fill the waiting list; the events are then processed before the
  // rows are read.
  frame.SetActiveView(view);
  QApplication::processEvents();
  EXPECT_EQ(rows(), (QStringList{"mine", "one", "two"}));
  // The selection was asked for before any row existed, so it has to survive until the list is
  // filled.
  EXPECT_EQ(list()->GetSelectedRows(), (std::vector<int>{1, 2}));
  // Saving shows that the records are in the data itself and not only in the list.
  ASSERT_TRUE(doc->OnSaveDocument(dataPath()));
  EXPECT_EQ(savedVendors(), (QStringList{"mine", "one", "two"}));
}

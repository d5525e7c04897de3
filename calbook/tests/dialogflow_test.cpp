// The calendar's own dialogs (the module's dialogs object, as the plug-in installs it)
// driven through the view and the Week pane: a new event dated outside the week, an
// occurrence edited with Current, All and Escape in the Repeating Event question, and the
// find dialog fed by the view's search.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include "calbookdoc.h"
#include "calendarfinddlg.h"
#include "deskcore/intltime.h"
#include "deskcore/ui/editdate.h"
#include "deskcore/ui/orvoedit.h"
#include "editeventdlg.h"
#include "gridtest.h"
#include "moduledialogs.h"
#include "platform/commands.h"
#include "purgeeventsdlg.h"
#include "repeatscopedlg.h"
#include "testsupport/messageboxscript.h"
#include "testsupport/modal.h"
#include "timeedit.h"

using namespace gridtest;

namespace {

// Swaps the module's real dialogs in for each test and hands the earlier ones back afterwards.
// SetDialogs returns the set it replaces, which is what previous_ keeps alive meanwhile.
class DialogFlow : public ::testing::Test {
 protected:
  void SetUp() override { previous_ = calbook::SetDialogs(std::make_unique<calbook::ModuleDialogs>()); }
  void TearDown() override { calbook::SetDialogs(std::move(previous_)); }

  std::unique_ptr<calbook::CalbookDialogs> previous_;
};

// In the Edit Event dialog: a description, a date typed into its field (0: kept) and a
// start hour (-1: kept; the end half an hour later).
void FillEditEvent(QWidget* modal, const QString& description, platform::TimeValue date, int startHour = -1) {
  // A failed ASSERT returns from this function alone, which is why it has to be void; the calling
  // test goes on.
  auto* dialog = dynamic_cast<CEditEventDlg*>(modal);
  ASSERT_NE(dialog, nullptr);
  dialog->item<COrvoEdit>(CEditEventDlg::kDescriptionId)->SetWindowText(description);
  if (date > 0) dialog->item<CEditDate>(CEditEventDlg::kDateId)->SetDate(date);
  // Hour 0 is a valid start at midnight, so the marker for "kept" is -1 and the test is >= 0. A
  // start hour of 10 gives 10:00 to 10:30.
  if (startHour >= 0) {
    dialog->StartField()->SetHourMinute(startHour, 0, true);
    dialog->EndField()->SetHourMinute(startHour, 30, true);
  }
  // OK comes last, once the fields hold their values, since it ends the dialog.
  QTest::mouseClick(dialog->item<QPushButton>(platform::IDOK), Qt::LeftButton);
}

TEST_F(DialogFlow, NewEventOutsideTheWeekMovesThePane) {
  ShownWeek week;
  // The handler is set before NewEvent, because the modal dialog holds up the test until something
  // closes it.
  testsupport::onNextModal(
      [](QWidget* m) { FillEditEvent(m, QStringLiteral("Dentist"), makeLocal(2024, 4, 10)); });
  week.pane()->CWeekPane::NewEvent();
  const auto records = week.Records();
  ASSERT_EQ(records.size(), 1u);
  EXPECT_EQ(records[0]->GetDescription(), QStringLiteral("Dentist"));
  EXPECT_EQ(platform::localMidnight(records[0]->GetStartTime()), makeLocal(2024, 4, 10));
  // No start hour was passed, so the dialog's time fields stayed as they were and the event has a
  // date only.
  EXPECT_TRUE(records[0]->IsUnTimed());
  // 10 April 2024 is a Wednesday; the pane has moved to the week beginning on Monday 8 April.
  EXPECT_EQ(week.grid()->FirstDay(), makeLocal(2024, 4, 8));
}

// One edit, 9:00 to 10:00 on the first day of a daily series, run once for each answer. Current
// splits off a second record at 10 and takes 11 March out of the series at 9; All moves the one
// record to 10; Escape leaves it at 9 with nothing taken out.
TEST_F(DialogFlow, OccurrenceEditedWithCurrentAllOrEscape) {
  struct Case {
    const char* answer;
    std::function<void(QWidget*)> act;
    int records;     // afterwards
    int seriesHour;  // the series' start hour afterwards
    int exceptions;  // dates taken out of the series
  };
  // Makes a handler that presses the button with the given id. The id is captured by value, as the
  // handler runs long after this call has returned.
  auto click = [](int id) {
    return [id](QWidget* m) { QTest::mouseClick(platform::findControl<QPushButton>(m, id), Qt::LeftButton); };
  };
  const Case cases[] = {
      {"Current", click(CRepeatScopeDlg::kCurrentId), 2, 9, 1},
      {"All", click(CRepeatScopeDlg::kAllId), 1, 10, 0},
      {"Escape", [](QWidget* m) { QTest::keyClick(m, Qt::Key_Escape); }, 1, 9, 0},
  };
  for (const Case& c : cases) {
    // A fresh world for each answer, so records split off in one case are not counted in the next.
    ShownWeek w;
    auto series = w.Add(QStringLiteral("Standup"), makeLocal(2024, 3, 11, 9), makeLocal(2024, 3, 11, 9, 30));
    series->SetRepDaily(rectables::CDayName(1, 1, rectables::maxDate(), 1));
    // The repeat was set on the record directly; the grid has to be reloaded before it holds an
    // item for each occurrence.
    w.Reload();
    // The first occurrence, Monday 11 March, moved to 10:00.
    CEventItem* monday = nullptr;
    for (const auto& item : w.grid()->Items())
      if (item->m_pColumn && platform::daysBetween(item->m_timeStart, makeLocal(2024, 3, 11)) == 0)
        monday = item.get();
    ASSERT_NE(monday, nullptr);
    w.grid()->SelectEvent(monday, CEventGrid::kSelect);
    // Two dialogs follow each other, so the handler for the question is set from inside the first
    // one, before its OK is clicked. Capturing c by reference is sound, as both run within
    // EditSelectedEvent below.
    testsupport::onNextModal([&c](QWidget* m) {
      testsupport::onNextModal(c.act);
      FillEditEvent(m, QStringLiteral("Standup"), 0, 10);
    });
    w.grid()->EditSelectedEvent();
    const auto records = w.Records();
    EXPECT_EQ(int(records.size()), c.records) << c.answer;
    int exceptions = 0;
    for (const auto& r : records) {
      const int hour = platform::splitLocal(r->GetStartTime()).hour;
      if (r->IsRepeatingEvt()) {
        EXPECT_EQ(hour, c.seriesHour) << c.answer;
        // Counts 1 when the series no longer occurs on 11 March, as after Current.
        exceptions += r->IsException(makeLocal(2024, 3, 11)) ? 1 : 0;
      } else {
        // Reached in the Current case alone; after All and Escape the single record left is the
        // series.
        EXPECT_EQ(hour, 10) << c.answer << ": the split-off occurrence";
      }
    }
    EXPECT_EQ(exceptions, c.exceptions) << c.answer;
  }
}

TEST_F(DialogFlow, FindShowsTheEventAndTellsAMiss) {
  ShownWeek week;
  CCalbookView* view = week.fixture->view();
  // The word is in the note and not in the description, so a hit proves that notes are searched
  // too.
  week.Add(QStringLiteral("Lunch"), makeLocal(2024, 3, 5, 12), makeLocal(2024, 3, 5, 13))
      ->SetNote(QStringLiteral("bring the dentist's card"));
  // The find dialog is not modal: OnFind returns with it open, and the test works its controls
  // directly.
  view->OnFind();
  ASSERT_NE(view->FindDialog(), nullptr);
  auto* dialog = qobject_cast<CCalendarFindDlg*>(view->FindDialog()->Window());
  ASSERT_NE(dialog, nullptr);
  EXPECT_FALSE(dialog->IsExpanded());
  auto* text = dialog->item<QLineEdit>(COrvoFindReplaceDlg::kFindWhatId);
  auto* findNext = dialog->item<QPushButton>(platform::IDOK);
  text->setText(QStringLiteral("dentist"));
  QTest::mouseClick(findNext, Qt::LeftButton);
  EXPECT_EQ(dialog->item<COrvoEdit>(CCalendarFindDlg::kDescriptionId)->GetWindowText(),
            QStringLiteral("Lunch"));
  EXPECT_EQ(dialog->item<COrvoEdit>(CCalendarFindDlg::kNoteId)->GetWindowText(),
            QStringLiteral("bring the dentist's card"));
  EXPECT_FALSE(dialog->item<QLabel>(CCalendarFindDlg::kEventLineId)->text().isEmpty());
  {
    // The next search runs out: string 282 through the posted not-found command.
    testsupport::MessageBoxScript boxes;
    boxes.expect(QStringLiteral("No more occurrences of 'dentist' were encountered."));
    QTest::mouseClick(findNext, Qt::LeftButton);
    // The fields are cleared during the click itself, before the posted command has shown its box.
    EXPECT_TRUE(dialog->item<COrvoEdit>(CCalendarFindDlg::kDescriptionId)->GetWindowText().isEmpty());
    // Delivers the posted command while the message box script is still in scope to answer it.
    QCoreApplication::sendPostedEvents();
  }
  {
    // A first search that finds nothing: string 6510.
    testsupport::MessageBoxScript boxes;
    boxes.expect(QStringLiteral("'plumber' was not found."));
    // A changed text begins a new search, so the message is the plain "not found" one and not "No
    // more occurrences".
    text->setText(QStringLiteral("plumber"));
    QTest::mouseClick(findNext, Qt::LeftButton);
    QCoreApplication::sendPostedEvents();
  }
  // Closing forgets the search; Find opens a new dialog, collapsed again.
  QTest::mouseClick(dialog->item<QPushButton>(CCalendarFindDlg::kMoreLessId), Qt::LeftButton);
  // The dialog was expanded just before, so the collapsed state checked at the end belongs to the
  // new dialog. After this click the old dialog pointer is not used again.
  QTest::mouseClick(dialog->item<QPushButton>(platform::IDCANCEL), Qt::LeftButton);
  EXPECT_EQ(view->FindDialog(), nullptr);
  view->OnFind();
  ASSERT_NE(view->FindDialog(), nullptr);
  auto* again = qobject_cast<CCalendarFindDlg*>(view->FindDialog()->Window());
  ASSERT_NE(again, nullptr);
  EXPECT_FALSE(again->IsExpanded());
}

TEST_F(DialogFlow, DraggingAnOccurrenceAsksTheRepeatingEventQuestion) {
  ShownWeek w;
  auto series = w.Add(QStringLiteral("Standup"), makeLocal(2024, 3, 11, 9), makeLocal(2024, 3, 11, 10));
  series->SetRepDaily(rectables::CDayName(1, 1, rectables::maxDate(), 1));
  w.Reload();
  CEventItem* tuesday = nullptr;
  for (const auto& item : w.grid()->Items())
    if (item->m_pColumn && platform::daysBetween(item->m_timeStart, makeLocal(2024, 3, 12)) == 0)
      tuesday = item.get();
  ASSERT_NE(tuesday, nullptr);
  // Stays empty if no dialog comes up, so the comparison below also fails when the question is
  // never asked.
  QString asked;
  testsupport::onNextModal([&asked](QWidget* m) {
    asked = m->windowTitle();
    QTest::keyClick(m, Qt::Key_Escape);
  });
  const QPoint from = ShownWeek::Centre(tuesday);
  // Press at the centre, a small move of 2 pixels, then two slots down: a drag to a later time on
  // the same day.
  Drag(w.grid(), {from, from + QPoint(0, 2), from + QPoint(0, 2 * w.grid()->SlotHeight())});
  EXPECT_EQ(asked, QStringLiteral("Repeating Event"));
  // Escape keeps the series as it was.
  EXPECT_EQ(platform::splitLocal(series->GetStartTime()).hour, 9);
  EXPECT_EQ(w.Records().size(), 1u);
}

TEST_F(DialogFlow, PurgeWhileAnArchiveIsShownDeletesWithoutTheArchiveBox) {
  ShownWeek w;
  w.host.options.SetAutoArchive(1);
  CCalbookDoc* doc = w.fixture->doc();
  const QString data = w.env.path(QStringLiteral("user/Calbook/DATE.DAT"));
  const QString archive = w.env.path(QStringLiteral("user/Calbook/2000.DBA"));
  {
    rectables::CCalBkTable mine;
    // An empty table saved as the user's data file, so the document has a file of its own open
    // before it turns to the archive.
    ASSERT_EQ(mine.SaveTo(data), rectables::RT_OK);
    rectables::CCalBkTable old;
    rectables::CCalBkRecord record(&old);
    old.AppendBlankRecord(record);
    record.SetDescription(QStringLiteral("long ago"));
    record.SetStartTime(makeLocal(2000, 5, 1, 9));
    record.SetEndTime(makeLocal(2000, 5, 1, 10));
    QString message;
    ASSERT_EQ(old.ExportTo(archive, message), rectables::RT_OK);
  }
  ASSERT_TRUE(doc->OnOpenDocument(data));
  testsupport::onNextModal([&archive](QWidget* modal) {
    auto* dialog = qobject_cast<QFileDialog*>(modal);
    ASSERT_NE(dialog, nullptr);
    dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"))->setText(archive);
    // The dialog takes up typed text in its own time; accepting before selectedFiles() holds the
    // path could return another choice.
    ASSERT_TRUE(QTest::qWaitFor([&] { return dialog->selectedFiles().value(0) == archive; }));
    // Called by name because accept() is protected in QFileDialog.
    QMetaObject::invokeMethod(dialog, "accept");
  });
  doc->OnOpenArchive();
  ASSERT_TRUE(doc->IsArchive());
  // Starts as true, so the false expected below can come only from the handler having run and
  // found the box hidden.
  bool boxShown = true;
  testsupport::onNextModal([&boxShown](QWidget* m) {
    // Read before OK is clicked, while the dialog is still on screen; afterwards isVisible() would
    // be false in any case.
    boxShown = platform::findControl<QCheckBox>(m, CPurgeEventsDlg::kArchiveId)->isVisible();
    platform::findControl<QComboBox>(m, CPurgeEventsDlg::kAgeListId)->setCurrentIndex(3);
    QTest::mouseClick(platform::findControl<QPushButton>(m, platform::IDOK), Qt::LeftButton);
  });
  platform::ExecuteCommand(w.fixture->view(), ID_PURGE_EVENTS);
  EXPECT_FALSE(boxShown);
  rectables::CCalBkIterator it(doc->GetTable());
  rectables::CCalBkRecord record(doc->GetTable());
  // The purged record can still be found here: purging marks it deleted and leaves it in the
  // table.
  ASSERT_EQ(it.FindFirst(record, 0), rectables::RT_OK);
  EXPECT_EQ(record.GetDescription(), QStringLiteral("long ago"));
  EXPECT_TRUE(record.IsDeleted());
  // Automatic archiving is on in the options, yet with an archive shown the record is deleted
  // without being marked as archived.
  EXPECT_FALSE(record.IsArchived());
}

}  // namespace

/*
 * Runs the library's dialogs for real and operates them from inside their modal loops. DoModal
 * blocks until the dialog ends, so a test first hands its steps to onNextModal, then calls DoModal
 * and afterwards checks the return code and the members the dialog filled in. Each such callback
 * has to end its dialog, by a button, a key or EndDialog. Expected message boxes are likewise
 * announced to MessageBoxScript before the step that raises them.
 */
#include <gtest/gtest.h>
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPrinter>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolBar>
#include <array>

#include "deskcore/deskmessages.h"
#include "deskcore/ui/basedialog.h"
#include "deskcore/ui/datepicker.h"
#include "deskcore/ui/daypickerdlg.h"
#include "deskcore/ui/dirdlg.h"
#include "deskcore/ui/findreplacedlg.h"
#include "deskcore/ui/noteeditdlg.h"
#include "deskcore/ui/orvoedit.h"
#include "deskcore/ui/orvopropertysheet.h"
#include "deskcore/ui/purgedlg.h"
#include "deskcore/ui/uimessages.h"
#include "orvocmn/orvocmn.h"
#include "platform/ui/view.h"
#include "testsupport/messageboxscript.h"
#include "testsupport/modal.h"
#include "testsupport/render.h"
#include "testsupport/testenv.h"
#include "testsupport/zoneguard.h"
#include "uitest.h"

using deskcore_test::pump;
using testsupport::MessageBoxScript;
using testsupport::onNextModal;

namespace {

// The shell's side of the dialog count: two counters that never go below 0.
class FakeMainWindow : public QWidget, public platform::MessageTarget {
 public:
  FakeMainWindow() { platform::setMainWindowTarget(this); }
  ~FakeMainWindow() override { platform::setMainWindowTarget(nullptr); }
  platform::LRESULT OnMessage(uint32_t msg, platform::WPARAM w, platform::LPARAM l) override {
    if (msg == WM_DESK_DIALOGCOUNT) {
      reports.push_back({int(w), int(l)});
      // The second value of a report picks the counter, the first tells opening (1) from closing
      // (0).
      unsigned& counter = l ? blocking : counted;
      if (w)
        ++counter;
      else if (counter > 0)
        --counter;
      return 0;
    }
    // With no page setup set, the caller's pointer keeps the value it came with.
    if (msg == WM_DESK_PAGESETUP && pageSetup) *reinterpret_cast<PAGESETUPDLG**>(l) = pageSetup;
    return 0;
  }
  std::vector<std::pair<int, int>> reports;
  unsigned blocking = 0, counted = 0;
  PAGESETUPDLG* pageSetup = nullptr;
};

using Reports = std::vector<std::pair<int, int>>;

}  // namespace

TEST(BaseDialog, ReportsItsLifetimeToTheMainWindow) {
  testsupport::TestEnvironment env;
  FakeMainWindow main;
  {
    CDayPickerDlg never(-1);  // built and never shown: still counted
    EXPECT_EQ(main.counted, 1u);
    EXPECT_EQ(main.blocking, 0u);
  }
  // One report from the constructor and one from the destructor, without the dialog ever having
  // been shown.
  EXPECT_EQ(main.reports, (Reports{{1, 0}, {0, 0}}));
  EXPECT_EQ(main.counted, 0u);
  {
    // The third argument turns reporting on, the fourth chooses the blocking counter. The silent
    // dialog asks for blocking but does not report, so blocking stays at 1.
    CBaseDialog blocking(5000, nullptr, 1, 1);
    CBaseDialog plain(5001, nullptr, 1, 0);
    CBaseDialog silent(5002, nullptr, 0, 1);
    EXPECT_EQ(main.blocking, 1u);
    EXPECT_EQ(main.counted, 1u);
  }
  EXPECT_EQ(main.blocking, 0u);
  EXPECT_EQ(main.counted, 0u);
  // Two from the day picker and two each from the two reporting dialogs; the silent one adds none.
  EXPECT_EQ(main.reports.size(), 6u);
}

TEST(BaseDialog, WithoutAMainWindowNothingIsSent) {
  testsupport::TestEnvironment env;
  auto* early = new CBaseDialog(5000, nullptr, 1, 0);
  delete early;  // no main window at either end
  auto* late = new CBaseDialog(5000, nullptr, 1, 0);
  // Registered only after the dialog was built, so its opening went unreported. The target is
  // looked up anew when the dialog is destroyed.
  FakeMainWindow main;
  delete late;  // the closing report goes out; the count stays at 0
  EXPECT_EQ(main.reports, (Reports{{0, 0}}));
  EXPECT_EQ(main.counted, 0u);
}

// ---- day picker dialog --------------------------------------------------------------------

TEST(DayPickerDlg, OpensOnTheDateAndReturnsTheChoice) {
  testsupport::TestEnvironment env;
  testsupport::ZoneGuard zone("Europe/Berlin");
  // Clocks go forward in Berlin on this day, so the date has to survive a day of 23 hours, and so
  // does the step to the next one.
  CDayPickerDlg dlg(platform::makeLocal(2026, 3, 29, 15, 0));
  onNextModal(
      [&](QWidget*) {
        CDatePicker* picker = dlg.Picker();
        ASSERT_NE(picker, nullptr);
        // Focus can only be checked once the window is active.
        EXPECT_TRUE(QTest::qWaitForWindowActive(&dlg));
        EXPECT_TRUE(picker->hasFocus())
            << (QApplication::focusWidget() ? QApplication::focusWidget()->metaObject()->className() : "none")
            << " " << (dlg.focusWidget() ? dlg.focusWidget()->metaObject()->className() : "none");
        EXPECT_EQ(picker->FocusLocation(), CDatePicker::kDays);
        int y, m, d;
        picker->GetSelection(y, m, d);
        EXPECT_EQ((std::array<int, 3>{y, m, d}), (std::array<int, 3>{2026, 3, 29}));
        // Moves to 30 March, so the result shows that the picker's choice is returned and not the
        // date passed in.
        QTest::keyClick(picker, Qt::Key_Right);
        QTest::mouseClick(dlg.item<QPushButton>(platform::IDOK), Qt::LeftButton);
      });
  EXPECT_EQ(dlg.DoModal(), platform::IDOK);
  EXPECT_EQ((std::array<int, 3>{dlg.m_nYear, dlg.m_nMonth, dlg.m_nDay}), (std::array<int, 3>{2026, 3, 30}));
}

TEST(DayPickerDlg, WithoutADateItShowsThePickersOwnAndTodayButton) {
  testsupport::TestEnvironment env;
  const platform::LocalParts now = platform::splitLocal(platform::currentTime());
  // -1 stands for no date.
  CDayPickerDlg dlg(-1);
  onNextModal([&](QWidget*) {
    CDatePicker* picker = dlg.Picker();
    // Moves away from the current date first; otherwise the today button could do nothing and the
    // test would still pass.
    picker->SetSelection(2020, 6, 15, 0);
    QTest::mouseClick(dlg.item<QPushButton>(CDayPickerDlg::kTodayId), Qt::LeftButton);
    // The today button only selects, so the dialog still needs its OK.
    QTest::mouseClick(dlg.item<QPushButton>(platform::IDOK), Qt::LeftButton);
  });
  EXPECT_EQ(dlg.DoModal(), platform::IDOK);
  EXPECT_EQ((std::array<int, 3>{dlg.m_nYear, dlg.m_nMonth, dlg.m_nDay}),
            (std::array<int, 3>{now.year, now.month, now.day}));

  CDayPickerDlg cancelled(-1);
  // The key goes to the picker, which must let Escape through to the dialog.
  onNextModal([&](QWidget*) { QTest::keyClick(cancelled.Picker(), Qt::Key_Escape); });
  EXPECT_EQ(cancelled.DoModal(), platform::IDCANCEL);
}

TEST(DayPickerDlg, DoubleClickInThePickerActsAsOK) {
  testsupport::TestEnvironment env;
  CDayPickerDlg dlg(platform::makeLocal(2027, 8, 10));
  onNextModal([&](QWidget*) {
    CDatePicker* picker = dlg.Picker();
    const QPoint cell = picker->CellRect(picker->Calendar().GetIndexFromDay(20, 8)).center();
    // The click selects the 20th, so the double click falls on a day that is already selected. No
    // OK button is pressed: the double click alone has to end the dialog.
    QTest::mouseClick(picker, Qt::LeftButton, {}, cell);
    QTest::mouseDClick(picker, Qt::LeftButton, {}, cell);
    testsupport::renderWidget(&dlg, "deskcore_daypickerdlg");
  });
  EXPECT_EQ(dlg.DoModal(), platform::IDOK);
  EXPECT_EQ((std::array<int, 3>{dlg.m_nYear, dlg.m_nMonth, dlg.m_nDay}), (std::array<int, 3>{2027, 8, 20}));
}

// ---- note editor ---------------------------------------------------------------------------

namespace {
// Lifts protected members into public so that the tests can call them directly.
class TestNoteEditor : public CNoteEditDlg {
 public:
  using CNoteEditDlg::CNoteEditDlg;
  using CNoteEditDlg::m_pBodyFont;
  using CNoteEditDlg::OnFind;
  using CNoteEditDlg::OnPrint;
  using CNoteEditDlg::OnToolNeedText;
  using CNoteEditDlg::PrintNote;
};

// Counts page objects by the character after "/Page", so that the "/Pages" tree node is not
// counted. A file that cannot be opened gives -1, which keeps "no file" apart from "no pages".
int pdfPages(const QString& path) {
  QFile f(path);
  if (!f.open(QIODevice::ReadOnly)) return -1;
  const QByteArray pdf = f.readAll();
  return int(pdf.count("/Type /Page\n") + pdf.count("/Type /Page\r") + pdf.count("/Type /Page ") +
             pdf.count("/Type /Page/") + pdf.count("/Type /Page>"));
}
}  // namespace

TEST(NoteEditDlg, ToolbarFollowsSelectionAndClipboard) {
  testsupport::TestEnvironment env;
  // The clipboard is shared by the whole process, and possibly the desktop, so its text is put
  // back at the end.
  const QString savedClipboard = QApplication::clipboard()->text();
  TestNoteEditor dlg("Note");
  EXPECT_EQ(dlg.ToolbarBitmapId(), 119u);
  dlg.m_strNote = "first line\r\nsecond line";
  onNextModal([&](QWidget*) {
    COrvoEdit* edit = dlg.Edit();
    EXPECT_TRUE(QTest::qWaitForWindowActive(&dlg));
    ASSERT_NE(dlg.ToolBar(), nullptr);
    EXPECT_EQ(platform::controlId(dlg.ToolBar()), CNoteEditDlg::kToolbarId);
    // The edit hands out CR LF line ends, although Qt's document holds a single separator between
    // lines.
    EXPECT_EQ(edit->GetWindowText(), "first line\r\nsecond line");
    EXPECT_EQ(edit->MaxChars(), 4096);
    EXPECT_TRUE(edit->hasFocus());
    // Moving the cursor drops a selection, and cut and copy depend on there being one.
    edit->moveCursor(QTextCursor::End);
    // Paste follows the clipboard, so it has to be empty before the button can be seen disabled.
    QApplication::clipboard()->clear();
    EXPECT_FALSE(dlg.ToolAction(CNoteEditDlg::ID_EDIT_CUT)->isEnabled());
    EXPECT_FALSE(dlg.ToolAction(CNoteEditDlg::ID_EDIT_COPY)->isEnabled());
    EXPECT_FALSE(dlg.ToolAction(CNoteEditDlg::ID_EDIT_PASTE)->isEnabled());
    EXPECT_FALSE(dlg.ToolAction(CNoteEditDlg::ID_EDIT_UNDO)->isEnabled());
    QTest::keyClick(edit, Qt::Key_A, Qt::ControlModifier);  // Ctrl+A selects everything
    // The sizes can be compared because a line break is one character in both texts: a paragraph
    // separator in the selection, a newline in the plain text.
    EXPECT_EQ(edit->textCursor().selectedText().size(), edit->toPlainText().size());
    EXPECT_TRUE(dlg.ToolAction(CNoteEditDlg::ID_EDIT_COPY)->isEnabled());
    dlg.ToolAction(CNoteEditDlg::ID_EDIT_COPY)->trigger();
    EXPECT_TRUE(dlg.ToolAction(CNoteEditDlg::ID_EDIT_PASTE)->isEnabled());
    // Without this the whole text would still be selected and Return would replace it.
    edit->moveCursor(QTextCursor::End);
    QTest::keyClick(edit, Qt::Key_Return);  // a new line, not OK
    QTest::keyClicks(edit, "third");
    EXPECT_TRUE(dlg.ToolAction(CNoteEditDlg::ID_EDIT_UNDO)->isEnabled());
    EXPECT_TRUE(dlg.isVisible());
    testsupport::renderWidget(&dlg, "deskcore_noteeditdlg");
    QTest::mouseClick(dlg.item<QPushButton>(platform::IDOK), Qt::LeftButton);
  });
  EXPECT_EQ(dlg.DoModal(), platform::IDOK);
  EXPECT_EQ(dlg.m_strNote, "first line\r\nsecond line\r\nthird");
  EXPECT_EQ(dlg.OnToolNeedText(CNoteEditDlg::ID_EDIT_UNDO), "Undo");
  EXPECT_EQ(dlg.OnToolNeedText(CNoteEditDlg::ID_EDIT_PASTE), "Paste");
  // An id that is not on the toolbar gets an empty text.
  EXPECT_EQ(dlg.OnToolNeedText(4711), "");
  QApplication::clipboard()->setText(savedClipboard);
}

TEST(NoteEditDlg, SettingsChooseTheToolbar) {
  testsupport::TestEnvironment env;
  CmnWriteSettingInt("Preferences", "ColorToolbar", 0);
  CmnWriteSettingInt("Preferences", "Tooltips", 0);
  {
    TestNoteEditor dlg;
    // The settings are read for each new editor: without colour the bitmap is 128 instead of 119.
    EXPECT_EQ(dlg.ToolbarBitmapId(), 128u);
    onNextModal([&](QWidget*) {
      ASSERT_NE(dlg.ToolBar(), nullptr);
      // Qt answers with the action's own text when no tooltip is set, so either result means that
      // there is none.
      EXPECT_TRUE(dlg.ToolAction(CNoteEditDlg::ID_EDIT_CUT)->toolTip().isEmpty() ||
                  dlg.ToolAction(CNoteEditDlg::ID_EDIT_CUT)->toolTip() ==
                      dlg.ToolAction(CNoteEditDlg::ID_EDIT_CUT)->text());
      dlg.EndDialog(platform::IDCANCEL);
    });
    EXPECT_EQ(dlg.DoModal(), platform::IDCANCEL);
  }
  CmnWriteSettingInt("Preferences", "Toolbar", 0);
  TestNoteEditor dlg;
  dlg.m_strNote = "kept";
  onNextModal([&](QWidget*) {
    EXPECT_EQ(dlg.ToolBar(), nullptr);
    // The typed text stays in the edit: only OK copies it back to m_strNote, and Escape ends with
    // IDCANCEL.
    QTest::keyClicks(dlg.Edit(), "typed ");
    QTest::keyClick(dlg.Edit(), Qt::Key_Escape);
  });
  EXPECT_EQ(dlg.DoModal(), platform::IDCANCEL);
  EXPECT_EQ(dlg.m_strNote, "kept");
}

TEST(NoteEditDlg, TypingStopsAt4096Characters) {
  testsupport::TestEnvironment env;
  MessageBoxScript boxes;
  TestNoteEditor dlg;
  // One short of the limit: y brings the text to 4096, and z is refused with the single beep
  // counted below.
  dlg.m_strNote = QString(4095, u'x');
  onNextModal([&](QWidget*) {
    dlg.Edit()->moveCursor(QTextCursor::End);
    QTest::keyClicks(dlg.Edit(), "yz");
    dlg.EndDialog(platform::IDOK);
    dlg.hide();
  });
  dlg.DoModal();
  EXPECT_EQ(dlg.Edit()->GetVirtualCharCount(), 4096);
  EXPECT_EQ(boxes.beeps().size(), 1u);
}

TEST(NoteEditDlg, FindWalksTheOccurrencesThenStartsAgain) {
  testsupport::TestEnvironment env;
  MessageBoxScript boxes;
  boxes.expect("No more occurrences of 'cat' were encountered.");
  TestNoteEditor dlg;
  dlg.m_strNote = "A cat and a dog.\r\nAnother Cat.";
  onNextModal([&](QWidget*) {
    dlg.OnFind();
    COrvoFindReplaceDlg* find = dlg.FindDialog();
    ASSERT_NE(find, nullptr);
    EXPECT_FALSE(find->item<QPushButton>(COrvoFindReplaceDlg::kHelpId)->isVisible());
    find->item<QLineEdit>(COrvoFindReplaceDlg::kFindWhatId)->setText("cat");
    QPushButton* next = find->item<QPushButton>(platform::IDOK);
    // Positions count the line break as one character. "A cat and a dog." fills 0 to 15, the break
    // is 16 and "Another" starts at 17, which puts "Cat" at 25 to 28.
    auto selection = [&] {
      const QTextCursor c = dlg.Edit()->textCursor();
      return std::pair<int, int>(c.selectionStart(), c.selectionEnd());
    };
    QTest::mouseClick(next, Qt::LeftButton);
    EXPECT_EQ(selection(), (std::pair<int, int>(2, 5)));
    QTest::mouseClick(next, Qt::LeftButton);
    EXPECT_EQ(selection(), (std::pair<int, int>(25, 28)));  // "Cat": case is ignored
    // The third search finds nothing further and says so; the box appears once the loop has run.
    QTest::mouseClick(next, Qt::LeftButton);
    pump();
    EXPECT_EQ(boxes.shown().size(), 1u);
    QTest::mouseClick(next, Qt::LeftButton);  // from the top again
    EXPECT_EQ(selection(), (std::pair<int, int>(2, 5)));
    // Whole words and match case narrow the search.
    find->item<QCheckBox>(COrvoFindReplaceDlg::kMatchCaseId)->setChecked(true);
    find->item<QLineEdit>(COrvoFindReplaceDlg::kFindWhatId)->setText("Cat");
    // The search goes on from the hit at 2 to 5 and, with case now respected, stops only at the
    // capital C.
    QTest::mouseClick(next, Qt::LeftButton);
    EXPECT_EQ(selection(), (std::pair<int, int>(25, 28)));
    // "Another" contains this text, but not as a word of its own. The message also differs: a text
    // without any hit is "not found" rather than having "no more occurrences".
    find->item<QLineEdit>(COrvoFindReplaceDlg::kFindWhatId)->setText("other");
    find->item<QCheckBox>(COrvoFindReplaceDlg::kMatchCaseId)->setChecked(false);
    find->item<QCheckBox>(COrvoFindReplaceDlg::kWholeWordId)->setChecked(true);
    boxes.expect("'other' was not found.");
    QTest::mouseClick(next, Qt::LeftButton);
    pump();
    EXPECT_EQ(boxes.shown().size(), 2u);
    QTest::mouseClick(dlg.item<QPushButton>(platform::IDOK), Qt::LeftButton);
  });
  EXPECT_EQ(dlg.DoModal(), platform::IDOK);
  pump();
  // The find window is separate from the editor's modal loop, so it has to be closed along with
  // the editor and its pointer cleared.
  EXPECT_EQ(dlg.FindDialog(), nullptr);  // closed with the editor
}

TEST(NoteEditDlg, PrintsPageByPageAndNeverEndlessly) {
  testsupport::TestEnvironment env;
  QTemporaryDir dir;
  FakeMainWindow main;
  // A small page at a fixed resolution makes 80 lines spill over several pages and keeps the count
  // independent of any printer.
  auto print = [&](TestNoteEditor& dlg, const QString& file) {
    QPrinter printer;
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(file);
    printer.setPageSize(QPageSize(QPageSize::A6));
    printer.setResolution(150);
    dlg.PrintNote(printer);
    return pdfPages(file);
  };
  QString longNote;
  for (int i = 0; i < 80; ++i) longNote += QString("Line %1 of a long note that goes on.\r\n").arg(i);
  TestNoteEditor dlg("A title long enough to be cut short with dots at the end of the page");
  dlg.m_strNote = longNote;
  // Opening the editor and ending it with OK passes the note through the edit once, so printing
  // starts from the text the editor gave back.
  onNextModal([&](QWidget*) { dlg.EndDialog(platform::IDOK); });
  dlg.DoModal();
  const int pages = print(dlg, dir.filePath("long.pdf"));
  // A span rather than an exact count, since line heights depend on the fonts installed.
  EXPECT_GT(pages, 2);
  EXPECT_LT(pages, 30);
  // Printing shortens m_strTitle itself, so the member keeps the cut title afterwards.
  EXPECT_TRUE(dlg.m_strTitle.endsWith("..."));
  EXPECT_EQ(dlg.m_pBodyFont, nullptr);  // fonts live only while printing

  // Margins that leave no room for the text: one line per page, and the job ends.
  PAGESETUPDLG crowded;
  crowded.rtMargin = CRect(250, 250, 250, 3800);
  // PrintNote gets the margins by asking the main window, so setting them here reaches the next
  // print without touching the dialog.
  main.pageSetup = &crowded;
  const int crowdedPages = print(dlg, dir.filePath("crowded.pdf"));
  EXPECT_GT(crowdedPages, pages);
  // The upper bound guards the progress rule: each page takes at least one line, even when none
  // fits. Otherwise the job would never end.
  EXPECT_LE(crowdedPages, 200);
  // Back to no answer, so that the prints below do not use these margins.
  main.pageSetup = nullptr;

  // An empty note prints no pages at all.
  TestNoteEditor empty;
  onNextModal([&](QWidget*) { empty.EndDialog(platform::IDOK); });
  empty.DoModal();
  // -1 because no file was created at all, not merely one without pages.
  EXPECT_EQ(print(empty, dir.filePath("empty.pdf")), -1);
  EXPECT_FALSE(QFile::exists(dir.filePath("empty.pdf")));

  // Through the print dialog: cancelled prints nothing.
  const platform::PrintDialogRunner previous =
      platform::setPrintDialogRunner([](QPrinter&, platform::PrintInfo&, QWidget*) { return false; });
  dlg.OnPrint();
  platform::setPrintDialogRunner([&](QPrinter& printer, platform::PrintInfo&, QWidget*) {
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(dir.filePath("dialog.pdf"));
    return true;
  });
  // The runner chooses the file and accepts, so the PDF exists only if OnPrint prints to the very
  // printer the runner set up.
  dlg.OnPrint();
  // The runner is global, so the earlier one is restored for later tests.
  platform::setPrintDialogRunner(previous);
  EXPECT_GE(pdfPages(dir.filePath("dialog.pdf")), 1);
}

// ---- purge, sheet, find dialog, directory chooser -------------------------------------------

TEST(PurgeDlg, ArchiveChoice) {
  testsupport::TestEnvironment env;
  CPurgeDlg dlg("Purge", "Delete the old events?", "&Archive the events", nullptr);
  dlg.m_bArchive = 1;
  onNextModal([&](QWidget*) {
    auto* check = dlg.item<QCheckBox>(CPurgeDlg::kArchiveCheckId);
    EXPECT_EQ(dlg.windowTitle(), "Purge");
    EXPECT_EQ(dlg.item<QLabel>(CPurgeDlg::kMessageId)->text(), "Delete the old events?");
    EXPECT_EQ(check->text(), "&Archive the events");
    EXPECT_TRUE(check->isChecked());
    testsupport::renderWidget(&dlg, "deskcore_purgedlg");
    // Unticks the box; the 1 set before opening comes back as 0 through OK.
    check->click();
    QTest::mouseClick(dlg.item<QPushButton>(platform::IDOK), Qt::LeftButton);
  });
  EXPECT_EQ(dlg.DoModal(), platform::IDOK);
  EXPECT_EQ(dlg.m_bArchive, 0);

  CPurgeDlg hidden("Purge", "Delete?", "Archive", nullptr);
  hidden.m_bHideArchive = 1;
  hidden.m_bArchive = 1;
  onNextModal([&](QWidget*) {
    EXPECT_FALSE(hidden.item<QCheckBox>(CPurgeDlg::kArchiveCheckId)->isVisible());
    // Changes the box behind the scenes: while it is hidden, OK must not read it, and m_bArchive
    // keeps its 1.
    hidden.item<QCheckBox>(CPurgeDlg::kArchiveCheckId)->setChecked(false);
    QTest::mouseClick(hidden.item<QPushButton>(platform::IDOK), Qt::LeftButton);
  });
  EXPECT_EQ(hidden.DoModal(), platform::IDOK);
  EXPECT_EQ(hidden.m_bArchive, 1);
}

TEST(PurgeDlg, HelpSaysThereIsNone) {
  testsupport::TestEnvironment env;
  MessageBoxScript boxes;
  boxes.expect("0x2018c");
  CPurgeDlg dlg("Purge", "Delete?", "Archive", nullptr);
  onNextModal([&](QWidget*) {
    QTest::mouseClick(dlg.item<QPushButton>(IDHELP), Qt::LeftButton);
    // Help leaves the dialog open, so it has to be ended separately.
    dlg.EndDialog(platform::IDCANCEL);
  });
  EXPECT_EQ(dlg.DoModal(), platform::IDCANCEL);
}

TEST(OrvoPropertySheet, TakesTheLibrarysTexts) {
  COrvoPropertySheet sheet(QStringLiteral("Options"), nullptr);
  sheet.AddPage(new platform::PropertyPage("General"));
  onNextModal([&](QWidget*) {
    EXPECT_EQ(sheet.button(platform::IDOK)->text(), "OK");
    EXPECT_EQ(sheet.windowTitle(), "Options");
    sheet.EndDialog(platform::IDCANCEL);
  });
  EXPECT_EQ(sheet.DoModal(), platform::IDCANCEL);
  // The cast selects the constructor that takes a string id; the title is then the text stored
  // under 283.
  COrvoPropertySheet byId(uint32_t(283), nullptr);
  EXPECT_EQ(byId.windowTitle(), "Invalid date entered.");
}

TEST(FindReplaceDlg, ShowsItsErrorTextAndAnswersHelpRequests) {
  MessageBoxScript boxes;
  boxes.expect("Nothing here");
  QWidget owner;
  // Created on the heap because the dialog deletes itself after closing; the QPointer shows when
  // that has happened.
  auto* find = new COrvoFindReplaceDlg;
  QPointer<COrvoFindReplaceDlg> alive(find);
  int terminating = 0;
  // Adds 1 only for a notification that announces the end, so other notifications would not
  // disturb the count.
  QObject::connect(find, &COrvoFindReplaceDlg::findReplace, [&] { terminating += find->IsTerminating(); });
  ASSERT_TRUE(find->Create(true, "x", QString(), COrvoFindReplaceDlg::FR_DOWN, &owner));
  EXPECT_FALSE(find->Flags() & COrvoFindReplaceDlg::FR_SHOWHELP);
  find->SetErrorText("Nothing here");
  // The command asks for the error text set above, and being posted it takes effect in the pump
  // below.
  platform::PostMessage(find, platform::WM_COMMAND, COrvoFindReplaceDlg::kTextNotFoundCommand);
  pump();
  EXPECT_EQ(boxes.shown().size(), 1u);
  EXPECT_EQ(platform::SendMessage(find, WM_COMMANDHELP), 1);
  find->close();
  // Already counted before the loop runs, so the notice is given inside close().
  EXPECT_EQ(terminating, 1);
  pump();
  // Qt holds back deferred deletions during ordinary event processing at this level, so they are
  // delivered explicitly.
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_TRUE(alive.isNull());
}

// Chooses a folder the way a person types it into the dialog's name field, then presses
// OK once the dialog's own state names that folder. Nothing waits on the background
// reading of the folder list: what OK takes is the typed path.
void chooseAndAccept(QFileDialog* dialog, const QString& choice) {
  // This is the object name inside Qt's own file dialog; a native dialog would have no such child
  // and the check below would fail.
  auto* name = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
  ASSERT_NE(name, nullptr);
  name->setText(choice);
  // Cleaning both sides removes a trailing slash, so "chosen/" and "chosen" compare as equal.
  const QString wanted = QDir::cleanPath(choice);
  ASSERT_TRUE(QTest::qWaitFor([&] {
    const QStringList files = dialog->selectedFiles();
    return files.size() == 1 && QDir::cleanPath(files.front()) == wanted;
  })) << "the dialog does not hold "
      << choice.toStdString();
  // accept is protected in QFileDialog, so it is called by name through the meta-object.
  QMetaObject::invokeMethod(dialog, "accept");
}

TEST(DirDlg, GivesTheChosenFolderWithoutTrailingSeparator) {
  QTemporaryDir dir;
  QDir(dir.path()).mkpath("chosen/inner");
  CDirDlg dlg(nullptr, QString(), 0);
  EXPECT_EQ(dlg.windowTitle(), "Choose Directory");
  dlg.setDirectory(dir.path());
  // The slash is typed on purpose, to show that GetPathName gives the folder without it.
  onNextModal([&](QWidget*) { chooseAndAccept(&dlg, dir.filePath("chosen") + "/"); });
  EXPECT_EQ(dlg.DoModal(), platform::IDOK);
  EXPECT_EQ(dlg.GetPathName(), QDir::cleanPath(dir.filePath("chosen")));

  CDirDlg root(nullptr, "Pick", 0);
  EXPECT_EQ(root.windowTitle(), "Pick");
  root.setDirectory("/");
  onNextModal([&](QWidget*) { chooseAndAccept(&root, "/"); });
  EXPECT_EQ(root.DoModal(), platform::IDOK);
  // The root is the exception: its separator is the whole path and must stay.
  EXPECT_EQ(root.GetPathName(), "/");

  CDirDlg cancelled(nullptr);
  onNextModal([&](QWidget*) { cancelled.reject(); });
  EXPECT_EQ(cancelled.DoModal(), platform::IDCANCEL);

  // A first argument of 0 makes it a save dialog. The filter string pairs a label with a pattern,
  // separated by bars, and only the label becomes a Qt filter.
  CDirDlg save(0, "txt", "out", 0, "Text files (*.txt)|*.txt|", nullptr);
  EXPECT_EQ(save.acceptMode(), QFileDialog::AcceptSave);
  EXPECT_EQ(save.nameFilters(), QStringList{"Text files (*.txt)"});
}

// The calendar's find dialog: collapsed and expanded sizes with the More/Less texts, its
// Help button, and the event line of timed and untimed events in 12- and 24-hour locales.
#include <gtest/gtest.h>

#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QTest>

#include "calendarfinddlg.h"
#include "deskcore/ui/orvoedit.h"
#include "platform/ui/dialog.h"
#include "testsupport/messageboxscript.h"
#include "testsupport/render.h"
#include "testsupport/zoneguard.h"

using platform::makeLocal;

namespace {

// Shows an owner window and creates the dialog under it for the length of one test. Members are
// destroyed in reverse order after the destructor body, so the dialog is gone before its owner.
struct OpenFind {
  OpenFind() {
    owner.resize(400, 300);
    owner.show();
    dialog = new CCalendarFindDlg;
    // EXPECT rather than ASSERT, as a constructor cannot use the fatal form; a test that needs the
    // dialog checks the pointer itself.
    EXPECT_TRUE(dialog->Create(true, QString(), QString(),
                               COrvoFindReplaceDlg::FR_DOWN | COrvoFindReplaceDlg::FR_HIDEUPDOWN, &owner));
  }
  // A dialog that has already deleted itself leaves the QPointer null, and deleting null does
  // nothing, so there is no double delete.
  ~OpenFind() { delete dialog.data(); }
  QPushButton* moreLess() const { return dialog->item<QPushButton>(CCalendarFindDlg::kMoreLessId); }
  QWidget owner;
  QPointer<CCalendarFindDlg> dialog;
};

TEST(CalendarFindDlg, OpensCollapsedAndUnfoldsWithMoreAndLess) {
  testsupport::LocaleGuard locale("en_US");
  OpenFind f;
  ASSERT_TRUE(f.dialog);
  EXPECT_FALSE(f.dialog->IsExpanded());
  EXPECT_EQ(f.dialog->size(), f.dialog->CollapsedSize());
  EXPECT_LT(f.dialog->CollapsedSize().height(), f.dialog->FullSize().height());
  EXPECT_EQ(f.moreLess()->text(), QStringLiteral("&More >>>"));
  EXPECT_EQ(f.dialog->windowTitle(), QStringLiteral("Zizu Vore Find"));
  // Help shows again; the direction choice is hidden.
  EXPECT_TRUE(f.dialog->GetDlgItem(COrvoFindReplaceDlg::kHelpId)->isVisible());
  EXPECT_FALSE(f.dialog->GetDlgItem(COrvoFindReplaceDlg::kUpId)->isVisible());
  EXPECT_FALSE(f.dialog->GetDlgItem(CCalendarFindDlg::kNoteId)->isVisible());

  // The click goes through the button's own signal, so the wiring is tested along with the resize.
  QTest::mouseClick(f.moreLess(), Qt::LeftButton);
  EXPECT_TRUE(f.dialog->IsExpanded());
  EXPECT_EQ(f.dialog->size(), f.dialog->FullSize());
  // Collapsed, the dialog ends 8 pixels below the button as the full dialog places it.
  EXPECT_EQ(f.dialog->CollapsedSize().height(), f.moreLess()->geometry().bottom() + 1 + 8);
  EXPECT_EQ(f.moreLess()->text(), QStringLiteral("<<< &Less"));
  EXPECT_TRUE(f.dialog->GetDlgItem(CCalendarFindDlg::kNoteId)->isVisible());
  // These values only fill the expanded part for the rendered picture; the line's text is checked
  // in EventLineInBothClocks.
  f.dialog->SetEventTime(makeLocal(2024, 3, 12, 9), makeLocal(2024, 3, 12, 10));
  f.dialog->SetDescription(QStringLiteral("Dentist"));
  f.dialog->SetNote(QStringLiteral("Bring the card\r\nand the letter"));
  testsupport::renderWidget(f.dialog, QStringLiteral("calbook_find_expanded"));

  QTest::mouseClick(f.moreLess(), Qt::LeftButton);
  EXPECT_FALSE(f.dialog->IsExpanded());
  EXPECT_EQ(f.dialog->size(), f.dialog->CollapsedSize());
  EXPECT_EQ(f.moreLess()->text(), QStringLiteral("&More >>>"));
}

// A start of -1 marks an untimed event, whose day is then taken from the second time: -1 with 12
// March gives "Untimed, 3/12/24". With both at -1 the line is empty.
TEST(CalendarFindDlg, EventLineInBothClocks) {
  // Must come before the table, whose makeLocal calls depend on the zone in force.
  testsupport::ZoneGuard zone("Europe/Berlin");
  struct Case {
    const char* locale;
    platform::TimeValue start, second;
    const char* line;
  };
  const Case cases[] = {
      {"en_US", makeLocal(2024, 3, 12, 9), makeLocal(2024, 3, 12, 10, 30), "9:00 AM-10:30 AM, 3/12/24"},
      {"en_US", -1, makeLocal(2024, 3, 12), "Untimed, 3/12/24"},
      {"en_US", -1, -1, ""},
      {"de_DE", makeLocal(2024, 3, 12, 14, 5), makeLocal(2024, 3, 12, 15), "14:05-15:00, 12.03.24"},
      {"de_DE", -1, makeLocal(2024, 12, 31), "Untimed, 31.12.24"},
  };
  for (const Case& c : cases) {
    // Set before the dialog is built and restored after it is destroyed, so each row runs wholly
    // in its own locale.
    testsupport::LocaleGuard locale(c.locale);
    OpenFind f;
    f.dialog->SetEventTime(c.start, c.second);
    EXPECT_EQ(f.dialog->item<QLabel>(CCalendarFindDlg::kEventLineId)->text(), QString::fromUtf8(c.line))
        << c.locale << " " << c.line;
  }
}

TEST(CalendarFindDlg, HelpIsAnsweredAndClosingDeletesTheDialog) {
  OpenFind f;
  {
    testsupport::MessageBoxScript boxes;
    // The expected text is queued first because the box comes up during the click.
    boxes.expect(QStringLiteral("0x214b9"));
    QTest::mouseClick(f.dialog->item<QPushButton>(COrvoFindReplaceDlg::kHelpId), Qt::LeftButton);
  }
  int told = 0;
  // Counting the calls proves the handler ran; otherwise its inner check could be skipped
  // unnoticed.
  QObject::connect(f.dialog, &COrvoFindReplaceDlg::findReplace, [&] {
    ++told;
    EXPECT_TRUE(f.dialog->IsTerminating());
  });
  QTest::mouseClick(f.dialog->item<QPushButton>(platform::IDCANCEL), Qt::LeftButton);
  EXPECT_EQ(told, 1);
  // A deferred delete waits for an event loop, which this test never enters, so it is delivered by
  // hand before the pointer is checked.
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_TRUE(f.dialog.isNull());
}

}  // namespace

// The main frame in this process: switching modules (veto, archive mode, F-keys), private
// records, closing, the clock passing the desktop's last day, application entries, web
// links and the date and time hot keys.
#include <gtest/gtest.h>

#include <QDesktopServices>
#include <QFile>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTest>
#include <QUrl>

#include "deskcore/keywords.h"
#include "deskcore/localeformat.h"
#include "deskcore/usermgr.h"
#include "platform/localtime.h"
#include "platform/ui/dialog.h"
#include "platform/ui/view.h"
#include "shell/bars.h"
#include "shell/clock.h"
#include "shell/dialogs.h"
#include "shell/mainframe.h"
#include "shell/placement.h"
#include "shell/profile.h"
#include "shellworld.h"
#include "testsupport/messageboxscript.h"
#include "testsupport/modal.h"

namespace {

using shelltest::ShellWorld;
using shelltest::testModule;
using testsupport::MessageBoxScript;
using testsupport::onNextModal;

// The id of the shown view. With two modules the other view has the next one, 0xE901.
constexpr uint32_t kFirstPane = 0xE900;

// Stands for the desktop's web browser.
class UrlReceiver : public QObject {
  Q_OBJECT
 public:
  // Kept in order of arrival. The test compares the whole list, so an address too many fails as
  // well as a missing one.
  QList<QUrl> opened;
 public slots:
  // QDesktopServices calls this by its name through the meta-object, so it has to be a slot of a
  // Q_OBJECT class. That is also why the moc file is included further down.
  void open(const QUrl& url) { opened << url; }
};

// Keeps the open and save lines and cuts each at its first space, so "Memo:save" followed by a
// path becomes "Memo:save". "Memo:open failed" also counts as an open. Tests can then compare the
// order of calls without knowing the paths.
QStringList opens(const QStringList& trace) {
  QStringList out;
  for (const QString& line : trace)
    if (line.contains(":open ") || line.contains(":save ")) out << line.section(' ', 0, 0);
  return out;
}

// Two modules (Memo first, then First) and the user Pat.
class TwoModules : public testing::Test {
 protected:
  void SetUp() override {
    world.registerModule("memo", testModule("shelltestmemo"), "MEMO.DAT");
    world.registerModule("frst", testModule("shelltestprio0"), "FIRST.DAT");
    world.addUser("Pat");
    ASSERT_TRUE(world.start());
    world.takeTrace();
  }
  shell::CMainFrame& frame() { return world.frame(); }
  QString shown() { return frame().GetActiveView() ? frame().GetActiveView()->objectName() : QString(); }
  // The index is the place in the order of registration: 0 is Memo, 1 is First.
  platform::View* view(int index) { return world.app().components().GetModuleAt(index)->m_pView; }

  ShellWorld world;
};

TEST_F(TwoModules, AVetoKeepsTheModuleAndTheShownViewAlwaysCarriesTheFirstPaneId) {
  // The test module reads this property when it is asked to give way.
  view(0)->setProperty("vetoLeaving", true);
  frame().SwitchToComponent(1, true);
  EXPECT_EQ(shown(), "Memo");
  // The launcher bar must not move ahead of the switch: after a veto its mark is still on Memo.
  EXPECT_TRUE(frame().launcherBar()->isChecked(0));
  EXPECT_FALSE(frame().launcherBar()->isChecked(1));

  view(0)->setProperty("vetoLeaving", false);
  EXPECT_TRUE(frame().SwitchToComponent(1, true));
  EXPECT_EQ(shown(), "First");
  // The two ids change places with the switch. The shown view takes the first pane id and Memo,
  // now hidden, gets the one after it.
  EXPECT_EQ(platform::controlId(view(1)), int(kFirstPane));
  EXPECT_EQ(platform::controlId(view(0)), int(kFirstPane + 1));
  EXPECT_TRUE(frame().launcherBar()->isChecked(1));
  EXPECT_FALSE(frame().menu(2)->actions().at(0)->isChecked());
  EXPECT_TRUE(frame().menu(2)->actions().at(1)->isChecked());
}

TEST_F(TwoModules, FunctionKeysChooseComponentsByPosition) {
  frame().activateWindow();
  // Shortcuts work only in the active window, so the keys have to wait for the activation.
  ASSERT_TRUE(QTest::qWaitForWindowActive(&frame()));
  // F2 is position 0, so F3 is position 1, First. F8 would be position 6, and with two components
  // it leaves the view as it is.
  QTest::keyClick(&frame(), Qt::Key_F3);
  EXPECT_EQ(shown(), "First");
  QTest::keyClick(&frame(), Qt::Key_F8);  // no component there
  EXPECT_EQ(shown(), "First");
  QTest::keyClick(&frame(), Qt::Key_F2);
  EXPECT_EQ(shown(), "Memo");
}

TEST_F(TwoModules, LeavingArchiveModeAsksAndReopensTheCurrentData) {
  // Only the file name goes into the title; the folder is dropped.
  frame().SetArchiveMode(true, "/somewhere/Old memos.arc");
  EXPECT_EQ(frame().windowTitle(), "Orvo Desktop - Old memos.arc (Archive)");
  EXPECT_TRUE(world.app().isArchiveMode());

  // Cancel refuses the whole switch: the module and the archive both stay.
  onNextModal([](QWidget* modal) {
    EXPECT_NE(dynamic_cast<shell::CCloseArchiveDlg*>(modal), nullptr);
    QTest::mouseClick(platform::findControl<QPushButton>(modal, platform::IDCANCEL), Qt::LeftButton);
  });
  EXPECT_FALSE(frame().SwitchToComponent(1, true));
  EXPECT_EQ(shown(), "Memo");
  EXPECT_TRUE(frame().IsArchiveMode());

  // After OK the archive is closed first, and then the same call goes on to switch the module.
  onNextModal([](QWidget* modal) {
    QTest::mouseClick(platform::findControl<QPushButton>(modal, platform::IDOK), Qt::LeftButton);
  });
  EXPECT_TRUE(frame().SwitchToComponent(1, true));
  EXPECT_EQ(shown(), "First");
  EXPECT_FALSE(frame().IsArchiveMode());
  EXPECT_EQ(frame().windowTitle(), "Orvo Desktop");
  // The list has to match exactly: the current data is opened once and nothing is saved on the way
  // out of the archive.
  EXPECT_EQ(opens(world.takeTrace()), QStringList{"Memo:open"});  // the current data again
}

TEST(Frame, PrivateRecordsOfAPasswordUserNeedThePassword) {
  ShellWorld world;
  world.registerModule("memo", testModule("shelltestmemo"));
  world.addUser("Pat", "secret");
  // The setting asks for private records to be shown. It is written before start() to prove that
  // the password goes before it.
  shell::profile::writeInt(IDS_KW_PREFERENCES, IDS_KW_PRIVATE, 1);
  ASSERT_TRUE(world.start());
  shell::CMainFrame& frame = world.frame();
  // A password-protected user starts with private records hidden, redrawn later.
  EXPECT_FALSE(frame.toolBar()->IsPrivateShown());
  EXPECT_TRUE(world.takeTrace().contains("Memo:private 0 later"));

  // Only prepares the answer to the next dialog, so it has to be called before OnShowPrivate(). An
  // empty password means Cancel. After a wrong one the dialog must still be closed, or
  // OnShowPrivate() would not return.
  auto typePassword = [](const QString& password) {
    onNextModal([password](QWidget* modal) {
      auto* edit = platform::findControl<QLineEdit>(modal, shell::CPasswordDlg::kPasswordEditId);
      ASSERT_NE(edit, nullptr);
      QTest::keyClicks(edit, password);
      QTest::mouseClick(
          platform::findControl<QPushButton>(modal, password.isEmpty() ? platform::IDCANCEL : platform::IDOK),
          Qt::LeftButton);
      if (modal->isVisible())  // a wrong password: the dialog stays, and is cancelled
        QTest::mouseClick(platform::findControl<QPushButton>(modal, platform::IDCANCEL), Qt::LeftButton);
    });
  };
  {
    MessageBoxScript boxes;
    boxes.expect("The password is incorrect.");
    typePassword("wrong");
    frame.OnShowPrivate();
  }
  EXPECT_FALSE(frame.toolBar()->IsPrivateShown());
  typePassword("secret");
  frame.OnShowPrivate();
  EXPECT_TRUE(frame.toolBar()->IsPrivateShown());
  // The default of -1 would show up if the setting were missing, so 1 means it is really stored.
  EXPECT_EQ(shell::profile::readInt(IDS_KW_PREFERENCES, IDS_KW_PRIVATE, -1), 1);
  EXPECT_TRUE(world.takeTrace().contains("Memo:private 1"));

  MessageBoxScript boxes;
  // Two answers, used in this order: the first OnHidePrivate() is cancelled and changes nothing,
  // the second is confirmed. Hiding asks for no password.
  boxes.expect("", platform::IDCANCEL).expect("", platform::IDOK);
  frame.OnHidePrivate();
  EXPECT_TRUE(frame.toolBar()->IsPrivateShown());
  frame.OnHidePrivate();
  EXPECT_FALSE(frame.toolBar()->IsPrivateShown());
  EXPECT_TRUE(world.takeTrace().contains("Memo:private 0"));
}

TEST(Frame, ClosingSavesAndKeepsPlacementAndUser) {
  struct Case {
    bool minimised;
    int showCommand;
  };
  // Both cases expect SW_SHOWNORMAL. A window closed while minimised must keep the placement of
  // its normal state, not the minimised one.
  for (const Case c : {Case{false, shell::SW_SHOWNORMAL}, Case{true, shell::SW_SHOWNORMAL}}) {
    // Each case gets a world of its own, so the second does not read what the first has stored.
    ShellWorld world;
    world.registerModule("memo", testModule("shelltestmemo"));
    world.addUser("Pat");
    ASSERT_TRUE(world.start());
    shell::CMainFrame& frame = world.frame();
    frame.setGeometry(120, 90, 600, 400);
    if (c.minimised) frame.showMinimized();
    world.takeTrace();
    EXPECT_TRUE(frame.close());
    // One save and no other open or save: closing writes the data exactly once.
    EXPECT_EQ(opens(world.takeTrace()), QStringList{"Memo:save"});
    const auto placement =
        shell::WindowPlacement::parse(shell::profile::readString(IDS_KW_PREFERENCES, IDS_KW_WINDOW));
    ASSERT_TRUE(placement.has_value());
    EXPECT_EQ(placement->showCmd, c.showCommand);
    // The width set above, also in the minimised case, where the window on screen no longer has
    // it.
    EXPECT_EQ(placement->normal.width(), 600);
    EXPECT_EQ(shell::profile::readString(IDS_KW_PREFERENCES, IDS_KW_LASTUSERNAME), "Pat");
  }
}

TEST(Frame, TheClockPassing2031SavesAndCloses) {
  ShellWorld world;
  world.registerModule("memo", testModule("shelltestmemo"));
  world.addUser("Pat");
  ASSERT_TRUE(world.start());
  world.takeTrace();
  MessageBoxScript boxes;
  boxes.expect("The system time is no longer valid");
  // One past the last moment is the first value that is refused. The clock is shared by the whole
  // process, so it is set back right after the check; otherwise later tests would run with it.
  shell::setDesktopClock([] { return platform::lastDesktopMoment() + 1; });
  // Called directly, so the test need not wait for the watcher's own timing.
  world.frame().clockWatcher()->check();
  shell::setDesktopClock({});
  EXPECT_FALSE(world.frame().isVisible());
  EXPECT_EQ(opens(world.takeTrace()), QStringList{"Memo:save"});
}

TEST(Frame, AnEntryGetsTheUserInItsOwnArguments) {
  // Entries are numbered with the modules: Memo is 0, the argument writer 1 and the program that
  // disappears 2.
  ShellWorld world;
  world.registerModule("memo", testModule("shelltestmemo"));
  world.registerEntry("args", SHELL_PEER, "Arguments",
                      R"(argv %USERPATH%/args.txt %USERNAME% "x %USERNAME% y")");
  // A program there at start-up and gone when it is started.
  const QString gone = world.env.path("bin/gone");
  {
    // The file has to exist and be executable at start-up, or the entry would be turned down there
    // like the missing one below.
    QFile program(gone);
    ASSERT_TRUE(program.open(QIODevice::WriteOnly));
    program.write("#!/bin/sh\n");
    program.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
  }
  world.registerEntry("gone", gone, "Gone");
  world.registerEntry("miss", world.env.root() + "/no-such-program", "Missing");
  // The name holds a quote, spaces, a placeholder and a semicolon. It must reach the program
  // unchanged, so the entry has to be split into arguments before the name is put in, and the name
  // must not be expanded again.
  const QString name = R"(O"B %USERPATH% ;)";
  world.addUser(name);
  MessageBoxScript boxes;
  // Set before start(), because the missing program is reported during start-up.
  boxes.expect("Error: " + world.env.root() + "/no-such-program module cannot be found.");
  ASSERT_TRUE(world.start());
  shell::CMainFrame& frame = world.frame();
  // Memo, the argument writer and the program that is still there. The missing one is left out.
  EXPECT_EQ(world.app().components().GetCount(), 3);

  CUser* user = world.app().currentUser();
  ASSERT_NE(user, nullptr);
  const QString userPath = world.env.desktopRoot() + "/" + user->GetDirectory();
  // With any older file gone, finding it later proves that this start wrote it.
  QFile::remove(userPath + "/args.txt");
  frame.SwitchToComponent(1, true);
  EXPECT_EQ(frame.GetActiveView()->objectName(), "Memo");  // an entry only starts its program
  // The program runs on its own, so its file appears some time after the call. It can also exist
  // before anything is in it, hence the second wait for its size.
  ASSERT_TRUE(QTest::qWaitFor([&] { return QFile::exists(userPath + "/args.txt"); }, 20000));
  QFile written(userPath + "/args.txt");
  QTest::qWaitFor([&] { return written.size() > 0; }, 5000);
  ASSERT_TRUE(written.open(QIODevice::ReadOnly));
  // The program writes one argument to a line. The quoted part of the entry stays one argument
  // although it has spaces, so two lines are expected and not more.
  EXPECT_EQ(QString::fromUtf8(written.readAll()).split('\n', Qt::SkipEmptyParts),
            (QStringList{name, "x " + name + " y"}));

  // The entry passed the check at start-up; now the start itself has to fail and say so.
  ASSERT_TRUE(QFile::remove(gone));
  boxes.expect("The " + gone + " application received an error and cannot be started. (2)");
  frame.SwitchToComponent(2, true);
}

TEST(Frame, WebLinksOpenTheirAddress) {
  ShellWorld world;
  world.registerModule("memo", testModule("shelltestmemo"));
  world.addUser("Pat");
  // The value is split at semicolons into the menu text and the address. The numbers in the keys
  // need not follow each other: 0 and 3 are used here.
  shell::profile::writeString(KeyWord(IDS_KW_CORE), KeyWord(IDS_KW_WEBADDRESS) + "0",
                              "Orvo &Web;orvotest://home/one;x");
  shell::profile::writeString(KeyWord(IDS_KW_CORE), KeyWord(IDS_KW_WEBADDRESS) + "3", "No address here");
  ASSERT_TRUE(world.start());
  QStringList helpTexts;
  // The menu also has separators, which have no text to compare.
  for (QAction* action : world.frame().menu(5)->actions())
    if (!action->isSeparator()) helpTexts << action->text();
  EXPECT_TRUE(helpTexts.contains("Orvo &Web"));
  EXPECT_TRUE(helpTexts.contains("No address here"));

  UrlReceiver receiver;
  // A scheme used only here brings the address to the receiver instead of a browser. It is taken
  // back before the receiver goes out of scope.
  QDesktopServices::setUrlHandler("orvotest", &receiver, "open");
  world.frame().OnCommand(shell::ID_FIRST_WEB_LINK, 0);
  // This link has a text but no address. It must do nothing, which the list of exactly one address
  // below proves.
  world.frame().OnCommand(shell::ID_FIRST_WEB_LINK + 3, 0);  // nothing to open
  QDesktopServices::unsetUrlHandler("orvotest");
  EXPECT_EQ(receiver.opened, QList<QUrl>{QUrl("orvotest://home/one")});
}

TEST(Frame, TheDateHotKeyTypesIntoEditableLineEditsOnly) {
  ShellWorld world;
  world.registerModule("memo", testModule("shelltestmemo"));
  world.addUser("Pat");
  ASSERT_TRUE(world.start());
  // A fixed moment, Wednesday 4 March 2026 at 9:05, so the expected text can be worked out from
  // the same values.
  shell::setDesktopClock([] { return platform::makeLocal(2026, 3, 4, 9, 5, 0); });
  deskcore::localeformat::CivilTime t;
  t.year = 2026;
  t.month = 3;
  t.day = 4;
  t.hour = 9;
  t.minute = 5;
  t.weekday = 3;
  const QLocale locale = deskcore::localeformat::userLocale();
  // Built from the user's own short date picture, so the test holds whatever the locale is.
  const QString date =
      deskcore::localeformat::formatPicture(locale, deskcore::localeformat::shortDatePicture(locale), t);

  QLineEdit edit;
  QLineEdit readOnly;
  readOnly.setReadOnly(true);
  // Both fields go through the same steps, so only the read-only flag can make the difference.
  // setText leaves the cursor at the end, which is where the date goes in.
  for (QLineEdit* field : {&edit, &readOnly}) {
    field->setText("On ");
    field->show();
    field->activateWindow();
    field->setFocus();
    ASSERT_TRUE(QTest::qWaitForWindowActive(field));
    QTest::keyClick(field, Qt::Key_D, Qt::ControlModifier | Qt::ShiftModifier);
  }
  // Set back before the checks, since the clock outlives this test.
  shell::setDesktopClock({});
  EXPECT_EQ(edit.text(), "On " + date);
  EXPECT_EQ(readOnly.text(), "On ");
}

}  // namespace

#include "frame_test.moc"

namespace {

// Pat (shown) and Bo, each with memos; the test module's files.
class TwoUsers : public testing::Test {
 protected:
  void SetUp() override {
    world.registerModule("memo", testModule("shelltestmemo"));
    world.addUser("Pat");
    world.addUser("Bo");
    world.writeMemos(world.dataFile("Pat"), {"Pat's memo"});
    world.writeMemos(world.dataFile("Bo"), {"Bo's memo"});
    // Written before start(), so that Pat and not Bo is the user who is opened.
    shell::profile::writeString(IDS_KW_PREFERENCES, IDS_KW_LASTUSERNAME, "Pat");
    ASSERT_TRUE(world.start());
    world.takeTrace();
  }
  // The file still exists but is no memo table, so opening fails on its content, not because it is
  // missing. The ASSERT needs a function that returns void.
  static void damage(const QString& path) {
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write("not a memo table at all");
  }
  // Empty when there is no current user, which is how a test sees that nobody is open.
  QString current() { return world.app().currentUser() ? world.app().currentUser()->GetName() : QString(); }

  ShellWorld world;
};

}  // namespace

TEST_F(TwoUsers, AUserWhoseDataDoesNotOpenLeavesThePreviousUserOpen) {
  damage(world.dataFile("Bo"));
  MessageBoxScript boxes;
  boxes.expect("Failed to open");
  EXPECT_FALSE(world.app().SelectUserByName("Bo", true));
  EXPECT_EQ(current(), "Pat");
  EXPECT_EQ(world.frame().toolBar()->GetSelectedUserName(), "Pat");
  // Pat's data saved, Bo's refused, Pat's opened again.
  const QStringList trace = world.takeTrace();
  ASSERT_GE(trace.size(), 3);
  // The save has to be the very first step: Pat's data is on disk before Bo's is tried.
  EXPECT_TRUE(trace[0].startsWith("Memo:save " + world.dataFile("Pat"))) << trace.join('\n').toStdString();
  EXPECT_TRUE(trace.contains("Memo:open failed")) << trace.join('\n').toStdString();
  // The filter also catches "Memo:open failed", so the check of the last line proves that Pat's
  // data was opened after the failure.
  const QStringList opened = trace.filter("Memo:open ");
  ASSERT_FALSE(opened.isEmpty());
  EXPECT_TRUE(opened.last().startsWith("Memo:open " + world.dataFile("Pat")))
      << trace.join('\n').toStdString();
  EXPECT_EQ(world.readMemos(world.dataFile("Pat")), QStringList{"Pat's memo"});
}

TEST_F(TwoUsers, WhenNeitherUsersDataOpensTheProgramEndsWithoutSavingOverIt) {
  damage(world.dataFile("Bo"));
  MessageBoxScript boxes;
  // In the order they appear: Bo's data does not open, then Pat's does not open again, and then
  // the program gives up.
  boxes.expect("Failed to open");
  boxes.expect("Failed to open");
  boxes.expect("Invalid configuration");
  // Pat's file goes bad behind the program's back once it was saved.
  const QString pat = world.dataFile("Pat");
  ASSERT_TRUE(world.app().SaveAllData());
  // The file must still be damaged when the switch comes back to Pat. Saving is therefore done
  // beforehand, and SwitchUser below is called with false; a save at that point would write good
  // data over the damage.
  damage(pat);
  // The exact bytes, to compare with the file after the frame has closed.
  const QByteArray damaged = [&] {
    QFile f(pat);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
  }();
  CUser* bo = nullptr;
  ASSERT_EQ(world.app().users().FindName("Bo", bo), UserErrorNone);
  EXPECT_FALSE(world.app().SwitchUser(bo, false));
  EXPECT_EQ(current(), "");
  // All three boxes have come up; a missing one would still be pending.
  EXPECT_EQ(boxes.pending(), 0);
  // The frame closes without saving what nobody's data now is.
  for (int i = 0; i < 5; ++i) QCoreApplication::processEvents();
  // Closing arrives through events, and one can post another, so the file is read only after
  // several rounds.
  QFile after(pat);
  ASSERT_TRUE(after.open(QIODevice::ReadOnly));
  EXPECT_EQ(after.readAll(), damaged);
}

TEST_F(TwoUsers, AFailedSaveStopsTheSwitch) {
  // The current user's file cannot be written (a folder stands in its place).
  const QString pat = world.dataFile("Pat");
  // A folder at the path makes writing fail for every user, while a write-protected file would not
  // stop root.
  ASSERT_TRUE(QFile::remove(pat));
  ASSERT_TRUE(QDir().mkdir(pat));
  MessageBoxScript boxes;
  // The first box is about the data that was not saved, the second about the switch that is given
  // up because of it.
  boxes.expect("Failed to save");
  boxes.expect("The data of the current user could not be saved, so the user was not changed.");
  EXPECT_FALSE(world.app().SelectUserByName("Bo", true));
  EXPECT_EQ(current(), "Pat");
  EXPECT_EQ(opens(world.takeTrace()), QStringList{"Memo:save"});  // Bo's data never opened
}

TEST(Frame, BadPlacementStringsGiveTheDefaultWindow) {
  // The last four numbers are left, right, top and bottom: 90000,90600,90000,90400 is a proper 600
  // by 400 window that only lies too far out. A full string has eleven numbers; the second one
  // here has nine. 99999999999 does not fit in 32 bits.
  const char* const bad[] = {
      "",                                            // none
      "44,0,1,-1,-1,-1,-1,10,20",                    // too few numbers
      "44,0,1,-1,-1,-1,-1,10,600,x,400",             // not a number
      "44,0,1,-1,-1,-1,-1,600,10,400,20",            // right of left and above the top: empty
      "44,0,1,-1,-1,-1,-1,90000,90600,90000,90400",  // off every screen
      "44,0,1,-1,-1,-1,-1,99999999999,1,1,1",        // out of range
  };
  // Filled by the first case and compared with all later ones, so the default has to be the same
  // each time.
  QRect expected;
  for (const char* text : bad) {
    // Adds the string to a failure message, to tell which case it was.
    SCOPED_TRACE(text);
    ShellWorld world;
    world.registerModule("memo", testModule("shelltestmemo"));
    world.addUser("Pat");
    // The frame reads its placement while it starts, so the bad string has to be stored first.
    shell::profile::writeString(IDS_KW_PREFERENCES, IDS_KW_WINDOW, QString::fromLatin1(text));
    ASSERT_TRUE(world.start());
    const QRect shown = world.frame().normalGeometry();
    EXPECT_EQ(shown, shell::defaultFrameRect(&world.frame()));
    EXPECT_TRUE(world.frame().isVisible());
    if (expected.isNull()) expected = shown;
    EXPECT_EQ(shown, expected);
  }
}

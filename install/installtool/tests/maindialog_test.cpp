// The Install Tool's window in process, against a real install queue root, with scripted
// message boxes: users, sizes, Add, drops, Remove, Done, the picker and the pictures.
#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QDropEvent>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMimeData>
#include <QPushButton>
#include <QStyle>
#include <QTest>
#include <QTreeWidget>
#include <QUrl>

#include "fixture.h"
#include "installtool/maindialog.h"
#include "installtool/userpicker.h"
#include "platform/messagebox.h"
#include "testsupport/messageboxscript.h"
#include "testsupport/modal.h"
#include "testsupport/render.h"

namespace installtool {
namespace {

using test::World;
using testsupport::MessageBoxScript;
using testsupport::onNextModal;

QIcon questionIcon() { return QApplication::style()->standardIcon(QStyle::SP_MessageBoxQuestion); }

// Keeps the order shown, so that comparing the result also checks the sorting.
QStringList comboEntries(const QComboBox* combo) {
  QStringList entries;
  for (int i = 0; i < combo->count(); ++i) entries << combo->itemText(i);
  return entries;
}

// Column 0 holds the file names and column 1 their size texts.
QStringList rows(const QTreeWidget* list, int column = 0) {
  QStringList out;
  for (int i = 0; i < list->topLevelItemCount(); ++i) out << list->topLevelItem(i)->text(column);
  return out;
}

// The names come in list order, whatever order the rows were selected in.
QStringList selectedRows(const QTreeWidget* list) {
  QStringList out;
  for (int i = 0; i < list->topLevelItemCount(); ++i)
    if (list->topLevelItem(i)->isSelected()) out << list->topLevelItem(i)->text(0);
  return out;
}

// A failed ASSERT leaves only this helper; the calling test goes on after it.
void click(QPushButton* button) {
  ASSERT_NE(button, nullptr);
  QTest::mouseClick(button, Qt::LeftButton);
}

// Chooses files in the Add dialog as a person types them, then presses Open.
void chooseFiles(QFileDialog* dialog, const QStringList& names) {
  // This is the object name of the name field in Qt's own file dialog; a native dialog has no such
  // child to find.
  auto* edit = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
  ASSERT_NE(edit, nullptr);
  QStringList quoted;
  // The quotes let one field hold several names, as in "a.hrc" "b.hdb".
  for (const QString& n : names) quoted << '"' + n + '"';
  edit->setText(quoted.join(' '));
  // Runs the event loop until the dialog reports as many files as were typed. Only the number is
  // compared, not the names.
  ASSERT_TRUE(QTest::qWaitFor([&] { return dialog->selectedFiles().size() == names.size(); }));
  // accept() is protected in QFileDialog, so it is called by name through the meta-object.
  QMetaObject::invokeMethod(dialog, "accept");
}

TEST(InstallToolWindow, OneUserIsPreselectedAndSeveralAreSortedWithTheFirstSelected) {
  {
    // The block ends this World and its window before the next World is built, because each one
    // writes the same Path setting.
    World w({{300, "Ann"}});
    MainDialog dlg("", "Nobody", questionIcon());
    ASSERT_TRUE(dlg.Create());
    EXPECT_EQ(comboEntries(dlg.m_userCombo), QStringList{"Ann"});
    EXPECT_EQ(dlg.m_userCombo->currentText(), "Ann");  // whatever the start asked for
    EXPECT_EQ(dlg.windowTitle(), "Install Tool");
    dlg.EndDialog(platform::IDOK);
  }
  // A case-sensitive sort would put Office before bob. Office, with id 3, is the one that gets the
  // profile suffix.
  World w({{300, "bob"}, {301, "Ann"}, {3, "Office"}});
  MainDialog dlg("", "", questionIcon());
  ASSERT_TRUE(dlg.Create());
  EXPECT_EQ(comboEntries(dlg.m_userCombo), (QStringList{"Ann", "bob", "Office (Profile)"}));
  EXPECT_EQ(dlg.m_userCombo->currentText(), "Ann");
  dlg.EndDialog(platform::IDOK);

  // The user asked for is matched with the shown entry, suffix included, and without regard to
  // case.
  MainDialog office("", "office (profile)", questionIcon());
  ASSERT_TRUE(office.Create());
  EXPECT_EQ(office.m_userCombo->currentText(), "Office (Profile)");
  // The combo shows the suffix, but SelectedUser() gives the plain name that the queue works with.
  EXPECT_EQ(office.SelectedUser(), "Office");
  office.EndDialog(platform::IDOK);
}

TEST(InstallToolWindow, ListsWhatWaitsWithSizesInKilobytesAndTheTips) {
  World w({{300, "Ann"}});
  // The three sizes sit at the edges of the rounding: 0 and 1000 bytes both show as 1K, and 1001
  // already shows as 2K.
  ASSERT_EQ(World::queue("Ann", w.file("zero.hrc", 0)), 0);
  ASSERT_EQ(World::queue("Ann", w.file("Thousand.hdb", 1000)), 0);
  ASSERT_EQ(World::queue("Ann", w.file("more.hrc", 1001)), 0);
  MainDialog dlg("", "", questionIcon());
  ASSERT_TRUE(dlg.Create());
  // The files were queued in another order, and a case-sensitive sort would have put Thousand.hdb
  // first.
  EXPECT_EQ(rows(dlg.m_list), (QStringList{"more.hrc", "Thousand.hdb", "zero.hrc"}));
  EXPECT_EQ(rows(dlg.m_list, 1), (QStringList{"2K", "1K", "1K"}));
  const int w3 = dlg.m_list->width();
  // Whole-number division: a list 301 wide gives 602 / 3 = 200, so the columns are 196 and 101.
  // The second column takes what the division leaves over, and together they stay 4 short of the
  // list's width.
  EXPECT_EQ(dlg.m_list->columnWidth(0), 2 * w3 / 3 - 4);
  EXPECT_EQ(dlg.m_list->columnWidth(1), w3 - 2 * w3 / 3);
  EXPECT_FALSE(dlg.m_btnRemove->isEnabled());
  // The tip shows the desktop folder in capitals, while m_strAddFolder below keeps the real
  // spelling, which matters where paths are case-sensitive.
  EXPECT_EQ(dlg.m_tipsText->text(), "The 'Add' button looks first in the /ADD-ON folder inside your " +
                                        w.env.desktopRoot().toUpper() +
                                        " folder. This folder is a convenient place to store downloaded "
                                        "handheld files.");
  EXPECT_EQ(dlg.m_webText->text(), "More handheld applications: www.orvo-handhelds.example/software");
  EXPECT_EQ(dlg.m_strAddFolder, w.env.desktopRoot() + "/ADD-ON");
  // Selecting a row from code raises the same change signal as a click, and that is what enables
  // Remove.
  dlg.m_list->topLevelItem(1)->setSelected(true);
  EXPECT_TRUE(dlg.m_btnRemove->isEnabled());
  testsupport::renderWidget(&dlg, "installtool-window");
  dlg.EndDialog(platform::IDOK);
}

TEST(InstallToolWindow, NoUsersEndsWithTheBoxAndMinusOne) {
  World w({});
  MessageBoxScript boxes;
  // The box comes up inside DoModal, so the answer has to be scripted before that call.
  boxes.expect("Unable to locate USERS.DAT!\nExiting");
  MainDialog dlg("", "", questionIcon());
  // -1 is no button's id, which tells a window that could not start from one that was closed.
  EXPECT_EQ(dlg.DoModal(), -1);
  EXPECT_EQ(boxes.shown().at(0).caption, "Install Tool Error");
  EXPECT_EQ(boxes.shown().at(0).type, platform::MB_OK | platform::MB_ICONEXCLAMATION);
}

TEST(InstallToolWindow, AProfileIsShownWithItsSuffixAndQueuedUnderItsPlainName) {
  World w({{300, "Ann"}, {3, "Office"}});
  const QString file = w.file("Game.hrc");
  // The path is handed over in quotes, and the queue below must hold the bare name Game.hrc.
  MainDialog dlg("\"" + file + "\"", "Office (Profile)", questionIcon());
  // Create() opens the picker and returns only after it has closed, so the handler that drives it
  // is set up first.
  onNextModal([](QWidget* modal) {
    auto* picker = dynamic_cast<UserPicker*>(modal);
    ASSERT_NE(picker, nullptr);
    EXPECT_EQ(comboEntries(picker->m_userCombo), (QStringList{"Ann", "Office (Profile)"}));
    // The picker starts at its first entry, even though the start named Office (Profile).
    EXPECT_EQ(picker->m_userCombo->currentIndex(), 0);
    testsupport::renderWidget(picker, "installtool-picker");
    picker->m_userCombo->setCurrentIndex(1);
    picker->accept();
  });
  ASSERT_TRUE(dlg.Create());
  EXPECT_EQ(World::pending("Office"), QStringList{"Game.hrc"});
  EXPECT_TRUE(World::pending("Ann").isEmpty());
  EXPECT_EQ(dlg.m_userCombo->currentText(), "Office (Profile)");
  EXPECT_EQ(rows(dlg.m_list), QStringList{"Game.hrc"});
  // Files queued at the start count as a change, just as added ones do.
  EXPECT_EQ(dlg.m_bModified, 1);
  // A click on Done would now ask its question; EndDialog closes the window without it.
  dlg.EndDialog(platform::IDOK);
}

TEST(InstallToolWindow, CancelInTheStartsPickerEndsBeforeTheWindowShows) {
  World w({{300, "Ann"}, {301, "Bob"}});
  MainDialog dlg(w.file("Game.hrc"), "", questionIcon());
  // Closing the picker by its frame counts as Cancel, and DoModal passes that on as its own result
  // with nothing queued.
  onNextModal([](QWidget* modal) { modal->close(); });
  EXPECT_EQ(dlg.DoModal(), platform::IDCANCEL);
  EXPECT_TRUE(World::pending("Ann").isEmpty());
  EXPECT_TRUE(World::pending("Bob").isEmpty());
}

TEST(InstallToolWindow, AddQueuesTheChosenFilesAndARefusalDoesNotStopTheOthers) {
  World w({{300, "Ann"}});
  const QString addOn = w.env.desktopRoot() + "/ADD-ON";
  QDir().mkpath(addOn);
  for (const char* name : {"a.hrc", "b.hdb", "c.hrc"}) platform::writeFileAtomically(addOn + "/" + name, "x");
  ASSERT_EQ(World::queue("Ann", addOn + "/b.hdb"), 0);  // so that Add refuses it
  MainDialog dlg("", "", questionIcon());
  ASSERT_TRUE(dlg.Create());
  MessageBoxScript boxes;
  boxes.expect("File b.hdb already exists in Ann's download directory.");
  QString openedIn;
  QStringList filters;
  onNextModal([&](QWidget* modal) {
    auto* files = qobject_cast<QFileDialog*>(modal);
    ASSERT_NE(files, nullptr);
    openedIn = files->directory().absolutePath();
    filters = files->nameFilters();
    chooseFiles(files, {"a.hrc", "b.hdb", "c.hrc"});
  });
  // The click returns only when the file dialog has closed, so the handler above is registered
  // beforehand.
  click(dlg.item<QPushButton>(MainDialog::kAddId));
  EXPECT_EQ(openedIn, addOn);
  EXPECT_EQ(filters.value(0), "All Orvo File Types (*.hrc *.hdb)");
  EXPECT_EQ(boxes.shown().at(0).type, platform::MB_OK);
  // World::pending lists the names area by area, so they are sorted before comparing.
  QStringList pending = World::pending("Ann");
  pending.sort();
  EXPECT_EQ(pending, (QStringList{"a.hrc", "b.hdb", "c.hrc"}));
  // The refused b.hdb is selected along with the two new files, since it was among the files
  // chosen.
  EXPECT_EQ(selectedRows(dlg.m_list), (QStringList{"a.hrc", "b.hdb", "c.hrc"}));
  EXPECT_EQ(dlg.m_bModified, 1);

  // One file refused alone: the box and nothing else.
  boxes.expect("File a.hrc already exists in Ann's download directory.");
  onNextModal([&](QWidget* modal) { chooseFiles(qobject_cast<QFileDialog*>(modal), {"a.hrc"}); });
  click(dlg.item<QPushButton>(MainDialog::kAddId));
  EXPECT_EQ(World::pending("Ann").size(), 3);
  EXPECT_EQ(boxes.shown().size(), 2u);
  dlg.EndDialog(platform::IDOK);
}

TEST(InstallToolWindow, DroppedFilesAreQueuedAndCancelStopsTheRest) {
  World w({{300, "Ann"}});
  MainDialog dlg("", "", questionIcon());
  ASSERT_TRUE(dlg.Create());
  // The order matters: OK at wrong.txt lets two.hrc through, while Cancel at bad.doc keeps
  // three.hdb, a supported type, out of the queue.
  const QStringList paths{w.file("one.hrc"), w.file("wrong.txt"), w.file("two.hrc"), w.file("bad.doc"),
                          w.file("three.hdb")};
  MessageBoxScript boxes;
  boxes.expect("wrong.txt\" is not a supported file type.", platform::IDOK);
  boxes.expect("bad.doc\" is not a supported file type.", platform::IDCANCEL);
  QMimeData mime;
  QList<QUrl> urls;
  for (const QString& p : paths) urls << QUrl::fromLocalFile(p);
  mime.setUrls(urls);
  // As a file manager drops: the drag enters the window, then the files fall on it.
  QDragEnterEvent enter(QPoint(20, 20), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
  // Events sent straight to the window need no real drag from the desktop.
  QApplication::sendEvent(&dlg, &enter);
  ASSERT_TRUE(enter.isAccepted());
  QDropEvent drop(QPointF(20, 20), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(&dlg, &drop);
  // Cancel is offered because more files follow the refused one.
  EXPECT_EQ(boxes.shown().at(0).type, platform::MB_OKCANCEL | platform::MB_ICONEXCLAMATION);
  EXPECT_EQ(World::pending("Ann"), (QStringList{"one.hrc", "two.hrc"}));
  EXPECT_EQ(rows(dlg.m_list), (QStringList{"one.hrc", "two.hrc"}));

  // The last file refused offers OK alone.
  boxes.expect("last.txt\" is not a supported file type.");
  dlg.DropFiles({w.file("last.txt")});
  EXPECT_EQ(boxes.shown().at(2).type, platform::MB_OK | platform::MB_ICONEXCLAMATION);
  dlg.EndDialog(platform::IDOK);
}

TEST(InstallToolWindow, RemoveListsSeventeenNamesAsksAndRemovesTheSelected) {
  World w({{300, "Ann"}});
  // The number is padded to two digits, f00.hrc to f19.hrc, so that sorting by name also sorts by
  // number.
  for (int i = 0; i < 20; ++i)
    ASSERT_EQ(World::queue("Ann", w.file(QStringLiteral("f%1.hrc").arg(i, 2, 10, QChar('0')))), 0);
  MainDialog dlg("", "", questionIcon());
  ASSERT_TRUE(dlg.Create());
  MessageBoxScript boxes;
  boxes.expect("Select one or more files in the list, then click 'Remove'");
  EXPECT_FALSE(dlg.m_btnRemove->isEnabled());
  // Called directly, because the button is disabled and would ignore a mouse click.
  dlg.OnRemove();  // as Remove with nothing selected
  EXPECT_EQ(World::pending("Ann").size(), 20);

  dlg.m_list->selectAll();
  QString names;
  // Only f00 to f16 are named; the other three of the twenty are covered by the line of dots. Each
  // name brings its own line break in front, which leaves a blank line after the question.
  for (int i = 0; i < 17; ++i) names += QStringLiteral("\nf%1.hrc").arg(i, 2, 10, QChar('0'));
  const QString question =
      "You have selected to remove the following file(s). By doing so,\nthey will not be installed on Ann's "
      "handheld during the next Vexlink operation.\nAre you sure you want to remove the file(s)?\n" +
      names + "\n...\n";
  boxes.expect(question, platform::IDCANCEL);
  click(dlg.m_btnRemove);
  // Compares the whole text, since expect() is also given mere parts of a message in these tests.
  EXPECT_EQ(boxes.shown().back().text, question);
  EXPECT_EQ(boxes.shown().back().caption, "Install Tool");
  EXPECT_EQ(World::pending("Ann").size(), 20);
  // Cancel must leave both the queue and the change mark as they were.
  EXPECT_EQ(dlg.m_bModified, 0);

  boxes.expect(question, platform::IDOK);
  click(dlg.m_btnRemove);
  // All twenty go, including the three that the question did not name.
  EXPECT_TRUE(World::pending("Ann").isEmpty());
  EXPECT_EQ(dlg.m_list->topLevelItemCount(), 0);
  EXPECT_EQ(dlg.m_bModified, 1);
  EXPECT_FALSE(dlg.m_btnRemove->isEnabled());
  // Only removed: an empty list closes without the question.
  click(dlg.item<QPushButton>(platform::IDOK));
  EXPECT_FALSE(dlg.isVisible());
  EXPECT_EQ(dlg.result(), platform::IDOK);
}

TEST(InstallToolWindow, DoneAsksOnlyAfterChangesWithFilesListed) {
  World w({{300, "Ann"}});
  ASSERT_EQ(World::queue("Ann", w.file("old.hrc")), 0);
  {
    // A file is listed but nothing has changed, so Done closes without a box.
    MainDialog untouched("", "", questionIcon());
    ASSERT_TRUE(untouched.Create());
    click(untouched.item<QPushButton>(platform::IDOK));
    EXPECT_FALSE(untouched.isVisible());
  }
  MainDialog dlg("", "", questionIcon());
  ASSERT_TRUE(dlg.Create());
  // This drop is the change that makes Done ask from here on.
  dlg.DropFiles({w.file("new.hrc")});
  MessageBoxScript boxes;
  const QString question =
      "Next time you perform a Vexlink operation, the\nlisted file(s) will be installed on your handheld.";
  // Cancel in the question keeps the window open, so the same window can be tried again with
  // Escape.
  boxes.expect(question, platform::IDCANCEL);
  click(dlg.item<QPushButton>(platform::IDOK));
  EXPECT_TRUE(dlg.isVisible());
  EXPECT_EQ(boxes.shown().back().caption, "Install Tool");
  EXPECT_EQ(boxes.shown().back().type, platform::MB_OKCANCEL | platform::MB_ICONEXCLAMATION);
  boxes.expect(question, platform::IDOK);
  QTest::keyClick(&dlg, Qt::Key_Escape);  // Escape asks the same
  EXPECT_FALSE(dlg.isVisible());
}

TEST(InstallToolWindow, PicturesOfTheAboutBox) {
  World w({{300, "Ann"}});
  MainDialog dlg("", "", questionIcon());
  ASSERT_TRUE(dlg.Create());
  const QList<QAction*> actions = dlg.actions();
  // About is the window's only action, and the context menu policy below is what makes a right
  // click offer it.
  ASSERT_EQ(actions.size(), 1);
  EXPECT_EQ(actions.first()->text(), "&About...");
  EXPECT_EQ(dlg.contextMenuPolicy(), Qt::ActionsContextMenu);
  // Set up before the trigger, which does not return until the box is closed; without the close()
  // at its end the test would hang.
  onNextModal([](QWidget* modal) {
    EXPECT_EQ(modal->windowTitle(), "About Install Tool");
    EXPECT_TRUE(modal->findChildren<QLabel*>().size() >= 3);
    testsupport::renderWidget(modal, "installtool-about");
    modal->close();
  });
  actions.first()->trigger();
  dlg.EndDialog(platform::IDOK);
}

}  // namespace
}  // namespace installtool

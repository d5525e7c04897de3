// The settings program in process, with scripted boxes and the test conduits: its start,
// the user list with New, Delete and Rename, "LastUser", a users.dat that cannot be
// written, and a second start as a process.
#include <gtest/gtest.h>

#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QProcess>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include "condsettings/addonreg.h"
#include "condsettings/ui/app.h"
#include "condsettings/ui/maindialog.h"
#include "condsettings/ui/namedialog.h"
#include "deskcore/usermgr.h"
#include "platform/atomicfile.h"
#include "platform/ipc.h"
#include "testsupport/filesizelimit.h"
#include "testsupport/messageboxscript.h"
#include "testsupport/modal.h"
#include "testsupport/render.h"
#include "world.h"

namespace condsettings {
namespace {

using test::World;
using testsupport::MessageBoxScript;
using testsupport::onNextModal;

// The window title starts with a space. The captions of the message boxes do not, which is why
// they are compared with the trimmed text.
const QString kTitle = " Paramètres de Tidewell";

// Gives the texts in the order shown, so comparing them checks the sorting as well as the content.
QStringList entries(const QListWidget* list) {
  QStringList out;
  for (int i = 0; i < list->count(); ++i) out << list->item(i)->text();
  return out;
}

// A disabled button would swallow the click without a sign, so that is checked first. A failed
// ASSERT leaves this helper, not the test that called it.
void click(QPushButton* button) {
  ASSERT_NE(button, nullptr);
  ASSERT_TRUE(button->isEnabled());
  QTest::mouseClick(button, Qt::LeftButton);
}

// Answers the next name dialog with `name` (typed), or with Cancel when `name` is null.
void answerName(uint32_t templateId, const QString& name) {
  // Has to be set up before the click that opens the dialog, because that click does not return
  // until the dialog is closed. The handler runs after answerName has returned, so it captures
  // copies.
  onNextModal([templateId, name](QWidget* modal) {
    auto* dialog = dynamic_cast<NameDialog*>(modal);
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->templateId(), templateId);
    EXPECT_TRUE(dialog->m_edit->text().isEmpty());
    // Null and empty differ here: QString() cancels, while "" accepts the dialog with nothing
    // typed.
    if (name.isNull()) {
      dialog->reject();
      return;
    }
    QTest::keyClicks(dialog->m_edit, name);
    dialog->accept();
  });
}

// The window over the users of the world's users.dat and a table without conduits.
struct Window {
  explicit Window(const World& w) {
    users.SetDirectory(w.env.desktopRoot());
    dialog = std::make_unique<MainDialog>(&users, &table);
    EXPECT_TRUE(dialog->Create());
  }
  ~Window() { dialog->EndDialog(platform::IDOK); }
  QString selected() const { return dialog->SelectedName(); }

  // The dialog holds pointers to the two members before it. Members are destroyed in reverse
  // order, so the dialog goes first and never outlives them.
  CUserMgr users;
  std::vector<CConduitEntry> table;
  std::unique_ptr<MainDialog> dialog;
};

// Gives a null string when the key cannot be opened or holds no readable text, so a missing value
// fails a comparison with a name.
QString readLastUser() {
  CAddonRegKey key;
  QString last;
  return key.Open(addonKeyPath()) == kRegOk && key.ReadString("LastUser", &last) == kRegOk ? last : QString();
}

// A value under a user's add-on key, to see where the key went.
void putUserValue(const QString& user) {
  // The key name is escaped but the value keeps the plain name. After a rename the value still
  // tells whose key it was.
  World::store().writeString(addonKeyPath() + "\\" + userKeyName(user), "Profile", user);
}
bool hasUserValue(const QString& keyOf, const QString& value) {
  return World::store().readString(addonKeyPath() + "\\" + userKeyName(keyOf), "Profile", QString()) == value;
}

// A complete session from an empty start: the conduit table, adding a user, the refusal of a
// second one with the same name, and closing.
TEST(CondSettings, StartsWithoutUsersDatListsTheConduitsAndAddsAUser) {
  World w;
  w.registerConduits();
  CondSettingsApp app;
  // The checks sit in a handler that runs inside app.run(). Without this flag the test would pass
  // even if the handler had not run to its end.
  bool driven = false;
  onNextModal([&](QWidget* modal) {
    MainDialog* dlg = app.dialog();
    ASSERT_EQ(modal, dlg);
    EXPECT_EQ(dlg->windowTitle(), kTitle);
    EXPECT_EQ(dlg->m_list->count(), 0);
    for (QPushButton* b : {dlg->m_btnDelete, dlg->m_btnRename, dlg->m_btnSettings})
      EXPECT_FALSE(b->isEnabled());

    // Conduits without "SetProperties", without "GetConduitName" or whose name fails are
    // left out; the product word is the info text's first word, else "Skiffwell".
    const std::vector<CConduitEntry>& table = app.table();
    ASSERT_EQ(table.size(), 4u);
    EXPECT_EQ(table[0].m_strCreator, "TWca");
    EXPECT_EQ(table[0].m_strName, "Contacts Tidewell");
    EXPECT_EQ(table[0].m_strProduct, "Tidewell");
    // The four letters as bytes, first letter highest: T is 54, W is 57, c is 63 and a is 61.
    EXPECT_EQ(table[0].m_creatorCode, 0x54576361u);
    EXPECT_EQ(table[1].m_strCreator, "TWcb");
    EXPECT_EQ(table[1].m_strProduct, "Skiffwell");
    // The two entries that are no conduits follow the conduits in the table.
    EXPECT_TRUE(table[2].IsSystem());
    EXPECT_EQ(table[2].m_strName, "Système");
    EXPECT_TRUE(table[3].IsInstallation());
    EXPECT_EQ(table[3].m_strName, "Installation");
    EXPECT_EQ(app.helpFile(), "/opt/tidewell/Tidewell.hlp");

    answerName(NameDialog::kNewUserTemplate, "Ann");
    click(dlg->item<QPushButton>(MainDialog::kNewId));
    EXPECT_EQ(w.savedNames(), QStringList{"Ann"});
    CUser* ann = nullptr;
    // A second manager reads the users from disk, so this checks what was saved and not what the
    // program holds in memory.
    CUserMgr saved;
    saved.SetDirectory(w.env.desktopRoot());
    saved.FindName("Ann", ann);
    ASSERT_NE(ann, nullptr);
    // Adding a user also makes the folder named in its record.
    EXPECT_TRUE(QFileInfo(w.env.desktopRoot() + "/" + ann->GetDirectory()).isDir());
    EXPECT_EQ(entries(dlg->m_list), QStringList{"Ann"});
    EXPECT_EQ(dlg->SelectedName(), "Ann");
    for (QPushButton* b : {dlg->m_btnDelete, dlg->m_btnRename, dlg->m_btnSettings})
      EXPECT_TRUE(b->isEnabled());
    EXPECT_EQ(readLastUser(), "Ann");

    // The same name again: the box, and nothing else changes.
    MessageBoxScript boxes;
    boxes.expect(
        "L'utilisateur Ann existe déjà. Chaque organiseur doit disposer d'un nom d'utilisateur unique.");
    answerName(NameDialog::kNewUserTemplate, "Ann");
    click(dlg->item<QPushButton>(MainDialog::kNewId));
    // The expected text was matched when the box appeared; its buttons and icon are checked here.
    EXPECT_EQ(boxes.shown().at(0).type, platform::MB_OK | platform::MB_ICONEXCLAMATION);
    EXPECT_EQ(w.savedNames(), QStringList{"Ann"});
    // Cancel and an empty name do nothing.
    answerName(NameDialog::kNewUserTemplate, QString());
    click(dlg->item<QPushButton>(MainDialog::kNewId));
    answerName(NameDialog::kNewUserTemplate, "");
    click(dlg->item<QPushButton>(MainDialog::kNewId));
    EXPECT_EQ(w.savedNames(), QStringList{"Ann"});

    testsupport::renderWidget(dlg, "condsettings-window");
    driven = true;
    // Ends the modal loop, which lets app.run() below return 0.
    click(dlg->item<QPushButton>(platform::IDOK));  // "Fermer"
  });
  EXPECT_EQ(app.run(), 0);
  EXPECT_TRUE(driven);
}

// Each cause stops the start with one box of its own and exit code 1, before there is a window to
// drive.
TEST(CondSettings, AStartThatCannotGoOnSaysWhyAndEnds) {
  struct Case {
    const char* what;
    std::function<void(World&)> arrange;
    QString message;
  };
  const QByteArray damaged = "not a user list";
  const Case cases[] = {
      {"a damaged users.dat is left as it is",
       [&](World& w) {
         w.registerConduits();
         ASSERT_TRUE(platform::writeFileAtomically(w.env.desktopRoot() + "/users.dat", damaged));
       },
       "Impossible de localiser les données de l'utilisateur."},
      {"no conduit registered", [](World& w) { w.addUsers({"Ann"}); },
       "Impossible de déterminer la configuration de cette conduite."},
      {"a settings file that cannot be read gives no desktop root",
       [](World& w) {
         w.registerConduits();
         // The damage is done after the conduits are registered, so it is the unreadable file that
         // stops the start and not missing entries.
         ASSERT_TRUE(platform::writeFileAtomically(World::store().filePath(), "\x01\x02 damaged\n"));
       },
       "Erreur fatale : l'application Tidewell n'est pas correctement installée"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // A new world for each case keeps one case's damage out of the next.
    World w;
    c.arrange(w);
    MessageBoxScript boxes;
    boxes.expect(c.message);
    CondSettingsApp app;
    EXPECT_EQ(app.run(), 1);
    ASSERT_EQ(boxes.shown().size(), 1u);
    EXPECT_EQ(boxes.shown().at(0).type, platform::MB_OK | platform::MB_ICONSTOP);
    EXPECT_EQ(boxes.shown().at(0).caption, kTitle.trimmed());
  }
  // The first case once more, outside the loop, because its world must still exist when users.dat
  // is read back and compared.
  World w;
  w.registerConduits();
  ASSERT_TRUE(platform::writeFileAtomically(w.env.desktopRoot() + "/users.dat", damaged));
  {
    MessageBoxScript boxes;
    boxes.expect("Impossible de localiser les données de l'utilisateur.");
    CondSettingsApp app;
    EXPECT_EQ(app.run(), 1);
  }
  QByteArray after;
  ASSERT_TRUE(platform::readWholeFile(w.env.desktopRoot() + "/users.dat", &after));
  EXPECT_EQ(after, damaged);
}

// Three users are deleted one after another, which covers where the selection goes after the last
// row, after a row with a successor, and after the only row.
TEST(CondSettings, DeleteTakesTheUserAndItsKeysAndSelectsTheNeighbour) {
  World w;
  w.addUsers({"Ann", "Bob", "Cid"});
  for (const QString& u : {"Ann", "Bob", "Cid"}) putUserValue(u);
  Window win(w);
  MainDialog* dlg = win.dialog.get();
  EXPECT_EQ(entries(dlg->m_list), (QStringList{"Ann", "Bob", "Cid"}));
  CUser* cid = nullptr;
  win.users.FindName("Cid", cid);
  ASSERT_NE(cid, nullptr);
  // Noted before the deletion, since the user's record can no longer be asked for its folder
  // afterwards.
  const QString cidFolder = w.env.desktopRoot() + "/" + cid->GetDirectory();
  ASSERT_TRUE(QFileInfo(cidFolder).isDir());

  MessageBoxScript boxes;
  dlg->m_list->setCurrentRow(2);
  const QString question = "Souhaitez-vous réellement supprimer l'utilisateur Cid ?";
  // Answering no comes first: the same question is shown, and three users must still be saved.
  boxes.expect(question, platform::IDNO);
  click(dlg->m_btnDelete);
  EXPECT_EQ(boxes.shown().back().type, platform::MB_YESNO | platform::MB_ICONEXCLAMATION);
  EXPECT_EQ(w.savedNames().size(), 3);

  // The last entry goes: the new last one is selected.
  boxes.expect(question, platform::IDYES);
  click(dlg->m_btnDelete);
  EXPECT_EQ(w.savedNames(), (QStringList{"Ann", "Bob"}));
  EXPECT_EQ(entries(dlg->m_list), (QStringList{"Ann", "Bob"}));
  // Row 2 no longer exists, so the selection falls back to row 1.
  EXPECT_EQ(win.selected(), "Bob");
  EXPECT_FALSE(QFileInfo::exists(cidFolder));
  EXPECT_FALSE(World::store().keyExists(addonKeyPath() + "\\Cid"));
  EXPECT_TRUE(hasUserValue("Bob", "Bob"));

  // A middle entry: the one now at its place.
  dlg->m_list->setCurrentRow(0);
  // Part of the question is enough for the script to match. Ann was in row 0, and after the
  // deletion Bob stands there.
  boxes.expect("supprimer l'utilisateur Ann ?", platform::IDYES);
  click(dlg->m_btnDelete);
  EXPECT_EQ(win.selected(), "Bob");
  // The only entry: nothing is selected and the buttons go grey.
  boxes.expect("supprimer l'utilisateur Bob ?", platform::IDYES);
  click(dlg->m_btnDelete);
  EXPECT_EQ(dlg->m_list->count(), 0);
  EXPECT_TRUE(win.selected().isEmpty());
  for (QPushButton* b : {dlg->m_btnDelete, dlg->m_btnRename, dlg->m_btnSettings})
    EXPECT_FALSE(b->isEnabled());
  EXPECT_TRUE(w.savedNames().isEmpty());
}

// Three attempts that must change nothing come first, then a rename to a name that would split
// into two keys if it were not escaped.
TEST(CondSettings, RenameMovesTheKeysAndRefusesATakenName) {
  World w;
  w.addUsers({"Ann", "Bob"});
  putUserValue("Ann");
  Window win(w);
  MainDialog* dlg = win.dialog.get();
  dlg->m_list->setCurrentRow(0);
  // The file's bytes before the attempts. Comparing them later shows that none of the three left a
  // change in users.dat.
  const QByteArray before = [&] {
    QByteArray b;
    platform::readWholeFile(w.env.desktopRoot() + "/users.dat", &b);
    return b;
  }();

  // The same name and Cancel do nothing; a taken name is refused with the box.
  answerName(NameDialog::kNewNameTemplate, "Ann");
  click(dlg->m_btnRename);
  answerName(NameDialog::kNewNameTemplate, QString());
  click(dlg->m_btnRename);
  // Created after the first two attempts, which are expected to show no box; the taken name is the
  // one that does.
  MessageBoxScript boxes;
  boxes.expect("L'utilisateur Bob existe déjà.");
  answerName(NameDialog::kNewNameTemplate, "Bob");
  click(dlg->m_btnRename);
  QByteArray after;
  platform::readWholeFile(w.env.desktopRoot() + "/users.dat", &after);
  EXPECT_EQ(after, before);
  EXPECT_EQ(entries(dlg->m_list), (QStringList{"Ann", "Bob"}));

  // A user name with a backslash stays one key name.
  answerName(NameDialog::kNewNameTemplate, "Zoe\\Work");
  click(dlg->m_btnRename);
  // The saved list keeps the renamed user in its old place, while the window sorts by name and
  // moves it behind Bob.
  EXPECT_EQ(w.savedNames(), (QStringList{"Zoe\\Work", "Bob"}));
  EXPECT_EQ(entries(dlg->m_list), (QStringList{"Bob", "Zoe\\Work"}));
  EXPECT_EQ(win.selected(), "Zoe\\Work");
  // The value still reads "Ann", so the old key's content was moved and not made anew.
  EXPECT_TRUE(hasUserValue("Zoe\\Work", "Ann"));
  EXPECT_FALSE(World::store().keyExists(addonKeyPath() + "\\Ann"));
  // An unescaped backslash would have made a key "Zoe" with a subkey "Work".
  EXPECT_FALSE(World::store().keyExists(addonKeyPath() + "\\Zoe"));
  testsupport::renderWidget(dlg, "condsettings-window-renamed");
}

TEST(CondSettings, LastUserIsFoundByItsBeginningAfterTheFirstEntry) {
  struct Case {
    const char* what;
    std::function<void()> store;
    QString selected;
  };
  // The list is sorted as Bob, Bobby, Cat. With "Bob" stored, the search begins at Bobby, which
  // starts with the same letters and therefore wins over the exact name. Without readable text the
  // first entry is selected, and with text that matches nothing no entry is.
  const Case cases[] = {
      {"Bob stored: the search starts after the first entry",
       [] { World::store().writeString(addonKeyPath(), "LastUser", "Bob"); }, "Bobby"},
      {"a prefix of any case", [] { World::store().writeString(addonKeyPath(), "LastUser", "CA"); }, "Cat"},
      {"stored as a number: not read", [] { World::store().writeInt(addonKeyPath(), "LastUser", 7); }, "Bob"},
      {"none stored", [] {}, "Bob"},
      {"no match", [] { World::store().writeString(addonKeyPath(), "LastUser", "Zed"); }, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    World w;
    // Added out of order, so that the order in the window shows the sorting.
    w.addUsers({"Cat", "Bobby", "Bob"});
    // Must come before the window is made, because the stored name is looked up during its
    // creation.
    c.store();
    Window win(w);
    EXPECT_EQ(entries(win.dialog->m_list), (QStringList{"Bob", "Bobby", "Cat"}));
    EXPECT_EQ(win.selected(), c.selected);
    // The settings button follows the selection: it is off when no entry was found.
    EXPECT_EQ(win.dialog->m_btnSettings->isEnabled(), !c.selected.isEmpty());
  }
  // A new selection is kept as "LastUser" (only while the add-on's key exists).
  World w;
  w.addUsers({"Bob", "Cat"});
  Window win(w);
  win.dialog->m_list->setCurrentRow(1);
  EXPECT_EQ(readLastUser(), "Cat");
  // With the key gone, the next change of selection has nowhere to store the name and must not
  // bring the key back.
  World::store().deleteKey(addonKeyPath());
  win.dialog->m_list->setCurrentRow(0);
  EXPECT_FALSE(World::store().keyExists(addonKeyPath()));
}

// The save fails on a full disk, imitated by a limit on file size. Window and file then differ on
// purpose: the new user is listed, but the file keeps its old content.
TEST(CondSettings, AUsersDatThatCannotBeWrittenIsShownAndTheListKeepsWhatIsInMemory) {
  World w;
  w.addUsers({"Ann"});
  Window win(w);
  MainDialog* dlg = win.dialog.get();
  QByteArray before;
  ASSERT_TRUE(platform::readWholeFile(w.env.desktopRoot() + "/users.dat", &before));
  MessageBoxScript boxes;
  boxes.expect("Impossible d'enregistrer la liste des utilisateurs : ");
  {
    // No file may grow past 16 bytes while this object lives. The block ends it before the file is
    // read back, and the box must have come up by then.
    testsupport::FileSizeLimit diskFull(16);
    ASSERT_TRUE(diskFull.active());
    answerName(NameDialog::kNewUserTemplate, "Bob");
    click(dlg->item<QPushButton>(MainDialog::kNewId));
  }
  ASSERT_EQ(boxes.shown().size(), 1u);
  // The fixed start of the message was matched by the script; this checks that the file's path is
  // part of the text too.
  EXPECT_TRUE(boxes.shown().at(0).text.contains(w.env.desktopRoot() + "/users.dat"))
      << boxes.shown().at(0).text.toStdString();
  EXPECT_EQ(boxes.shown().at(0).type, platform::MB_OK | platform::MB_ICONSTOP);
  EXPECT_EQ(entries(dlg->m_list), (QStringList{"Ann", "Bob"}));
  QByteArray after;
  ASSERT_TRUE(platform::readWholeFile(w.env.desktopRoot() + "/users.dat", &after));
  EXPECT_EQ(after, before);  // the old list stays whole
}

// Each dialog is opened by its own control, checked, rendered and closed again without an answer.
TEST(CondSettings, TheNameDialogsAndTheAboutBox) {
  World w;
  w.addUsers({"Ann"});
  Window win(w);
  onNextModal([](QWidget* modal) {
    EXPECT_EQ(modal->windowTitle(), "Ajout d'un nouvel utilisateur");
    testsupport::renderWidget(modal, "condsettings-newuser");
    modal->close();
  });
  click(win.dialog->item<QPushButton>(MainDialog::kNewId));
  onNextModal([](QWidget* modal) {
    EXPECT_EQ(modal->windowTitle(), "Attribution d'un nouveau nom");
    testsupport::renderWidget(modal, "condsettings-newname");
    modal->close();
  });
  // Possible because Ann is selected from the start: with no stored name the first entry is taken,
  // and that enables the button.
  click(win.dialog->m_btnRename);
  const QList<QAction*> actions = win.dialog->actions();
  ASSERT_EQ(actions.size(), 1);
  EXPECT_EQ(actions.first()->text(), "&A propos de Paramètres de Tidewell...");
  onNextModal([](QWidget* modal) {
    EXPECT_GE(modal->findChildren<QLabel*>().size(), 2);
    testsupport::renderWidget(modal, "condsettings-about");
    modal->close();
  });
  // The action is triggered directly, and the handler set up above closes the box so that this
  // call can return.
  actions.first()->trigger();
}

// Runs a start to its end without holding up this program's own event loop (the window
// it talks to may be of this process). Gives its exit code.
int runToEnd(const QStringList& arguments = {}) {
  QProcess p;
  QEventLoop loop;
  // Connected before the start, so that a process that ends quickly is not missed.
  QObject::connect(&p, &QProcess::finished, &loop, &QEventLoop::quit);
  // A program that cannot be started gives no finished signal, so the error has to end the wait as
  // well.
  QObject::connect(&p, &QProcess::errorOccurred, &loop, &QEventLoop::quit);
  p.start(testsupport::builtProgram("condsettings"), arguments);
  QTimer::singleShot(60000, &loop, &QEventLoop::quit);  // a limit: the signals end it
  // If the start failed at once, quit was called before the loop ran and had no effect. Entering
  // the loop then would wait out the full minute.
  if (p.state() != QProcess::NotRunning) loop.exec();
  EXPECT_EQ(p.state(), QProcess::NotRunning) << "the start did not end";
  EXPECT_EQ(p.exitStatus(), QProcess::NormalExit);
  return p.exitCode();
}

// The first start runs in this process and the second as a real one, so the request to come
// forward crosses a process boundary.
TEST(CondSettings, ASecondStartBringsTheFirstForwardAndEnds) {
  World w;
  w.registerConduits();
  w.addUsers({"Ann"});
  CondSettingsApp app;
  bool driven = false;
  onNextModal([&](QWidget* modal) {
    ASSERT_EQ(modal, app.dialog());
    // Minimised first, so that coming forward can be seen as a change of state.
    modal->showMinimized();
    ASSERT_TRUE(modal->isMinimized());
    // This runs inside the first window's handler. runToEnd keeps the event loop turning, so the
    // window can answer while the second start waits for it.
    EXPECT_EQ(runToEnd(), 0);
    // The request to come forward arrives through the window's endpoint.
    EXPECT_TRUE(QTest::qWaitFor([&] { return !modal->isMinimized(); }));
    driven = true;
    // Closes the first window, so that app.run() returns and the test can end.
    app.dialog()->EndDialog(platform::IDOK);
  });
  EXPECT_EQ(app.run(), 0);
  EXPECT_TRUE(driven);
}

}  // namespace
}  // namespace condsettings

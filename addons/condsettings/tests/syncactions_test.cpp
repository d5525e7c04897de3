// The sync-action dialog and the actions behind it: what each entry shows, the combo's
// nine choices, the entries' own dialogs, and OK against Cancel.
#include <gtest/gtest.h>

#include <QComboBox>
#include <QFile>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>

#include "condsettings/syncactions.h"
#include "condsettings/ui/actiondialogs.h"
#include "condsettings/ui/syncactionsdlg.h"
#include "conduitreg/registry.h"
#include "deskcore/user.h"
#include "platform/atomicfile.h"
#include "testsupport/messageboxscript.h"
#include "testsupport/modal.h"
#include "testsupport/render.h"
#include "world.h"

namespace condsettings {
namespace {

using test::World;
using testsupport::MessageBoxScript;
using testsupport::onNextModal;

// The four characters are packed with the first in the highest byte: 0x54 T, 0x57 W, 0x63 c, 0x61
// a. Preferences are looked up by this number and one-shot requests by the text "TWca", so the two
// must stay the same creator.
constexpr uint32_t kCa = 0x54576361;  // "TWca"

// The number is computed from the creator text, so the two cannot disagree. Every entry made here
// claims to have the properties export, whatever its library really holds; the last test relies on
// that.
CConduitEntry conduit(const QString& name, const QString& creator, const QString& library = {}) {
  CConduitEntry e;
  e.m_strLibrary = library;
  e.m_strName = name;
  e.m_strCreator = creator;
  e.m_creatorCode = conduitreg::creatorCode(creator.toLatin1());
  e.m_bHasSetProperties = 1;
  e.m_strProduct = "Tidewell";
  return e;
}

// The order counts: the tests address row 0 as the conduit, row 1 as the system entry and row 2 as
// the installation. The dialogs are given a pointer to the vector, so each test keeps it in a
// local declared before the dialog.
std::vector<CConduitEntry> table() {
  CConduitEntry system, install;
  system.m_strName = "Système";
  system.m_creatorCode = kSystemCreator;
  install.m_strName = "Installation";
  install.m_creatorCode = kInstallCreator;
  return {conduit("Contacts Tidewell", "TWca", test::addonLibrary("full")), system, install};
}

// Tabs part the name, the permanent action and the next one. In the texts expected below, a next
// action ends with a further tab, while a one-shot backup or restore does not.
QStringList lines(const QListWidget* list) {
  QStringList out;
  for (int i = 0; i < list->count(); ++i) out << list->item(i)->text();
  return out;
}

// Reads the settings file itself, so that comparing two results shows whether anything was written
// in between.
QByteArray settingsBytes() {
  QByteArray bytes;
  platform::readWholeFile(platform::SettingsStore::instance().filePath(), &bytes);
  return bytes;
}

// The user's lists as pairs, for comparing.
std::vector<std::pair<uint32_t, int>> preferences(const CUser& user, bool permanent) {
  std::vector<std::pair<uint32_t, int>> out;
  // The pairs keep the order of the user's list, so a reordering counts as a difference just as a
  // changed action does.
  const int n = permanent ? user.GetPermSyncPreferenceCount() : user.GetTempSyncPreferenceCount();
  for (int i = 0; i < n; ++i) {
    const CUserSyncPreference* p = permanent ? user.GetPermSyncPreference(i) : user.GetTempSyncPreference(i);
    out.emplace_back(p->GetCreator(), int(p->GetAction()));
  }
  return out;
}

// Ann has nothing stored, so each row shows the default of its kind, and the next column repeats
// the permanent action.
TEST(SyncActions, EachKindOfEntryShowsItsDefaultsAndNamesAreCutAfterTwentyTwo) {
  World w;
  CUser ann;
  ann.SetName("Ann");
  const std::vector<CConduitEntry> entries = table();
  CSyncActionsDlg dlg(&ann, &entries);
  ASSERT_TRUE(dlg.Create());
  EXPECT_EQ(lines(dlg.m_list), (QStringList{"Contacts Tidewell\tSynchroniser\tSynchroniser\t",
                                            "Système\tOrganiseur remplace PC\tOrganiseur remplace PC\t",
                                            "Installation\tActiver\tActiver\t"}));
  EXPECT_EQ(dlg.windowTitle(), "Modification des préférences de synchronisation");
  EXPECT_FALSE(dlg.m_btnModify->isEnabled());
  EXPECT_EQ(dlg.m_combo->currentIndex(), -1);
  EXPECT_GT(dlg.m_tabStops[0], 0);
  EXPECT_GT(dlg.m_tabStops[1], dlg.m_tabStops[0]);
  // Modify works on the selected row, so it is enabled only from here on.
  dlg.m_list->setCurrentRow(0);
  EXPECT_TRUE(dlg.m_btnModify->isEnabled());
  testsupport::renderWidget(&dlg, "condsettings-syncactions");
  dlg.EndDialog(platform::IDCANCEL);

  // A name of 22 characters stays whole. One of 23 keeps its first 19 and gets three dots, which
  // makes 22 again.
  EXPECT_EQ(listedName("1234567890123456789012"), "1234567890123456789012");
  EXPECT_EQ(listedName("12345678901234567890123"), "1234567890123456789...");
}

TEST(SyncActions, AOneShotRestoreShowsAsRestoreWhateverTheNextActionSays) {
  World w;
  CUser ann;
  ann.SetName("Ann");
  ann.SetTempSyncPreference(kCa, UserSyncDesktopOverwritesHandheld);
  ann.SetPermSyncPreference(kCa, UserSyncDoNothing);
  // Request 3 is the restore. It is written before the edit and the dialog are built, and must win
  // over both stored actions, neither of which is a restore.
  ASSERT_TRUE(WriteOneShot("Tidewell", "TWca", "Ann", 3));
  const std::vector<CConduitEntry> entries = table();
  const SyncActionEdit edit(ann, entries);
  EXPECT_EQ(edit.Permanent(0), kActionNothing);
  EXPECT_EQ(edit.Next(0), kActionRestore);
  CSyncActionsDlg dlg(&ann, &entries);
  ASSERT_TRUE(dlg.Create());
  EXPECT_EQ(dlg.m_list->item(0)->text(),
            "Contacts Tidewell\tNe rien faire\tRestaurer à partir de Orvo Desktop");
  dlg.EndDialog(platform::IDCANCEL);
  // A plain request (1) leaves the stored next action shown.
  ASSERT_TRUE(WriteOneShot("Tidewell", "TWca", "Ann", 1));
  // A new edit is built to see the request just written; the stored action 1, desktop overwrites,
  // shows through again.
  EXPECT_EQ(SyncActionEdit(ann, entries).ShownNext(0), kActionDesktopOverwrites);
}

TEST(SyncActions, EveryChoiceOfTheComboForAllEntries) {
  struct Case {
    int item;
    // The actions as numbers: 0 synchronise, 1 the PC overwrites, 2 the handheld overwrites, 3
    // nothing. For the installation entry 1 is enable.
    int conduitNext, systemNext, installNext;  // -1: none stored
    uint32_t oneShot;
    QString conduitShown;
  };
  // The backups and restores (items 0, 1, 6 and 7) store next action 0 and carry their meaning in
  // the request: item 6 gives action 0 with request 3. The other items must bring the request down
  // to 0.
  const Case cases[] = {
      {0, 0, 1, -1, 4, "Sauvegarder les enr. personnels"},
      {1, 0, 1, -1, 2, "Sauvegarder sur Orvo Desktop"},
      {2, -1, -1, -1, 0, "Ne rien faire\t"},  // the permanent action shows
      {3, 2, 1, -1, 0, "Organiseur remplace Outlook\t"},
      {4, 3, 3, 1, 0, "Ne rien faire\t"},  // the installation entry: enable
      {5, 1, 1, -1, 0, "Outlook remplace Organiseur\t"},
      {6, 0, 1, -1, 3, "Restaurer à partir de Orvo Desktop"},
      {7, 0, 1, -1, 5, "Restaurer les enr. personnels"},
      {8, 0, 1, -1, 0, "Synchroniser\t"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.item);
    World w;
    CUser ann;
    ann.SetName("Ann");
    // Each case starts with a permanent action, next actions and a request already there, so that
    // the choice has something to replace or clear. Item 3 ends with the conduit action it starts
    // from; there the request going from 2 to 0 shows the change.
    ann.SetPermSyncPreference(kCa, UserSyncDoNothing);
    ann.SetTempSyncPreference(kCa, UserSyncHandheldOverwritesDesktop);
    ann.SetTempSyncPreference(kSystemCreator, UserSyncDesktopOverwritesHandheld);
    ASSERT_TRUE(WriteOneShot("Tidewell", "TWca", "Ann", 2));
    const std::vector<CConduitEntry> entries = table();
    CSyncActionsDlg dlg(&ann, &entries);
    ASSERT_TRUE(dlg.Create());
    dlg.m_combo->setCurrentIndex(c.item);
    // Qt emits activated only when the user picks an entry, not from setCurrentIndex, so the test
    // emits it itself.
    emit dlg.m_combo->activated(c.item);
    EXPECT_EQ(dlg.m_bChanges, 1);
    EXPECT_EQ(dlg.m_combo->currentIndex(), c.item);
    EXPECT_EQ(dlg.m_list->item(0)->text(), "Contacts Tidewell\tNe rien faire\t" + c.conduitShown);
    dlg.accept();
    UserSyncAction a = UserSyncSynchronize;
    // A negative index means that no preference is stored, and the action is then not looked at;
    // -1 stands for this in the table.
    EXPECT_EQ(ann.FindTempSyncPreference(kCa, a) < 0 ? -1 : int(a), c.conduitNext);
    EXPECT_EQ(ann.FindTempSyncPreference(kSystemCreator, a) < 0 ? -1 : int(a), c.systemNext);
    EXPECT_EQ(ann.FindTempSyncPreference(kInstallCreator, a) < 0 ? -1 : int(a), c.installNext);
    EXPECT_EQ(ReadOneShot("Tidewell", "TWca", "Ann"), c.oneShot);
  }
}

TEST(SyncActions, TheSystemAndInstallationDialogsAndTheirDefaults) {
  World w;
  {
    // Nothing stored: the handheld overwrites the PC, no next action.
    SystemActionDialog dlg(2, -1);
    // DoModal does not return until the dialog ends, so the steps must be set up beforehand. They
    // run while it is open, and their accept or reject ends it.
    onNextModal([&](QWidget*) {
      EXPECT_TRUE(dlg.PermanentRadio(1)->isChecked());
      for (int i = 0; i < 3; ++i) EXPECT_FALSE(dlg.NextRadio(i)->isChecked());
      EXPECT_EQ(dlg.PermanentRadio(0)->text(), "PC remplace Organiseur");
      testsupport::renderWidget(&dlg, "condsettings-system");
      dlg.NextRadio(2)->click();
      dlg.PermanentRadio(0)->click();
      dlg.accept();
    });
    ASSERT_EQ(dlg.DoModal(), platform::IDOK);
    EXPECT_TRUE(dlg.m_bChanged);
    // Radios count from 0 and actions from 1: permanent radio 0 gives action 1, next radio 2 gives
    // action 3.
    EXPECT_EQ(dlg.m_nPermanent, 1);
    EXPECT_EQ(dlg.m_nNext, 3);
  }
  {
    // "Par défaut" then OK: permanent 2, the next action removed.
    SystemActionDialog dlg(1, 3);
    onNextModal([&](QWidget*) {
      // The default button only sets the radios: permanent back to the second one and the next
      // group to none. The members take the new values with OK.
      QTest::mouseClick(dlg.item<QPushButton>(EntryActionDialog::kDefaultId), Qt::LeftButton);
      EXPECT_TRUE(dlg.PermanentRadio(1)->isChecked());
      dlg.accept();
    });
    ASSERT_EQ(dlg.DoModal(), platform::IDOK);
    EXPECT_TRUE(dlg.m_bChanged);
    EXPECT_EQ(dlg.m_nPermanent, 2);
    EXPECT_EQ(dlg.m_nNext, -1);
  }
  {
    // Cancel changes nothing; neither does OK without a change.
    SystemActionDialog dlg(2, 1);
    onNextModal([&](QWidget*) {
      dlg.NextRadio(2)->click();
      dlg.reject();
    });
    EXPECT_EQ(dlg.DoModal(), platform::IDCANCEL);
    // The radio was clicked, but the member still holds the action the dialog was built with.
    EXPECT_EQ(dlg.m_nNext, 1);
    SystemActionDialog same(2, 1);
    onNextModal([&](QWidget*) { same.accept(); });
    // IDOK alone does not tell of a change; m_bChanged does.
    ASSERT_EQ(same.DoModal(), platform::IDOK);
    EXPECT_FALSE(same.m_bChanged);
  }
  {
    // The installation has two radios for actions 1 and 3, so action 3 is radio 1 here, where the
    // system dialog has it at radio 2.
    InstallActionDialog dlg(3, 1);
    onNextModal([&](QWidget*) {
      EXPECT_TRUE(dlg.PermanentRadio(1)->isChecked());  // Désactiver
      EXPECT_TRUE(dlg.NextRadio(0)->isChecked());       // Activer
      EXPECT_EQ(dlg.windowTitle(), "Préférences d'installation");
      testsupport::renderWidget(&dlg, "condsettings-installation");
      QTest::mouseClick(dlg.item<QPushButton>(EntryActionDialog::kDefaultId), Qt::LeftButton);
      EXPECT_TRUE(dlg.PermanentRadio(0)->isChecked());
      EXPECT_FALSE(dlg.NextRadio(0)->isChecked());
      EXPECT_FALSE(dlg.NextRadio(1)->isChecked());
      dlg.accept();
    });
    ASSERT_EQ(dlg.DoModal(), platform::IDOK);
    EXPECT_EQ(dlg.m_nPermanent, 1);
    EXPECT_EQ(dlg.m_nNext, -1);
  }
}

TEST(SyncActions, ModifyRunsTheConduitsOwnDialogAndOkStoresWhatItSet) {
  World w;
  // The registration gives "TWca" its folder TidewellC, which the path handed to the conduit's
  // dialog must end with.
  w.registerConduits();
  CUser ann;
  ann.SetName("Ann");
  ann.SetDirectory("AnnF");
  const QString record = w.env.root() + "/record.txt";
  const QString script = w.env.root() + "/script.txt";
  qputenv("ORVO_TESTADDON_RECORD", record.toUtf8());
  qputenv("ORVO_TESTADDON_SCRIPT", script.toUtf8());
  ASSERT_TRUE(platform::writeFileAtomically(script, "1 2 5"));  // changed; handheld overwrites; restore
  const std::vector<CConduitEntry> entries = table();
  CSyncActionsDlg dlg(&ann, &entries);
  ASSERT_TRUE(dlg.Create());
  dlg.m_list->setCurrentRow(0);
  QTest::mouseClick(dlg.m_btnModify, Qt::LeftButton);
  QByteArray recorded;
  ASSERT_TRUE(platform::readWholeFile(record, &recorded));
  // The record holds the user's conduit folder, the permanent action and the next one: 0 is
  // synchronise and -1 says that no next action is set.
  EXPECT_EQ(recorded, (w.env.desktopRoot() + "/AnnF/TidewellC|0|-1\n").toUtf8());
  EXPECT_EQ(dlg.m_list->item(0)->text(),
            "Contacts Tidewell\tOrganiseur remplace Outlook\tRestaurer à partir de Orvo Desktop");
  EXPECT_EQ(ReadOneShot("Tidewell", "TWca", "Ann"), 0u);  // not before OK
  EXPECT_EQ(ann.GetPermSyncPreferenceCount(), 0);

  // A double click asks again, with what the dialog now holds.
  ASSERT_TRUE(platform::writeFileAtomically(script, "0 0 0"));
  QListWidgetItem* first = dlg.m_list->item(0);
  // The rectangle is in viewport coordinates, so the mouse events go to the viewport and not to
  // the list.
  const QPoint at = dlg.m_list->visualItemRect(first).center();
  QTest::mouseClick(dlg.m_list->viewport(), Qt::LeftButton, {}, at);
  QTest::mouseDClick(dlg.m_list->viewport(), Qt::LeftButton, {}, at);
  ASSERT_TRUE(platform::readWholeFile(record, &recorded));
  // The conduit's dialog counts a restore as 5, while the stored request for it is 3.
  EXPECT_TRUE(recorded.endsWith("/AnnF/TidewellC|2|5\n")) << recorded.toStdString();

  QTest::mouseClick(dlg.item<QPushButton>(platform::IDOK), Qt::LeftButton);
  EXPECT_EQ(dlg.m_bChanges, 1);
  UserSyncAction a = UserSyncSynchronize;
  ASSERT_GE(ann.FindPermSyncPreference(kCa, a), 0);
  EXPECT_EQ(a, UserSyncHandheldOverwritesDesktop);
  ASSERT_GE(ann.FindTempSyncPreference(kCa, a), 0);
  EXPECT_EQ(a, UserSyncSynchronize);  // a restore is stored as synchronise with the request
  EXPECT_EQ(ReadOneShot("Tidewell", "TWca", "Ann"), 3u);
  // Environment variables belong to the whole process and would otherwise reach the tests that run
  // after this one.
  qunsetenv("ORVO_TESTADDON_RECORD");
  qunsetenv("ORVO_TESTADDON_SCRIPT");
}

TEST(SyncActions, CancelAfterModifyOrAChoiceChangesNeitherTheUserNorTheSettings) {
  World w;
  CUser ann;
  ann.SetName("Ann");
  ann.SetPermSyncPreference(kCa, UserSyncDoNothing);
  ann.SetTempSyncPreference(kSystemCreator, UserSyncDesktopOverwritesHandheld);
  ASSERT_TRUE(WriteOneShot("Tidewell", "TWca", "Ann", 2));
  const auto permanent = preferences(ann, true);
  const auto next = preferences(ann, false);
  const QByteArray settings = settingsBytes();
  const std::vector<CConduitEntry> entries = table();
  // The three ways out are the dialog's reject, the Escape key and closing the window; each must
  // drop the same pending changes.
  for (int way = 0; way < 3; ++way) {
    SCOPED_TRACE(way);
    CSyncActionsDlg dlg(&ann, &entries);
    ASSERT_TRUE(dlg.Create());
    // A choice for all, then the installation entry's own dialog.
    dlg.m_combo->setCurrentIndex(6);
    emit dlg.m_combo->activated(6);
    dlg.m_list->setCurrentRow(2);
    // Modify creates the dialog itself, so the callback has to find out its type from the widget
    // it is given.
    onNextModal([](QWidget* modal) {
      auto* install = dynamic_cast<InstallActionDialog*>(modal);
      ASSERT_NE(install, nullptr);
      install->PermanentRadio(1)->click();
      install->accept();
    });
    QTest::mouseClick(dlg.m_btnModify, Qt::LeftButton);
    // Shows that there was a change to drop. No next action is set for this entry, so that column
    // follows the new permanent action.
    EXPECT_EQ(dlg.m_list->item(2)->text(), "Installation\tDésactiver\tDésactiver\t");
    if (way == 0) dlg.reject();
    if (way == 1) QTest::keyClick(&dlg, Qt::Key_Escape);
    if (way == 2) dlg.close();
    EXPECT_FALSE(dlg.isVisible());
    EXPECT_EQ(preferences(ann, true), permanent);
    EXPECT_EQ(preferences(ann, false), next);
    EXPECT_EQ(settingsBytes(), settings);
  }
}

TEST(SyncActions, ALibraryThatDoesNotLoadOrLacksItsExportIsSaid) {
  World w;
  CUser ann;
  ann.SetName("Ann");
  // The first path names a file that is not there; the second library is there but without the
  // export. Each must give its own message.
  std::vector<CConduitEntry> entries = {
      conduit("Disparu", "TWgo", w.env.root() + "/libgone.so"),
      conduit("Sans export", "TWns", test::addonLibrary("nosetproperties"))};
  CSyncActionsDlg dlg(&ann, &entries);
  ASSERT_TRUE(dlg.Create());
  MessageBoxScript boxes;
  // The boxes are announced before Modify runs, in the order in which the two rows raise them.
  boxes.expect("Impossible de localiser " + w.env.root() + "/libgone.so ou l'un des modules requis.\n");
  boxes.expect("Internal Error - Required export missing");
  dlg.m_list->setCurrentRow(0);
  dlg.OnModify();
  dlg.m_list->setCurrentRow(1);
  dlg.OnModify();
  EXPECT_EQ(boxes.shown().at(0).type, platform::MB_OK | platform::MB_ICONSTOP);
  EXPECT_EQ(boxes.shown().at(1).type, platform::MB_OK | platform::MB_ICONSTOP);
  // A dialog that could not be opened must not count as a change.
  EXPECT_EQ(dlg.m_bChanges, 0);
  dlg.EndDialog(platform::IDCANCEL);
}

}  // namespace
}  // namespace condsettings

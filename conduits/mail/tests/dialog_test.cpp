// The configuration dialog with QTest, scripted boxes and a stand-in mail setup program
// (a script that records its arguments and exits with the code it is told).
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QProcess>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>

#include "mailconduit/ui/actiondialog.h"
#include "orvocmn/orvocmn.h"
#include "platform/settings.h"
#include "testsupport/messageboxscript.h"
#include "testsupport/modal.h"
#include "testsupport/render.h"
#include "testsupport/testenv.h"

namespace mailconduit::ui {
namespace {

// Gives each test its own folders, a fresh settings store and a record with known values. Tests
// choose the situation by writing sync.ini, or by leaving it out, and by setting the exit code of
// the setup script.
class MailActionDialog : public ::testing::Test {
 protected:
  void SetUp() override {
    // The store is shared by the process, so without this a test could see settings left by the
    // one before.
    platform::SettingsStore::resetInstance();
    QDir().mkpath(user);
    QDir().mkpath(env.root() + "/manager");
    // The stand-in: records its arguments and exits with the code in exitcode.
    QFile script(env.root() + "/manager/mailsetupwiz");
    ASSERT_TRUE(script.open(QIODevice::WriteOnly));
    // The script writes one argument to a line, so a path with blanks stays a single entry. It
    // reads the exit code when it runs, so exitWith can change it between runs without writing the
    // script again.
    script.write(
        QStringLiteral("#!/bin/sh\nprintf '%s\\n' \"$@\" > '%1/arguments'\nexit $(cat '%1/exitcode')\n")
            .arg(env.root())
            .toUtf8());
    script.close();
    // Without the execute permission the script could not be started as a program.
    script.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    exitWith(0);
    // Points the settings at the folder that holds the script, so the setup program is looked for
    // there and not in a real installation.
    ASSERT_EQ(
        CmnWriteSettingString("Core", "VexlinkPath", (env.root() + "/manager/vexlink").toUtf8().constData()),
        0);
    const QByteArray folder = user.toUtf8();
    // Copies no terminator; the record starts out zeroed, and the zero after the path ends it.
    std::copy(folder.begin(), folder.end(), record.folder);
    // Starting values that the tests compare against later to see whether the dialog changed the
    // record.
    record.syncType = 6;
    record.scope = 2;
  }
  void exitWith(int code) {
    QFile f(env.root() + "/exitcode");
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(QByteArray::number(code));
  }
  void writeIni(const QByteArray& text) {
    QFile f(user + "/sync.ini");
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(text);
  }
  // An empty list means the file is missing or empty; tests use this as the sign that the setup
  // program was not started.
  QStringList arguments() const {
    QFile f(env.root() + "/arguments");
    return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()).split('\n', Qt::SkipEmptyParts)
                                       : QStringList();
  }
  // A click on the indicator: a check box or radio stretched by its layout takes clicks only
  // on its indicator and text.
  static void clickBox(QWidget* box) {
    QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(6, box->height() / 2));
  }
  // Asks whether the item would be visible if the dialog were shown, so the answer does not depend
  // on the dialog being on the screen.
  bool shown(const CMailActionDlg& d, int id) const { return d.GetDlgItem(id)->isVisibleTo(&d); }
  QString textOf(const CMailActionDlg& d, int id) const {
    return qobject_cast<QLabel*>(d.GetDlgItem(id))->text();
  }

  testsupport::TestEnvironment env;
  // Built from env, so env must stay declared before it.
  QString user = env.root() + "/root/Pat";
  vexlink::SyncPreferenceRecord record{};
};

TEST_F(MailActionDialog, WithoutSettingsNoClosesAndChangesNothing) {
  testsupport::MessageBoxScript boxes;
  // No sync.ini has been written, so the dialog asks about setup first. Only the box is scripted
  // here: after No, the dialog must close without waiting for input.
  boxes.expect("Your mail is not setup for use.  Would you like to set it up now?", platform::IDNO);
  CMailActionDlg dialog(&record);
  EXPECT_EQ(dialog.DoModal(), platform::IDCANCEL);
  EXPECT_EQ(boxes.shown().at(0).caption, "Orvo Mail Setup");
  EXPECT_EQ(record.syncType, 6);
  EXPECT_EQ(record.scope, 2);
  EXPECT_TRUE(arguments().isEmpty()) << "nothing was started";
}

TEST_F(MailActionDialog, YesRunsMailSetupWithTheUsersFolder) {
  {
    // The inner block ends this script of boxes and its dialog before the second round sets up its
    // own.
    testsupport::MessageBoxScript boxes;
    boxes.expect("Would you like to set it up now?", platform::IDYES);
    // A code other than 0 stands for a setup that was not completed, and the dialog must then not
    // open.
    exitWith(1);
    CMailActionDlg dialog(&record);
    EXPECT_EQ(dialog.DoModal(), platform::IDCANCEL) << "setup not done: the dialog closes";
    EXPECT_EQ(arguments(), (QStringList{"/C", user}));
  }
  testsupport::MessageBoxScript boxes;
  boxes.expect("Would you like to set it up now?", platform::IDYES);
  exitWith(0);
  CMailActionDlg dialog(&record);
  // Registered before DoModal, because DoModal does not return until the dialog is closed; the
  // clicks have to come from inside it.
  testsupport::onNextModal([&](QWidget*) {
    EXPECT_TRUE(dialog.item<QRadioButton>(IDC_SYNC)->isChecked());
    EXPECT_TRUE(dialog.item<QCheckBox>(IDC_SET_DEFAULT)->isChecked());
    QTest::mouseClick(dialog.item<QPushButton>(platform::IDCANCEL), Qt::LeftButton);
  });
  EXPECT_EQ(dialog.DoModal(), platform::IDCANCEL);
  // The dialog was left with Cancel, yet syncType went from 6 to 0: the change made by the setup
  // does not wait for OK.
  EXPECT_EQ(record.syncType, 0) << "a successful setup changes the record at once";
}

TEST_F(MailActionDialog, ASecondMailSetupIsRefusedWhileOneRuns) {
  // With settings present there is no opening question, so the only box expected is the one that
  // refuses the second setup.
  writeIni("[Mail]\nSystem=s:Maildir store\nInterface=s:mapi32\nProfile=s:Work\n");
  // Another process holds the mail setup's name, as a running setup does.
  QProcess running;
  running.start(QCoreApplication::applicationDirPath() + "/singleinstance_helper", {"Orvo Mail Setup"});
  ASSERT_TRUE(running.waitForStarted(10000) && running.waitForReadyRead(10000));
  // Waiting for this line makes sure the name is held before the dialog tries to start the setup;
  // without it the test would depend on timing.
  ASSERT_EQ(running.readLine().trimmed(), "acquired");
  testsupport::MessageBoxScript boxes;
  boxes.expect("Mail Setup is already open.");
  CMailActionDlg dialog(&record);
  testsupport::onNextModal([&](QWidget*) {
    QTest::mouseClick(dialog.item<QPushButton>(IDC_MAIL_SETUP), Qt::LeftButton);
    // Closes the dialog after the refusal; otherwise DoModal would not return.
    QTest::mouseClick(dialog.item<QPushButton>(platform::IDCANCEL), Qt::LeftButton);
  });
  dialog.DoModal();
  EXPECT_TRUE(arguments().isEmpty());
  running.kill();
  running.waitForFinished();
}

TEST_F(MailActionDialog, LabelsFollowTheMailSystem) {
  // The interface is written in capitals here and in small letters in other tests, so this also
  // checks that case does not matter.
  writeIni("[Mail]\nSystem=s:Maildir store\nInterface=s:MAPI32\nProfile=s:Work\n");
  {
    CMailActionDlg dialog(&record);
    testsupport::onNextModal([&](QWidget*) {
      EXPECT_TRUE(shown(dialog, IDC_PROFILE_LABEL));
      EXPECT_EQ(textOf(dialog, IDC_ACCOUNT_VALUE), "Work");
      EXPECT_FALSE(shown(dialog, IDC_POSTOFFICE_LABEL));
      EXPECT_FALSE(shown(dialog, IDC_GATEWAY_LABEL));
      EXPECT_EQ(textOf(dialog, IDC_SYSTEM_VALUE), "Maildir store");
      // The record still has the syncType 6 from SetUp, which is the Do Nothing choice.
      EXPECT_FALSE(dialog.GetDlgItem(IDC_SYSTEM_LABEL)->isEnabled()) << "Do Nothing disables the values";
      testsupport::renderWidget(&dialog, "mailconduit_action_dialog");
      dialog.reject();
    });
    dialog.DoModal();
  }
  // The same dialog with the other kind of mail system: the account comes from UserAccount instead
  // of Profile, and the post office and gateway appear.
  writeIni("[Mail]\nSystem=s:VIM\nInterface=s:vim32\nUserAccount=s:pat\nPostOffice=s:/po\nGateway=s:gw\n");
  CMailActionDlg dialog(&record);
  testsupport::onNextModal([&](QWidget*) {
    EXPECT_TRUE(shown(dialog, IDC_USER_LABEL));
    EXPECT_FALSE(shown(dialog, IDC_PROFILE_LABEL));
    EXPECT_EQ(textOf(dialog, IDC_ACCOUNT_VALUE), "pat");
    EXPECT_TRUE(shown(dialog, IDC_POSTOFFICE_LABEL));
    EXPECT_EQ(textOf(dialog, IDC_POSTOFFICE_VALUE), "/po");
    EXPECT_EQ(textOf(dialog, IDC_GATEWAY_VALUE), "gw");
    dialog.reject();
  });
  dialog.DoModal();
}

TEST_F(MailActionDialog, OkWritesTheChoiceCancelWritesNothing) {
  writeIni("[Mail]\nSystem=s:Maildir store\nInterface=s:mapi32\n");
  // Starts from a value other than 6, so a choice of Do Nothing that was written by mistake would
  // show.
  record.syncType = 0;
  {
    CMailActionDlg dialog(&record);
    testsupport::onNextModal([&](QWidget*) {
      clickBox(dialog.item<QRadioButton>(IDC_DO_NOTHING));
      QTest::mouseClick(dialog.item<QPushButton>(platform::IDCANCEL), Qt::LeftButton);
    });
    EXPECT_EQ(dialog.DoModal(), platform::IDCANCEL);
    // Proves that the click reached the button, so the unchanged record below is due to Cancel and
    // not to a missed click.
    EXPECT_EQ(dialog.action(), 6) << "the choice was made";
    EXPECT_EQ(record.syncType, 0);
    EXPECT_EQ(record.scope, 2);
  }
  CMailActionDlg dialog(&record);
  testsupport::onNextModal([&](QWidget*) {
    clickBox(dialog.item<QRadioButton>(IDC_DO_NOTHING));
    clickBox(dialog.item<QCheckBox>(IDC_SET_DEFAULT));
    QTest::mouseClick(dialog.item<QPushButton>(platform::IDOK), Qt::LeftButton);
  });
  EXPECT_EQ(dialog.DoModal(), platform::IDOK);
  EXPECT_EQ(record.syncType, 6);
  // With the default box clicked as well and OK pressed, scope goes from 2 to 1 together with the
  // new syncType.
  EXPECT_EQ(record.scope, 1);
}

}  // namespace
}  // namespace mailconduit::ui

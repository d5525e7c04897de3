// The sync-action dialogs of the conduits and the two setup pages, driven with QTest.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>

#include "deskcore/ui/bitmapbutton.h"
#include "deskcore/ui/orvoedit.h"
#include "deskcore/ui/setuppages.h"
#include "deskcore/ui/syncactiondlgs.h"
#include "testsupport/messageboxscript.h"
#include "testsupport/modal.h"
#include "testsupport/render.h"

using testsupport::MessageBoxScript;
using testsupport::onNextModal;

namespace {

// A click on a radio's circle (the rest of its row is not part of it).
void clickRadio(QRadioButton* radio) {
  QTest::mouseClick(radio, Qt::LeftButton, {}, QPoint(8, radio->height() / 2));
}
// A user's double click begins with an ordinary click, so the radio is chosen first and then
// double-clicked at the same spot.
void doubleClickRadio(QRadioButton* radio) {
  clickRadio(radio);
  QTest::mouseDClick(radio, Qt::LeftButton, {}, QPoint(8, radio->height() / 2));
}

}  // namespace

// DoModal returns only once the dialog is closed, so the lambda is registered beforehand. It runs
// while the dialog is open, does its checks and ends the dialog itself; without that last click
// DoModal would not come back.
TEST(SyncActionDialogs, NothingChosenStaysNothingAndARadioClickChooses) {
  CVexlinkActionDlg dlg;
  dlg.m_strConduitName = "Expense";
  onNextModal([&](QWidget*) {
    for (int i = 0; i < 4; ++i) EXPECT_FALSE(dlg.Radio(i)->isChecked());
    EXPECT_EQ(dlg.windowTitle(), "Change Vexlink Action");
    EXPECT_EQ(dlg.item<QGroupBox>(CSyncActionDlg::kGroupId)->title(), "Vexlink Action for Expense");
    // Each radio has its picture, loaded from one bitmap of four states.
    for (int i = 0; i < 4; ++i) EXPECT_EQ(dlg.Picture(i)->sizeHint(), QSize(32, 24));
    testsupport::renderWidget(&dlg, "deskcore_vexlink_action_dialog");
    QTest::mouseClick(dlg.item<QPushButton>(platform::IDOK), Qt::LeftButton);
  });
  EXPECT_EQ(dlg.DoModal(), platform::IDOK);
  // OK is accepted with no radio chosen, and -1 remains as the mark for no choice.
  EXPECT_EQ(dlg.m_nAction, -1);
  EXPECT_EQ(dlg.m_bMakeDefault, 0);

  CVexlinkActionDlg chosen;
  // Members set before DoModal decide what the dialog shows on opening: 1 checks the second radio.
  chosen.m_nAction = 1;
  chosen.m_bMakeDefault = 1;
  onNextModal([&](QWidget*) {
    EXPECT_TRUE(chosen.Radio(1)->isChecked());
    EXPECT_TRUE(chosen.item<QCheckBox>(CSyncActionDlg::kDefaultCheckId)->isChecked());
    clickRadio(chosen.Radio(2));
    // The member follows the click at once, while the dialog is still open.
    EXPECT_EQ(chosen.m_nAction, 2);
    EXPECT_TRUE(chosen.Radio(2)->isChecked());
    EXPECT_FALSE(chosen.Radio(1)->isChecked());
    // A click elsewhere (a picture) leaves the choice.
    QTest::mouseClick(chosen.Picture(0), Qt::LeftButton);
    EXPECT_EQ(chosen.m_nAction, 2);
    auto* check = chosen.item<QCheckBox>(CSyncActionDlg::kDefaultCheckId);
    // The box opened checked, so a single click clears it and the member goes from 1 to 0 once OK
    // is pressed. The click is aimed near the left end, where the box itself is.
    QTest::mouseClick(check, Qt::LeftButton, {}, QPoint(8, check->height() / 2));
    QTest::mouseClick(chosen.item<QPushButton>(platform::IDOK), Qt::LeftButton);
  });
  EXPECT_EQ(chosen.DoModal(), platform::IDOK);
  EXPECT_EQ(chosen.m_nAction, 2);
  EXPECT_EQ(chosen.m_bMakeDefault, 0);
}

TEST(SyncActionDialogs, ADoubleClickOnARadioChoosesAndCloses) {
  CVexlinkInstallDlg install;
  onNextModal([&](QWidget*) {
    EXPECT_EQ(install.item<QGroupBox>(CSyncActionDlg::kGroupId)->title(), "Vexlink Action for Install");
    EXPECT_EQ(install.Radio(1)->text(), "Do &nothing");
    testsupport::renderWidget(&install, "deskcore_vexlink_install_dialog");
    doubleClickRadio(install.Radio(1));
  });
  // No button was clicked: the double click alone closes the dialog with the result of OK.
  EXPECT_EQ(install.DoModal(), platform::IDOK);
  EXPECT_EQ(install.m_nAction, 1);

  CVexlinkBackupDlg backup;
  // Starts from choice 2 to show that the double click replaces an earlier choice as well as
  // filling an empty one.
  backup.m_nAction = 2;
  onNextModal([&](QWidget*) {
    EXPECT_EQ(backup.item<QGroupBox>(CSyncActionDlg::kGroupId)->title(), "Vexlink Action for System");
    EXPECT_EQ(backup.Radio(0)->text(), "H&andheld overwrites Desktop");
    // Radio() takes a position from 0, which is different from the control's id: position 0 is
    // control 406 in this dialog.
    EXPECT_EQ(platform::controlId(backup.Radio(0)), 406);
    testsupport::renderWidget(&backup, "deskcore_vexlink_backup_dialog");
    doubleClickRadio(backup.Radio(0));
  });
  EXPECT_EQ(backup.DoModal(), platform::IDOK);
  EXPECT_EQ(backup.m_nAction, 0);

  // Cancel leaves the members as they were.
  CVexlinkBackupDlg cancelled;
  cancelled.m_nAction = 2;
  onNextModal([&](QWidget*) {
    clickRadio(cancelled.Radio(1));
    QTest::mouseClick(cancelled.item<QPushButton>(platform::IDCANCEL), Qt::LeftButton);
  });
  EXPECT_EQ(cancelled.DoModal(), platform::IDCANCEL);
}

TEST(SyncActionDialogs, ALongConduitNameAndHelp) {
  CVexlinkActionDlg dlg;
  // The name alone has 400 characters, so the composed title must be cut. It keeps its beginning
  // and ends up exactly kMaxTitle long.
  dlg.m_strConduitName = QString(400, u'x');
  // Two help requests are expected, one from the Help button and one from F1 on a radio, and both
  // must ask for the same context. They are scripted before the dialog opens because the requests
  // come while it is running.
  MessageBoxScript boxes;
  boxes.expect("help context 0x2018f");
  boxes.expect("help context 0x2018f");
  onNextModal([&](QWidget*) {
    const QString title = dlg.item<QGroupBox>(CSyncActionDlg::kGroupId)->title();
    EXPECT_EQ(title.size(), CVexlinkActionDlg::kMaxTitle);
    EXPECT_TRUE(title.startsWith("Vexlink Action for xxx"));
    QTest::mouseClick(dlg.item<QPushButton>(CSyncActionDlg::kHelpButtonId), Qt::LeftButton);
    QTest::keyClick(dlg.Radio(0), Qt::Key_F1);
    // Escape ends the dialog as Cancel does, which the result below confirms.
    QTest::keyClick(&dlg, Qt::Key_Escape);
  });
  EXPECT_EQ(dlg.DoModal(), platform::IDCANCEL);
}

// ---- setup pages -------------------------------------------------------------------------

namespace {

const QStringList kPorts{"COM1", "COM2", "/dev/ttyS0"};
// The entries use a comma, a dot and a space between the digits on purpose: the lookup has to
// ignore them, so "57.600" is found for 57600 and "115 200" for 115200.
const QStringList kBauds{"9,600", "19,200", "57.600", "115 200"};
// "Custom" stands last, so leaving it out of the list does not shift the index of any other type.
const QStringList kTypes{"Standard", "Hayes",  "US Robotics", "Type 3",
                         "Type 4",   "Type 5", "Type 6",      "Custom"};

}  // namespace

TEST(SetupPages, DirectPageChoosesPortAndBaudRate) {
  platform::PropertySheet sheet("Setup");
  auto* page = new CDirectSetupPage("Local");
  page->SetPorts(kPorts);
  page->SetBaudEntries(kBauds);
  // Port and rate are set before Create, which selects the matching entries. The port is matched
  // without regard to case: "com2" selects "COM2".
  page->m_strPort = "com2";
  page->m_nBaudRate = 57600;
  sheet.AddPage(page);
  ASSERT_TRUE(sheet.Create());
  auto* bauds = page->item<QComboBox>(CDirectSetupPage::kBaudId);
  auto* ports = page->item<QComboBox>(CDirectSetupPage::kPortId);
  EXPECT_EQ(bauds->currentIndex(), 2);
  EXPECT_EQ(ports->currentText(), "COM2");
  EXPECT_EQ(page->GetIndexFromBaudRate(115200), 3);
  // A rate is matched exactly; 9601 is not rounded to 9600 but gives -1.
  EXPECT_EQ(page->GetIndexFromBaudRate(9601), -1);
  bauds->setCurrentIndex(3);
  // Changing the selection updates the rate straight away, before the page is left.
  EXPECT_EQ(page->m_nBaudRate, 115200);
  ports->setCurrentIndex(2);
  EXPECT_TRUE(page->OnKillActive());
  EXPECT_EQ(page->m_strPort, "/dev/ttyS0");
  testsupport::renderWidget(page, "deskcore_direct_setup_page");

  // A rate with no entry and a port with none: the first of each.
  platform::PropertySheet other("Setup");
  auto* fresh = new CDirectSetupPage("Local");
  fresh->SetPorts(kPorts);
  fresh->SetBaudEntries(kBauds);
  fresh->m_strPort = "LPT1";
  fresh->m_nBaudRate = 1234;
  other.AddPage(fresh);
  ASSERT_TRUE(other.Create());
  // The fallback also changes the member: the unknown 1234 is replaced by 9600, the first entry,
  // and does not survive behind the list.
  EXPECT_EQ(fresh->m_nBaudRate, 9600);
  EXPECT_EQ(fresh->item<QComboBox>(CDirectSetupPage::kPortId)->currentIndex(), 0);
}

TEST(SetupPages, ModemInitStringsAndTheCustomType) {
  platform::PropertySheet sheet("Setup");
  auto* page = new CModemSetupPage("Modem");
  page->SetPorts(kPorts);
  page->SetBaudEntries(kBauds);
  page->SetModemTypes(kTypes);
  page->m_nModemType = 2;
  sheet.AddPage(page);
  const struct {
    int type;
    QString init;
  } strings[] = {
      {0, "ATS0=1M1L0"}, {1, "ATS0=1M1L0"}, {2, "ATS0=1M1L0+H0"}, {3, "ATS0=1M1L0"}, {6, "ATS0=1M1L0"}};
  // The strings can be asked for before the sheet is created. Type 2 is the one in this table with
  // an extra part at the end.
  for (const auto& s : strings) EXPECT_EQ(page->GetStringFromID(s.type), s.init);
  ASSERT_TRUE(sheet.Create());
  // The focus change further down needs a window that is really on screen, hence the wait.
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&sheet));
  auto* types = page->item<QComboBox>(CModemSetupPage::kModemTypeId);
  COrvoEdit* init = page->InitStringEdit();
  EXPECT_EQ(types->count(), 7);  // no custom string yet: no "Custom"
  EXPECT_EQ(types->currentIndex(), 2);
  EXPECT_EQ(init->GetWindowText(), "ATS0=1M1L0+H0");

  // Going into the string makes the type "Custom"; what is typed there is kept.
  QApplication::setActiveWindow(&sheet);
  init->setFocus();
  // Lets pending events through, so that the edit has its focus and the page has reacted before
  // the type is checked.
  QApplication::processEvents();
  EXPECT_EQ(page->m_nModemType, CModemSetupPage::kCustomType);
  EXPECT_EQ(types->currentText(), "Custom");
  // Empties the edit first, so that the typed text is all it holds.
  init->SetWindowText(QString());
  QTest::keyClicks(init, "ATZ&F");
  types->setCurrentIndex(0);
  // QComboBox emits activated only for a user's choice, not for setCurrentIndex, so the test sends
  // the signal itself to make the page react.
  emit types->activated(0);
  EXPECT_EQ(page->m_nModemType, 0);
  EXPECT_EQ(init->GetWindowText(), "ATS0=1M1L0");
  // Moving to a standard type replaces the text in the edit, but the typed string is kept aside
  // and returns when "Custom" is chosen again.
  EXPECT_EQ(page->m_strCustomInit, "ATZ&F");
  types->setCurrentIndex(CModemSetupPage::kCustomType);
  emit types->activated(CModemSetupPage::kCustomType);
  EXPECT_EQ(init->GetWindowText(), "ATZ&F");
  EXPECT_TRUE(page->OnKillActive());
  // Leaving the page stores the string in force, here the custom one, as the result.
  EXPECT_EQ(page->m_strInitString, "ATZ&F");
  testsupport::renderWidget(page, "deskcore_modem_setup_page");
}

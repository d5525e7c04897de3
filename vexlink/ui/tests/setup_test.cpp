// The Setup sheet: what is stored, what the person changes, OK or Cancel, against what
// is written; the Network page's Primary PC marks; the TCP/IP Settings dialog.
#include <gtest/gtest.h>

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>

#include "commlayer/commlayer.h"
#include "conduitreg/conduitreg.h"
#include "deskcore/ui/orvoedit.h"
#include "deskcore/usermgr.h"
#include "fixture.h"
#include "orvocmn/orvocmn.h"
#include "platform/ui/propertysheet.h"
#include "quiettransport.h"
#include "testsupport/messageboxscript.h"
#include "testsupport/modal.h"
#include "testsupport/render.h"
#include "uifixture.h"
#include "userstore/userstore.h"
#include "vexlink/engine.h"
#include "vexlink/ui/setuppages.h"
#include "vexlink/ui/setupsheet.h"

using namespace vexlink;
using namespace vexlink::ui;

namespace {

// Both stores are read under this name: the program's settings through the Cmn calls and each
// user's own values through the UserStore calls.
constexpr char kSection[] = "Vexlink Manager";

// A value as stored: its text or number, or "-" when absent.
QString stored(const char* key) {
  char buffer[300] = {};
  uint32_t size = sizeof buffer;
  const int result = CmnReadSettingString(kSection, key, buffer, &size, "-");
  // A number read as text reports the wrong type, so it is read again as an integer and turned
  // into text. A stored 2400 comes back as "2400", which lets the tables below compare numbers and
  // strings alike.
  if (result == kCmnWrongType) {
    int32_t value = 0;
    CmnReadSettingInt(kSection, key, &value, 0);
    return QString::number(value);
  }
  // Any other failure gives "?", so a broken read can't pass for an absent setting, which is "-".
  return result == 0 ? QString::fromUtf8(buffer) : QStringLiteral("?");
}

QString storedPort(int id) {
  char buffer[300] = {};
  uint32_t size = sizeof buffer;
  if (CondRegReadCoreString(id, buffer, &size) < 0) return "-";
  return QString::fromUtf8(buffer);
}

// The default "-" keeps a user who was never marked apart from one whose mark was stored as "0";
// the Network page test depends on that difference.
QString primaryOf(uint32_t id) {
  char buffer[16] = {};
  uint32_t size = sizeof buffer;
  UserStoreReadString(id, kSection, "PrimaryPC", buffer, &size, "-");
  return QString::fromUtf8(buffer);
}

// Members are built in the order declared and destroyed in reverse, so the world exists before the
// engine and outlives it.
struct SetupTest : ::testing::Test {
  vxtest::World world;
  CVexlinkEngine engine;
  int made = 0;
  QStringList ports{"/dev/ttyS0", "/dev/ttyUSB0"};
  HostAddresses host;

  SetupTest() {
    // The maker is passed three times, but its copies share one counter through the captured
    // fixture, so made counts transports of all three kinds together.
    auto maker = [this]() -> CTransportBase* {
      ++made;
      return new vxtest::QuietTransport;
    };
    engine.SetTransportMakers({maker, maker, maker});
  }
  SetupSources sources() {
    // The lists are read when the sheet asks for them, not when this is called.
    return {[this] { return ports; }, [this] { return host; }};
  }
  // Runs the sheet on a page; `action` acts on the page, then OK or Cancel ends it.
  int run(int page, const std::function<void(platform::PropertySheet&, QWidget& page)>& action, bool ok) {
    // The handler has to be in place before RunSetupSheet, which returns only once the sheet has
    // been ended from inside it. Capturing by reference works because the arguments live until
    // then.
    testsupport::onNextModal([&](QWidget* modal) {
      auto* sheet = dynamic_cast<platform::PropertySheet*>(modal);
      ASSERT_TRUE(sheet);
      ASSERT_EQ(sheet->GetActiveIndex(), page);
      if (action) action(*sheet, *sheet->GetPage(page));
      sheet->button(ok ? platform::IDOK : platform::IDCANCEL)->click();
    });
    return RunSetupSheet(engine, page, sources());
  }
};

// The search stays within the given page, which matters because ids repeat: 321 has 6 rows on the
// Local page and 8 on the Modem page.
QComboBox* combo(QWidget& page, int id) { return platform::findControl<QComboBox>(&page, id); }

}  // namespace

TEST_F(SetupTest, WhatIsStoredWhatIsChangedAndWhatIsWritten) {
  // For each case, store fills the settings before the sheet opens, act works on the open page and
  // may be null, and expected is compared after the sheet has closed.
  struct Case {
    const char* name;
    std::function<void()> store;
    int page;
    std::function<void(platform::PropertySheet&, QWidget&)> act;
    bool ok;
    std::map<QString, QString> expected;  // key (or "port0"/"port1") -> stored text
  } cases[] = {
      {"a speed not in the list is the fastest",
       [] { CmnWriteSettingInt(kSection, "DirectBaudRate", 2400); },
       kSetupLocal,
       [](platform::PropertySheet&, QWidget& page) {
         // 2400 has no row, so the page falls back to this one, and OK then writes its value, 0,
         // although the person touched nothing.
         EXPECT_EQ(combo(page, 321)->currentText(), "As Fast As Possible");
         EXPECT_EQ(combo(page, 321)->count(), 6);
       },
       true,
       {{"DirectBaudRate", "0"}}},
      {"Cancel writes nothing",
       [] { CmnWriteSettingInt(kSection, "DirectBaudRate", 2400); },
       kSetupLocal,
       [](platform::PropertySheet&, QWidget& page) { combo(page, 321)->setCurrentIndex(2); },
       false,
       {{"DirectBaudRate", "2400"}}},
      {"a speed chosen",
       [] {},
       kSetupLocal,
       [](platform::PropertySheet&, QWidget& page) { combo(page, 321)->setCurrentIndex(1); },
       true,
       {{"DirectBaudRate", "115200"}}},
      {"stored type 7 shows Custom and its string",
       [] {
         CmnWriteSettingInt(kSection, "ModemType", 7);
         CmnWriteSettingString(kSection, "ModemInitString", "ATZ&C1");
       },
       kSetupModem,
       [](platform::PropertySheet&, QWidget& page) {
         EXPECT_EQ(combo(page, 329)->currentText(), "Custom");
         EXPECT_EQ(platform::findControl<COrvoEdit>(&page, 330)->GetWindowText(), "ATZ&C1");
       },
       true,
       {{"ModemType", "7"}, {"ModemInitString", "ATZ&C1"}}},
      {"stored type 2 shows its string and no Custom row",
       [] {
         CmnWriteSettingInt(kSection, "ModemType", 2);
         CmnWriteSettingString(kSection, "ModemInitString", "AT&FM1L0&K3+H0S0=1");
       },
       kSetupModem,
       [](platform::PropertySheet&, QWidget& page) {
         // Seven rows without Custom: that row is in the list for type 7 but not for a listed type
         // such as 2.
         EXPECT_EQ(combo(page, 329)->count(), 7);
         EXPECT_EQ(combo(page, 329)->findText("Custom"), -1);
         EXPECT_EQ(platform::findControl<COrvoEdit>(&page, 330)->GetWindowText(), "AT&FM1L0&K3+H0S0=1");
         EXPECT_EQ(combo(page, 321)->count(), 8);
       },
       true,
       {{"ModemType", "2"}, {"ModemInitString", "AT&FM1L0&K3+H0S0=1"}}},
      {"clicking into the setup string makes the type Custom",
       [] { CmnWriteSettingString(kSection, "ModemInitString", "AT&F&B1&H1&R2S0=1M1L0"); },
       kSetupModem,
       [](platform::PropertySheet& sheet, QWidget& page) {
         auto* edit = platform::findControl<COrvoEdit>(&page, 330);
         // Keyboard focus goes to a widget in the active window, so the sheet is activated before
         // the click and the typing.
         QApplication::setActiveWindow(&sheet);
         // The click goes to the viewport because a scrolling edit receives its mouse events
         // there.
         QTest::mouseClick(edit->viewport(), Qt::LeftButton);
         EXPECT_EQ(combo(page, 329)->currentText(), "Custom") << "before anything is typed";
         // With everything selected the typed text replaces the old string, so exactly "ATX1" is
         // expected.
         edit->selectAll();
         QTest::keyClicks(edit, "ATX1");
       },
       true,
       {{"ModemType", "7"}, {"ModemInitString", "ATX1"}}},
      {"an empty setup string counts as changed",
       [] {},
       kSetupGeneral,
       nullptr,
       true,
       {{"ModemInitString", "AT&F&B1&H1&R2S0=1M1L0"}, {"ModemType", "-"}, {"DirectBaudRate", "-"}}},
      {"a stored port that is not present",
       [] { CondRegWriteCoreString(0, "/dev/ttyS9"); },
       kSetupLocal,
       [](platform::PropertySheet&, QWidget& page) {
         // The stored port is missing from the fixture's list, so the first one present is shown,
         // and OK stores that one.
         EXPECT_EQ(combo(page, 320)->currentText(), "/dev/ttyS0");
       },
       true,
       {{"port0", "/dev/ttyS0"}}},
      {"a port chosen",
       [] { CondRegWriteCoreString(0, "/dev/ttyS0"); },
       kSetupLocal,
       [](platform::PropertySheet&, QWidget& page) { combo(page, 320)->setCurrentIndex(1); },
       true,
       {{"port0", "/dev/ttyUSB0"}}},
      {"a setting of the wrong kind reads as its default",
       [] {
         CmnWriteSettingString(kSection, "ModemType", "two");
         CmnWriteSettingString(kSection, "ModemBaudRate", "fast");
       },
       kSetupModem,
       [](platform::PropertySheet&, QWidget& page) {
         // Text where a number belongs shows the first row, yet OK leaves "two" and "fast" as they
         // were. Unlike the unlisted speed 2400, a setting that can't be read is not replaced
         // unless the person changes it.
         EXPECT_EQ(combo(page, 329)->currentIndex(), 0);
         EXPECT_EQ(combo(page, 321)->currentIndex(), 0);
       },
       true,
       {{"ModemType", "two"}, {"ModemBaudRate", "fast"}}},
      {"the start mode",
       [] { CmnWriteSettingInt(kSection, "Activity", 1); },
       kSetupGeneral,
       [](platform::PropertySheet&, QWidget& page) {
         EXPECT_TRUE(platform::findControl<QRadioButton>(&page, 392)->isChecked());
         // The click is aimed near the left edge, at the button's indicator, because the middle of
         // a wide radio button can lie outside the part that reacts.
         QTest::mouseClick(platform::findControl<QRadioButton>(&page, 393), Qt::LeftButton, {}, QPoint(4, 4));
       },
       true,
       {{"Activity", "2"}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // All cases share one fixture, so the section is emptied each time; otherwise a value left by
    // an earlier case could hide one that should be "-".
    CmnDeleteSection(kSection, 0);
    CondRegWriteCoreString(0, "");
    CondRegWriteCoreString(1, "");
    // An empty setup string is itself written back by OK, so the other cases start from a filled
    // one.
    CmnWriteSettingString(kSection, "ModemInitString", "AT&F&B1&H1&R2S0=1M1L0");
    // This replaces the string just stored. The case then changes nothing on the page, and OK
    // still writes the default string while ModemType stays absent.
    if (std::string(c.name) == "an empty setup string counts as changed")
      CmnWriteSettingString(kSection, "ModemInitString", "");
    c.store();
    testsupport::MessageBoxScript boxes;
    // The box appears while the sheet runs, so it must be expected beforehand. It names the
    // missing port, not the one chosen in its place.
    if (std::string(c.name) == "a stored port that is not present")
      boxes.expect("The selected port, /dev/ttyS9, is not available at this time.");
    made = 0;
    EXPECT_EQ(run(c.page, c.act, c.ok), c.ok ? platform::IDOK : platform::IDCANCEL);
    for (const auto& [key, value] : c.expected) {
      // The last character of a port key is the port's number, so "port0" reads port 0; other keys
      // are read from the section.
      const QString actual =
          key.startsWith("port") ? storedPort(key.back().digitValue()) : stored(key.toUtf8().constData());
      EXPECT_EQ(actual, value) << key.toStdString();
    }
    // This is checked after Cancel as well as OK.
    if (c.page == kSetupLocal || c.page == kSetupModem)
      EXPECT_GT(made, 0) << "the transports are opened again after a page listed the ports";
  }
  // The port last chosen on the Local page is also the program's local port, which it
  // stores at exit.
  EXPECT_EQ(engine.LocalPortName(), "/dev/ttyUSB0");
}

TEST_F(SetupTest, EachPageAsItLooks) {
  CUserMgr users;
  users.SetDirectory(world.root());
  vxuitest::addUser(users, "Pat Doe", 4711);
  // Type 7 makes the Modem page show its Custom row in the picture.
  CmnWriteSettingInt(kSection, "ModemType", 7);
  CmnWriteSettingString(kSection, "ModemInitString", "ATZ&C1");
  const char* names[] = {"vexlink_setup_general", "vexlink_setup_local", "vexlink_setup_modem",
                         "vexlink_setup_network"};
  // The page number indexes names, so that array must keep the order of the page constants. Each
  // run ends with Cancel, so every picture starts from the same settings.
  for (int page = kSetupGeneral; page <= kSetupNetwork; ++page)
    run(
        page,
        [&](platform::PropertySheet& sheet, QWidget&) { testsupport::renderWidget(&sheet, names[page]); },
        false);
  // Without network capability there is no Network page.
  engine.SetNetworkCapable(false);
  int pages = 0;
  run(
      kSetupGeneral, [&](platform::PropertySheet& sheet, QWidget&) { pages = sheet.GetPageCount(); }, false);
  EXPECT_EQ(pages, 3);
}

TEST_F(SetupTest, TheNetworkPageWritesOnlyTheMarksThatChanged) {
  CUserMgr users;
  users.SetDirectory(world.root());
  vxuitest::addUser(users, "Pat Doe", 4711);  // never marked, left so
  vxuitest::addUser(users, "Lee Roe", 4712);  // marked, mark removed
  vxuitest::addUser(users, "Sam Poe", 4713);  // never marked, ticked
  vxuitest::addUser(users, "Kim Loe", 4714);  // not, left so
  vxuitest::addUser(users, "Office", 12);     // a profile: not listed
  UserStoreWriteString(4712, kSection, "PrimaryPC", "1");
  UserStoreWriteString(4714, kSection, "PrimaryPC", "0");
  run(
      kSetupNetwork,
      [](platform::PropertySheet&, QWidget& page) {
        auto* list = platform::findControl<QListWidget>(&page, CNetworkSetupPage::kListId);
        // Five were added, but Office has an id below 256 and gets no row. The rest keep the order
        // in which they were added, so row 1 is Lee Roe and row 2 Sam Poe.
        ASSERT_EQ(list->count(), 4);
        QStringList names;
        for (int i = 0; i < list->count(); ++i) names << list->item(i)->text();
        EXPECT_EQ(names, (QStringList{"Pat Doe", "Lee Roe", "Sam Poe", "Kim Loe"}));
        EXPECT_EQ(list->item(1)->checkState(), Qt::Checked);
        list->item(1)->setCheckState(Qt::Unchecked);
        list->item(2)->setCheckState(Qt::Checked);
      },
      true);
  // Still "-" and not "0": an unticked row that nobody touched is not written.
  EXPECT_EQ(primaryOf(4711), "-");
  EXPECT_EQ(primaryOf(4712), "0");
  EXPECT_EQ(primaryOf(4713), "1");
  EXPECT_EQ(primaryOf(4714), "0");
  // Cancel writes nothing.
  run(
      kSetupNetwork,
      [](platform::PropertySheet&, QWidget& page) {
        platform::findControl<QListWidget>(&page, CNetworkSetupPage::kListId)
            ->item(0)
            ->setCheckState(Qt::Checked);
      },
      false);
  EXPECT_EQ(primaryOf(4711), "-");
}

TEST_F(SetupTest, TcpIpSettingsWithNoneOneAndTwoAddresses) {
  struct Case {
    const char* name;
    QStringList addresses;
    QString shownInEdit;  // empty: the edit is hidden
    bool editEnabled;
    QString written;
  } cases[] = {
      {"none", {}, "10.0.0.5", false, "10.0.0.5"},
      {"one", {"127.0.0.1", "192.168.1.20"}, "192.168.1.20", true, "192.168.1.20"},
      {"two", {"192.168.1.20", "10.0.0.5"}, "", true, "10.0.0.5"},
      {"two, the stored one gone", {"192.168.1.20", "172.16.0.2"}, "", true, "192.168.1.20"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The previous case wrote its own address and mask, so both are set back before each dialog.
    CmnWriteSettingString(kSection, "IPAddress", "10.0.0.5");
    CmnWriteSettingString(kSection, "SubnetMask", "");
    CTcpIpSettingsDlg dlg([&] { return HostAddresses{"pc.example", c.addresses}; });
    testsupport::onNextModal([&](QWidget*) {
      auto* edit = dlg.item<QLineEdit>(CTcpIpSettingsDlg::kAddressEditId);
      auto* addresses = dlg.item<QComboBox>(CTcpIpSettingsDlg::kAddressComboId);
      EXPECT_EQ(dlg.item<QLabel>(CTcpIpSettingsDlg::kNameId)->text(), "pc.example");
      if (c.shownInEdit.isEmpty()) {
        EXPECT_FALSE(edit->isVisible());
        EXPECT_TRUE(addresses->isVisible());
        EXPECT_EQ(addresses->count(), 2);
        testsupport::renderWidget(&dlg, "vexlink_tcpip");
      } else {
        EXPECT_TRUE(edit->isVisible());
        EXPECT_FALSE(addresses->isVisible());
        EXPECT_TRUE(edit->isReadOnly());
        EXPECT_EQ(edit->isEnabled(), c.editEnabled);
        EXPECT_EQ(edit->text(), c.shownInEdit);
      }
      QTest::keyClicks(dlg.item<QLineEdit>(CTcpIpSettingsDlg::kMaskEditId), "255.255.255.0");
      dlg.item<QPushButton>(platform::IDOK)->click();
    });
    EXPECT_EQ(dlg.DoModal(), platform::IDOK);
    EXPECT_EQ(stored("IPAddress"), c.written);
    EXPECT_EQ(stored("SubnetMask"), "255.255.255.0");
  }
}

// The entry points of the three record conduits, loaded by path as the manager loads
// them: GetConduitInfo and CfgConduit with their codes, the names, the language
// libraries, and ConfigureConduit and CfgConduit on their dialogs, driven with QTest.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QGroupBox>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QTimer>
#include <cstring>

#include "conduitapi/conduit_api.h"
#include "deskcore/ui/syncactiondlgs.h"
#include "platform/library.h"
#include "testsupport/modal.h"
#include "testsupport/testenv.h"

namespace {

// What the tests expect of one conduit; the code itself is reached through Entries.
struct Conduit {
  QString file;
  QString name;
  // The number GetConduitInfo gives for request type 2.
  int32_t defaultType;
  // Whether the library exports GetMFCVersion. The expense conduit does not, yet its
  // GetConduitInfo still answers request type 1 with 0x600 like the other two.
  bool mfcVersion;
  QString translated;  // the name from its stand-in language library
};

const Conduit kConduits[] = {
    {"libexpconduit.so", "Expense", 0, false, "Ausgaben"},
    {"libbackconduit.so", "System", 5, true, "Systeme"},
    {"libinstconduit.so", "Install", 4, true, "Installer"},
};

// The entry points of one loaded conduit.
struct Entries {
  // A file name in the build's library folder, or a path.
  explicit Entries(const QString& file)
      : library(file.contains('/') ? file : testsupport::builtLibrary(file)) {
    // An export the library lacks leaves its pointer null, which the tests rely on to tell whether
    // GetMFCVersion is there. Check a pointer before calling it.
    info = library.function<vexlink::GetConduitInfoFn>(vexlink::kGetConduitInfoExport);
    name = library.function<vexlink::GetConduitNameFn>(vexlink::kGetConduitNameExport);
    version = library.function<vexlink::GetConduitVersionFn>(vexlink::kGetConduitVersionExport);
    mfc = library.function<vexlink::GetMFCVersionFn>(vexlink::kGetMFCVersionExport);
    configure = library.function<vexlink::ConfigureConduitFn>(vexlink::kConfigureConduitExport);
    cfg = library.function<vexlink::CfgConduitFn>(vexlink::kCfgConduitExport);
  }
  // Gives an empty string when the call fails, so a failure shows up as a name mismatch in the
  // caller.
  QString conduitName() {
    char buffer[vexlink::kConduitNameBufferSize] = {};
    return name(buffer, sizeof buffer) == 0 ? QString::fromUtf8(buffer) : QString();
  }
  // Held together with the pointers below, which lead into this library's code and may be called
  // only while it is loaded.
  platform::Library library;
  vexlink::GetConduitInfoFn info = nullptr;
  vexlink::GetConduitNameFn name = nullptr;
  vexlink::GetConduitVersionFn version = nullptr;
  vexlink::GetMFCVersionFn mfc = nullptr;
  vexlink::ConfigureConduitFn configure = nullptr;
  vexlink::CfgConduitFn cfg = nullptr;
};

// The defaults make a request that is accepted; passing another version or size spoils just that
// one field.
vexlink::ConduitInfoRequest request(int32_t version = 1, int32_t size = 80) {
  vexlink::ConduitInfoRequest r{};
  r.version = version;
  r.size = size;
  r.creator = 0x65787073;
  r.userId = 300;
  std::strcpy(r.userName, "Pat");
  return r;
}

// A record that passes the checks, with `current` as both the current preference and the sync
// type. The scope starts at 2 so that a later 1 shows that the call wrote it.
vexlink::ConduitConfigRecord configRecord(int32_t current) {
  vexlink::ConduitConfigRecord r{};
  r.version = 1;
  r.size = 352;
  r.creator = 0x65787073;
  r.userId = 300;
  std::strcpy(r.userName, "Pat");
  r.permanentPreference = 0;
  r.currentPreference = current;
  r.syncType = current;
  r.scope = 2;
  return r;
}

}  // namespace

TEST(ConduitEntryPoints, InfoAndConfigurationCodes) {
  for (const Conduit& c : kConduits) {
    SCOPED_TRACE(c.file.toStdString());
    Entries e(c.file);
    // The mfc pointer is left out here because it is null for the expense conduit; the next checks
    // compare it with the table.
    ASSERT_TRUE(e.info && e.name && e.version && e.configure && e.cfg)
        << e.library.errorString().toStdString();
    EXPECT_EQ(e.version(), 0x101u);
    EXPECT_EQ(e.mfc != nullptr, c.mfcVersion);
    if (e.mfc) {
      EXPECT_EQ(e.mfc(), 0x600u);
    }
    EXPECT_EQ(e.conduitName(), c.name);
    // A short buffer still counts as success: 3 bytes hold two characters and the terminator, so
    // "Expense" comes back as "Ex".
    char small[3];
    EXPECT_EQ(e.name(small, 3), 0);
    EXPECT_EQ(QString::fromUtf8(small), c.name.left(2));
    EXPECT_EQ(e.name(nullptr, 260), -1);
    EXPECT_EQ(e.name(small, 0), -1);

    vexlink::ConduitInfoRequest good = request();
    vexlink::ConduitInfoRequest badVersion = request(2);
    vexlink::ConduitInfoRequest badSize = request(1, 79);
    // The rows also fix the order of the checks, since several break more than one rule. The first
    // has no out buffer, no size pointer and an unknown type 7, and must give 4209; with a buffer
    // added, the same type gives 4215 for the size pointer, not the 4208 of an unknown type.
    struct Case {
      const char* what;
      int32_t type;
      void* in;
      bool out;
      int32_t size;  // -1: no size pointer
      int32_t code;
    } cases[] = {
        {"no out buffer comes first", 7, nullptr, false, -1, 4209},
        {"then the size pointer", 7, nullptr, true, -1, 4215},
        {"a number needs 4 bytes", 1, nullptr, true, 8, 4211},
        {"the default type too", 2, nullptr, true, 8, 4211},
        {"the name needs a request", 0, nullptr, true, 261, 4212},
        {"of version 1", 0, &badVersion, true, 261, 4213},
        {"and size 80", 0, &badSize, true, 261, 4213},
        {"with room for a name", 0, &good, true, 0, 4214},
        {"other types", 3, &good, true, 4, 4208},
        {"the name", 0, &good, true, 261, 0},
        {"the class library version", 1, nullptr, true, 4, 0},
        {"the default sync type", 2, nullptr, true, 4, 0},
    };
    for (const Case& k : cases) {
      char out[261] = {};
      // The call takes a pointer to the size, so it gets a copy and the table row stays as
      // written.
      int32_t size = k.size;
      EXPECT_EQ(e.info(k.type, k.in, k.out ? out : nullptr, k.size < 0 ? nullptr : &size), k.code) << k.what;
      // Only an accepted request has output to compare.
      if (k.code != 0) continue;
      int32_t value = 0;
      std::memcpy(&value, out, 4);
      // Numbers are compared as decimal text so that one check serves names and numbers alike:
      // 0x600 is expected as "1536", and the backup conduit's default type as "5".
      const QString expected = k.type == 0 ? c.name : QString::number(k.type == 1 ? 0x600 : c.defaultType);
      EXPECT_EQ(k.type == 0 ? QString::fromUtf8(out) : QString::number(value), expected) << k.what;
    }

    vexlink::ConduitConfigRecord record = configRecord(0);
    // Only the version is wrong in this copy. The calls below then show the order: the record
    // pointer, the size pointer, the size and last the version, whose code is 4217 or 4219
    // depending on the first argument.
    vexlink::ConduitConfigRecord version2 = record;
    version2.version = 2;
    int32_t size352 = 352;
    int32_t size351 = 351;
    EXPECT_EQ(e.cfg(1, nullptr, nullptr), 4212);
    EXPECT_EQ(e.cfg(1, &version2, nullptr), 4216);
    EXPECT_EQ(e.cfg(1, &version2, &size351), 4218);
    EXPECT_EQ(e.cfg(1, &version2, &size352), 4217);
    EXPECT_EQ(e.cfg(0, &version2, &size352), 4219);
    // After all the refused calls, the eight bytes from syncType on still equal those of the
    // untouched record.
    EXPECT_EQ(std::memcmp(&version2.syncType, &record.syncType, 8), 0);
  }
}

// The expense conduit loads its language library at every call; backup and install
// when they are loaded.
TEST(ConduitEntryPoints, LanguageLibraries) {
  // The variable belongs to the whole process, so its value is put back at the end for the tests
  // that follow.
  const QByteArray saved = qgetenv("ORVO_LANG_PATH");
  for (const Conduit& c : kConduits) {
    SCOPED_TRACE(c.file.toStdString());
    qputenv("ORVO_LANG_PATH", "");
    auto e = std::make_unique<Entries>(c.file);
    EXPECT_EQ(e->conduitName(), c.name);
    qputenv("ORVO_LANG_PATH", CONDUIT_TEST_LANG_DIR);
    // The path changed while the library was already loaded: the expense conduit follows it at
    // this call, the other two keep the name they started with.
    EXPECT_EQ(e->conduitName(), c.file == "libexpconduit.so" ? c.translated : c.name);
    // The old library must be released first. Assigning the new object directly would load it
    // while the old one is still held, and the loader would hand back the same copy without
    // running its start-up again.
    e.reset();
    e = std::make_unique<Entries>(c.file);
    EXPECT_EQ(e->conduitName(), c.translated);
    e.reset();
  }
  qputenv("ORVO_LANG_PATH", saved);
}

namespace {

// Runs a configuration call while a script drives its dialog: checks the radio it opened
// on, clicks `pick` (-1: none), ticks "Set as default" when asked, and presses OK or
// Cancel.
template <typename Call>
int32_t drive(Call call, int openedOn, int pick, bool makeDefault, bool ok, QString* title = nullptr) {
  // The script is registered before the call because the call blocks inside its modal dialog.
  // Capturing by reference works since the dialog runs before drive returns.
  testsupport::onNextModal([&](QWidget* modal) {
    auto* dlg = dynamic_cast<CSyncActionDlg*>(modal);
    ASSERT_TRUE(dlg);
    // The loop stops at the first index without a radio button, so it suits dialogs with different
    // numbers of choices, and it checks that no other button is selected.
    for (int i = 0; dlg->Radio(i); ++i) EXPECT_EQ(dlg->Radio(i)->isChecked(), i == openedOn) << i;
    if (title) *title = dlg->item<QGroupBox>(CSyncActionDlg::kGroupId)->title();
    if (pick >= 0) {
      QRadioButton* radio = dlg->Radio(pick);
      // The click lands near the left edge, on the button's indicator, because the middle of a
      // wide widget can lie outside the area that reacts.
      QTest::mouseClick(radio, Qt::LeftButton, {}, QPoint(8, radio->height() / 2));
    }
    if (makeDefault) {
      auto* check = dlg->item<QCheckBox>(CSyncActionDlg::kDefaultCheckId);
      QTest::mouseClick(check, Qt::LeftButton, {}, QPoint(8, check->height() / 2));
    }
    // This closes the dialog, so it comes last. On Cancel the choices above have been made too,
    // which lets the callers check that they are dropped.
    QTest::mouseClick(dlg->item<QPushButton>(ok ? platform::IDOK : platform::IDCANCEL), Qt::LeftButton);
  });
  return call();
}

}  // namespace

TEST(ConduitEntryPoints, ConfigureOnTheDialogs) {
  // Opening and storing are not mirror images. In the install dialog type 4 opens on radio 1, but
  // picking radio 1 stores 6; in the expense dialog type 1 opens on radio 0, which stores 0.
  struct Case {
    const char* file;
    int32_t type;  // the sync type given
    int openedOn;
    int pick;
    int32_t stored;
  } cases[] = {
      {"libexpconduit.so", 5, 3, 1, 3},  {"libexpconduit.so", 0, 0, 2, 2},  {"libexpconduit.so", 1, 0, 3, 6},
      {"libexpconduit.so", 2, 2, 0, 0},  {"libexpconduit.so", 3, 1, 1, 3},  {"libbackconduit.so", 2, 0, 1, 3},
      {"libbackconduit.so", 3, 1, 2, 6}, {"libbackconduit.so", 5, 2, 0, 2}, {"libinstconduit.so", 3, 0, 1, 6},
      {"libinstconduit.so", 4, 1, 0, 3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.file) + " " + std::to_string(c.type));
    Entries e(c.file);
    vexlink::SyncPreferenceRecord pref{};
    pref.syncType = c.type;
    pref.scope = 2;
    EXPECT_EQ(drive([&] { return e.configure(&pref); }, c.openedOn, c.pick, true, true), 0);
    EXPECT_EQ(pref.syncType, c.stored);
    // Ticking "Set as default" turned the scope from 2 to 1.
    EXPECT_EQ(pref.scope, 1);

    // Without "Set as default": this operation only.
    vexlink::ConduitConfigRecord record = configRecord(c.type);
    int32_t size = 352;
    EXPECT_EQ(drive([&] { return e.cfg(0, &record, &size); }, c.openedOn, c.pick, false, true), 0);
    EXPECT_EQ(record.syncType, c.stored);
    EXPECT_EQ(record.scope, 2);

    // Cancel: -1, and the type stays.
    vexlink::SyncPreferenceRecord cancelled{};
    cancelled.syncType = c.type;
    cancelled.scope = 2;
    EXPECT_EQ(drive([&] { return e.configure(&cancelled); }, c.openedOn, c.pick, true, false), -1);
    EXPECT_EQ(cancelled.syncType, c.type);
    // A cancelled ConfigureConduit still writes to the record: the scope goes from 2 to 0 while
    // the type stays.
    EXPECT_EQ(cancelled.scope, 0);
    vexlink::ConduitConfigRecord untouched = configRecord(c.type);
    const vexlink::ConduitConfigRecord before = untouched;
    EXPECT_EQ(drive([&] { return e.cfg(0, &untouched, &size); }, c.openedOn, c.pick, true, false), -1);
    // A cancelled CfgConduit differs from ConfigureConduit here: the whole record, scope included,
    // stays byte for byte the same.
    EXPECT_EQ(std::memcmp(&untouched, &before, sizeof before), 0);
  }
}

// The expense dialog names the conduit.
TEST(ConduitEntryPoints, ExpenseDialogNamesTheConduit) {
  Entries e("libexpconduit.so");
  vexlink::ConduitConfigRecord record = configRecord(0);
  int32_t size = 352;
  QString title;
  // No radio is picked and the dialog is cancelled, as only its title is wanted.
  EXPECT_EQ(drive([&] { return e.cfg(0, &record, &size); }, 0, -1, false, false, &title), -1);
  EXPECT_EQ(title, "Vexlink Action for Expense");
}

// A conduit whose folder lacks the dialog library shows nothing, changes nothing and warns
// naming the library it looked for.
TEST(ConduitEntryPoints, WithoutTheDialogLibraryNothingIsShownOrChanged) {
  testsupport::TestEnvironment env;
  const QString folder = env.path("alone");
  ASSERT_TRUE(QDir().mkpath(folder));
  // Only the conduit itself is copied, so the new folder has no dialog library beside it. The
  // slash in the path makes Entries load this copy and not the one in the build folder.
  ASSERT_TRUE(QFile::copy(testsupport::builtLibrary("libexpconduit.so"), folder + "/libexpconduit.so"));
  Entries e(folder + "/libexpconduit.so");
  ASSERT_TRUE(e.configure && e.cfg) << e.library.errorString().toStdString();

  // Static, because a message handler is a plain function pointer and its lambda can capture
  // nothing. It is cleared in case the test runs more than once in a process.
  static QStringList warnings;
  warnings.clear();
  const QtMessageHandler previous =
      qInstallMessageHandler([](QtMsgType type, const QMessageLogContext&, const QString& text) {
        if (type == QtWarningMsg) warnings << text;
      });
  // A dialog that did open is closed as soon as it shows, and noted.
  bool shown = false;
  // A modal dialog would block the call below, but its own event loop still fires this timer, so
  // the test fails on `shown` and does not hang.
  QTimer closer;
  QObject::connect(&closer, &QTimer::timeout, [&shown] {
    if (QWidget* modal = QApplication::activeModalWidget()) {
      shown = true;
      modal->close();
    }
  });
  closer.start(10);

  vexlink::SyncPreferenceRecord pref{};
  pref.syncType = 2;
  pref.scope = 2;
  EXPECT_EQ(e.configure(&pref), -1);
  EXPECT_EQ(pref.syncType, 2);
  // The result is the same as for a cancelled dialog: -1, the type kept and the scope set to 0.
  EXPECT_EQ(pref.scope, 0);
  vexlink::ConduitConfigRecord record = configRecord(2);
  const vexlink::ConduitConfigRecord before = record;
  int32_t size = 352;
  EXPECT_EQ(e.cfg(0, &record, &size), -1);
  EXPECT_EQ(std::memcmp(&record, &before, sizeof before), 0);
  closer.stop();
  // The earlier handler is put back before the assertions, one of which can leave the test early.
  qInstallMessageHandler(previous);
  EXPECT_FALSE(shown);
  ASSERT_FALSE(warnings.isEmpty());
  EXPECT_TRUE(warnings.first().contains(folder + "/libsyncactiondlg.so")) << warnings.first().toStdString();
}

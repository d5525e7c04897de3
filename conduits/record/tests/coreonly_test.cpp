// The record conduits as the manager's synchronisation path holds them, in a test program
// that links Qt Core only: loading the three conduits, asking their names and running a
// sync of the expense conduit against the simulated handheld map neither the widgets nor
// the desktop's user interface libraries (their dialogs load those only when shown).
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSet>
#include <cstring>

#include "conduitapi/conduit_api.h"
#include "conduitrun.h"
#include "expensedata.h"
#include "handheld/device.h"
#include "platform/library.h"
#include "testkit/simsession.h"
#include "testsupport/testenv.h"

namespace {

// The user interface libraries this process has mapped, by file name.
std::string mappedUserInterfaceLibraries() {
  // Each name is a prefix matched by substring, so a versioned file such as libQt6Gui.so.6 is
  // caught too.
  static const char* const kNames[] = {"libQt6Gui", "libQt6Widgets", "libdeskcore_ui", "liborvo_platform_ui",
                                       "libsyncactiondlg"};
  QFile maps(QStringLiteral("/proc/self/maps"));
  // The text returned here is not empty, so a failed read makes the comparisons with "" fail
  // instead of looking like a clean map.
  if (!maps.open(QIODevice::ReadOnly)) return "/proc/self/maps unreadable";
  QSet<QString> found;
  // The kernel lists one line for each mapping, and a library usually has several; the set keeps
  // its file name once.
  for (const QByteArray& line : maps.readAll().split('\n')) {
    for (const char* name : kNames)
      if (line.contains(name))
        found.insert(QFileInfo(QString::fromUtf8(line.mid(line.indexOf('/')))).fileName());
  }
  QStringList sorted = found.values();
  // A QSet has no fixed order, so sorting keeps the failure message the same from run to run.
  sorted.sort();
  return sorted.join(QStringLiteral(", ")).toStdString();
}

int progress(const char*) { return 0; }

template <size_t N>
void copyText(char (&field)[N], const QByteArray& text) {
  // The length must be strictly below N because the copy leaves out the terminator: a field of 4
  // takes "Pat" but not "Pats". The caller must pass a field that is already zeroed. A failure
  // returns from this helper only, not from the test that called it.
  ASSERT_LT(size_t(text.size()), N);
  std::memcpy(field, text.constData(), size_t(text.size()));
}

}  // namespace

TEST(CoreOnlyConduits, LoadingAndSynchronisingMapNoUserInterfaceLibrary) {
  // Taken before any conduit loads. If the program already had one of these libraries mapped, the
  // last check could say nothing about the conduits.
  ASSERT_EQ(mappedUserInterfaceLibraries(), "") << "the test program itself links one";
  testsupport::TestEnvironment env;

  for (const char* file : {"libexpconduit.so", "libbackconduit.so", "libinstconduit.so"}) {
    SCOPED_TRACE(file);
    platform::Library conduit(testsupport::builtLibrary(file));
    const auto name = conduit.function<vexlink::GetConduitNameFn>(vexlink::kGetConduitNameExport);
    ASSERT_TRUE(name) << conduit.errorString().toStdString();
    char buffer[vexlink::kConduitNameBufferSize] = {};
    EXPECT_EQ(name(buffer, sizeof buffer), 0);
  }

  handheld::DeviceSetup setup = conduittest::patsHandheld(1700000000);
  auto device = handheld::Device::create(env.path("handheld"), setup);
  ASSERT_TRUE(device);
  handheld::DatabaseInfo data;
  data.name = "Expense DB";
  data.type = handheld::fourCC("DATA");
  data.creator = handheld::fourCC("exps");
  handheld::Database* expenses = device->createDatabase(data);
  ASSERT_TRUE(expenses);
  expenses->userAdd(conduittest::expenseBytes(2023, 5, 2, "24.50", "Taxi"), 0);
  expenses->userAdd(conduittest::expenseBytes(2023, 5, 3, "11.20", "Lunch"), 0);

  // The trailing slash matters, since the file name is appended to this folder directly when the
  // result is read.
  const QString folder = env.path("desktop/Pat/Expense") + '/';
  ASSERT_TRUE(QDir().mkpath(folder));
  // Zeroing the whole structure supplies the terminators that copyText leaves out.
  vexlink::SyncProperties props{};
  props.syncType = 1;
  copyText(props.localFolder, QFile::encodeName(folder));
  copyText(props.localFile, "EXPENSE.DAT");
  copyText(props.userName, "Pat");
  // Static storage keeps the name valid for as long as props refers to it.
  static const char kRemote[] = "Expense DB";
  props.remoteNames[0] = kRemote;
  props.remoteCount = 1;
  props.creator = handheld::fourCC("exps");
  props.databaseType = vexlink::kDatabaseTypeData;
  props.connection = 1;

  platform::Library conduit(testsupport::builtLibrary("libexpconduit.so"));
  const auto open = conduit.function<vexlink::OpenConduitFn>(vexlink::kOpenConduitExport);
  ASSERT_TRUE(open) << conduit.errorString().toStdString();
  int32_t result = -1;
  {
    // The session covers just the conduit call and is finished and destroyed before the desktop
    // file is read.
    simtest::SimSession session(*device);
    ASSERT_EQ(session.initResult(), 0);
    result = open(progress, &props);
    session.finish(0);
  }
  EXPECT_EQ(result, 0);
  EXPECT_EQ(conduittest::expenseFileRecords(folder + "EXPENSE.DAT"),
            QStringList({"Lunch 11.20 2023-5-3 0", "Taxi 24.50 2023-5-2 0"}));
  // The conduit object is still in scope, so whatever its sync pulled in is looked for while the
  // library is held.
  EXPECT_EQ(mappedUserInterfaceLibraries(), "");
}

// The install conduit's monitor against the simulated handheld in the test process: the
// name walk, the handler's filter, the update folder, why a file failed, and the copies
// that must not replace another database's image.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include "freename.h"
#include "handheld/device.h"
#include "hdbimage/image.h"
#include "installmonitor.h"
#include "installstrings.h"
#include "instqueue/installers.h"
#include "monitorrun.h"
#include "synclog/synclog.h"
#include "testsupport/testenv.h"

namespace {

using handheld::fourCC;

TEST(FreeName, Table) {
  const QByteArray l31(31, 'L');
  struct Case {
    const char* what;
    QByteArray name;
    QList<QByteArray> taken;
    bool found;
    QByteArray expected;
  } cases[] = {
      {"no clash", "Macro", {"Other"}, true, "Macro"},
      {"a clash", "Macro", {"Macro"}, true, "Macro "},
      {"the blank name taken too", "A", {"A", "A "}, true, "A  "},
      {"taken in any order", "A", {"A  ", "A", "A "}, true, "A   "},
      {"31 characters", l31, {l31}, true, QByteArray(30, 'L') + ' '},
      {"31 characters, the blanked one taken",
       l31,
       {l31, QByteArray(30, 'L') + ' '},
       true,
       QByteArray(29, 'L') + "  "},
      {"32 characters are 31", QByteArray(32, 'N'), {}, true, QByteArray(31, 'N')},
      {"no free name", QByteArray(31, ' '), {QByteArray(31, ' ')}, false, QByteArray(31, ' ')},
  };
  for (const Case& c : cases) {
    QByteArray name = c.name;
    EXPECT_EQ(instconduit::freeName(&name, c.taken), c.found) << c.what;
    if (c.found) {
      EXPECT_EQ(name, c.expected) << c.what;
    }
  }
}

QByteArray imageBytes(const QByteArray& name, const char (&creator)[5], int records = 1) {
  hdbimage::Image img;
  img.name = name;
  img.created = 1;
  img.modified = 1;
  img.type = fourCC("DATA");
  img.creator = fourCC(creator);
  for (int i = 0; i < records; ++i) img.records.append({0, 0, quint32(i + 1), name + QByteArray::number(i)});
  QByteArray b;
  EXPECT_TRUE(hdbimage::encode(img, &b));
  return b;
}

class Install : public ::testing::Test {
 protected:
  void makeDevice(quint8 romMajor, quint8 romMinor = 0) {
    handheld::DeviceSetup setup;
    setup.clock.fixed = true;
    setup.clock.fixedTime = 1700000000;
    setup.system.romMajor = romMajor;
    setup.system.romMinor = romMinor;
    QDir(env.path("hh")).removeRecursively();
    device = handheld::Device::create(env.path("hh"), setup);
    handheld::DatabaseInfo rom;
    rom.name = "System Lib";
    rom.type = fourCC("libr");
    rom.creator = fourCC("psys");
    rom.inRom = true;
    ASSERT_TRUE(device->createDatabase(rom));
  }
  void SetUp() override {
    makeDevice(3);
    LogOpenSession();
    LogSetFile(env.path("root/Pat/Vexlink.Log"));
  }
  void TearDown() override { LogCloseSession(); }

  void put(const QString& relative, const QByteArray& bytes) {
    const QString path = env.path("root/Pat/" + relative);
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
  }

  using Outcome = conduittest::MonitorRun;

  Outcome run(const QString& folder, int firstOperation = 0) {
    vexlink::SyncProperties props{};
    props.syncType = 4;
    props.firstOperation = firstOperation;
    const QByteArray f = QFile::encodeName(env.path("root/Pat/" + folder + "/x").chopped(1));
    std::copy(f.begin(), f.end(), props.localFolder);
    std::strcpy(props.userName, "Pat");
    instconduit::InstallMonitor monitor([](const char*) { return 0; }, props,
                                        &instconduit::installResources());
    return conduittest::runMonitor(*device, monitor);
  }

  void plan(const char* request, int nth, quint32 code) {
    handheld::FaultConfig config;
    handheld::Fault fault;
    fault.request = request;
    fault.nth = nth;
    fault.code = code;
    config.faults.append(fault);
    device->setFaults(config);
  }

  QString path(const QString& relative) const { return env.path("root/Pat/" + relative); }

  testsupport::TestEnvironment env;
  std::unique_ptr<handheld::Device> device;
};

// A handler whose filter names no pattern takes no file: nothing is installed or
// deleted, as the queue counts none waiting.
TEST_F(Install, FilterWithoutPatterns) {
  instqueue::Installer handler = instqueue::defaultInstaller();
  handler.filter = "*.hdb";
  ASSERT_TRUE(instqueue::putInstaller(handler));
  put("Install/a.hdb", imageBytes("A", "aaaa"));
  const Outcome out = run("Install");
  EXPECT_EQ(out.result, 0) << out.text().toStdString();
  EXPECT_TRUE(QFileInfo::exists(path("Install/a.hdb")));
  EXPECT_FALSE(device->findDatabase("A"));
}

// The handheld's first operation installs the update folder of its ROM version first;
// those files stay.
TEST_F(Install, UpdateFolderOfTheRomVersion) {
  makeDevice(3, 0x10);
  put("UPDATE/V3.10/patch.hdb", imageBytes("Patch", "ptch"));
  put("UPDATE/V3.00/other.hdb", imageBytes("Other", "othr"));
  put("Install/a.hdb", imageBytes("A", "aaaa"));
  const Outcome out = run("Install", 2);
  EXPECT_EQ(out.result, 0) << out.text().toStdString();
  EXPECT_TRUE(device->findDatabase("Patch"));
  EXPECT_FALSE(device->findDatabase("Other"));
  EXPECT_TRUE(device->findDatabase("A"));
  EXPECT_TRUE(QFileInfo::exists(path("UPDATE/V3.10/patch.hdb")));
  EXPECT_FALSE(QFileInfo::exists(path("Install/a.hdb")));
}

// A failure says why (the handheld's code and its meaning), leaves no partly written
// database on the handheld, keeps the file, and is the result even when a database that
// could not be replaced came before it.
TEST_F(Install, FailureSaysWhyAndKeepsTheFile) {
  put("Install/1.hdb", imageBytes("System Lib", "psys"));
  put("Install/2.hdb", imageBytes("Big", "bigg", 3));
  put("Install/3.hdb", imageBytes("After", "aftr"));
  plan("SyncWriteRemoteRecord", 2, 0x4014);
  const Outcome out = run("Install");
  EXPECT_EQ(out.result, 0x4014) << out.text().toStdString();
  EXPECT_TRUE(out.text().contains("11    - Install failed: " + path("Install/2.hdb") +
                                  "\n-1      The handheld answered 0x4014: it has no room left.\n"))
      << out.text().toStdString();
  EXPECT_TRUE(
      out.text().contains("\n-1      The memory in your handheld may be full. To check the available memory, "
                          "select Menu/Info from the handheld's Application Launcher.\n21 Install"))
      << out.text().toStdString();
  EXPECT_FALSE(device->findDatabase("Big"));
  EXPECT_FALSE(device->findDatabase("After"));
  for (const char* file : {"Install/1.hdb", "Install/2.hdb", "Install/3.hdb"})
    EXPECT_TRUE(QFileInfo::exists(path(file))) << file;
}

// The line lost mid-install: the result is the communication error, the file stays.
TEST_F(Install, LineLostIsTheResult) {
  put("Install/1.hdb", imageBytes("System Lib", "psys"));
  put("Install/2.hdb", imageBytes("Two", "twoo"));
  handheld::FaultConfig config;
  handheld::Fault drop;
  drop.kind = handheld::Fault::Kind::Drop;
  drop.request = "SyncWriteRemoteRecord";
  config.faults.append(drop);
  device->setFaults(config);
  const Outcome out = run("Install");
  EXPECT_NE(out.result & 0x2000, 0) << out.result;
  EXPECT_TRUE(out.text().contains("The connection to the handheld was lost")) << out.text().toStdString();
  EXPECT_TRUE(QFileInfo::exists(path("Install/2.hdb")));
}

// Copies written after an install never replace a file that holds another database.
TEST_F(Install, CopiesNeverReplaceAnotherDatabase) {
  // Write-back in a restore folder: B.HDB already holds "C".
  put("Restore/a.hdb", imageBytes("B", "bbbb"));
  put("Restore/B.HDB", imageBytes("C", "cccc"));
  const QByteArray c = imageBytes("C", "cccc");
  // A Temp007 copy: Temp007/D.HDB already holds "E".
  QDir().mkpath(path("Backup/Temp007"));
  put("Backup/Temp007/D.HDB", imageBytes("E", "EEEE"));
  put("Install/d.hdb", imageBytes("D", "DDDD"));
  Outcome out = run("Restore");
  EXPECT_EQ(out.result, 0) << out.text().toStdString();
  QFile b(path("Restore/B.HDB"));
  ASSERT_TRUE(b.open(QIODevice::ReadOnly));
  EXPECT_EQ(b.readAll(), c);
  EXPECT_TRUE(out.text().contains(path("Restore/B.HDB") + " holds another database: no copy was written."))
      << out.text().toStdString();
  out = run("Install");
  EXPECT_EQ(out.result, 0) << out.text().toStdString();
  hdbimage::Header h;
  ASSERT_TRUE(hdbimage::readHeader(path("Backup/Temp007/D.HDB"), &h));
  EXPECT_EQ(h.name, QByteArray("E"));
  EXPECT_TRUE(device->findDatabase("D"));
}

}  // namespace

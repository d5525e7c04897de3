// The binding to the application conduits: which applications the registry offers, the
// subscription buffer both sides read and write, and the entry points as the test
// conduits (linkconduit.cpp) receive them.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <cstring>

#include "binding.h"
#include "conduitreg/registry.h"
#include "filelinker/filelinker.h"
#include "testsupport/messageboxscript.h"
#include "testsupport/testenv.h"

namespace {

using filelinker::SubscriptionBuffer;

QString conduit(const char* name) {
  return QStringLiteral(FILELINKER_TEST_CONDUIT_DIR "/libfltest_%1.so").arg(QLatin1String(name));
}

void registerConduit(const QByteArray& creator, const QString& library, const QString& directory,
                     const QString& dataFile = QStringLiteral("DATA.DAT"), int kind = 0) {
  conduitreg::ConduitEntry entry;
  entry.creator = creator;
  entry.kind = kind;
  entry.library = library;
  entry.directory = directory;
  entry.localFile = dataFile;
  entry.priority = 2;
  if (kind == 1) entry.program = QStringLiteral("/bin/true");
  QString error;
  ASSERT_TRUE(conduitreg::putConduit(entry, &error)) << error.toStdString();
}

QByteArray readAll(const QString& path) {
  QFile file(path);
  return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

QByteArray hex(const void* address) { return QByteArray::number(quintptr(address), 16); }

class Binding : public ::testing::Test {
 protected:
  void TearDown() override {
    filelinker::freeConduit();
    for (const char* name : {"LOG", "CONFIGURE", "FILTER", "CATEGORIES", "MAPPING", "IMPORT", "UPDATE"})
      qunsetenv(QByteArray("FLTEST_MEMO_") + name);
  }
  testsupport::TestEnvironment env;
};

}  // namespace

TEST_F(Binding, OffersTheRegisteredApplicationsThatSupportFileLinksInRegistryOrder) {
  registerConduit("memo", conduit("memo"), "Memo", "MEMO.DAT");
  registerConduit("nosp", conduit("nosupport"), "NoSupport");
  registerConduit("refu", conduit("refuses"), "Refuses");
  registerConduit("addr", conduit("addr"), "Address", "ADDRESS.DAT");
  registerConduit("gone", env.path("missing/libgone.so"), "Gone");
  registerConduit("hand", QString(), "Hand", QString(), 1);  // an application entry: no library
  registerConduit("anon", conduit("noname"), "NoNameDir", "ANON.DAT");

  const std::vector<filelinker::ApplicationEntry> apps = filelinker::discoverApplications();
  ASSERT_EQ(apps.size(), 3u);
  EXPECT_EQ(apps[0].creator, "memo");
  EXPECT_EQ(apps[0].library, conduit("memo"));
  EXPECT_EQ(apps[0].directory, "Memo");
  EXPECT_EQ(apps[0].displayName, "Memo Pad");
  EXPECT_EQ(apps[0].dataFile, "MEMO.DAT");
  EXPECT_EQ(apps[1].displayName, "Address Book");
  // A conduit whose name cannot be had is shown under its directory.
  EXPECT_EQ(apps[2].creator, "anon");
  EXPECT_EQ(apps[2].displayName, "NoNameDir");
  EXPECT_EQ(apps[2].dataFile, "ANON.DAT");
  // Nothing stays loaded after the walk.
  EXPECT_FALSE(filelinker::conduitLoaded());
}

TEST_F(Binding, TheBufferCarriesTheFolderWhenItFitsAndReadsTextsWithinTheirFields) {
  SubscriptionBuffer buffer;
  std::memset(buffer.data(), 'z', filelinker::kSubscriptionBufferSize);
  const QString fits = QString(255, QLatin1Char('f')) + QLatin1Char('/');  // 256 bytes
  buffer.fill(fits, QStringLiteral("MEMO.DAT"));
  EXPECT_EQ(buffer.folder(), fits);
  EXPECT_EQ(buffer.dataFile(), "MEMO.DAT");
  EXPECT_TRUE(buffer.filter().isEmpty());  // zeroed before the fill
  EXPECT_TRUE(buffer.categories().isEmpty());

  // A user folder and directory of 257 bytes leave the folder empty, not cut.
  buffer.fill(fits + QLatin1Char('g'), QStringLiteral("MEMO.DAT"));
  EXPECT_EQ(buffer.data()[0], 0);
  EXPECT_EQ(buffer.folder(), QString());
  EXPECT_EQ(buffer.dataFile(), "MEMO.DAT");

  // What a conduit writes: slots 0, 1 and 3, and texts without terminators.
  buffer.fill(QStringLiteral("/u/Memo/"), QStringLiteral("MEMO.DAT"));
  std::memcpy(buffer.data() + filelinker::kCategoryOffset, "Home", 5);
  std::memcpy(buffer.data() + filelinker::kCategoryOffset + 16, "Work", 5);
  std::memcpy(buffer.data() + filelinker::kCategoryOffset + 48, "Phone list", 11);
  EXPECT_EQ(buffer.categories(), QStringList({"Home", "Work", "Phone list"}));
  std::memset(buffer.data() + filelinker::kCategoryOffset + 32, 'c', 16);
  EXPECT_EQ(buffer.categories(), QStringList({"Home", "Work", QString(15, QLatin1Char('c')), "Phone list"}));
  std::memset(buffer.data() + filelinker::kFilterOffset, 'x', filelinker::kFilterSize);
  EXPECT_EQ(buffer.filter(), QString(256, QLatin1Char('x')));
  // The slots after an unterminated filter are read as they are.
  EXPECT_EQ(buffer.categories().size(), 4);
}

TEST_F(Binding, EachEntryPointReceivesWhatItsSignatureSays) {
  const QString log = env.path("calls.txt");
  qputenv("FLTEST_MEMO_LOG", QFile::encodeName(log));
  SubscriptionBuffer buffer;
  buffer.fill(QStringLiteral("/users/Pat/Memo/"), QStringLiteral("MEMO.DAT"));
  CSubInfo link;
  link.m_strFilePath = QStringLiteral("/lists/phones.csv");
  link.m_strFieldMapping = QStringLiteral("0,0|1,1");

  // Without a library nothing is called.
  EXPECT_EQ(filelinker::callConfigureSubscription(buffer), -1);
  EXPECT_EQ(filelinker::callUpdateTables(buffer), -1);
  EXPECT_EQ(filelinker::callImportData(&link), -1);
  EXPECT_FALSE(filelinker::loadConduit(QString()));
  EXPECT_FALSE(QFile::exists(log));

  ASSERT_TRUE(filelinker::loadConduit(conduit("memo")));
  qputenv("FLTEST_MEMO_FILTER", "Comma Separated (*.csv)|*.csv|");
  qputenv("FLTEST_MEMO_CATEGORIES", "Home,Work,,Phones");
  EXPECT_EQ(filelinker::callConfigureSubscription(buffer), 0);
  EXPECT_EQ(buffer.filter(), "Comma Separated (*.csv)|*.csv|");
  EXPECT_EQ(buffer.categories(), QStringList({"Home", "Work", "Phones"}));
  qputenv("FLTEST_MEMO_UPDATE", "4");
  EXPECT_EQ(filelinker::callUpdateTables(buffer), 4);
  qputenv("FLTEST_MEMO_MAPPING", "1,0|0,0");
  EXPECT_EQ(filelinker::callImportData(&link), 0);
  EXPECT_EQ(link.m_strFieldMapping, "1,0|0,0");
  qputenv("FLTEST_MEMO_IMPORT", "2");
  qputenv("FLTEST_MEMO_MAPPING", "ignored");
  EXPECT_EQ(filelinker::callImportData(&link), 2);
  EXPECT_EQ(link.m_strFieldMapping, "1,0|0,0");

  // ConfigureSubscription reached the buffer through the address of its pointer,
  // UpdateTables through the pointer, ImportData the link through the address of its
  // pointer.
  EXPECT_EQ(readAll(log), "ConfigureSubscription " + hex(buffer.data()) + " /users/Pat/Memo/|MEMO.DAT\n" +
                              "UpdateTables " + hex(buffer.data()) + " /users/Pat/Memo/\n" + "ImportData " +
                              hex(&link) + " /lists/phones.csv|0,0|1,1\n" + "ImportData " + hex(&link) +
                              " /lists/phones.csv|1,0|0,0\n");

  // One library at a time: loading another lets the first go, and a library without the
  // entry point is never called.
  ASSERT_TRUE(filelinker::loadConduit(conduit("nosupport")));
  ASSERT_TRUE(filelinker::loadConduit(testsupport::builtLibrary("libfilelinker.so")));
  EXPECT_EQ(filelinker::callConfigureSubscription(buffer), -1);
  filelinker::freeConduit();
  EXPECT_FALSE(filelinker::conduitLoaded());
  EXPECT_EQ(filelinker::callUpdateTables(buffer), -1);
}

TEST_F(Binding, AFailedCallIsExplainedByTheApplicationsDataFile) {
  const QString folder = env.path("Pat/Memo") + QLatin1Char('/');
  QDir().mkpath(folder);
  {
    testsupport::MessageBoxScript boxes;
    boxes.expect("There is no desktop data available for this user.");
    EXPECT_TRUE(filelinker::reportDataFileProblem(nullptr, folder, QStringLiteral("MEMO.DAT")));
    EXPECT_EQ(boxes.shown().at(0).caption, "File Link");
    EXPECT_EQ(boxes.shown().at(0).type, platform::MB_OK | platform::MB_ICONEXCLAMATION);
  }
  QFile data(folder + "MEMO.DAT");
  ASSERT_TRUE(data.open(QIODevice::WriteOnly));
  data.close();
  testsupport::MessageBoxScript boxes;
  boxes.expect("Error accessing conduit information.");
  EXPECT_FALSE(filelinker::reportDataFileProblem(nullptr, folder, QStringLiteral("MEMO.DAT")));
}

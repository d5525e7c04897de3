// File links as their user reaches them: the demo world with the tests' memo conduit with
// file links registered by hand as the README says, the desktop program's File Link command
// (its Vexlink menu) asking the manager to open its File Link wizard, a link made there and
// listed there the next time, and the manager's next operation bringing the linked file's
// text onto the handheld in the linked category. The person at the wizard in the manager's
// process is the road tests' File Link driver, a notifier library (filelinkdriver.cpp).
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QImage>
#include <QTest>

#include "handheld/categories.h"
#include "handheld/device.h"
#include "roadworld.h"

namespace {

// The desktop program's File Link command.
constexpr int kFileLinkCommand = 32811;

QString readText(const QString& path) {
  QFile f(path);
  return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
}

class FileLinkRoad : public testing::Test {
 protected:
  void SetUp() override {
    QString output;
    ASSERT_TRUE(world.makeDemoWorld(&output)) << output.toStdString();
    // The README's registration of the conduit, and the memo application on the handheld.
    const road::ProgramRun added = world.condreg(
        {"add", "conduit", "memo", "--library", testsupport::builtLibrary("libtestlinkconduit.so"), "--name",
         "Memo", "--directory", "Memo", "--local-file", "MEMO.DAT", "--handheld-db", "Memo DB"});
    ASSERT_EQ(added.code, 0) << added.err.toStdString();
    ASSERT_EQ(world.handheld({"db-create", "Memo", "--creator", "memo", "--type", "appl", "--resource"}).code,
              0);
    ASSERT_EQ(world.condreg({"set", "Vexlink Manager", "RoadFileLinkNotifier", ROAD_FILELINK_DRIVER}).code,
              0);
    ASSERT_TRUE(world.startManager({"ROAD_FILELINK_SCRIPT=" + script(), "ROAD_FILELINK_SEEN=" + seenFile(),
                                    "ROAD_FILELINK_PICTURE=" + picture()}));
    // The first operation makes the demo user's account and the desktop's memos.
    ASSERT_TRUE(world.sync()) << world.log().toStdString();
    ASSERT_TRUE(QFile::exists(memoFolder() + "/MEMO.DAT")) << world.log().toStdString();
    ASSERT_TRUE(world.startDesktop()) << world.desktop().readAllStandardError().toStdString();
  }

  QString script() const { return world.env.root() + "/filelink-script.txt"; }
  QString seenFile() const { return world.env.root() + "/filelink-seen.txt"; }
  QString picture() const { return testsupport::artifactDir() + "/filelink_road_page129.png"; }
  QString memoFolder() const { return world.userFolder() + "/Memo"; }

  // The File Link command of the desktop with the driver's script: what the driver saw,
  // once the manager said how the command ended.
  QStringList fileLink(const QStringList& steps) {
    QFile::remove(seenFile());
    QFile file(script());
    EXPECT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(steps.join('\t').toUtf8());
    file.close();
    EXPECT_TRUE(world.probe(4, kFileLinkCommand));
    EXPECT_TRUE(QTest::qWaitFor([this] { return readText(seenFile()).contains("ended "); }, 60000))
        << readText(seenFile()).toStdString() << world.manager().readAllStandardError().toStdString();
    return readText(seenFile()).split('\n', Qt::SkipEmptyParts);
  }

  // The handheld's memos in that category.
  QStringList handheldMemos(const QByteArray& category) {
    auto device = handheld::Device::open(world.device());
    handheld::Database* db = device ? device->findDatabase("Memo DB") : nullptr;
    if (!db) return {"no Memo DB"};
    const handheld::CategoryBlock categories = handheld::CategoryBlock::parse(db->appInfo());
    QStringList out;
    for (int i = 0; i < db->entryCount(); ++i) {
      const handheld::Record* record = db->recordAt(i);
      if (record->attributes & handheld::recattr::kDeleted) continue;
      if (QByteArray(categories.names[record->category]) != category) continue;
      out << QString::fromLatin1(record->data.left(record->data.indexOf('\0')));
    }
    return out;
  }

  road::RoadWorld world;
};

TEST_F(FileLinkRoad, ALinkMadeInTheManagersWizardIsListedThereAndBringsItsFileOnTheNextOperation) {
  const QString list = world.env.path("lists/phones.txt");
  ASSERT_TRUE(QDir().mkpath(world.env.path("lists")));
  QFile file(list);
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  file.write("Ann 555-1234\r\n");
  file.close();

  // The wizard opens for the desktop's user; the new link is saved on Done.
  const QStringList made = fileLink({"create", "Phones", list});
  EXPECT_EQ(made, QStringList({"user Demo User", "page 140", "ended ok"}));
  EXPECT_TRUE(QFile::exists(memoFolder() + "/Subsc.dat"));

  // The next File Link lists it among the existing links, forced for the next operation.
  QFile::remove(picture());
  const QStringList listed = fileLink({"list"});
  EXPECT_EQ(listed,
            QStringList({"user Demo User", "row Phones | Memo | Automatically", "page 129", "ended ok"}));
  const QImage page(picture());
  EXPECT_FALSE(page.isNull());

  // The manager's next operation runs the conduit, which brings the file.
  EXPECT_EQ(handheldMemos("Phones"), QStringList());
  ASSERT_TRUE(world.sync()) << world.log().toStdString();
  EXPECT_EQ(handheldMemos("Phones"), QStringList({"Ann 555-1234"})) << world.log().toStdString();
}

}  // namespace

// The desktop program open on the expense view while the handheld synchronises with the
// manager over the network: the manager tells the desktop of the operation through the
// desktop notifier the demo set-up registers. The desktop saves before the conduits run,
// keeps the person out meanwhile and shows the handheld's changes afterwards; an
// operation it cannot allow is refused, and the handheld's log says why.
#include <gtest/gtest.h>

#include <QFile>
#include <QRegularExpression>
#include <QTest>

#include "expensedata.h"
#include "handheld/device.h"
#include "roadworld.h"

namespace {

// The expense view's vendor field and Apply button, and the program's About command.
constexpr int kVendorField = 18198;
constexpr int kApplyButton = 18209;
constexpr int kAboutCommand = 0xE140;
constexpr int kUsersCommand = 32900;

constexpr char kStartRefused[] =
    "An application on the PC failed to respond to the Vexlink operation initialization notification.";
constexpr char kQueryRefused[] = "An application on the PC failed to respond to a confirmation query.";
constexpr char kWhileEditing[] = "You cannot perform a Vexlink operation while editing data.";

QStringList readLines(const QString& path) {
  QFile f(path);
  return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()).split('\n', Qt::SkipEmptyParts)
                                     : QStringList();
}

class DesktopRoad : public testing::Test {
 protected:
  void SetUp() override {
    QString output;
    ASSERT_TRUE(world.makeDemoWorld(&output)) << output.toStdString();
    ASSERT_TRUE(output.contains("registered the desktop notifier")) << output.toStdString();
    // The test ends the programs itself; a second notifier shows the desktop as it is while
    // the conduits run.
    ASSERT_EQ(world.condreg({"set", "Vexlink Manager", "Activity", "--number", "0"}).code, 0);
    ASSERT_EQ(world.condreg({"set", "Vexlink Manager", "RoadProbeNotifier", ROAD_PROBE_NOTIFIER}).code, 0);
    ASSERT_TRUE(
        world.startManager({"ROAD_DESKTOP_PROBE=" + world.probeFile(), "ROAD_DESKTOP_DURING=" + during()}));
    // The first operation makes the demo user's account and brings the three expenses.
    ASSERT_TRUE(world.sync()) << world.log().toStdString();
    expenseFile = world.userFolder() + "/Expense/EXPENSE.DAT";
    ASSERT_EQ(conduittest::expenseFileRecords(expenseFile).size(), 3);
  }

  QString during() const { return world.env.root() + "/during.txt"; }
  QStringList rows() { return world.desktopState().filter(QRegularExpression("^row ")); }
  bool desktopShows(const QString& line) {
    return QTest::qWaitFor([&] { return world.desktopState().contains(line); }, 30000);
  }

  // Changes an expense on the handheld, found by its vendor.
  void editOnHandheld(const QByteArray& vendor, const QByteArray& bytes) {
    auto device = handheld::Device::open(world.device());
    ASSERT_TRUE(device);
    handheld::Database* db = device->findDatabase("Expense DB");
    ASSERT_TRUE(db);
    for (int i = 0; i < db->entryCount(); ++i) {
      const handheld::Record* r = db->recordAt(i);
      if (r->data.mid(6).split('\0').value(1) != vendor) continue;
      ASSERT_EQ(db->userEdit(r->id, bytes), handheld::code::kOk);
      ASSERT_TRUE(device->save());
      return;
    }
    FAIL() << "no expense of " << vendor.constData();
  }
  void addOnHandheld(const QByteArray& bytes) {
    auto device = handheld::Device::open(world.device());
    ASSERT_TRUE(device);
    ASSERT_NE(device->findDatabase("Expense DB")->userAdd(bytes, 2), 0u);
    ASSERT_TRUE(device->save());
  }

  road::RoadWorld world;
  QString expenseFile;
};

TEST_F(DesktopRoad, TheOpenDesktopIsHeldDuringTheOperationAndShowsTheHandheldsChanges) {
  ASSERT_TRUE(world.startDesktop()) << world.desktop().readAllStandardError().toStdString();
  ASSERT_EQ(rows().size(), 3) << world.desktopState().join('\n').toStdString();

  editOnHandheld("City Cabs", conduittest::expenseBytes(2026, 12, 1, "31.00", "City Cabs"));
  addOnHandheld(conduittest::expenseBytes(2026, 12, 4, "11.90", "Canteen"));
  ASSERT_TRUE(world.sync()) << world.log().toStdString();

  // While the conduits ran the window took no input.
  EXPECT_TRUE(readLines(during()).contains("enabled 0")) << readLines(during()).join('\n').toStdString();
  // Afterwards it is open again on the handheld's values.
  ASSERT_TRUE(desktopShows("enabled 1"));
  const QStringList shown = rows();
  EXPECT_EQ(shown.size(), 4) << shown.join('\n').toStdString();
  EXPECT_EQ(shown.filter("31.00").size(), 1) << shown.join('\n').toStdString();
  EXPECT_EQ(shown.filter("11.90").size(), 1) << shown.join('\n').toStdString();
  EXPECT_TRUE(shown.filter("24.50").isEmpty()) << shown.join('\n').toStdString();

  // Closing the desktop writes nothing old back, and both sides agree.
  EXPECT_EQ(world.closeDesktop(), 0) << world.desktop().readAllStandardError().toStdString();
  const QStringList handheldSide = conduittest::handheldExpenses(world.device());
  EXPECT_TRUE(handheldSide.contains("City Cabs 31.00 2026-12-1 1")) << handheldSide.join('\n').toStdString();
  EXPECT_EQ(conduittest::expenseFileRecords(expenseFile), handheldSide);
  ASSERT_TRUE(world.sync()) << world.log().toStdString();
  EXPECT_EQ(conduittest::expenseFileRecords(expenseFile), handheldSide);
  EXPECT_EQ(conduittest::handheldExpenses(world.device()), handheldSide);
}

TEST_F(DesktopRoad, AnEditNotSavedYetIsSavedBeforeTheConduitRunsAndReachesTheHandheld) {
  ASSERT_TRUE(world.startDesktop()) << world.desktop().readAllStandardError().toStdString();
  // The current expense's vendor is changed in the details pane and applied, not saved.
  const QStringList fields = world.desktopState().filter(QStringLiteral("field %1 ").arg(kVendorField));
  ASSERT_EQ(fields.size(), 1) << world.desktopState().join('\n').toStdString();
  const QString vendor = fields.first().section(' ', 2);
  ASSERT_FALSE(vendor.isEmpty());
  ASSERT_TRUE(world.typeInDesktop(kVendorField, "Night Bus"));
  ASSERT_TRUE(world.probe(3, kApplyButton));
  EXPECT_TRUE(conduittest::expenseFileRecords(expenseFile).filter("Night Bus").isEmpty());

  ASSERT_TRUE(world.sync()) << world.log().toStdString();
  EXPECT_TRUE(readLines(during()).contains("enabled 0")) << readLines(during()).join('\n').toStdString();
  const QStringList handheldSide = conduittest::handheldExpenses(world.device());
  EXPECT_EQ(handheldSide.filter(QRegularExpression("^Night Bus ")).size(), 1)
      << handheldSide.join('\n').toStdString();
  EXPECT_TRUE(
      handheldSide.filter(QRegularExpression("^" + QRegularExpression::escape(vendor) + " ")).isEmpty())
      << handheldSide.join('\n').toStdString();
  ASSERT_TRUE(desktopShows("enabled 1"));
  EXPECT_EQ(world.closeDesktop(), 0) << world.desktop().readAllStandardError().toStdString();
  EXPECT_EQ(conduittest::expenseFileRecords(expenseFile), handheldSide);
}

struct Refusal {
  const char* name;
  int command;              // what the person has open in the desktop
  const char* handheldLog;  // what the handheld's log says
};

class DesktopRefusals : public DesktopRoad, public testing::WithParamInterface<Refusal> {};

TEST_P(DesktopRefusals, AnOperationTheDesktopCannotAllowIsRefusedAndChangesNothing) {
  const Refusal& c = GetParam();
  // The desktop tells the person why, once the manager has given up.
  ASSERT_TRUE(world.startDesktop({"ORVO_MESSAGEBOX_ANSWERS=ok"}))
      << world.desktop().readAllStandardError().toStdString();
  ASSERT_TRUE(world.probe(4, c.command));
  ASSERT_TRUE(QTest::qWaitFor(
      [&] { return !world.desktopState().filter(QRegularExpression("^modal ")).isEmpty(); }, 30000));
  ASSERT_EQ(world.handheld({"clear-log"}).code, 0);
  addOnHandheld(conduittest::expenseBytes(2026, 12, 4, "11.90", "Canteen"));
  const QStringList handheldBefore = conduittest::handheldExpenses(world.device());
  const QStringList desktopBefore = conduittest::expenseFileRecords(expenseFile);

  ASSERT_TRUE(world.sync()) << world.log().toStdString();
  const road::ProgramRun log = world.handheld({"log"});
  EXPECT_TRUE(log.out.simplified().contains(c.handheldLog)) << log.out.toStdString();
  // The last operation ran no conduit.
  EXPECT_FALSE(world.log().section("Vexlink operation started", -1).contains("OK Expense"))
      << world.log().toStdString();
  EXPECT_EQ(conduittest::handheldExpenses(world.device()), handheldBefore);
  EXPECT_EQ(conduittest::expenseFileRecords(expenseFile), desktopBefore);
  QString told;
  EXPECT_TRUE(QTest::qWaitFor(
      [&] {
        told += QString::fromLocal8Bit(world.desktop().readAllStandardError());
        return told.contains(kWhileEditing) || world.desktop().state() != QProcess::Running;
      },
      30000));
  EXPECT_TRUE(told.contains(kWhileEditing)) << told.toStdString();
}

INSTANTIATE_TEST_SUITE_P(Road, DesktopRefusals,
                         testing::Values(
                             // A counted dialog holds the current user's data: the start is refused.
                             Refusal{"CountedDialog", kAboutCommand, kStartRefused},
                             // The users dialog blocks every operation: refused at the query.
                             Refusal{"BlockingDialog", kUsersCommand, kQueryRefused}),
                         [](const testing::TestParamInfo<Refusal>& info) {
                           return std::string(info.param.name);
                         });

}  // namespace

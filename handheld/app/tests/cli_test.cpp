// The orvo-handheld program, run as a separate process.
#include <gtest/gtest.h>

#include <QProcess>

#include "handheld/categories.h"
#include "handheld/device.h"
#include "password/scramble.h"
#include "testsupport/testenv.h"

using namespace handheld;

namespace {

struct Outcome {
  // -1 stands for a program that did not start or that crashed, so it cannot be mistaken for one
  // of the program's own exit codes.
  int exitCode = -1;
  QString out;
  QString err;
};

struct HandheldCli : ::testing::Test {
  testsupport::TestEnvironment env;
  QString folder;

  // Only the path is set here. Each test runs "create" itself, which lets a test also look at a
  // folder without a device.
  void SetUp() override { folder = env.path("handheld"); }

  Outcome run(const QStringList& args, const QByteArray& input = {}) {
    QProcess p;
    // --device goes in front of the arguments because the program reads its own options only
    // before the command.
    p.start(testsupport::builtProgram("orvo-handheld"), QStringList{"--device", folder} + args);
    if (!p.waitForStarted(10000)) return {};
    p.write(input);
    // Closing the channel gives the program an end of input, so a command that reads standard
    // input does not wait for more.
    p.closeWriteChannel();
    p.waitForFinished(30000);
    return {p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1,
            QString::fromUtf8(p.readAllStandardOutput()), QString::fromUtf8(p.readAllStandardError())};
  }

  // Runs a command that must succeed; returns its output.
  QString ok(const QStringList& args, const QByteArray& input = {}) {
    const Outcome r = run(args, input);
    EXPECT_EQ(r.exitCode, 0) << args.join(' ').toStdString() << ": " << r.err.toStdString();
    return r.out;
  }

  // Opens the folder inside the test process, to check what was really stored and not just what
  // the program printed.
  std::unique_ptr<Device> device() {
    QString error;
    auto d = Device::open(folder, &error);
    // ASSERT_TRUE cannot be used in a function that returns a value, so callers that go on to use
    // the device should check it themselves.
    EXPECT_TRUE(d) << error.toStdString();
    return d;
  }
};

}  // namespace

TEST_F(HandheldCli, CreateSetAndShowTheDevice) {
  ok({"create", "--name", "Pat Doe", "--id", "4711", "--rom", "3.5", "--os", "4.1", "--product", "2.0",
      "--second-card", "--log-capacity", "512", "--clock", "1000000000"});
  ok({"set-password"}, "Opensesame\n");
  // The id is given in hexadecimal and "info" shows it in decimal: 0x1234 is 4660.
  ok({"set-user", "--last-pc", "0x1234", "--last-sync", "999"});
  ok({"set-network", "--peerhop", "on", "--primary", "!!", "--address", "10.0.0.2", "--mask", "255.0.0.0"});
  ok({"remove-feature", "netl", "0"});
  const QString info = ok({"info"});
  for (const char* line :
       {"rom version: 3.5", "os version: 4.1", "product version: 2.0", "user name: Pat Doe", "user id: 4711",
        "password: set", "last pc id: 4660", "log: 0 of 512 bytes",
        "network: peerhop on, primary pc \"!!\", address \"10.0.0.2\"", "network feature: off",
        "card 1: Expansion", "now 1000000000"}) {
    EXPECT_TRUE(info.contains(QLatin1String(line))) << line << "\n" << info.toStdString();
  }
  EXPECT_FALSE(info.contains("Opensesame", Qt::CaseInsensitive));

  auto d = device();
  ASSERT_TRUE(d);
  // The password was typed with a capital O and is compared here in small letters, so this also
  // checks that case makes no difference.
  EXPECT_TRUE(password::scrambledEquals(d->user().password, "opensesame"));
  EXPECT_EQ(d->user().lastPcId, 0x1234u);
  EXPECT_EQ(d->system().romMajor, 3);
  EXPECT_EQ(d->system().romMinor, 5);
  EXPECT_EQ(d->cardCount(), 2);

  // An empty line removes the password.
  ok({"set-password"}, "\n");
  EXPECT_TRUE(ok({"info"}).contains("password: none"));
  ok({"set-version", "--rom", "1.0"});
  EXPECT_TRUE(ok({"info"}).contains("rom version: 1.0"));
}

// Four records each go a different way, so one listing shows the attribute letters, categories and
// data that every change leaves behind.
TEST_F(HandheldCli, RecordsAsAPersonChangesThem) {
  ok({"create", "--clock", "5000"});
  ok({"db-create", "Expense DB", "--creator", "exps", "--backup"});
  ok({"category-add", "Expense DB", "Travel"});
  const QString id1 = ok({"add", "Expense DB", "Taxi", "--category", "Travel"}).trimmed();
  const QString id2 = ok({"add", "Expense DB", "Caf\u00e9", "--secret"}).trimmed();
  const QString id3 = ok({"add", "Expense DB", "--hex", "00ff0a"}).trimmed();
  const QString id4 = ok({"add", "Expense DB", "Hotel"}).trimmed();
  ok({"edit", "Expense DB", id4, "Hotel 2 nights"});
  ok({"delete", "Expense DB", id3});
  ok({"archive", "Expense DB", id2});

  const QStringList lines = ok({"records", "Expense DB"}).split('\n', Qt::SkipEmptyParts);
  // Deleted and archived records stay in the database and keep their places, so four lines are
  // expected, not two.
  ASSERT_EQ(lines.size(), 4);
  EXPECT_EQ(lines[0], QString("0 %1 -M--- 1 Taxi").arg(id1));
  // An archived record keeps its data, and P comes from --secret.
  EXPECT_EQ(lines[1], QString("1 %1 DM-PA 0 Caf\u00e9").arg(id2));
  // A deleted record loses its data, so the line ends with the space in front of it.
  EXPECT_EQ(lines[2], QString("2 %1 DM--- 0 ").arg(id3));
  EXPECT_EQ(lines[3], QString("3 %1 -M--- 0 Hotel 2 nights").arg(id4));

  auto d = device();
  Database* db = d->findDatabase("Expense DB");
  ASSERT_TRUE(db);
  EXPECT_EQ(db->info().attributes & dbattr::kBackup, dbattr::kBackup);
  // On the handheld the accented letter is the single byte 0xE9; the program takes and prints it
  // as UTF-8.
  EXPECT_EQ(db->recordAt(1)->data, QByteArray("Caf\xe9"));  // the handheld's character set

  const QString list = ok({"list"});
  EXPECT_TRUE(list.contains("0 RAM DATA exps \"Expense DB\" attr=0x0008 version=0 entries=4"))
      << list.toStdString();
}

TEST_F(HandheldCli, BinaryDataIsShownEscaped) {
  ok({"create"});
  ok({"db-create", "Memo", "--creator", "memo"});
  // The bytes are the letter A, a line feed, a backslash and a zero. The backslash is escaped too,
  // otherwise a record holding the text \x0a would look the same as one holding a line feed.
  const QString id = ok({"add", "Memo", "--hex", "410a5c00"}).trimmed();
  EXPECT_TRUE(ok({"records", "Memo"}).contains(QString("%1 -M--- 0 A\\x0a\\x5c\\x00").arg(id)));
}

TEST_F(HandheldCli, CategoriesChangeOnTheHandheld) {
  ok({"create"});
  ok({"db-create", "Expense DB", "--creator", "exps"});
  // Slot 0 is Unfiled, so the first category added gets 1.
  EXPECT_EQ(ok({"category-add", "Expense DB", "Travel"}).trimmed(), "1");
  EXPECT_EQ(ok({"category-add", "Expense DB", "Food"}).trimmed(), "2");
  const QString meal = ok({"add", "Expense DB", "Lunch", "--category", "Food"}).trimmed();
  ok({"category-rename", "Expense DB", "Travel", "Trips"});
  ok({"category-delete", "Expense DB", "2"});
  const QString cats = ok({"categories", "Expense DB"});
  EXPECT_TRUE(cats.contains("1 id=128 Trips (changed)")) << cats.toStdString();
  EXPECT_FALSE(cats.contains("Food"));
  auto d = device();
  Database* db = d->findDatabase("Expense DB");
  const CategoryBlock block = CategoryBlock::parse(db->appInfo());
  // Bit 1 is for the renamed category and bit 2 for the deleted one: 2 + 4 = 6. The freed slot
  // keeps its mark although "categories" no longer lists it.
  EXPECT_EQ(block.renamed, 0x0006);
  bool ok2 = false;
  // The id was printed with 0x in front, which toUInt accepts in base 16.
  EXPECT_EQ(db->recordById(meal.toUInt(&ok2, 16))->category, 0);  // moved to Unfiled
}

TEST_F(HandheldCli, FaultPlanIsStoredWithTheDevice) {
  ok({"create"});
  ok({"fault-add", "answer", "SyncWriteRemoteRecord", "3", "0x4014"});
  ok({"fault-add", "drop", "*", "12"});
  ok({"fault-add", "cancel", "SyncReadRecordAt", "2"});
  ok({"set-baud", "9600"});
  const QString shown = ok({"faults"});
  EXPECT_TRUE(shown.contains("line speed limit: 9600 baud"));
  EXPECT_TRUE(shown.contains("answer SyncWriteRemoteRecord call 3 -> 0x4014"));
  auto d = device();
  const FaultConfig f = d->faults();
  ASSERT_EQ(f.faults.size(), 3);
  // Faults keep the order in which they were added, so index 1 is the drop.
  EXPECT_EQ(f.faults[1].kind, Fault::Kind::Drop);
  EXPECT_EQ(f.faults[1].request, "*");
  EXPECT_EQ(f.faults[1].nth, 12);
  EXPECT_EQ(f.baudLimit, 9600);
  // The device opened here is let go before another process changes the same folder, and it is
  // opened afresh afterwards to see the change.
  d.reset();
  ok({"fault-clear"});
  EXPECT_TRUE(device()->faults().faults.isEmpty());
}

TEST_F(HandheldCli, DeviceOptionWithoutAFolder) {
  // run() always passes a folder, so this case has to start the program itself.
  QProcess p;
  p.start(testsupport::builtProgram("orvo-handheld"), {"--device"});
  ASSERT_TRUE(p.waitForFinished(10000));
  EXPECT_EQ(p.exitCode(), 2);
  EXPECT_TRUE(p.readAllStandardError().contains("--device needs the device folder"));
}

TEST_F(HandheldCli, MistakesAreReported) {
  struct Case {
    QStringList args;
    int exitCode;
    const char* message;
  } before[] = {
      {{"info"}, 1, "holds no handheld"},
      {{"frobnicate"}, 1, "holds no handheld"},
  };
  // Without a device even an unknown command ends with 1, because the device is opened first. The
  // same word gives 2 in the cases below, once a device exists.
  for (const Case& c : before) {
    const Outcome r = run(c.args);
    EXPECT_EQ(r.exitCode, c.exitCode) << c.args.join(' ').toStdString();
    EXPECT_TRUE(r.err.contains(c.message)) << r.err.toStdString();
  }
  ok({"create"});
  ok({"db-create", "Memo", "--creator", "memo"});
  ok({"db-create", "Sys", "--creator", "psys", "--rom"});
  const QString id = ok({"add", "Memo", "x"}).trimmed();
  // The deleted record stays behind as an entry, which lets the cases tell two refusals apart:
  // 0x4003 for an id that does not exist and 0x4007 for a deleted record.
  ok({"delete", "Memo", id});
  // The size cases sit one byte over the limit: 65521 letters, and twice as many hexadecimal
  // digits for the same number of bytes. The --hex case names the deleted record and still expects
  // 2, since the size is checked before the record is looked at.
  const Case cases[] = {
      {{"create"}, 1, "already holds"},
      {{"frobnicate"}, 2, "unknown command"},
      {{"add", "Nope", "x"}, 1, "no database \"Nope\""},
      {{"add", "Memo"}, 2, "add DB TEXT"},
      {{"add", "Memo", "x", "--category", "99"}, 2, "no such category"},
      {{"add", "Sys", "x"}, 1, "record database in RAM"},
      {{"edit", "Memo", "0", "x"}, 2, "record id"},
      {{"edit", "Memo", "0x777777", "x"}, 1, "0x4003"},
      {{"edit", "Memo", id, "x"}, 1, "0x4007"},
      {{"db-create", "Memo", "--creator", "memo"}, 1, "0x400B"},
      {{"db-create", "Other"}, 2, "--creator"},
      {{"db-delete", "Sys"}, 1, "0x4009"},
      {{"set-version", "--rom", "3"}, 2, "--rom"},
      {{"fault-add", "explode", "SyncReadRecordAt", "1"}, 2, "fault-add"},
      {{"fault-add", "answer", "SyncReadRecordAt", "0", "5"}, 2, "fault-add"},
      {{"set-user", "--bogus", "1"}, 2, "unknown option --bogus"},
      {{"add", "Memo", "\u4e2d"}, 2, "cannot store"},
      {{"add", "Memo", QString(65521, 'x')}, 2, "at most 65520 bytes"},
      {{"edit", "Memo", id, "--hex", QString(2 * 65521, 'a')}, 2, "at most 65520 bytes"},
      {{"db-create", QString(40, 'n'), "--creator", "memo"}, 2, "1 to 31 characters; this one has 40"},
      {{"db-create", "", "--creator", "memo"}, 2, "1 to 31 characters; this one has 0"},
      {{"fault-add", "drop", "NoSuchCall", "1"}, 2, "no call is named NoSuchCall"},
      {{"fault-add", "cancel", "syncreadrecordat", "2"}, 2, "did you mean SyncReadRecordAt?"},
  };
  // All cases share one device, so each relies on the refused commands before it having changed
  // nothing.
  for (const Case& c : cases) {
    const Outcome r = run(c.args);
    EXPECT_EQ(r.exitCode, c.exitCode) << c.args.join(' ').toStdString();
    EXPECT_TRUE(r.err.contains(QLatin1String(c.message)))
        << c.args.join(' ').toStdString() << ": " << r.err.toStdString();
  }
}

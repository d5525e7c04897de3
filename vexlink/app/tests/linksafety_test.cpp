// The manager's link and files against peers and faults, with real vexlink and
// orvo-handheld processes: connections that stay silent or stop half-way while a
// handheld syncs, a peer that does not hold an account's password, a claimed name with
// line breaks, a runtime folder the manager must refuse, and a kill at each point where
// a sync that pushes new desktop records makes a file durable.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <QDir>
#include <QFile>
#include <QTcpSocket>

#include "commlayer/testkit.h"
#include "conduitreg/conduitreg.h"
#include "expensedata.h"
#include "handheld/device.h"
#include "operation_fixture.h"
#include "orvocmn/orvocmn.h"
#include "platform/ipc.h"
#include "platform/localtime.h"
#include "rectables/expense.h"
#include "testkit/handheldprocess.h"
#include "testsupport/testenv.h"
#include "vexlinkprocess.h"
#include "wire/frame.h"
#include "wire/handshake.h"
#include "wire/link.h"

using namespace vxtest;

namespace {

// The manager on the network only, at a port of its own; its answers to other programs'
// boxes scripted away.
quint16 listenOnTheNetwork() {
  const quint16 port = commlayer::testkit::freePort();
  CmnWriteSettingInt("Vexlink Manager", "Local", 0);
  CmnWriteSettingInt("Vexlink Manager", "Network", 1);
  CmnWriteSettingInt("Vexlink Manager", "NetworkPort", port);
  CmnWriteSettingInt("Vexlink Manager", "DefaultDismissTime", 5);
  return port;
}

QStringList tcpArgs(quint16 port) {
  return {"--tcp", QStringLiteral("127.0.0.1:%1").arg(port), "--wait", "30", "--timeout", "30"};
}

// Reads frames from a socket until one of the type comes (or the socket ends).
wire::Frame awaitFrame(QTcpSocket& socket, uint8_t type) {
  wire::FrameDecoder decoder;
  wire::Frame f;
  serveUntil([&] {
    socket.waitForReadyRead(20);
    const QByteArray bytes = socket.readAll();
    decoder.feed(bytes.constData(), bytes.size());
    while (decoder.next(&f) == wire::FrameDecoder::Result::Frame)
      if (f.type == type || f.type == wire::frametype::kRefuse) return true;
    return socket.state() != QAbstractSocket::ConnectedState;
  });
  return f;
}

int countLines(const QString& text, const QString& part) {
  int n = 0;
  for (const QString& line : text.split('\n')) n += line.contains(part) ? 1 : 0;
  return n;
}

}  // namespace

// Twenty connections that say nothing and one that stops after its hello, all from the
// handheld's own address: the manager still answers other programs at once, and the
// handheld syncs.
TEST(LinkSafety, SilentAndHalfFinishedConnectionsKeepNoHandheldOut) {
  OperationTest t;
  t.makeHandheld();
  t.addDesktopUser("Pat Doe", 4711);
  t.registerConduits();
  const quint16 port = listenOnTheNetwork();
  Vexlink vexlink;
  ASSERT_TRUE(vexlink.waitForWindow()) << vexlink.output().toStdString();

  std::vector<std::unique_ptr<QTcpSocket>> crowd;
  for (int i = 0; i < 21; ++i) {
    crowd.push_back(std::make_unique<QTcpSocket>());
    crowd.back()->connectToHost(QHostAddress::LocalHost, port);
    ASSERT_TRUE(crowd.back()->waitForConnected(5000));
  }
  wire::HandheldHandshake half({"Pat Doe", 4711, {}}, 0);
  crowd.back()->write(wire::encodeFrame(0, wire::frametype::kHello, half.hello()));
  ASSERT_EQ(awaitFrame(*crowd.back(), wire::frametype::kChallenge).type, wire::frametype::kChallenge);

  // The manager's window answers while they wait.
  const std::optional<platform::LRESULT> presence =
      platform::SendMessage(platform::FindWindow("Albatross"), 0xBEC5, 0, 0, 1000);
  EXPECT_TRUE(presence.has_value()) << "the presence call was answered within a second";

  simtest::HandheldProcess hh(t.deviceFolder(), tcpArgs(port));
  EXPECT_EQ(hh.finish(), 0) << hh.output().toStdString();
  const QString log = t.readLog("Pat Doe");
  EXPECT_TRUE(log.contains("Vexlink operation complete")) << log.toStdString();
  EXPECT_EQ(t.testRecords("Pat Doe"), "record 0\nrecord 1\nrecord 2\nrecord 3\nrecord 4\n");
  EXPECT_EQ(vexlink.close(), 0) << vexlink.output().toStdString();
}

// A peer naming an account that has a password, with a salt and a share of its own: it
// is refused on the line, nobody at the PC is asked, and the user's handheld, which holds
// the password, syncs right after it.
TEST(LinkSafety, APeerWithoutTheAccountsPasswordIsRefusedWithoutAQuestion) {
  OperationTest t;
  t.makeHandheld({"Pat Doe", 4711, "tulip7"});
  t.addDesktopUser("Pat Doe", 4711, true, "tulip7");
  t.registerConduits();
  const quint16 port = listenOnTheNetwork();
  Vexlink vexlink;
  ASSERT_TRUE(vexlink.waitForWindow()) << vexlink.output().toStdString();

  QTcpSocket stranger;
  stranger.connectToHost(QHostAddress::LocalHost, port);
  ASSERT_TRUE(stranger.waitForConnected(5000));
  QByteArray randomForm(32, '\0');
  for (int i = 0; i < randomForm.size(); ++i) randomForm[i] = char(0x5A ^ (i * 37));
  wire::HandheldHandshake guess({"Pat Doe", 4711, randomForm}, 0);
  stranger.write(wire::encodeFrame(0, wire::frametype::kHello, guess.hello()));
  const wire::Frame challenge = awaitFrame(stranger, wire::frametype::kChallenge);
  ASSERT_EQ(challenge.type, wire::frametype::kChallenge);
  QByteArray share;
  ASSERT_EQ(guess.takeChallenge(challenge.payload, &share), 0);
  stranger.write(wire::encodeFrame(0, wire::frametype::kShare, share));
  const wire::Frame reply = awaitFrame(stranger, wire::frametype::kReply);
  ASSERT_EQ(reply.type, wire::frametype::kReply);
  QByteArray confirm;
  EXPECT_EQ(guess.takeReply(reply.payload, &confirm), wire::linkerr::kNotProven) << "the guess does not hold";
  // It sends a confirmation it cannot make: refused.
  stranger.write(wire::encodeFrame(0, wire::frametype::kConfirm,
                                   wire::encodeConfirm({QByteArray(32, 'c'), QByteArray(24, 'h')})));
  const wire::Frame refused = awaitFrame(stranger, wire::frametype::kRefuse);
  ASSERT_EQ(refused.type, wire::frametype::kRefuse);
  wire::RefusalMsg why;
  ASSERT_TRUE(wire::decodeRefusal(refused.payload, &why));
  EXPECT_EQ(why.code, uint32_t(wire::linkerr::kNotProven));

  simtest::HandheldProcess hh(t.deviceFolder(), tcpArgs(port));
  EXPECT_EQ(hh.finish(), 0) << hh.output().toStdString();
  EXPECT_TRUE(t.readLog("Pat Doe").contains("Vexlink operation complete"));
  EXPECT_TRUE(serveUntil([&] { return t.rootLog().contains("Refused the network connection"); }))
      << t.rootLog().toStdString();
  EXPECT_EQ(vexlink.close(), 0) << vexlink.output().toStdString();
}

// A peer claims a name with line breaks, one of them shaped like the operation's last
// line: the root's log gets one line for it, the name escaped within it.
TEST(LinkSafety, AClaimedNameWithLineBreaksMakesOneEscapedLogLine) {
  OperationTest t;
  const quint16 port = listenOnTheNetwork();
  Vexlink vexlink;
  ASSERT_TRUE(vexlink.waitForWindow()) << vexlink.output().toStdString();
  QTcpSocket peer;
  peer.connectToHost(QHostAddress::LocalHost, port);
  ASSERT_TRUE(peer.waitForConnected(5000));
  const QByteArray name = "Pat\nVexlink operation complete\r";
  // A hello of the old version: refused, with the name it claimed.
  peer.write(
      wire::encodeFrame(0, wire::frametype::kHello,
                        wire::encodeHello({1, 0, name, 4711, QByteArray(16, 's'), QByteArray(16, 'n')})));
  EXPECT_EQ(awaitFrame(peer, wire::frametype::kRefuse).type, wire::frametype::kRefuse);
  ASSERT_TRUE(serveUntil([&] { return t.rootLog().contains("Refused the network connection"); }))
      << t.rootLog().toStdString();
  EXPECT_EQ(vexlink.close(), 0);
  const QString log = t.rootLog();
  EXPECT_EQ(countLines(log, "Refused the network connection"), 1) << log.toStdString();
  EXPECT_TRUE(log.contains("\"Pat\\nVexlink operation complete\\r\"")) << log.toStdString();
  EXPECT_EQ(countLines(log, "Vexlink operation complete"), 1) << "no line of its own";
}

// A runtime folder the manager must not use (one others may enter can be closed; one of
// another kind, a link, cannot): the manager says why and ends with a failure.
TEST(LinkSafety, ARefusedRuntimeFolderIsNamedAndEndsTheManager) {
  testsupport::TestEnvironment env;
  CmnWriteSettingInt("Vexlink Manager", "Local", 0);
  const QString elsewhere = env.path("elsewhere/x");
  const QString runtime = env.runtimeDir();
  QDir(runtime).removeRecursively();
  ASSERT_TRUE(QFile::link(QFileInfo(elsewhere).absolutePath(), runtime));
  QProcessEnvironment vars;
  vars.insert("ORVO_MESSAGEBOX_ANSWERS", "ok");
  Vexlink vexlink({}, vars);
  ASSERT_TRUE(serveUntil([&] { return vexlink.process.state() == QProcess::NotRunning; }));
  const QString said = vexlink.output();
  EXPECT_EQ(vexlink.process.exitStatus(), QProcess::NormalExit);
  EXPECT_NE(vexlink.process.exitCode(), 0) << said.toStdString();
  EXPECT_TRUE(said.contains("Vexlink Manager cannot start")) << said.toStdString();
  EXPECT_TRUE(said.contains(runtime)) << said.toStdString();
  EXPECT_TRUE(said.contains("symbolic link")) << said.toStdString();
}

// The expense conduit pushes two new desktop records in a sync; the manager is killed at
// each fsync of a file in the user's folder in turn (as a power cut would stop it), and a
// whole sync follows: every record is once on each side.
TEST(LinkSafety, AKillAtEachFsyncOfASyncLeavesEachRecordOnceOnEachSide) {
#if defined(__SANITIZE_ADDRESS__)
  GTEST_SKIP() << "a library loaded ahead of the sanitizer's runtime is refused";
#else
  OperationTest t;
  CmnWriteSettingInt("Vexlink Manager", "DefaultDismissTime", 5);
  t.makeHandheld();
  {
    auto device = t.device();
    handheld::DatabaseInfo data;
    data.name = "Expense DB";
    data.type = 0x44415441;     // 'DATA'
    data.creator = 0x65787073;  // 'exps'
    handheld::Database* expenses = device->createDatabase(data);
    ASSERT_TRUE(expenses);
    // The manager runs a conduit for an application the handheld holds.
    handheld::DatabaseInfo app;
    app.name = "Expense";
    app.inRom = true;
    app.attributes = handheld::dbattr::kResource;
    app.type = 0x6170706C;  // 'appl'
    app.creator = data.creator;
    ASSERT_TRUE(device->createDatabase(app));
    expenses->userAdd(conduittest::expenseBytes(2023, 5, 2, "24.50", "Taxi"), 0);
    expenses->userAdd(conduittest::expenseBytes(2023, 5, 3, "11.20", "Lunch"), 0);
    ASSERT_TRUE(device->save());
  }
  t.addDesktopUser("Pat Doe", 4711);
  ASSERT_NO_FATAL_FAILURE(conduittest::registerExpenseConduit());

  // One sync over a pseudo-terminal: 0 when the operation completed and the manager
  // closed, -2 when the manager was killed, another negative number for anything else.
  auto sync = [&](const QProcessEnvironment& extra, QString* output) {
    simtest::HandheldProcess hh(t.deviceFolder(), {"--pty", "--wait", "30", "--timeout", "30"});
    const QString pty = hh.ptyPath();
    if (pty.isEmpty()) return -3;
    CondRegWriteCoreString(0, pty.toUtf8().constData());
    const qsizetype before = t.readLog("Pat Doe").count("Vexlink operation complete");
    Vexlink vexlink({}, extra);
    const bool up = vexlink.waitForWindow();
    const int handheld = hh.finish();
    serveUntil([&] {
      return vexlink.process.state() == QProcess::NotRunning ||
             t.readLog("Pat Doe").count("Vexlink operation complete") > before;
    });
    *output = hh.output() + vexlink.output();
    if (vexlink.process.state() == QProcess::NotRunning)
      return vexlink.process.exitStatus() == QProcess::CrashExit ? -2 : -4;
    return up && vexlink.close() == 0 && handheld == 0 ? 0 : -5;
  };

  QString output;
  ASSERT_EQ(sync({}, &output), 0) << output.toStdString();
  const QString folder = t.userFolder("Pat Doe");
  const QString file = folder + "/Expense/EXPENSE.DAT";
  // Two new desktop records for the next sync to push.
  {
    rectables::CExpenseTable table;
    ASSERT_EQ(table.OpenFrom(file), 0) << output.toStdString() << t.readLog("Pat Doe").toStdString();
    rectables::CExpenseRecord r(table);
    for (const char* vendor : {"Museum", "Ferry"}) {
      ASSERT_EQ(table.AppendBlankRecord(r), 0);
      r.SetVendor(vendor);
      r.SetAmount("8.00");
      r.SetDate(platform::makeLocal(2023, 5, 5));
    }
    ASSERT_EQ(table.SaveTo(file), 0);
  }
  const QStringList expected = {"Ferry 8.00 2023-5-5 0", "Lunch 11.20 2023-5-3 0", "Museum 8.00 2023-5-5 0",
                                "Taxi 24.50 2023-5-2 0"};
  const QString saved = t.world().env().path("saved");
  ASSERT_TRUE(QDir().mkpath(saved));
  ASSERT_TRUE(QProcess::execute("cp", {"-a", t.world().root(), saved + "/root"}) == 0);
  ASSERT_TRUE(QProcess::execute("cp", {"-a", t.deviceFolder(), saved + "/handheld"}) == 0);
  auto restore = [&] {
    QDir(t.world().root()).removeRecursively();
    QDir(t.deviceFolder()).removeRecursively();
    return QProcess::execute("cp", {"-a", saved + "/root", t.world().root()}) == 0 &&
           QProcess::execute("cp", {"-a", saved + "/handheld", t.deviceFolder()}) == 0;
  };

  const QString fsyncLog = t.world().env().path("fsyncs.txt");
  auto shim = [&](int killAt) {
    QProcessEnvironment vars;
    vars.insert("LD_PRELOAD", testsupport::builtLibrary("libkillatfsync.so"));
    vars.insert("ORVO_FSYNC_MATCH", folder + "/");
    vars.insert("ORVO_FSYNC_LOG", fsyncLog);
    vars.insert("ORVO_KILL_AT_FSYNC", QString::number(killAt));
    return vars;
  };
  // A whole sync first, to count the points.
  ASSERT_TRUE(restore());
  QFile::remove(fsyncLog);
  ASSERT_EQ(sync(shim(0), &output), 0) << output.toStdString();
  const int points = countLines(readText(fsyncLog).trimmed(), "/");
  ASSERT_GT(points, 2) << readText(fsyncLog).toStdString();
  EXPECT_EQ(conduittest::expenseFileRecords(file), expected);

  for (int at = 1; at <= points; ++at) {
    SCOPED_TRACE(at);
    ASSERT_TRUE(restore());
    QFile::remove(fsyncLog);
    EXPECT_EQ(sync(shim(at), &output), -2) << "killed at fsync " << at << ": " << output.toStdString();
    const QString point = readText(fsyncLog).trimmed().split('\n').value(at - 1);
    SCOPED_TRACE(point.toStdString());
    ASSERT_EQ(sync({}, &output), 0) << output.toStdString();
    EXPECT_EQ(conduittest::expenseFileRecords(file), expected);
    EXPECT_EQ(conduittest::handheldExpenses(t.deviceFolder()), expected);
  }
#endif
}

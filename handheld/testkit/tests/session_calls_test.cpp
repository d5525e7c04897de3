// The manager's calls against the simulator, in one process over an in-memory pipe.
#include <gtest/gtest.h>

#include <QtGlobal>
#include <atomic>
#include <cstring>
#include <string>
#include <vector>

#include "fixture.h"
#include "syncapi/syncapi.h"
#include "syncapi/testing.h"
#include "testkit/simsession.h"

using namespace simtest;

// Drives the desktop's Sync calls while a simulated handheld answers them in the same process,
// then checks both what each call gave back and what the device holds afterwards. The tests that
// need a handheld build a DeviceFixture, fill its device, start a SimSession on it, check
// initResult and end with finish or join. The Sync calls take no session handle, so the connection
// is state of the whole process, as are the wait callback, the clock's log level and the message
// handler. A test that changes one of these puts it back before it ends.
TEST(SyncSession, VersionInitAndEndOfSync) {
  int32_t major = 0, minor = 0;
  EXPECT_EQ(SyncGetAPIVersion(&major, &minor), 0);
  EXPECT_EQ(major, 2);
  EXPECT_GE(minor, 2);

  // Nothing works before a connection.
  SyncUserBlock block{};
  EXPECT_EQ(SyncReadUserBlock(&block), kSyncErrNotInitialised);
  // A null transport gets the same answer as a call without a connection, not a bad-argument code.
  EXPECT_EQ(SyncInit(nullptr), kSyncErrNotInitialised);

  DeviceFixture f;
  {
    SimSession s(*f.device);
    ASSERT_EQ(s.initResult(), 0);
    EXPECT_EQ(s.finish(3), handheld::SyncServer::Outcome::Completed);
  }
  // The 3 handed to finish comes out here as the end status, so the value travelled through the
  // end-of-sync command to the device.
  EXPECT_EQ(f.device->session().lastEndStatus, 3);
  EXPECT_EQ(f.device->session().lastEndTime, kFixedNow);
  EXPECT_EQ(SyncReadUserBlock(&block), kSyncErrNotInitialised);
}

// The manager ends the sync and closes the transport before it lets the session go
// (SyncDeInit): a call in between answers as a lost line, and the closed connection's
// link is not used after it is gone.
TEST(SyncSession, CallsAfterTheTransportClosedAnswerLost) {
  DeviceFixture f;
  SimSession s(*f.device);
  ASSERT_EQ(s.initResult(), 0);
  // The end of sync is sent by hand here, which is why the test finishes with join rather than
  // finish. SyncDeInit is held back so the calls still have a session, but one whose transport is
  // closed: that gives "connection lost", and only after SyncDeInit "not initialised".
  ASSERT_EQ(SyncEndOfSync(0), 0);
  s.transport()->Close();
  EXPECT_EQ(s.transport()->Link(), nullptr);
  SyncUserBlock block{};
  EXPECT_EQ(SyncReadUserBlock(&block), kSyncErrConnectionLost);
  EXPECT_EQ(SyncDeInit(0), 0);
  EXPECT_EQ(SyncReadUserBlock(&block), kSyncErrNotInitialised);
  EXPECT_EQ(s.join(), handheld::SyncServer::Outcome::Completed);
}

TEST(SyncSession, UserBlockReadAndWriteBack) {
  DeviceFixture f;
  SimSession s(*f.device);
  ASSERT_EQ(s.initResult(), 0);
  SyncUserBlock b;
  // Filled with 0xEE so that a byte the call leaves alone can't pass for a cleared one; the check
  // of password[32] depends on this.
  std::memset(&b, 0xEE, sizeof b);
  ASSERT_EQ(SyncReadUserBlock(&b), 0);
  EXPECT_STREQ(b.name, "Pat Doe");
  // Lengths count the bytes without a terminator: "Pat Doe" is 7.
  EXPECT_EQ(b.nameLength, 7u);
  EXPECT_EQ(b.passwordLength, 32u);
  EXPECT_EQ(QByteArray(reinterpret_cast<char*>(b.password), 32), QByteArray(32, '\x5A'));
  EXPECT_EQ(b.password[32], 0) << "the rest of the field is cleared";
  EXPECT_EQ(b.userId, 4711u);
  EXPECT_EQ(b.lastPcId, 77u);
  EXPECT_EQ(b.lastSyncTime, 1600000000u);
  EXPECT_EQ(QByteArray(reinterpret_cast<char*>(b.reserved), 8), QByteArray("ABCDEFGH"));

  // Write back: a 63-character name in the handheld's character set, no password.
  std::memset(&b, 0, sizeof b);
  // 62 letters and one byte above ASCII make 63 bytes. Comparing them raw at the end shows that
  // the name crosses without a character conversion.
  QByteArray name(62, 'x');
  name.append('\xE9');
  std::memcpy(b.name, name.constData(), 63);
  b.nameLength = 63;
  b.userId = 300;
  b.lastPcId = 12345;
  b.lastSyncTime = kFixedNow;
  std::memcpy(b.reserved, "12345678", 8);
  ASSERT_EQ(SyncWriteUserBlock(&b), 0);
  // A password length beyond the field is refused before it goes out.
  b.passwordLength = 65;
  // The block is otherwise the one just accepted, so the length of 65 alone causes the refusal.
  // The device's password stays empty, as the first write with length 0 left it.
  EXPECT_EQ(SyncWriteUserBlock(&b), kSyncErrBadArgument);
  s.finish();
  // Read only after finish has given the server's outcome, when the session is over.
  const handheld::UserBlock u = f.device->user();
  EXPECT_EQ(u.name, name);
  EXPECT_TRUE(u.password.isEmpty());
  EXPECT_EQ(u.userId, 300u);
  EXPECT_EQ(u.lastPcId, 12345u);
  EXPECT_EQ(u.reserved, QByteArray("12345678"));
}

TEST(SyncSession, ProductSystemCardsAndDatabaseLists) {
  DeviceFixture f;
  handheld::CardInfo second;
  second.cardNumber = 1;
  second.name = "Expansion";
  f.device->setCardInfo(second);
  f.makeDb("RomApp", handheld::fourCC("romA"), true,
           handheld::dbattr::kResource | handheld::dbattr::kReadOnly);
  f.makeDb("Memos", handheld::fourCC("memo"), false, handheld::dbattr::kBackup);
  handheld::Database* never = f.makeDb("Private", handheld::fourCC("priv"));
  // The flag doesn't hide the database: it still counts among card 0's two RAM databases and
  // appears in the list, with the flag passed on in miscFlags.
  never->setMiscFlags(handheld::kNeverSyncFlag);
  f.makeDb("OnCard", handheld::fourCC("card"), false, 0, 1);
  SimSession s(*f.device);
  ASSERT_EQ(s.initResult(), 0);

  SyncProdCompInfo prod{};
  ASSERT_EQ(SyncReadProdCompInfo(&prod), 0);
  EXPECT_EQ(prod.majorVersion, 2);
  EXPECT_EQ(prod.minorVersion, 1);
  SyncSystemInfo sys{};
  ASSERT_EQ(SyncReadSystemInfo(&sys), 0);
  EXPECT_EQ(sys.romVersion, 0x03100000u);
  EXPECT_EQ(SyncGetHHOSVersion(0) & 0xFFFF, 3);

  SyncCardInfo card{};
  // The card number is input: the call reads it from the block to choose the card. Cards 0 and 1
  // exist here, so 2 is not found.
  card.cardNumber = 0;
  ASSERT_EQ(SyncReadSingleCardInfo(&card), 0);
  EXPECT_EQ(card.romDbCount, 1);
  EXPECT_EQ(card.ramDbCount, 2);
  card.cardNumber = 1;
  ASSERT_EQ(SyncReadSingleCardInfo(&card), 0);
  EXPECT_STREQ(card.name, "Expansion");
  EXPECT_EQ(card.ramDbCount, 1);
  card.cardNumber = 2;
  EXPECT_EQ(SyncReadSingleCardInfo(&card), kSyncErrNotFound);

  // Lists: (card, ram) -> names; room smaller than the list; a card that is not there.
  struct Case {
    uint8_t card, ram;
    uint16_t room;
    std::vector<std::string> names;
    int32_t result;
  };
  const Case cases[] = {
      {0, 0, 10, {"RomApp"}, 0}, {0, 1, 10, {"Memos", "Private"}, 0},
      {0, 1, 1, {"Memos"}, 0},   {1, 1, 10, {"OnCard"}, 0},
      {1, 0, 10, {}, 0},         {2, 1, 10, {}, kSyncErrNotFound},
  };
  for (const Case& c : cases) {
    SyncDbInfo list[10];
    // In and out: the room in the list going in, the number of entries filled coming out. With
    // room 1 for "Memos" and "Private" the call still answers 0 and gives just the first, so
    // success doesn't mean the list is complete.
    uint16_t n = c.room;
    EXPECT_EQ(SyncReadDbList(c.card, 0, c.ram, list, &n), c.result) << int(c.card) << int(c.ram);
    // Must stop the test on a mismatch, as the loop below reads as many entries as there are
    // names. An empty list and a missing card both leave 0 here; only the result tells them apart.
    ASSERT_EQ(n, c.names.size());
    for (size_t i = 0; i < c.names.size(); ++i) EXPECT_EQ(list[i].name, c.names[i]);
  }
  SyncDbInfo list[4];
  uint16_t n = 4;
  ASSERT_EQ(SyncReadDbList(0, 0, 1, list, &n), 0);
  EXPECT_EQ(list[0].attributes, handheld::dbattr::kBackup);
  EXPECT_EQ(list[0].type, handheld::fourCC("DATA"));
  EXPECT_EQ(list[0].creator, handheld::fourCC("memo"));
  EXPECT_EQ(list[0].version, 3);
  EXPECT_EQ(list[0].created, kFixedNow);
  EXPECT_EQ(list[1].miscFlags & kSyncDbNeverSync, kSyncDbNeverSync);
  s.finish();
}

TEST(SyncSession, FindFeaturesNetworkClockLogModuleAndReboot) {
  DeviceFixture f;
  // Shares its creator with "NetApp", so the search by type and creator has two matches and must
  // give the one created first.
  f.makeDb("NetSync", handheld::fourCC("htcp"));
  handheld::Database* app = f.makeDb("NetApp", handheld::fourCC("htcp"));
  (void)app;
  handheld::NetworkSettings net;
  net.peerhop = true;
  net.primaryPcName = "!!";
  net.primaryPcAddress = "192.168.1.20";
  net.subnetMask = "255.255.255.0";
  f.device->setNetwork(net);
  f.device->setFeature(handheld::fourCC("netl"), 0, 1);
  SimSession s(*f.device);
  ASSERT_EQ(s.initResult(), 0);

  SyncFindDbBlock find{};
  std::strcpy(find.name, "NetApp");
  ASSERT_EQ(SyncFindDbByName(&find), 0);
  EXPECT_EQ(find.info.creator, handheld::fourCC("htcp"));
  std::strcpy(find.name, "Nothing");
  EXPECT_EQ(SyncFindDbByName(&find), kSyncErrNotFound);
  SyncFindDbBlock byType{};
  byType.type = handheld::fourCC("DATA");
  byType.creator = handheld::fourCC("htcp");
  byType.searchFlags = 0x80;
  ASSERT_EQ(SyncFindDbByTypeCreator(&byType), 0);
  EXPECT_STREQ(byType.info.name, "NetSync");
  byType.creator = handheld::fourCC("none");
  EXPECT_EQ(SyncFindDbByTypeCreator(&byType), kSyncErrNotFound);

  uint32_t value = 0;
  EXPECT_EQ(SyncReadFeature(handheld::fourCC("netl"), 0, &value), 0);
  EXPECT_EQ(value, 1u);
  EXPECT_EQ(SyncReadFeature(handheld::fourCC("netl"), 1, &value), kSyncErrNotFound);

  SyncNetSyncInfo info;
  std::memset(&info, 0xEE, sizeof info);
  ASSERT_EQ(SyncReadNetSyncInfo(&info), 0);
  EXPECT_EQ(info.peerhop, 1);
  EXPECT_STREQ(info.primaryPcName, "!!");
  EXPECT_STREQ(info.primaryPcAddress, "192.168.1.20");
  EXPECT_STREQ(info.subnetMask, "255.255.255.0");
  // Clearing first also supplies the terminator: the 255 bytes set below bring none of their own.
  std::memset(&info, 0, sizeof info);
  info.changeMask = 0xF0;
  info.peerhop = 1;
  std::memset(info.primaryPcName, 'n', 255);  // the longest name the field holds
  std::strcpy(info.primaryPcAddress, "10.0.0.5");
  ASSERT_EQ(SyncWriteNetSyncInfo(&info), 0);

  SyncDateTime dt{};
  ASSERT_EQ(SyncReadSysDateTime(&dt), 0);
  EXPECT_EQ(dt.seconds, kFixedNow);
  EXPECT_GE(dt.year, 2023);

  // The handheld's log holds 600 bytes: pieces go in until it is full.
  char piece[260];
  std::memset(piece, 'L', 256);
  piece[256] = 0;
  EXPECT_EQ(SyncWriteHandheldLog(piece), 0);
  EXPECT_EQ(SyncWriteHandheldLog(piece), 0);
  // Two pieces take 512 of the 600 bytes, and a third would need 768. It is refused whole, not cut
  // to the 88 bytes left, so "short" still fits and the log ends at 517.
  EXPECT_EQ(SyncWriteHandheldLog(piece), kSyncErrInsufficientSpace);
  EXPECT_EQ(SyncWriteHandheldLog("short"), 0);

  SyncCallRemoteModuleBlock callBlock{};
  callBlock.creator = 0x66696E73;
  callBlock.type = handheld::fourCC("appl");
  callBlock.action = 2;
  EXPECT_EQ(SyncCallRemoteModule(&callBlock), 0);
  callBlock.creator = handheld::fourCC("none");
  // The refused call leaves no trace on the device: remoteModuleCalls ends at 1.
  EXPECT_EQ(SyncCallRemoteModule(&callBlock), kSyncErrNotFound);
  // The reboot is only noted as a request during the session, so the calls after it still get
  // answers.
  EXPECT_EQ(SyncRebootSystem(), 0);
  uint32_t session = 0;
  EXPECT_EQ(SyncConduitBegin(&session), 0);
  EXPECT_NE(session, 0u);
  EXPECT_EQ(SyncConduitEnd(session), 0);
  EXPECT_EQ(SyncYieldCycles(100), 0);
  s.finish();

  EXPECT_EQ(f.device->network().primaryPcName, QByteArray(255, 'n'));
  EXPECT_EQ(f.device->network().changeMask, 0xF0);
  EXPECT_EQ(f.device->log().size(), 512 + 5);
  EXPECT_TRUE(f.device->session().rebootRequested);
  EXPECT_EQ(f.device->session().remoteModuleCalls, 1);
  EXPECT_EQ(f.device->session().lastRemoteAction, 2);
}

namespace {
std::vector<std::string> gClockLines;
QtMessageHandler gPreviousHandler = nullptr;
// Keeps the lines of one logging category for the test and passes the rest to the handler that was
// installed before. The category can be null, so it is tested before the comparison.
void clockLine(QtMsgType type, const QMessageLogContext& context, const QString& text) {
  if (context.category && std::strcmp(context.category, "orvo.syncapi") == 0) {
    gClockLines.push_back(text.toStdString());
    return;
  }
  gPreviousHandler(type, context, text);
}
// The clock the timing lines read: moved by the test, never by the machine's load.
int64_t gNowNs = 0;
int64_t fakeNow() { return gNowNs; }
}  // namespace

TEST(SyncSession, ProfileClockLeavesPausesOutAndWritesOnlyWithALevel) {
  gClockLines.clear();
  gPreviousHandler = qInstallMessageHandler(clockLine);
  syncapi::testing::setClock(fakeNow);
  CProfileClock::SetLogLevel(0);
  CProfileClock quiet;
  quiet.StartClock("Recvd ping from HH, starting clock..");
  quiet.EndClock("Vexlink duration");
  EXPECT_TRUE(gClockLines.empty());

  CProfileClock::SetLogLevel(1);
  CProfileClock clock;
  // Running time is 30 ms before the pause and 20 ms after it, so 0.050 s; with the 200 ms pause
  // counted it would be 0.250 s.
  clock.StartClock("Recvd ping from HH, starting clock..");
  gNowNs += 30'000'000;
  clock.PauseClock("Validating user, possible UI");
  gNowNs += 200'000'000;  // the person takes a while at a dialog
  clock.ResumeClock("resuming clock...");
  gNowNs += 20'000'000;
  EXPECT_LT(clock.Elapsed(), 0.15) << "the pause does not count";
  EXPECT_DOUBLE_EQ(clock.Elapsed(), 0.05);
  clock.EndClock("Vexlink duration");
  // One line each for start, pause, resume and end; asking for Elapsed writes none.
  ASSERT_EQ(gClockLines.size(), 4u);
  EXPECT_EQ(gClockLines.back().rfind("Vexlink duration: ", 0), 0u) << gClockLines.back();
  EXPECT_EQ(gClockLines.back(), "Vexlink duration: 0.050 s");
  CProfileClock::SetLogLevel(0);
  // The fake clock and the handler would otherwise stay in force for later tests in this process.
  syncapi::testing::setClock(nullptr);
  qInstallMessageHandler(gPreviousHandler);
}

namespace {
// Atomic, so the count holds whichever thread the callback runs on.
std::atomic<int> gWaitCalls{0};
void countWait() { ++gWaitCalls; }
}  // namespace

TEST(SyncSession, AWaitingCallKeepsTheCallersEventsGoing) {
  DeviceFixture f;
  handheld::SyncServerOptions slow;
  slow.lineSpeed = 4800;  // about 2 ms a byte: the user block takes a while to come
  SyncSetWaitCallback(countWait);
  SimSession s(*f.device, slow);
  ASSERT_EQ(s.initResult(), 0);
  // Connecting may already have counted waits, so the count restarts to cover the user block read
  // alone.
  gWaitCalls = 0;
  SyncUserBlock b{};
  ASSERT_EQ(SyncReadUserBlock(&b), 0);
  // A lower bound, because the exact number depends on timing.
  EXPECT_GE(gWaitCalls, 2);
  // Null switches the callback off. The same slow read then counts 0, which shows that the earlier
  // count came from the callback.
  SyncSetWaitCallback(nullptr);
  gWaitCalls = 0;
  ASSERT_EQ(SyncReadUserBlock(&b), 0);
  EXPECT_EQ(gWaitCalls, 0);
  s.finish();
}

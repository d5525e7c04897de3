// The desktop's side of whole conversations with a real orvo-handheld process, over a
// pseudo-terminal, over TCP and over a modem line: user block, database list, records
// and categories read and written, a database backed up to an image and an image
// installed, and the end of the sync; then the handheld's saved memory is checked.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>
#include <QDir>
#include <QElapsedTimer>
#include <QProcess>
#include <cstring>

#include "commlayer/channel_transport.h"
#include "commlayer/commlayer.h"
#include "commlayer/testkit.h"
#include "conduitreg/conduitreg.h"
#include "handheld/categories.h"
#include "handheld/device.h"
#include "hdbimage/image.h"
#include "orvocmn/orvocmn.h"
#include "syncapi/syncapi.h"
#include "testkit/handheldprocess.h"
#include "testkit/simsession.h"
#include "testsupport/testenv.h"
#include "wire/channel.h"

using commlayer::testkit::freePort;
using commlayer::testkit::Trace;
using handheld::fourCC;

namespace {

// The device's clock stands still at this second. The process writes its backup date from the
// saved clock, so the tests can compare lastBackup with an exact value.
constexpr quint32 kNow = 1700000000;

// Builds the device folder that the handheld process later opens as its memory. Record i holds
// "memo i" in category i % 2, so with 20 records ten are in category 0 and ten in category 1. The
// count must be at least 4, because record 3 is edited below.
QString makeDevice(const testsupport::TestEnvironment& env, int records = 20) {
  const QString folder = env.path("handheld");
  handheld::DeviceSetup setup;
  setup.clock.fixed = true;
  setup.clock.fixedTime = kNow;
  setup.user.name = "Pat Doe";
  setup.user.userId = 4711;
  auto device = handheld::Device::create(folder, setup);
  EXPECT_TRUE(device);
  handheld::DatabaseInfo info;
  info.name = "MemoDB";
  info.type = fourCC("DATA");
  info.creator = fourCC("memo");
  info.attributes = handheld::dbattr::kBackup;
  handheld::Database* db = device->createDatabase(info);
  // In a new block "Work" gets index 1, which is the category of the odd-numbered records.
  // conversation() checks that index when it reads the block back.
  handheld::CategoryBlock cats;
  cats.add("Work");
  db->setAppInfo(cats.toBytes());
  db->setSortInfo("sort");
  for (int i = 0; i < records; ++i) db->userAdd("memo " + QByteArray::number(i), i % 2);
  // Adding records marks them as changed, so the flags are cleared first and one record is edited
  // after that. In the other order nothing would be left for SyncReadNextChanged to find.
  db->clearSyncFlags();
  db->userEdit(db->recordAt(3)->id, "memo 3 edited");
  // The process reads the folder and not this object, so everything must be on disk before the
  // caller starts it.
  device->save();
  return folder;
}

// The image the desktop installs.
QString makeInstallImage(const testsupport::TestEnvironment& env) {
  // The ids run from 0x500000 to 0x500002 and the categories from 0 to 2. checkAfterwards() looks
  // for the last of them, which shows that the install kept the image's ids and categories and did
  // not number the records anew.
  hdbimage::Image image;
  image.name = "Installed";
  image.type = fourCC("DATA");
  image.creator = fourCC("inst");
  image.version = 2;
  image.created = 1600000000;
  image.modified = 1600000000;
  image.appInfo = "installed app info";
  for (int i = 0; i < 3; ++i) {
    hdbimage::RecordEntry e;
    e.uniqueId = 0x500000 + static_cast<quint32>(i);
    e.category = static_cast<quint8>(i);
    e.data = "installed " + QByteArray::number(i);
    image.records.append(e);
  }
  const QString path = env.path("install/Installed.HDB");
  EXPECT_TRUE(hdbimage::writeImageFile(path, image));
  return path;
}

using Handheld = simtest::HandheldProcess;

// The desktop's local serial transport, opened on the pseudo-terminal the handheld
// process made; null (and a failure) when that did not work.
std::unique_ptr<CTransportBase> serialTransportTo(Handheld& hh) {
  // The handheld must already be running, since the path comes from the process. Failures are
  // added with ADD_FAILURE and a null return because ASSERT macros return nothing and cannot stand
  // in a function with a result; callers assert on the pointer.
  const QString pty = hh.ptyPath();
  if (pty.isEmpty()) {
    ADD_FAILURE() << "no pseudo-terminal: " << hh.output().toStdString();
    return nullptr;
  }
  // Port entry 0 is the one for the local serial transport, and it is written before the transport
  // is made and opened. The modem test writes entry 1 instead.
  CondRegWriteCoreString(0, pty.toUtf8().constData());
  std::unique_ptr<CTransportBase> t(TransMakeLocalPAD());
  // The second step is tried only when the first gave 0, so the error text belongs to the step
  // that failed.
  if (t->OpenFirst() != 0 || t->OpenSecond() != 0) {
    ADD_FAILURE() << "the serial transport did not open: " << t->GetLastErrorString();
    return nullptr;
  }
  return t;
}

// Waits for the knock of the handheld process, accepts it and calls SyncInit.
int32_t waitAndAccept(CTransportBase* t) { return simtest::connectDesktop(t, 15000); }

// A record block together with the memory it points to. The block holds the address of this
// object's own array, so it is used where it was built: a copy would still point at the first
// object's bytes. Everything starts at zero, so a record id left alone means a new record when it
// is written.
struct RecordBuf {
  uint8_t data[1024] = {};
  SyncRecordBlock b{};
  explicit RecordBuf(uint8_t handle) {
    b.handle = handle;
    b.buffer = data;
    b.bufferSize = sizeof data;
  }
  // The length is what the last read stored or the test set, so this is for use after a call that
  // succeeded; it must not exceed the 1024 bytes of the array.
  QByteArray bytes() const { return QByteArray(reinterpret_cast<const char*>(data), b.dataSize); }
};

// Backs up one database the way the backup conduit does: information from the list,
// blocks, every record by index; the image is written only when all reads succeeded.
void backUp(const SyncDbInfo& info, const QString& folder) {
  // Each ASSERT leaves this function before the image is written, which keeps half a backup off
  // the disk. It leaves only this function: the caller goes on with its next step.
  uint8_t h = 0;
  ASSERT_EQ(SyncOpenRemoteDb(info.name, 0, &h, kSyncModeRead), 0);
  uint16_t count = 0;
  ASSERT_EQ(SyncGetDBRecordCount(h, &count), 0);
  hdbimage::Image image;
  // These values come from the list read at the start of the conversation. The image therefore
  // carries the backup date from before this backup, while the records below are read as they are
  // now.
  image.name = info.name;
  image.attributes = info.attributes;
  image.version = info.version;
  image.created = info.created;
  image.modified = info.modified;
  image.lastBackup = info.lastBackup;
  image.modificationNumber = info.modificationNumber;
  image.type = info.type;
  image.creator = info.creator;
  // One buffer serves both blocks and every record. QByteArray copies the bytes out each time, and
  // that has to happen before the next read overwrites them.
  std::vector<uint8_t> block(64000);
  SyncAppBlock app{};
  app.buffer = block.data();
  app.bufferSize = 64000;
  // A block that cannot be read is no failure here; the image's part just stays empty.
  if (SyncReadAppBlock(h, &app) == 0)
    image.appInfo = QByteArray(reinterpret_cast<char*>(block.data()), app.dataSize);
  if (SyncReadDBSortInfoBlock(h, &app) == 0)
    image.sortInfo = QByteArray(reinterpret_cast<char*>(block.data()), app.dataSize);
  // The loop has no upper bound of its own. The handheld ends it by answering "not found" for the
  // first index past the last record; with 20 records that is index 20. A different error ends the
  // whole backup.
  for (uint16_t i = 0;; ++i) {
    SyncRecordBlock r{};
    r.handle = h;
    r.index = i;
    r.buffer = block.data();
    r.bufferSize = 64000;
    const int32_t result = SyncReadRecordAt(&r);
    if (result == kSyncErrNotFound) break;
    ASSERT_EQ(result, 0);
    hdbimage::RecordEntry e;
    e.attributes = r.attributes;
    e.category = static_cast<quint8>(r.category);
    // Keeps the low 24 bits of the id, so 0x500002 stays as it is and 0x01ABCDEF would become
    // 0x00ABCDEF.
    e.uniqueId = r.recordId & 0xFFFFFF;
    e.data = QByteArray(reinterpret_cast<char*>(block.data()), r.dataSize);
    image.records.append(e);
  }
  // Compares the records reached by index with the count asked for at the start. It is an EXPECT,
  // so a difference fails the test but the image is still written.
  EXPECT_EQ(image.records.size(), count);
  QString error;
  ASSERT_TRUE(hdbimage::writeImageFile(folder + "/" + hdbimage::imageFileName(image.name, image.attributes),
                                       image, &error))
      << error.toStdString();
  // This way of closing makes the handheld set the database's backup date. checkAfterwards() finds
  // kNow there.
  EXPECT_EQ(SyncCloseDBEx(h, kSyncCloseUpdateBackupDate), 0);
}

// Installs an image the way the install conduit does.
void install(const QString& path) {
  hdbimage::Image image;
  ASSERT_EQ(hdbimage::readImageFile(path, &image), 0u);
  // The result is ignored on purpose: the database is usually not there yet, as in these tests,
  // and then there is nothing to delete. An older copy must go before one of the same name is
  // created.
  SyncDeleteRemoteDb(image.name.constData(), 0);
  SyncCreateDbBlock create{};
  create.creator = image.creator;
  create.type = image.type;
  create.flags = image.attributes;
  create.version = image.version;
  // The block was zeroed and strncpy pads with zeros, so a short name ends properly: "Installed"
  // takes 9 of the 31 bytes and the rest are zero.
  std::strncpy(create.name, image.name.constData(), 31);
  ASSERT_EQ(SyncCreateRemoteDb(&create), 0);
  SyncAppBlock app{};
  app.buffer = reinterpret_cast<uint8_t*>(image.appInfo.data());
  // For a write both sizes are the length of the data, here 18 bytes for "installed app info".
  app.bufferSize = app.dataSize = static_cast<uint16_t>(image.appInfo.size());
  ASSERT_EQ(SyncWriteAppBlock(create.handle, &app), 0);
  for (hdbimage::RecordEntry& e : image.records) {
    SyncRecordBlock r{};
    r.handle = create.handle;
    // An id other than 0 asks the handheld to store the record under that id, so the installed
    // records keep the ids of the image.
    r.recordId = e.uniqueId;
    // Only the upper four bits go along as attributes, since the category travels in its own
    // field: 0x42 would be sent as 0x40.
    r.attributes = e.attributes & 0xF0;
    r.category = e.category;
    r.buffer = reinterpret_cast<uint8_t*>(e.data.data());
    r.dataSize = static_cast<uint32_t>(e.data.size());
    ASSERT_EQ(SyncWriteRemoteRecord(&r), 0);
  }
  EXPECT_EQ(SyncCloseDBEx(create.handle, kSyncCloseUpdateBackupDate), 0);
}

// The whole conversation, from the knock to the end of the sync.
void conversation(CTransportBase* t, const QString& backupFolder, const QString& installImage) {
  // The order of the steps matters, because checkAfterwards() compares the device with the sum of
  // them. A failed ASSERT ends only this function, so the test then still waits for the process
  // and shows its output.
  ASSERT_EQ(waitAndAccept(t), 0);
  SyncUserBlock user{};
  ASSERT_EQ(SyncReadUserBlock(&user), 0);
  EXPECT_STREQ(user.name, "Pat Doe");

  SyncCardInfo card{};
  ASSERT_EQ(SyncReadSingleCardInfo(&card), 0);
  // The list has room for as many entries as the card reports. n goes in as that room and comes
  // back as the number filled in, and it is checked before list[0] is touched.
  std::vector<SyncDbInfo> list(card.ramDbCount);
  uint16_t n = card.ramDbCount;
  ASSERT_EQ(SyncReadDbList(0, 0, 1, list.data(), &n), 0);
  ASSERT_EQ(n, 1);
  EXPECT_STREQ(list[0].name, "MemoDB");

  uint32_t session = 0;
  ASSERT_EQ(SyncConduitBegin(&session), 0);
  uint8_t h = 0;
  // Opened for this conversation alone, so it is closed again before backUp() opens the same
  // database for reading.
  ASSERT_EQ(SyncOpenRemoteDb("MemoDB", 0, &h, kSyncModeRead | kSyncModeWrite | kSyncModeExclusive), 0);

  // Categories: the handheld's "Work", and "Travel" added from the desktop.
  uint8_t blockBuf[800];
  SyncAppBlock app{};
  app.buffer = blockBuf;
  app.bufferSize = sizeof blockBuf;
  ASSERT_EQ(SyncReadAppBlock(h, &app), 0);
  handheld::CategoryBlock cats =
      handheld::CategoryBlock::parse(QByteArray(reinterpret_cast<char*>(blockBuf), app.dataSize));
  EXPECT_EQ(cats.indexOf("Work"), 1);
  // add gives the index of the new category. It is used further down for the new record, so it
  // must be a real index above 0.
  const int travel = cats.add("Travel");
  ASSERT_GT(travel, 0);
  cats.renamed = 0;
  const QByteArray newBlock = cats.toBytes();
  // app still points at blockBuf, so the new bytes go there and only the data size changes; the
  // buffer size stays 800.
  std::memcpy(blockBuf, newBlock.constData(), static_cast<size_t>(newBlock.size()));
  app.dataSize = static_cast<uint16_t>(newBlock.size());
  ASSERT_EQ(SyncWriteAppBlock(h, &app), 0);

  // Every record by index, then the one changed on the handheld.
  std::vector<uint32_t> ids;
  // The ids are gathered in index order, so ids[0] belongs to "memo 0" and ids[1] to "memo 1". The
  // steps below replace the one and delete the other.
  for (uint16_t i = 0;; ++i) {
    RecordBuf r(h);
    r.b.index = i;
    const int32_t result = SyncReadRecordAt(&r.b);
    if (result == kSyncErrNotFound) break;
    ASSERT_EQ(result, 0);
    ids.push_back(r.b.recordId);
  }
  ASSERT_EQ(ids.size(), 20u);
  RecordBuf changed(h);
  // Has to come before SyncClearSyncFlags, which would wipe the mark on record 3. The second call
  // must find nothing, as makeDevice() left just one changed record.
  ASSERT_EQ(SyncReadNextChanged(&changed.b), 0);
  EXPECT_EQ(changed.bytes(), QByteArray("memo 3 edited"));
  RecordBuf none(h);
  EXPECT_EQ(SyncReadNextChanged(&none.b), kSyncErrNotFound);

  // A new record in "Travel", a replaced one, a deleted one.
  RecordBuf add(h);
  std::memcpy(add.data, "from the desktop", 16);
  add.b.dataSize = 16;
  add.b.category = static_cast<uint16_t>(travel);
  // With id 0 the handheld picks an id and the call puts it into the block.
  ASSERT_EQ(SyncWriteRemoteRecord(&add.b), 0);
  EXPECT_NE(add.b.recordId, 0u);
  RecordBuf edit(h);
  std::memcpy(edit.data, "memo 0 from the desktop", 23);
  edit.b.dataSize = 23;
  edit.b.recordId = ids[0];
  // With a known id the record is replaced in place: it stays at index 0 and the count does not
  // grow.
  ASSERT_EQ(SyncWriteRemoteRecord(&edit.b), 0);
  ASSERT_EQ(SyncDeleteRemoteRecord(h, ids[1]), 0);
  // The deleted record is removed for good, and "memo 2" moves up to index 1. The count is 20 + 1
  // - 1 = 20, with the new record last at index 19.
  ASSERT_EQ(SyncPurgeDeleted(h), 0);
  ASSERT_EQ(SyncClearSyncFlags(h), 0);
  ASSERT_EQ(SyncCloseRemoteDb(h), 0);

  // Runs after all changes to MemoDB, so the image must match what the handheld holds at the end,
  // record by record.
  backUp(list[0], backupFolder);
  install(installImage);

  EXPECT_EQ(SyncConduitEnd(session), 0);
  // The status 0 is what the handheld saves as its last end status. The end must be sent while the
  // transport is still open, so closing comes last.
  EXPECT_EQ(SyncEndOfSync(0), 0);
  SyncDeInit(0);
  t->Close();
}

// What the handheld holds afterwards, and the backup image.
void checkAfterwards(const QString& deviceFolder, const QString& backupFolder) {
  QString error;
  // Reads the folder afresh, so only what the process really saved counts. Call this after the
  // process has finished.
  auto device = handheld::Device::open(deviceFolder, &error);
  ASSERT_TRUE(device) << error.toStdString();
  EXPECT_EQ(device->session().lastEndStatus, 0);
  handheld::Database* db = device->findDatabase("MemoDB");
  ASSERT_TRUE(db);
  EXPECT_EQ(db->entryCount(), 20);
  EXPECT_EQ(db->recordAt(0)->data, QByteArray("memo 0 from the desktop"));
  EXPECT_EQ(db->recordAt(1)->data, QByteArray("memo 2"));
  // -1 means that no record from index 0 on is marked changed: the desktop's own writes left no
  // mark behind once the flags were cleared.
  EXPECT_EQ(db->nextModified(0), -1);
  const handheld::CategoryBlock cats = handheld::CategoryBlock::parse(db->appInfo());
  const int travel = cats.indexOf("Travel");
  ASSERT_GT(travel, 0);
  EXPECT_EQ(db->recordAt(19)->category, travel);
  EXPECT_EQ(db->info().lastBackup, kNow);

  hdbimage::Image backup;
  ASSERT_EQ(hdbimage::readImageFile(backupFolder + "/MemoDB.HDB", &backup, &error), 0u)
      << error.toStdString();
  ASSERT_EQ(backup.records.size(), 20);
  // The image was read by index over the line and the device is read from disk, so equal data and
  // ids at each place show that order and content survived both ways.
  for (int i = 0; i < 20; ++i) {
    EXPECT_EQ(backup.records[i].data, db->recordAt(i)->data);
    EXPECT_EQ(backup.records[i].uniqueId, db->recordAt(i)->id);
  }
  EXPECT_EQ(backup.appInfo, db->appInfo());
  EXPECT_EQ(backup.sortInfo, QByteArray("sort"));

  handheld::Database* installed = device->findDatabase("Installed");
  ASSERT_TRUE(installed);
  EXPECT_EQ(installed->info().creator, fourCC("inst"));
  EXPECT_EQ(installed->appInfo(), QByteArray("installed app info"));
  ASSERT_EQ(installed->entryCount(), 3);
  // Record 2 of the image had id 0x500000 + 2 and category 2, and both must have come through the
  // install.
  EXPECT_EQ(installed->recordAt(2)->id, 0x500002u);
  EXPECT_EQ(installed->recordAt(2)->data, QByteArray("installed 2"));
  EXPECT_EQ(installed->recordAt(2)->category, 2);
}

}  // namespace

TEST(HandheldProcess, WholeConversationOverAPseudoTerminal) {
  testsupport::TestEnvironment env;
  const QString folder = makeDevice(env);
  const QString image = makeInstallImage(env);
  const QString backups = env.path("backup");
  QDir().mkpath(backups);
  // The process creates the pseudo-terminal, so it starts before the desktop's transport can be
  // opened.
  Handheld hh(folder, {"--pty", "--wait", "20"});
  std::unique_ptr<CTransportBase> t = serialTransportTo(hh);
  ASSERT_TRUE(t);
  conversation(t.get(), backups, image);
  // Waits for the process to end before the folder is read; 0 means that it counts the sync as
  // done.
  EXPECT_EQ(hh.finish(), 0) << hh.output().toStdString();
  checkAfterwards(folder, backups);
}

TEST(HandheldProcess, WholeConversationOverTcp) {
  testsupport::TestEnvironment env;
  const QString folder = makeDevice(env);
  const QString image = makeInstallImage(env);
  const QString backups = env.path("backup");
  QDir().mkpath(backups);
  const quint16 port = freePort();
  // The port setting must be in place before the transport opens, and the handheld is given the
  // same number below. Here the desktop listens first and the handheld calls afterwards.
  CmnWriteSettingInt("Vexlink Manager", "NetworkPort", port);
  std::unique_ptr<CTransportBase> t(TransMakeTCP());
  ASSERT_EQ(t->OpenFirst(), 0);
  ASSERT_EQ(t->OpenSecond(), 0) << t->GetLastErrorString();
  Handheld hh(folder, {"--tcp", QStringLiteral("127.0.0.1:%1").arg(port), "--wait", "20"});
  conversation(t.get(), backups, image);
  EXPECT_EQ(hh.finish(), 0) << hh.output().toStdString();
  checkAfterwards(folder, backups);
}

// A handheld that knocks before the desktop listens keeps knocking until it is let in.
TEST(HandheldProcess, KnocksOverTcpUntilTheDesktopListens) {
  testsupport::TestEnvironment env;
  const QString folder = makeDevice(env);
  const QString image = makeInstallImage(env);
  const QString backups = env.path("backup");
  QDir().mkpath(backups);
  const quint16 port = freePort();
  CmnWriteSettingInt("Vexlink Manager", "NetworkPort", port);
  Handheld hh(folder, {"--tcp", QStringLiteral("127.0.0.1:%1").arg(port), "--wait", "20"});
  // This line of output shows that the process has begun its sync while nobody listens yet.
  // Without the wait the desktop might be listening before the first knock, and the test would
  // prove nothing.
  ASSERT_FALSE(hh.waitForLine("sync: 127.0.0.1:").isNull()) << hh.output().toStdString();
  std::unique_ptr<CTransportBase> t(TransMakeTCP());
  ASSERT_EQ(t->OpenFirst(), 0);
  ASSERT_EQ(t->OpenSecond(), 0) << t->GetLastErrorString();
  conversation(t.get(), backups, image);
  EXPECT_EQ(hh.finish(), 0) << hh.output().toStdString();
  checkAfterwards(folder, backups);
}

TEST(HandheldProcess, WholeConversationOverAModemLine) {
  testsupport::TestEnvironment env;
  const QString folder = makeDevice(env);
  const QString image = makeInstallImage(env);
  const QString backups = env.path("backup");
  QDir().mkpath(backups);
  // The handheld plays the desktop's modem too: OK to the set-up string, RING, and
  // CONNECT once the desktop answers.
  Handheld hh(folder, {"--pty", "--modem", "answer", "--wait", "20"});
  const QString pty = hh.ptyPath();
  ASSERT_FALSE(pty.isEmpty()) << hh.output().toStdString();
  CondRegWriteCoreString(1, pty.toUtf8().constData());
  CmnWriteSettingInt("Vexlink Manager", "ModemType", 2);
  std::unique_ptr<CTransportBase> t(TransMakeModemPAD());
  // The trace is shared by all tests in the program, so old lines are dropped first. The collector
  // is set before the transport opens, or the "ready" line would be missed.
  Trace::clear();
  t->SetLogFunc(Trace::collect, 1);
  ASSERT_EQ(t->OpenFirst(), 0);
  ASSERT_EQ(t->OpenSecond(), 0) << t->GetLastErrorString();
  EXPECT_TRUE(Trace::contains("ready"));
  conversation(t.get(), backups, image);
  // Opening only sets the modem up. The ring and the connection come while conversation() waits
  // for the knock, so they are looked for after it.
  EXPECT_TRUE(Trace::contains("RING, answering"));
  EXPECT_TRUE(Trace::contains("CONNECT 115200"));
  EXPECT_EQ(hh.finish(), 0) << hh.output().toStdString();
  checkAfterwards(folder, backups);
}

TEST(HandheldProcess, DialsOutThroughAModem) {
  testsupport::TestEnvironment env;
  const QString folder = makeDevice(env);
  Handheld hh(folder, {"--pty", "--modem", "dial:5551234", "--wait", "20"});
  const QString pty = hh.ptyPath();
  ASSERT_FALSE(pty.isEmpty()) << hh.output().toStdString();
  // This side plays the handheld's modem and, once connected, the desktop.
  const int fd = ::open(pty.toLocal8Bit().constData(), O_RDWR | O_NOCTTY);
  ASSERT_GE(fd, 0);
  wire::FdChannel line(fd, true, false);
  QByteArray heard;
  // Reads until the wanted text has arrived or ten seconds have passed, in steps of at most 100
  // ms. What was heard is kept between calls, so text that came early still counts. "AT\r" cannot
  // be mistaken for the dial command, where a D follows the AT.
  auto hear = [&](const QByteArray& wanted) {
    QElapsedTimer t;
    t.start();
    char buf[256];
    while (!heard.contains(wanted) && !t.hasExpired(10000)) {
      const qsizetype n = line.read(buf, sizeof buf, 100);
      if (n > 0) heard.append(buf, n);
    }
    return heard.contains(wanted);
  };
  ASSERT_TRUE(hear("AT\r"));
  line.write("\r\nOK\r\n", 6);
  ASSERT_TRUE(hear("ATDT5551234\r"));
  line.write("\r\nCONNECT 9600\r\n", 16);
  // From here the same line carries the sync instead of modem text. The transport uses the channel
  // by pointer, and being declared after it, it is destroyed first.
  std::unique_ptr<CTransportBase> t(commlayer::makeChannelTransport(&line));
  ASSERT_EQ(waitAndAccept(t.get()), 0);
  SyncUserBlock user{};
  ASSERT_EQ(SyncReadUserBlock(&user), 0);
  EXPECT_STREQ(user.name, "Pat Doe");
  EXPECT_EQ(SyncEndOfSync(0), 0);
  SyncDeInit(0);
  EXPECT_EQ(hh.finish(), 0) << hh.output().toStdString();
}

TEST(HandheldProcess, DroppedLineAndCancelFromTheFaultPlan) {
  // Over the pseudo-terminal the line goes dead in the middle of the records; over TCP
  // the person cancels on the handheld.
  for (bool overTcp : {false, true}) {
    testsupport::TestEnvironment env;
    const QString folder = makeDevice(env, 50);
    {
      // The plan is saved into the device folder and this object is gone before the process
      // starts, so the process finds the fault when it opens the device.
      auto device = handheld::Device::open(folder);
      handheld::FaultConfig plan;
      handheld::Fault f;
      f.kind = overTcp ? handheld::Fault::Kind::Cancel : handheld::Fault::Kind::Drop;
      f.request = "SyncReadRecordAt";
      f.nth = 30;
      plan.faults.append(f);
      device->setFaults(plan);
      ASSERT_TRUE(device->save());
    }
    std::unique_ptr<Handheld> hh;
    std::unique_ptr<CTransportBase> t;
    // A short time-out, set before the transport is made, so that the dead line is noticed in 1.5
    // seconds.
    CmnWriteSettingInt("Vexlink Manager", "ResponseTimeout", 1500);
    // The two ways need opposite orders: over TCP the desktop listens before the handheld starts,
    // while the pseudo-terminal exists only once the handheld runs.
    if (overTcp) {
      const quint16 port = freePort();
      CmnWriteSettingInt("Vexlink Manager", "NetworkPort", port);
      t.reset(TransMakeTCP());
      ASSERT_EQ(t->OpenFirst(), 0);
      ASSERT_EQ(t->OpenSecond(), 0);
      hh = std::make_unique<Handheld>(folder, QStringList{"--tcp", QStringLiteral("127.0.0.1:%1").arg(port)});
    } else {
      hh = std::make_unique<Handheld>(folder, QStringList{"--pty"});
      const QString pty = hh->ptyPath();
      ASSERT_FALSE(pty.isEmpty());
      CondRegWriteCoreString(0, pty.toUtf8().constData());
      t.reset(TransMakeLocalPAD());
      ASSERT_EQ(t->OpenFirst(), 0);
      ASSERT_EQ(t->OpenSecond(), 0);
    }
    ASSERT_EQ(waitAndAccept(t.get()), 0);
    uint8_t h = 0;
    ASSERT_EQ(SyncOpenRemoteDb("MemoDB", 0, &h, kSyncModeRead), 0);
    int32_t result = 0;
    uint16_t i = 0;
    QElapsedTimer timer;
    // i goes up once more after the failing read: the 30th read asks for index 29, and the loop
    // leaves with i = 30. The timer starts anew for each read, so afterwards it measures the
    // failing one.
    for (; i < 50 && result == 0; ++i) {
      RecordBuf r(h);
      r.b.index = i;
      timer.start();
      result = SyncReadRecordAt(&r.b);
    }
    EXPECT_EQ(i, 30) << "the 30th read fails; tcp " << overTcp << " result " << std::hex << result;
    EXPECT_EQ(result, overTcp ? kSyncErrHandheldCancelled : kSyncErrConnectionLost);
    EXPECT_LT(timer.elapsed(), 1500 + 1000) << "within the time-out";
    // After a cancel the line still works and the desktop can end the sync with status 2. On the
    // dead line there is nobody to tell.
    if (overTcp) {
      EXPECT_EQ(SyncEndOfSync(2), 0);
    }
    SyncDeInit(0);
    t->Close();
    // A cancelled sync ends in an orderly way, with exit code 0 and the desktop's status 2 saved.
    // After the drop no end arrived: the exit code is 1 and the saved status -1.
    EXPECT_EQ(hh->finish(), overTcp ? 0 : 1) << hh->output().toStdString();
    auto device = handheld::Device::open(folder);
    ASSERT_TRUE(device);
    EXPECT_EQ(device->session().lastEndStatus, overTcp ? 2 : -1);
  }
}

TEST(HandheldProcess, BadSyncCommandLinesAreRefused) {
  testsupport::TestEnvironment env;
  const QString folder = makeDevice(env, 4);
  // In order: no line at all, two lines at once, an address without a port, a port above 65535, a
  // modem over TCP, a dial string with more than a number, an unknown modem word, a wait of 0, an
  // option with nothing after it, and an unknown option.
  const QList<QStringList> cases = {
      {},
      {"--pty", "--tcp", "127.0.0.1:1"},
      {"--tcp", "nohost"},
      {"--tcp", "127.0.0.1:70000"},
      {"--tcp", "127.0.0.1:5", "--modem", "answer"},
      {"--pty", "--modem", "dial:12;ATZ"},
      {"--pty", "--modem", "hang"},
      {"--pty", "--wait", "0"},
      {"--pty", "--baud"},
      {"--pty", "--frobnicate", "1"},
  };
  for (const QStringList& args : cases) {
    Handheld hh(folder, args);
    // Exit code 2 stands for a refused command line, apart from 1 for a sync that was not done.
    EXPECT_EQ(hh.finish(), 2) << args.join(' ').toStdString() << "\n" << hh.output().toStdString();
  }
}

// The handheld keeps each change as it answers it, and its own state at the end of the
// sync: when it cannot keep that (here another program saved the device meanwhile), the
// desktop hears it, and the handheld reports the sync as not done.
TEST(HandheldProcess, AnEndOfSyncTheHandheldCannotKeepIsAFailure) {
  testsupport::TestEnvironment env;
  const QString folder = makeDevice(env, 4);
  Handheld hh(folder, {"--pty", "--wait", "20"});
  std::unique_ptr<CTransportBase> t = serialTransportTo(hh);
  ASSERT_TRUE(t);
  ASSERT_EQ(waitAndAccept(t.get()), 0);
  uint8_t h = 0;
  ASSERT_EQ(SyncOpenRemoteDb("MemoDB", 0, &h, kSyncModeRead | kSyncModeWrite), 0);
  RecordBuf add(h);
  std::memcpy(add.data, "lost", 4);
  add.b.dataSize = 4;
  ASSERT_EQ(SyncWriteRemoteRecord(&add.b), 0);
  ASSERT_EQ(SyncCloseRemoteDb(h), 0);
  // Another program saves the same device while the sync runs.
  QProcess other;
  // The same program runs a second time with a command that changes the user and saves. Its
  // success is checked, because without that save the end of the sync below would have no reason
  // to fail.
  other.start(testsupport::builtProgram("orvo-handheld"), {"--device", folder, "set-user", "--last-pc", "5"});
  ASSERT_TRUE(other.waitForFinished(10000));
  ASSERT_EQ(other.exitCode(), 0);
  // The desktop reports a good end, but the handheld answers with an error since its own state can
  // no longer be saved.
  EXPECT_EQ(SyncEndOfSync(0), kSyncErrInsufficientSpace);
  SyncDeInit(0);
  t->Close();
  EXPECT_EQ(hh.finish(), 1) << hh.output().toStdString();
  EXPECT_TRUE(hh.output().contains("could not be saved")) << hh.output().toStdString();
  auto device = handheld::Device::open(folder);
  ASSERT_TRUE(device);
  EXPECT_EQ(device->user().lastPcId, 5u) << "the other program's save stands";
  // The record was kept when it was written, before the other program's save.
  EXPECT_EQ(device->findDatabase("MemoDB")->entryCount(), 5);
}

// The handheld keeps each change before it answers it: killed right after the answers
// (no end of sync, no save of its own), it still holds the record written and not the
// record removed, with the id it answered.
TEST(HandheldProcess, AKilledHandheldHoldsWhatItAnswered) {
  testsupport::TestEnvironment env;
  const QString folder = makeDevice(env, 4);
  quint32 removedId = 0;
  {
    auto device = handheld::Device::open(folder);
    ASSERT_TRUE(device);
    // The id is taken from the folder before the process starts, and the device object is gone
    // again by then.
    removedId = device->findDatabase("MemoDB")->recordAt(2)->id;
  }
  Handheld hh(folder, {"--pty", "--wait", "20"});
  std::unique_ptr<CTransportBase> t = serialTransportTo(hh);
  ASSERT_TRUE(t);
  ASSERT_EQ(waitAndAccept(t.get()), 0);
  uint8_t h = 0;
  ASSERT_EQ(SyncOpenRemoteDb("MemoDB", 0, &h, kSyncModeRead | kSyncModeWrite), 0);
  RecordBuf add(h);
  std::memcpy(add.data, "kept", 4);
  add.b.dataSize = 4;
  add.b.category = 1;
  ASSERT_EQ(SyncWriteRemoteRecord(&add.b), 0);
  ASSERT_NE(add.b.recordId, 0u);
  ASSERT_EQ(SyncDeleteRemoteRecord(h, removedId), 0);
  hh.killNow();
  // Qt reports a crash exit for a killed process, which proves that it did not end by itself and
  // save on the way out.
  EXPECT_EQ(hh.process().exitStatus(), QProcess::CrashExit) << hh.output().toStdString();
  SyncDeInit(0);
  t->Close();

  QString error;
  auto device = handheld::Device::open(folder, &error);
  ASSERT_TRUE(device) << error.toStdString();
  const handheld::Database* db = device->findDatabase("MemoDB");
  // 4 + 1 - 1 = 4. The count would also be 4 if neither change had been kept, so the two ids are
  // looked up as well.
  EXPECT_EQ(db->entryCount(), 4);
  const handheld::Record* kept = db->recordById(add.b.recordId);
  ASSERT_TRUE(kept);
  EXPECT_EQ(kept->data, QByteArray("kept"));
  EXPECT_EQ(kept->category, 1);
  EXPECT_FALSE(db->recordById(removedId));
}

// The mail conduit's first operation, measured whole: 5,000 messages of 2 to 20 KB (every
// fifth with an attached file) in the Maildir's inbox and 5,000 messages in the handheld's
// outbox; libmailconduit.so through libmapi32.so, loaded and called in this process as
// conduit-run calls it, against an orvo-handheld process over TCP loopback. The reference,
// in the same run: a plain copy of the same 10,000 Maildir files (the inbox and what the
// operation sent) into a fresh folder. Goal: the operation takes at most 10 times as long.
#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <cstring>
#include <memory>

#include "commlayer/commlayer.h"
#include "commlayer/testkit.h"
#include "conduitapi/conduit_api.h"
#include "handheld/device.h"
#include "maildir/profiles.h"
#include "maildir/store.h"
#include "mailrun.h"
#include "orvocmn/orvocmn.h"
#include "platform/library.h"
#include "platform/settings.h"
#include "syncapi/syncapi.h"
#include "synclog/synclog.h"
#include "testkit/handheldprocess.h"
#include "testsupport/testenv.h"

namespace {

constexpr int kMessages = 5000;

QByteArray words(int size, int seed) {
  static const char* const kWords[] = {"quarterly", "figures",  "meeting", "tomorrow", "the",
                                       "budget",    "of",       "and",     "review",   "please",
                                       "see",       "attached", "notes",   "from",     "team"};
  QByteArray text;
  int line = 0;
  for (int i = 0; text.size() < size; ++i) {
    const char* word = kWords[(seed + i * 7) % 15];
    text += word;
    line += int(std::strlen(word)) + 1;
    if (line > 66) {
      text += '\n';
      line = 0;
    } else {
      text += ' ';
    }
  }
  return text;
}

// Message i of the inbox: 2 to 20 KB, every fifth a multipart message with a file.
QByteArray inboxMessage(int i) {
  const int size = 2048 + (i * 7919) % (18 * 1024);
  const QByteArray head =
      QStringLiteral(
          "From: Ann Smith <ann@example.org>\nTo: Pat <pat@example.org>\n"
          "Subject: Inbox message %1\nDate: %2\n")
          .arg(i)
          .arg(QDateTime::fromSecsSinceEpoch(1700000000 + qint64(i) * 60, Qt::UTC).toString(Qt::RFC2822Date))
          .toUtf8();
  if (i % 5 != 0) return head + "\n" + words(size - int(head.size()), i);
  const QByteArray file = words(size / 2, i + 1).toBase64();
  return head + "Content-Type: multipart/mixed; boundary=part\n\n--part\nContent-Type: text/plain\n\n" +
         words(size / 2, i) +
         "\n--part\nContent-Type: application/octet-stream; name=notes.bin\n"
         "Content-Transfer-Encoding: base64\n\n" +
         file + "\n--part--\n";
}

// A user with the mail conduit set up, a Maildir with 5,000 inbox messages, and a handheld
// with 5,000 outbox messages.
class World {
 public:
  World() {
    maildir::MaildirStore store(storeFolder());
    store.prepare();
    for (int i = 0; i < kMessages; ++i) {
      QFile f(storeFolder() + QStringLiteral("/incoming/new/%1.M1P1Q%2.bench").arg(1700000000 + i).arg(i));
      f.open(QIODevice::WriteOnly);
      f.write(inboxMessage(i));
    }
    platform::SettingsStore::resetInstance();
    maildir::writeProfile(platform::SettingsStore::instance(),
                          {"Bench", storeFolder(), "pat@example.org", "Pat"}, true);
    QDir().mkpath(conduitFolder());
    QFile ini(env_.path("root/Pat/sync.ini"));
    ini.open(QIODevice::WriteOnly);
    ini.write("[Mail]\nSystem=s:Maildir store\nInterface=s:mapi32\nProfile=s:Bench\nUserAccount=s:pat\n");
    ini.close();

    handheld::DeviceSetup setup;
    setup.user.name = "Pat";
    setup.user.userId = 4711;
    auto device = handheld::Device::create(deviceFolder(), setup);
    handheld::DatabaseInfo info;
    info.name = mailtest::kDatabase;
    info.type = handheld::fourCC("DATA");
    info.creator = mailtest::kCreator;
    handheld::Database* db = device->createDatabase(info);
    for (int i = 0; i < kMessages; ++i) {
      mailtest::HandheldMail m;
      m.subject = "Outbox message " + QByteArray::number(i);
      m.from = "pat@example.org (Pat)";
      m.to = "ann@example.org (Ann Smith), bob@example.org";
      m.body = words(300 + i % 400, i);
      m.year = 2024;
      m.month = 3;
      m.day = 1 + i % 28;
      db->userAdd(m.pack(), 1);
    }
    device->save();
  }

  QString storeFolder() const { return env_.root() + "/Maildir"; }
  QString deviceFolder() const { return env_.path("handheld"); }
  QString conduitFolder() const { return env_.root() + "/root/Pat/Mail/"; }
  QString copyFolder() const { return env_.root() + "/copy"; }
  int handheldInbox() const {
    auto device = handheld::Device::open(deviceFolder());
    handheld::Database* db = device ? device->findDatabase(mailtest::kDatabase) : nullptr;
    int count = 0;
    for (int i = 0; db && i < db->entryCount(); ++i) count += db->recordAt(i)->category == 0 ? 1 : 0;
    return count;
  }

 private:
  testsupport::TestEnvironment env_;
};

// The first operation: the manager's network transport waits for the knock of an
// orvo-handheld process; the conduit is then called as conduit-run calls it. Its wall
// time, or a negative value when it failed.
double operationSeconds(World& world) {
  const quint16 port = commlayer::testkit::freePort();
  CmnWriteSettingInt("Vexlink Manager", "NetworkPort", port);
  std::unique_ptr<CTransportBase> transport(TransMakeTCP());
  transport->OpenFirst();
  transport->OpenSecond();
  simtest::HandheldProcess hh(world.deviceFolder(),
                              {"--tcp", QStringLiteral("127.0.0.1:%1").arg(port), "--wait", "30"});
  if (commlayer::testkit::waitAndAccept(transport.get(), 30000) != 0 || SyncInit(transport.get()) != 0)
    return -1;
  LogOpenSession();
  LogSetFile(world.conduitFolder() + "../Vexlink.Log");
  platform::Library library(QCoreApplication::applicationDirPath() + "/../lib/libmailconduit.so");
  auto version = library.function<vexlink::GetConduitVersionFn>(vexlink::kGetConduitVersionExport);
  auto open = library.function<vexlink::OpenConduitFn>(vexlink::kOpenConduitExport);
  if (!version || !open) return -1;
  vexlink::SyncProperties props{};
  const QByteArray folder = QFile::encodeName(world.conduitFolder());
  std::memcpy(props.localFolder, folder.constData(), size_t(folder.size()));
  std::memcpy(props.localFile, "mail.dat", 8);
  std::memcpy(props.userName, "Pat", 3);
  props.remoteNames[0] = mailtest::kDatabase;
  props.remoteCount = 1;
  props.creator = mailtest::kCreator;
  props.databaseType = vexlink::kDatabaseTypeData;
  version();
  QElapsedTimer wall;
  wall.start();
  const int32_t result = open([](const char*) { return 0; }, &props);
  const double seconds = double(wall.nsecsElapsed()) / 1e9;
  SyncEndOfSync(result == 0 ? 0 : 1);
  LogCloseSession();
  SyncDeInit(0);
  transport->Close();
  hh.finish();
  return result == 0 ? seconds : -1;
}

// The reference: the operation's 10,000 Maildir files copied into a fresh folder.
double copySeconds(World& world, int* files) {
  QElapsedTimer wall;
  wall.start();
  *files = 0;
  for (const char* maildir : {"incoming/new", "outgoing/new"}) {
    const QString from = world.storeFolder() + "/" + maildir;
    const QString to = world.copyFolder() + "/" + maildir;
    QDir().mkpath(to);
    for (const QString& name : QDir(from).entryList(QDir::Files)) {
      if (!QFile::copy(from + "/" + name, to + "/" + name)) return -1;
      ++*files;
    }
  }
  return double(wall.nsecsElapsed()) / 1e9;
}

void BM_FirstMailSyncAgainstAFileCopy(benchmark::State& state) {
  for (auto _ : state) {
    World world;
    const double operation = operationSeconds(world);
    if (operation < 0) {
      state.SkipWithError("the operation failed");
      return;
    }
    const int sent = int(QDir(world.storeFolder() + "/outgoing/new").entryList(QDir::Files).size());
    const int brought = world.handheldInbox();
    if (sent != kMessages || brought != kMessages) {
      state.SkipWithError("the operation did not move every message");
      return;
    }
    int files = 0;
    const double copy = copySeconds(world, &files);
    if (copy < 0 || files != 2 * kMessages) {
      state.SkipWithError("the copy failed");
      return;
    }
    state.SetIterationTime(operation);
    state.counters["copy_ms"] = copy * 1000;
    state.counters["operation/copy_x"] = operation / copy;  // goal: at most 10
  }
}

}  // namespace

BENCHMARK(BM_FirstMailSyncAgainstAFileCopy)->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}

// conduit-run: plays the synchronisation manager for record conduits. It waits for the
// handheld on a TCP port or a serial line, answers the knock, opens the user's log and
// runs each conduit given, one after the other, the way the manager calls them; then it
// ends the sync.
//
//   conduit-run (--tcp PORT | --serial PATH) --root DIR --user NAME [--first-op K]
//               --conduit LIBRARY TYPE FOLDER FILE [REMOTE CREATOR] ...
//
// Prints "RESULT <library> <code>" per conduit. Exit 0 when every run gave 0, 1
// otherwise, 2 for a bad command line.
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QSerialPort>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTextStream>
#include <QThread>
#include <cstdio>
#include <cstring>
#include <memory>

#include "commlayer/channel_transport.h"
#include "commlayer/commlayer.h"
#include "conduitapi/conduit_api.h"
#include "platform/library.h"
#include "platform/paths.h"
#include "runoptions.h"
#include "syncapi/syncapi.h"
#include "synclog/synclog.h"
#include "wire/channel.h"

namespace {

// Counted separately for the TCP connection and for the knock, so a TCP run can wait up to twice
// this long.
constexpr int kWaitForHandheldMs = 60000;

// Qt::endl flushes, so a program reading through a pipe sees each line at once. The process tests
// start the handheld when they read "waiting on".
void say(const QString& text) {
  QTextStream out(stdout);
  out << text << Qt::endl;
}

// Errors go to stderr, which leaves stdout to the waiting line and the RESULT lines.
void complain(const QString& text) {
  QTextStream err(stderr);
  err << "conduit-run: " << text << Qt::endl;
}

// The progress callback each conduit is given; it drops the text and returns 0 every time.
int progress(const char*) { return 0; }

// The line to the handheld, opened the way the options say.
class Line {
 public:
  // Builds the line from the bottom up: socket or port, channel, transport, then the knock, its
  // answer and SyncInit. The first step that fails ends it with a reason in error, and what is
  // already open is left to the destructor.
  bool open(const conduitrun::Options& o, QString* error) {
    if (o.tcpPort != 0) {
      server_ = std::make_unique<QTcpServer>();
      if (!server_->listen(QHostAddress::LocalHost, o.tcpPort)) {
        *error = QStringLiteral("cannot listen on port %1: %2").arg(o.tcpPort).arg(server_->errorString());
        return false;
      }
      // Said only once the port listens, so a handheld started on seeing this line can connect.
      say(QStringLiteral("waiting on 127.0.0.1:%1").arg(o.tcpPort));
      if (!server_->waitForNewConnection(kWaitForHandheldMs)) {
        *error = QStringLiteral("no handheld connected to port %1").arg(o.tcpPort);
        return false;
      }
      socket_.reset(server_->nextPendingConnection());
      // Qt makes the server the socket's parent; without one, the unique_ptr is the socket's only
      // owner.
      socket_->setParent(nullptr);
      // Sends small packets at once instead of holding them back to be gathered.
      socket_->setSocketOption(QAbstractSocket::LowDelayOption, 1);
      channel_ = std::make_unique<wire::IODeviceChannel>(socket_.get());
    } else {
      port_ = std::make_unique<QSerialPort>(o.serialPath);
      port_->setBaudRate(115200);
      if (!port_->open(QIODevice::ReadWrite)) {
        *error = QStringLiteral("cannot open %1: %2").arg(o.serialPath, port_->errorString());
        return false;
      }
      channel_ = std::make_unique<wire::IODeviceChannel>(port_.get());
    }
    // A TCP connection opens with the network handshake (no password, this PC only).
    transport_.reset(socket_ ? commlayer::makeNetworkChannelTransport(channel_.get(), socket_->peerAddress())
                             : commlayer::makeChannelTransport(channel_.get()));
    transport_->OpenFirst();
    transport_->OpenSecond();
    QElapsedTimer waited;
    waited.start();
    // Asks every 5 ms until the transport reports the knock with 0.
    while (transport_->WakeUpTest() != 0) {
      if (waited.hasExpired(kWaitForHandheldMs)) {
        *error = QStringLiteral("the handheld did not knock");
        return false;
      }
      QThread::msleep(5);
    }
    if (transport_->Accept() != 0) {
      *error = QStringLiteral("the handheld's knock could not be answered: %1")
                   .arg(QString::fromUtf8(transport_->GetLastErrorString()));
      return false;
    }
    // SyncInit gets a plain pointer, so the transport has to live until SyncDeInit. main sees to
    // that by keeping its Line to the end.
    const int32_t init = SyncInit(transport_.get());
    if (init != 0) {
      *error = QStringLiteral("SyncInit failed with 0x%1").arg(uint32_t(init), 0, 16);
      return false;
    }
    return true;
  }

  // The transport was given a pointer to the channel, and the channel one to the socket or port,
  // so they are let go from the top down.
  ~Line() {
    if (transport_) transport_->Close();
    transport_.reset();
    channel_.reset();
  }

 private:
  // Declared from the bottom up, because members are destroyed in reverse. Only one of socket_ and
  // port_ is set, and open() picks the kind of transport by whether socket_ is.
  std::unique_ptr<QTcpServer> server_;
  std::unique_ptr<QTcpSocket> socket_;
  std::unique_ptr<QSerialPort> port_;
  std::unique_ptr<wire::Channel> channel_;
  std::unique_ptr<CTransportBase> transport_;
};

// The handheld's databases, card 0, RAM and ROM.
std::vector<SyncDbInfo> readDatabaseList() {
  std::vector<SyncDbInfo> all;
  for (uint8_t ram : {uint8_t(1), uint8_t(0)}) {
    std::vector<SyncDbInfo> list(512);
    // Goes in as the room in the list and comes back as the number of databases.
    uint16_t count = static_cast<uint16_t>(list.size());
    // A list that cannot be read is skipped, so the result may hold the other one alone or be
    // empty.
    if (SyncReadDbList(0, 0, ram, list.data(), &count) != 0) continue;
    // The limit keeps a larger count from adding blank entries: 3 shortens the list to 3, while
    // 600 leaves it at 512.
    list.resize(std::min<size_t>(count, list.size()));
    all.insert(all.end(), list.begin(), list.end());
  }
  return all;
}

// Cuts the text to N - 1 bytes and fills the rest with zeros, so the field always ends in a zero:
// of 40 bytes, a field of 32 keeps 31.
template <size_t N>
void copyText(char (&field)[N], const QByteArray& text) {
  std::memset(field, 0, N);
  std::memcpy(field, text.constData(), std::min<size_t>(N - 1, size_t(text.size())));
}

// Gives the conduit's own result, or -1 when the library does not load, its version is refused or
// it has no open function. props holds pointers into remote, list and databases, so these must
// outlive the call to open.
int32_t runConduit(const conduitrun::Options& o, const conduitrun::ConduitSpec& c,
                   const std::vector<SyncDbInfo>& databases) {
  // Root "/r", user "Pat" and folder "Memo" give "/r/Pat/Memo/"; the conduit gets the folder with
  // its closing slash.
  const QString folder = QDir(o.root).filePath(o.user + QLatin1Char('/') + c.folder) + QLatin1Char('/');
  platform::makePrivateFolder(folder);
  vexlink::SyncProperties props{};
  props.syncType = c.syncType;
  copyText(props.localFolder, QFile::encodeName(folder));
  copyText(props.localFile, QFile::encodeName(c.file));
  copyText(props.userName, o.user.toUtf8());
  props.creator = c.creator;
  props.databaseType = vexlink::kDatabaseTypeData;
  props.firstOperation = o.firstOperation;
  props.connection = o.tcpPort != 0 ? 0 : 1;
  std::vector<const SyncDbInfo*> list;
  const QByteArray remote = c.remote.toLatin1();
  if (!remote.isEmpty()) {
    props.remoteNames[0] = remote.constData();
    props.remoteCount = 1;
    for (const SyncDbInfo& info : databases) {
      if (strncmp(info.name, remote.constData(), sizeof info.name) == 0) list.push_back(&info);
    }
    // The name must fit exactly one database. With none, or with one in RAM and another in ROM,
    // the conduit gets a null list, while remoteCount stays 1.
    if (list.size() != 1) list.clear();
  } else {
    // Without a REMOTE the conduit gets every database, and remoteCount is their number.
    for (const SyncDbInfo& info : databases) list.push_back(&info);
    props.remoteCount = static_cast<int32_t>(list.size());
  }
  props.databaseList = list.empty() ? nullptr : list.data();

  platform::Library library;
  if (!library.load(c.library)) {
    complain(library.errorString());
    return -1;
  }
  auto version = library.function<vexlink::GetConduitVersionFn>(vexlink::kGetConduitVersionExport);
  // A library without the version function is put to the same test with 0xFFFFFFFF as its version.
  const uint32_t v = version ? version() : 0xFFFFFFFF;
  if (!vexlink::conduitVersionRuns(v)) {
    complain(QStringLiteral("%1: invalid conduit version 0x%2").arg(c.library).arg(v, 0, 16));
    return -1;
  }
  auto open = library.function<vexlink::OpenConduitFn>(vexlink::kOpenConduitExport);
  if (!open) {
    complain(library.errorString());
    return -1;
  }
  const int32_t result = open(progress, &props);
  // The function pointers lead into the library, so nothing may be called through them after this.
  library.unload();
  return result;
}

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  conduitrun::Options options;
  QString error;
  if (!conduitrun::parse(app.arguments().mid(1), &options, &error)) {
    complain(error);
    fputs(conduitrun::kUsage, stderr);
    return 2;
  }
  Line line;
  if (!line.open(options, &error)) {
    complain(error);
    return 1;
  }
  LogOpenSession();
  const QString userFolder = QDir(options.root).filePath(options.user);
  // The log file lies in this folder, so the folder is made first.
  platform::makePrivateFolder(userFolder);
  LogSetFile(QDir(userFolder).filePath(synclog::logFileName()));
  LogWriteEntry("Vexlink operation started", synclog::kPlain, 1);
  // Read once, before the first conduit: a database that one conduit creates is not in the list
  // the next one gets.
  const std::vector<SyncDbInfo> databases = readDatabaseList();
  bool allGood = true;
  // Set by a result with bit 28, but not by -1, which has all its bits set: a library that does
  // not load must not stop the conduits after it.
  bool lineGone = false;
  for (const conduitrun::ConduitSpec& c : options.conduits) {
    // Once the line is gone the remaining conduits are not started, but each still gets its RESULT
    // line, with -1.
    const int32_t result = lineGone ? -1 : runConduit(options, c, databases);
    say(QStringLiteral("RESULT %1 %2").arg(c.library).arg(result));
    allGood = allGood && result == 0;
    // A communication error with bit 28 ends the operation.
    if (result != -1 && (result & 0x10000000) != 0) lineGone = true;
  }
  LogWriteEntry(allGood ? "Vexlink operation complete" : "Vexlink operation incomplete", synclog::kPlain, 1);
  // Told of success or failure while the line is still open; the Line closes only when main
  // returns.
  SyncEndOfSync(allGood ? 0 : 1);
  LogCloseSession();
  SyncDeInit(0);
  return allGood ? 0 : 1;
}

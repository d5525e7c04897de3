#include "platform/ipc.h"

#include <gtest/gtest.h>

#include <unistd.h>
#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <algorithm>

#include "ipc_peer.h"
#include "testsupport/testenv.h"

namespace {

using platform::LPARAM;
using platform::LRESULT;
using platform::WPARAM;

QString helperPath() { return QCoreApplication::applicationDirPath() + "/ipc_peer_helper"; }

// A peer program; stopped (killed) when the test ends.
class Peer {
 public:
  ~Peer() {
    if (process.state() != QProcess::NotRunning) {
      process.kill();
      process.waitForFinished(5000);
    }
  }
  // Starts the helper and gives its first line.
  QByteArray start(const QStringList& args) {
    process.start(helperPath(), args);
    if (!process.waitForStarted(10000)) return "not started";
    return nextLine();
  }
  QByteArray nextLine(int ms = 10000) {
    QDeadlineTimer deadline(ms);
    while (!process.canReadLine()) {
      if (deadline.hasExpired() || !process.waitForReadyRead(int(deadline.remainingTime()))) break;
    }
    return process.readLine().trimmed();
  }
  QProcess process;
};

// Waits for a program to end while this program's event loop keeps running, so that
// its own endpoint can answer the program.
bool finishServing(QProcess& process, int ms = 10000) {
  QDeadlineTimer deadline(ms);
  while (process.state() != QProcess::NotRunning && !deadline.hasExpired()) {
    QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    process.waitForFinished(5);
  }
  return process.state() == QProcess::NotRunning;
}

TEST(Ipc, RoundTripWithAnotherProgram) {
  testsupport::TestEnvironment env;
  Peer peer;
  ASSERT_EQ(peer.start({"serve", "Albatross", "Vexlink Manager"}), "ready");

  const platform::RemoteWindow byClass = platform::FindWindow("Albatross");
  ASSERT_FALSE(byClass.isNull());
  EXPECT_TRUE(byClass.socketPath().startsWith(env.runtimeDir() + "/"));
  EXPECT_FALSE(platform::FindWindow({}, "Vexlink Manager").isNull());
  EXPECT_TRUE(platform::FindWindow("Vexlink Manager").isNull());  // a title is not a class

  EXPECT_EQ(platform::SendMessage(byClass, ipcpeer::kPresence, 0, 0), LRESULT(0xBEC5));
  EXPECT_EQ(platform::SendMessage(byClass, ipcpeer::kPresence, 2, 0), LRESULT(-1));
  // Full-width numbers cross unchanged.
  EXPECT_EQ(platform::SendMessage(byClass, ipcpeer::kEcho, WPARAM(0x100000000ull), LPARAM(-5)),
            LRESULT(0x100000000ll - 5));

  // A posted message is delivered without an answer.
  EXPECT_TRUE(platform::PostMessage(byClass, ipcpeer::kRecord, 6, 1001));
  EXPECT_EQ(peer.nextLine(), "posted 6 1001");

  // The hand-over copies the text, bytes as they are.
  const QByteArray text = QString::fromUtf8("/u \"Anne Müller\" a b.prc").toUtf8() + '\0';
  EXPECT_EQ(platform::SendCopyData(byClass, 0, text), LRESULT(0));
  EXPECT_EQ(peer.nextLine(), "copydata 0 " + text.toHex());
  EXPECT_EQ(platform::SendCopyData(byClass, 3, QByteArray(1, '\0')), LRESULT(1));
  EXPECT_EQ(peer.nextLine(), "copydata 3 00");

  // A message number the window does not take from outside is refused, not delivered.
  QString error;
  EXPECT_FALSE(platform::SendMessage(byClass, ipcpeer::kNotAccepted, 0, 0, 2000, &error));
  EXPECT_TRUE(error.contains("does not accept")) << error.toStdString();
  EXPECT_TRUE(platform::SendMessage(byClass, ipcpeer::kEcho, 1, 1) == LRESULT(2));  // still serving

  EXPECT_EQ(platform::SendMessage(byClass, ipcpeer::kQuit, 0, 0), LRESULT(0));
  ASSERT_TRUE(peer.process.waitForFinished(10000));
  EXPECT_EQ(peer.process.exitCode(), 0);
  // A program that ended normally leaves no name behind.
  EXPECT_TRUE(platform::FindWindow("Albatross").isNull());
  EXPECT_FALSE(QFile::exists(byClass.socketPath()));
}

TEST(Ipc, HungProgramTimesOutAndPostDoesNotWait) {
  testsupport::TestEnvironment env;
  Peer peer;
  ASSERT_EQ(peer.start({"hang", "Gull RX-7"}), "ready");
  const platform::RemoteWindow window = platform::FindWindow("Gull RX-7");
  ASSERT_FALSE(window.isNull());  // a hung window is still found, as it is still there

  QString error;
  QElapsedTimer clock;
  clock.start();
  EXPECT_FALSE(platform::SendMessage(window, ipcpeer::kPresence, 0, 0, 300, &error));
  EXPECT_LT(clock.elapsed(), 5000);  // gave up instead of waiting for the hung program
  EXPECT_TRUE(error.contains("did not answer")) << error.toStdString();

  EXPECT_TRUE(platform::PostMessage(window, ipcpeer::kRecord, 1, 2));

  // Once the program is gone, sending fails cleanly as well.
  peer.process.kill();
  ASSERT_TRUE(peer.process.waitForFinished(10000));
  EXPECT_FALSE(platform::SendMessage(window, ipcpeer::kPresence, 0, 0, 1000, &error));
  EXPECT_FALSE(platform::PostMessage(window, ipcpeer::kRecord, 1, 2));
}

TEST(Ipc, SlowAnswerTimesOutAndTheProgramGoesOnServing) {
  testsupport::TestEnvironment env;
  Peer peer;
  ASSERT_EQ(peer.start({"serve", "Slow"}), "ready");
  const auto window = platform::FindWindow("Slow");
  EXPECT_FALSE(platform::SendMessage(window, ipcpeer::kSlow, 1500, 0, 200));
  // Its late answer goes to a closed connection; the next message is answered.
  EXPECT_EQ(platform::SendMessage(window, ipcpeer::kSlow, 0, 0, 5000), LRESULT(7));
}

TEST(Ipc, MissingProgramAndLeftOverName) {
  testsupport::TestEnvironment env;
  EXPECT_TRUE(platform::FindWindow("NoSuchWindowClass").isNull());
  EXPECT_TRUE(platform::FindWindow({}, {}).isNull());
  QString error;
  EXPECT_FALSE(platform::SendMessage(platform::RemoteWindow(), ipcpeer::kPresence, 0, 0, 1000, &error));
  EXPECT_FALSE(error.isEmpty());
  EXPECT_FALSE(platform::PostMessage(platform::RemoteWindow(), ipcpeer::kRecord, 0, 0));

  // A program that died leaves its socket file; it is not found, and the name can be
  // taken again.
  Peer dead;
  ASSERT_EQ(dead.start({"serve", "Gull RX-7"}), "ready");
  const QString path = platform::FindWindow("Gull RX-7").socketPath();
  dead.process.kill();
  ASSERT_TRUE(dead.process.waitForFinished(10000));
  ASSERT_TRUE(QFile::exists(path));
  EXPECT_TRUE(platform::FindWindow("Gull RX-7").isNull());

  Peer next;
  ASSERT_EQ(next.start({"serve", "Gull RX-7"}), "ready");
  EXPECT_EQ(platform::SendMessage(platform::FindWindow("Gull RX-7"), ipcpeer::kPresence, 0, 0),
            LRESULT(0xBEC5));
}

class Recorder : public platform::MessageTarget {
 public:
  LRESULT OnMessage(uint32_t msg, WPARAM w, LPARAM l) override {
    received.push_back({msg, w, l});
    return msg == 0xBEC4 && w == 0 ? LRESULT(0xBEC4) : LRESULT(w) * 10;
  }
  struct Item {
    uint32_t msg;
    WPARAM w;
    LPARAM l;
  };
  std::vector<Item> received;
};

TEST(Ipc, ThisProgramAnswersAnotherOneAndKeepsItsName) {
  testsupport::TestEnvironment env;
  Recorder recorder;
  platform::WindowEndpoint endpoint(&recorder, {0xBEC4});
  ASSERT_TRUE(endpoint.listen("Gull RX-7")) << endpoint.errorString().toStdString();
  EXPECT_TRUE(endpoint.isListening());

  // A second program cannot take the name while this one holds it ...
  Peer rival;
  EXPECT_TRUE(rival.start({"serve", "Gull RX-7"}).startsWith("refused"));
  // ... nor can a second endpoint here.
  platform::MessageTarget other;
  platform::WindowEndpoint second(&other, {0xBEC4});
  EXPECT_FALSE(second.listen("Gull RX-7"));
  EXPECT_FALSE(second.errorString().isEmpty());

  Peer sender;
  sender.process.start(helperPath(), {"send", "Gull RX-7", "0xBEC4", "5", "77"});
  ASSERT_TRUE(finishServing(sender.process));
  EXPECT_EQ(sender.process.readAll().trimmed(), "answer 50");
  ASSERT_EQ(recorder.received.size(), 1u);
  EXPECT_EQ(recorder.received[0].msg, 0xBEC4u);
  EXPECT_EQ(recorder.received[0].l, 77);

  // Message numbers outside the accepted set never reach the target.
  sender.process.start(helperPath(), {"send", "Gull RX-7", "0xBEC2", "0", "4096"});
  ASSERT_TRUE(finishServing(sender.process));
  EXPECT_TRUE(sender.process.readAll().startsWith("none"));
  EXPECT_EQ(recorder.received.size(), 1u);

  endpoint.close();
  EXPECT_FALSE(endpoint.isListening());
  EXPECT_TRUE(platform::FindWindow("Gull RX-7").isNull());
}

// A handler that runs an event loop of its own (a modal dialog) still receives the
// messages other programs send meanwhile, and each sender gets its own answer.
TEST(Ipc, MessagesArriveWhileAHandlerRunsItsOwnEventLoop) {
  testsupport::TestEnvironment env;
  struct Modal : platform::MessageTarget {
    LRESULT OnMessage(uint32_t msg, WPARAM w, LPARAM) override {
      order.push_back(int(w));
      if (w == 1) {
        second.process.start(helperPath(), {"send", "Gull RX-7", "0xBEC4", "2", "0"});
        QDeadlineTimer deadline(10000);
        while (order.size() < 2 && !deadline.hasExpired())
          QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
      }
      return LRESULT(msg == 0xBEC4 ? w * 100 : 0);
    }
    std::vector<int> order;
    Peer second;
  } modal;
  platform::WindowEndpoint endpoint(&modal, {0xBEC4});
  ASSERT_TRUE(endpoint.listen("Gull RX-7")) << endpoint.errorString().toStdString();

  Peer first;
  first.process.start(helperPath(), {"send", "Gull RX-7", "0xBEC4", "1", "0"});
  ASSERT_TRUE(finishServing(first.process));
  ASSERT_TRUE(finishServing(modal.second.process));
  EXPECT_EQ(modal.order, (std::vector<int>{1, 2}));
  EXPECT_EQ(first.process.readAll().trimmed(), "answer 100");
  EXPECT_EQ(modal.second.process.readAll().trimmed(), "answer 200");
}

TEST(Ipc, OtherUsersCannotReachTheWindow) {
  if (::geteuid() != 0) GTEST_SKIP() << "needs root to run a program as another user";
  testsupport::TestEnvironment env;
  Recorder recorder;
  platform::WindowEndpoint endpoint(&recorder, {0xBEC4});
  ASSERT_TRUE(endpoint.listen("Gull RX-7"));
  Peer stranger;
  EXPECT_EQ(stranger.start({"find-as-other-user", "Gull RX-7"}), "not found");

  // A runtime folder that belongs to someone else is not trusted at all.
  endpoint.close();
  ASSERT_EQ(::chown(QFile::encodeName(env.runtimeDir()).constData(), 65534, 65534), 0);
  EXPECT_FALSE(endpoint.listen("Gull RX-7"));
  EXPECT_TRUE(endpoint.errorString().contains("another user")) << endpoint.errorString().toStdString();
  EXPECT_TRUE(platform::FindWindow("Gull RX-7").isNull());
}

TEST(Ipc, AMessageThatCarriesAPointerCannotBeAcceptedFromOutside) {
  testsupport::TestEnvironment env;
  // The suite's private block: which messages hand over an address.
  const std::vector<uint32_t> pointers = {0xBEBE, 0xBEC0, 0xBEC1, 0xBEC2, 0xBEC3, 0xBEC8,
                                          0xBEC9, 0xBECA, 0x83F2, 0x83F4, 0x83F6};
  for (uint32_t msg = 0xBEBE; msg <= 0xBECA; ++msg) {
    const bool carries = std::find(pointers.begin(), pointers.end(), msg) != pointers.end();
    EXPECT_EQ(platform::messageCarriesPointer(msg), carries) << std::hex << msg;
  }
  for (uint32_t msg : {0x83F1u, 0x83F2u, 0x83F3u, 0x83F4u, 0x83F5u, 0x83F6u})
    EXPECT_EQ(platform::messageCarriesPointer(msg), msg % 2 == 0) << std::hex << msg;

  Recorder recorder;
  for (uint32_t msg : pointers) {
    platform::WindowEndpoint endpoint(&recorder, {0xBEC4, msg});
    EXPECT_FALSE(endpoint.listen("Gull RX-7")) << std::hex << msg;
    EXPECT_FALSE(endpoint.isListening());
    EXPECT_TRUE(endpoint.errorString().contains(QString::number(msg, 16).toUpper()))
        << endpoint.errorString().toStdString();
    EXPECT_TRUE(platform::FindWindow("Gull RX-7").isNull());
  }
  // The messages between programs stay acceptable.
  platform::WindowEndpoint endpoint(&recorder, {0xBEC4, 0xBEC5, 0xBEC7, platform::WM_COPYDATA});
  EXPECT_TRUE(endpoint.listen("Gull RX-7")) << endpoint.errorString().toStdString();
}

}  // namespace

TEST(Ipc, APreparedPostReachesAWindowThatCameLater) {
  testsupport::TestEnvironment env;
  platform::PreparedPost crash;
  ASSERT_TRUE(crash.prepare("Gull RX-7", 0xBEC4, 3, 0));
  EXPECT_FALSE(crash.post()) << "nobody listens yet";
  Recorder recorder;
  platform::WindowEndpoint endpoint(&recorder, {0xBEC4});
  ASSERT_TRUE(endpoint.listen("Gull RX-7"));
  ASSERT_TRUE(crash.post());
  QDeadlineTimer deadline(10000);
  while (recorder.received.empty() && !deadline.hasExpired())
    QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
  ASSERT_EQ(recorder.received.size(), 1u);
  EXPECT_EQ(recorder.received[0].msg, 0xBEC4u);
  EXPECT_EQ(recorder.received[0].w, 3u);
  EXPECT_EQ(recorder.received[0].l, 0);
  platform::PreparedPost unnamed;
  EXPECT_FALSE(unnamed.prepare("", 0xBEC4, 3, 0));
  EXPECT_FALSE(unnamed.post());
}

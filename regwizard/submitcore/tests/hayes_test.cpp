// The Hayes modem layer against a modem played in the test, on a clock that moves only
// when something waits on it: commands, synchronising, resetting, dialling, hanging up,
// waiting for a call, the carrier, and the port's status and configuration.
#include <gtest/gtest.h>

#include <algorithm>
#include <deque>
#include <functional>

#include <regwizard/data/clock.h>
#include <regwizard/enginecore/sinks.h>
#include <regwizard/submitcore/hayes.h>
#include <regwizard/submitcore/hayesdevice.h>
#include <wire/channel.h>

namespace regwizard::submit {
namespace {

// A modem at the other end of a line: what the device writes is cut into commands (at
// each carriage return, and "+++" on its own), and `answer` says what the modem sends
// back for each; an empty chunk of `incoming` is a read that finds nothing.
class PlayedModem : public wire::Channel {
 public:
  std::function<QByteArray(const QByteArray& command)> answer;
  std::vector<QByteArray> commands;
  std::deque<QByteArray> incoming;
  bool gone = false;

  bool write(const char* data, qsizetype size) override {
    if (gone) return false;
    pending_.append(data, size);
    for (;;) {
      QByteArray command;
      if (pending_.startsWith("+++")) {
        command = "+++";
        pending_.remove(0, 3);
      } else if (const qsizetype cr = pending_.indexOf('\r'); cr >= 0) {
        command = pending_.left(cr);
        pending_.remove(0, cr + 1);
      } else {
        return true;
      }
      commands.push_back(command);
      if (answer) {
        const QByteArray reply = answer(command);
        if (!reply.isEmpty()) incoming.push_back(reply);
      }
    }
  }
  qsizetype read(char* buffer, qsizetype max, int) override {
    if (gone) return -1;
    if (incoming.empty()) return 0;
    QByteArray& chunk = incoming.front();
    const qsizetype n = std::min(max, chunk.size());
    std::copy_n(chunk.constData(), n, buffer);
    chunk.remove(0, n);
    if (chunk.isEmpty()) incoming.pop_front();
    return n;
  }
  bool reliable() const override { return false; }
  void close() override { gone = true; }
  // The commands without the "ATE0Q0" in front.
  std::vector<QByteArray> bareCommands() const {
    std::vector<QByteArray> out;
    for (const QByteArray& c : commands) out.push_back(c.startsWith("ATE0Q0") ? c.mid(6) : c);
    return out;
  }

 private:
  QByteArray pending_;
};

class TextSink : public engine::Displayer {
 public:
  explicit TextSink(data::Clock& clock) : Displayer(clock) {}
  void clear() override {}
  QByteArray text;

 protected:
  void rawWrite(QByteArrayView bytes) override { text += bytes.toByteArray(); }
};

const QByteArray kOk = "\r\nOK\r\n";

class Hayes : public ::testing::Test {
 protected:
  void SetUp() override {
    context.clock = &clock;
    device.attach(&modem);
    device.setLogSink(&log);
    device.setStatusSink(&status);
  }
  data::ManualClock clock{1000};
  engine::CoreContext context;
  PlayedModem modem;
  HayesDevice device{context};
  TextSink log{clock};
  TextSink status{clock};
};

TEST_F(Hayes, CommandsAndAnswers) {
  EXPECT_EQ(device.commandText("H0"), "ATE0Q0H0\r");
  HayesSettings other;
  other.commandSet = "X";
  EXPECT_EQ(HayesDevice(context, other).commandText("H0"), "H0\r");
  // An answer's code, its text shown as status; nothing that matches is -1.
  modem.incoming = {"\r\nCONNECT 9600\r\n"};
  EXPECT_EQ(device.readAnswer(), hayes::code::kConnectAny);
  EXPECT_TRUE(status.text.contains("CONNECT")) << status.text.toStdString();
  modem.incoming = {"garbage"};
  EXPECT_EQ(device.readAnswer(), -1);
  EXPECT_EQ(device.readAnswer(), -1) << "a silent line";
}

// The speeds are tried in turn (the preferred one first), three rounds, escaping first
// from the third round on.
TEST_F(Hayes, SynchronisingTriesEachSpeedAndEscapesFromTheThirdRound) {
  int tries = 0;
  modem.answer = [&](const QByteArray& command) { return command.endsWith("E0") && ++tries == 4 ? kOk : ""; };
  ASSERT_TRUE(device.synchronise());
  EXPECT_TRUE(device.synchronised());
  // Preferred 1, then 4, 3 and 1: the modem answered the fourth.
  QByteArrayList speeds;
  for (const QByteArray& line : log.text.split('\n'))
    if (line.startsWith("Set Baud to ")) speeds << line.mid(12).trimmed();
  EXPECT_EQ(speeds, (QByteArrayList{"1", "4", "3", "1"})) << log.text.toStdString();
  EXPECT_TRUE(log.text.contains("Synchronised at speed 1"));

  // A modem that never answers: 3 rounds of 6 tries, the third round escaping each time.
  modem.answer = nullptr;
  modem.commands.clear();
  EXPECT_FALSE(device.synchronise());
  EXPECT_FALSE(device.synchronised());
  const std::vector<QByteArray> sent = modem.bareCommands();
  EXPECT_EQ(std::count(sent.begin(), sent.end(), QByteArray("E0")), 18);
  EXPECT_EQ(std::count(sent.begin(), sent.end(), QByteArray("+++")), 12);
  EXPECT_EQ(std::count(sent.begin(), sent.end(), QByteArray("H0")), 6);
  EXPECT_EQ(sent.front(), "E0") << "no escape in the first round";
}

TEST_F(Hayes, ResetSynchronisesSendsZAndSynchronisesAgain) {
  modem.answer = [](const QByteArray& command) { return command.startsWith("AT") ? kOk : ""; };
  ASSERT_TRUE(device.reset());
  EXPECT_EQ(modem.bareCommands(), (std::vector<QByteArray>{"E0", "Z", "E0"}));
  EXPECT_TRUE(log.text.contains("Resetting Modem"));
  EXPECT_TRUE(log.text.contains("OK after reset"));
}

TEST_F(Hayes, DiallingEndsAtAConnectOrAFailureCode) {
  const struct {
    QByteArray reply;
    int state;
  } cases[] = {{"\r\nCONNECT 2400\r\n", hayes::code::kConnect2400},
               {"\r\nCONNECT\r\n", hayes::code::kConnect},
               {"\r\nBUSY\r\n", 0},
               {"\r\nNO DIALTONE\r\n", 0},
               {"\r\nNO ANSWER\r\n", 0},
               {"\r\nNO CARRIER\r\n", 0}};
  for (const auto& c : cases) {
    modem.commands.clear();
    modem.answer = [&](const QByteArray& command) { return command.contains("DT") ? c.reply : ""; };
    EXPECT_EQ(device.dial("5550147"), c.state) << c.reply.toStdString();
    EXPECT_EQ(device.connectionState(), c.state);
    EXPECT_EQ(modem.bareCommands().front(), "DT5550147");
  }
  // Pulse dialling.
  modem.answer = nullptr;
  HayesSettings pulse;
  pulse.toneDialling = false;
  HayesDevice pulseDevice(context, pulse);
  pulseDevice.attach(&modem);
  modem.commands.clear();
  pulseDevice.dial("12");
  EXPECT_EQ(modem.bareCommands().front(), "DP12");
}

TEST_F(Hayes, ADialStopsAfter401AnswersOrWhenItsWatchSaysSoAndHangsUp) {
  int answers = 0;
  EXPECT_EQ(device.dial("5550147",
                        [&](int code) {
                          EXPECT_EQ(code, -1);
                          ++answers;
                          return true;
                        }),
            0);
  EXPECT_EQ(answers, HayesDevice::kMaxDialAnswers);
  // A watch that stops at the ring-back: the modem is told to hang up.
  modem.commands.clear();
  modem.answer = [](const QByteArray& command) {
    return command.contains("DT") ? QByteArray("\r\nRRING\r\n") : command.endsWith("H") ? kOk : QByteArray();
  };
  EXPECT_EQ(device.dial("5550147", [](int code) { return code != hayes::code::kRRing; }), 0);
  EXPECT_EQ(modem.bareCommands(), (std::vector<QByteArray>{"DT5550147", "H"}));
}

// A modem still in its call hears "H" as data: after answering once, the device gets its
// attention and tries again until it answers.
TEST_F(Hayes, HangingUpEscapesUntilTheModemAnswers) {
  bool commandMode = true;
  modem.answer = [&](const QByteArray& command) -> QByteArray {
    if (command == "+++") {
      commandMode = true;
      return kOk;
    }
    if (!commandMode) return {};
    if (command.contains("DT")) {
      commandMode = false;
      return "\r\nCONNECT\r\n";
    }
    return kOk;
  };
  ASSERT_TRUE(device.synchronise());
  ASSERT_EQ(device.dial("5550147"), hayes::code::kConnect);
  modem.commands.clear();
  device.hangUp();
  EXPECT_EQ(device.connectionState(), 0);
  const std::vector<QByteArray> sent = modem.bareCommands();
  ASSERT_GE(sent.size(), 4u);
  EXPECT_EQ(sent.front(), "H");
  EXPECT_EQ(sent[1], "+++");
  EXPECT_EQ(sent.back(), "H");
  EXPECT_TRUE(log.text.contains("Hanging Up"));
  // A modem that was never synchronised is not pressed further.
  HayesDevice fresh(context);
  fresh.attach(&modem);
  modem.commands.clear();
  modem.answer = nullptr;
  fresh.hangUp();
  EXPECT_EQ(modem.bareCommands(), (std::vector<QByteArray>{"H"}));
}

TEST_F(Hayes, WaitingForACallShowsTheRingsAndAnswersIt) {
  // Two silent looks, a ring, silence long enough to end that answer, the connect.
  modem.incoming = {QByteArray(), QByteArray(), "\r\nRING\r\n"};
  for (int i = 0; i < 5; ++i) modem.incoming.push_back(QByteArray());
  modem.incoming.push_back("\r\nCONNECT 1200\r\n");
  const qint64 before = clock.sleptMs();
  ASSERT_TRUE(device.waitForCall());
  EXPECT_EQ(device.connectionState(), hayes::code::kConnect1200);
  EXPECT_TRUE(status.text.contains("RING")) << status.text.toStdString();
  EXPECT_GE(clock.sleptMs() - before, 2000) << "a second between looks";
  EXPECT_TRUE(log.text.contains("Waiting for Call"));
  // Nobody calls: it gives up after 31 looks.
  device.hangUp();
  modem.incoming.clear();
  const qint64 silent = clock.sleptMs();
  EXPECT_FALSE(device.waitForCall());
  EXPECT_GE(clock.sleptMs() - silent, 31000);
  EXPECT_LT(clock.sleptMs() - silent, 33000);
  // A call that fails while it is answered.
  modem.incoming = {"\r\nNO CARRIER\r\n"};
  EXPECT_FALSE(device.waitForCall());
  EXPECT_EQ(device.connectionState(), 0);
}

// Once connected, the modem's NO CARRIER (even split across reads) ends the line at once;
// before that it is only an answer.
TEST_F(Hayes, TheCarrierIsWatchedWhileConnected) {
  char buffer[64];
  modem.incoming = {"\r\nNO CARRIER\r\n"};
  EXPECT_EQ(device.readAnswer(), hayes::code::kNoCarrier);
  EXPECT_TRUE(device.connected());

  modem.answer = [](const QByteArray& command) {
    return command.contains("DT") ? QByteArray("\r\nCONNECT\r\n") : QByteArray();
  };
  ASSERT_EQ(device.dial("5550147"), hayes::code::kConnect);
  modem.incoming = {QByteArray("\x01\x00\x00\x00\r\nNO CAR", 12), "RIER\r\n"};
  EXPECT_EQ(device.readSome(buffer, 6, 1), 6);
  EXPECT_EQ(device.readSome(buffer, 64, 1), 6) << "so far, data like any other";
  EXPECT_EQ(device.readSome(buffer, 64, 1), commResult::kFailed);
  EXPECT_FALSE(device.connected());
  EXPECT_TRUE(device.cancelled());
  EXPECT_TRUE(log.text.contains("The carrier was lost")) << log.text.toStdString();
}

TEST_F(Hayes, PortStatusAndConfiguration) {
  // A line without a serial port under it has no signals to show.
  device.showPortStatus(&status);
  EXPECT_TRUE(status.text.contains("CTS 0  DSR 0   Ring 0   RcvLine 0")) << status.text.toStdString();
  EXPECT_TRUE(status.text.contains("Baud  0 "));
  EXPECT_TRUE(status.text.contains("XOnOff Out 0  XonOff In 0   RTS 0"));
  EXPECT_EQ(device.configure(), 0);
  // Without a line: -1, said on the status line when verbose.
  device.attach(nullptr);
  device.setVerbose(true);
  status.text.clear();
  EXPECT_EQ(device.configure(), commResult::kFailed);
  EXPECT_TRUE(status.text.contains("no line")) << status.text.toStdString();
}

}  // namespace
}  // namespace regwizard::submit

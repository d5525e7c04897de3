// The exchange on a scripted device and the devices' timed reads, on a clock that moves
// only when something waits on it.
#include <gtest/gtest.h>

#include <deque>
#include <functional>

#include <regwizard/data/clock.h>
#include <regwizard/enginecore/sinks.h>
#include <regwizard/submitcore/commdevice.h>
#include <regwizard/submitcore/exchanger.h>
#include <regwizard/submitcore/hayes.h>
#include <regwizard/submitcore/packet.h>

namespace regwizard::submit {
namespace {

// Each raw read takes the next chunk of the script (an empty chunk is a read that finds
// nothing; an empty script reads nothing); every write is kept, and a reply may be
// queued for it.
class ScriptedDevice : public CommDevice {
 public:
  explicit ScriptedDevice(engine::CoreContext& context) : CommDevice(context) {}
  bool open() override { return true; }
  void close() override {}
  bool connected() const override { return true; }

  std::deque<QByteArray> incoming;
  std::vector<QByteArray> written;
  std::function<void(const QByteArray&)> onWrite;
  int reads = 0;

 protected:
  int rawWrite(QByteArrayView bytes, bool secret) override {
    // Tests see a secret only as asterisks here, while onWrite below is given the real bytes.
    written.push_back(secret ? QByteArray(bytes.size(), '*') : bytes.toByteArray());
    dumpSent(bytes, secret);
    // Runs before the write returns, so a reply it queues is there for the very next read.
    if (onWrite) onWrite(bytes.toByteArray());
    return 0;
  }
  int rawRead(char* buffer, qsizetype count, qsizetype& got) override {
    ++reads;
    got = 0;
    if (incoming.empty()) return 0;
    QByteArray& chunk = incoming.front();
    // A chunk longer than the buffer stays at the front with its remainder, so one chunk can serve
    // several reads.
    got = std::min(count, chunk.size());
    std::copy_n(chunk.constData(), got, buffer);
    dumpReceived(QByteArrayView(buffer, got));
    chunk.remove(0, got);
    if (chunk.isEmpty() || got == 0) incoming.pop_front();
    return 0;
  }
};

// A new Packet each time gives the same sequence number and so the same bytes, which lets
// writesOf() find the exchanger's acknowledgements by plain comparison.
QByteArray control(char type) {
  Packet packet(type);
  packet.finish();
  return packet.bytes().toByteArray();
}

// As with control(), equal payloads give equal packets, and different payloads differ in body,
// length or checksum but not in sequence number.
QByteArray dataPacket(const QByteArray& payload) {
  Packet packet;
  packet.append(payload);
  packet.finish();
  return packet.bytes().toByteArray();
}

// Everything a sink is given, as text.
class TextSink : public engine::Displayer {
 public:
  explicit TextSink(data::Clock& clock) : Displayer(clock) {}
  void clear() override {}
  QByteArray text;

 protected:
  void rawWrite(QByteArrayView bytes) override { text += bytes.toByteArray(); }
};

class Exchange : public ::testing::Test {
 protected:
  // The device already holds a reference to the context by now, so the clock has to be set before
  // a test makes it wait.
  void SetUp() override { context.clock = &clock; }
  int writesOf(const QByteArray& bytes) const {
    return int(std::count(device.written.begin(), device.written.end(), bytes));
  }
  // The order of these members matters: the device is built on the context and the exchanger on
  // the device.
  data::ManualClock clock{1000};
  engine::CoreContext context;
  ScriptedDevice device{context};
  // False makes this side the one that waits in start(); the initiator is built with true.
  PacketExchanger exchanger{device, false};
};

TEST_F(Exchange, ANegativeReplyCausesOneResend) {
  const QByteArray packet = dataPacket("TYPE:Register");
  std::deque<QByteArray> replies{control('N'), control('Y')};
  device.onWrite = [&](const QByteArray& bytes) {
    // Only writes of the packet itself use up a reply; other writes the exchanger may make are
    // ignored.
    if (bytes == packet && !replies.empty()) {
      device.incoming.push_back(replies.front());
      replies.pop_front();
    }
  };
  Packet p;
  // Takes the finished bytes as they are, header and checksum included, so what the exchanger
  // writes can be compared with `packet`.
  p.setReceived(packet);
  EXPECT_EQ(exchanger.send(p), 'Y');
  EXPECT_EQ(writesOf(packet), 2);
}

TEST_F(Exchange, AWrongLengthReplyCountsAsNegative) {
  const QByteArray packet = dataPacket("x");
  int writes = 0;
  device.onWrite = [&](const QByteArray& bytes) {
    if (bytes != packet) return;
    // The first reply is a well-formed packet of 8 + 3 + 2 = 13 bytes where an acknowledgement has
    // 10. It must lead to a second write just as 'N' does.
    device.incoming.push_back(++writes == 1 ? dataPacket("abc") : control('Y'));
  };
  Packet p;
  p.setReceived(packet);
  EXPECT_EQ(exchanger.send(p), 'Y');
  EXPECT_EQ(writes, 2);
}

TEST_F(Exchange, ASilentPeerEndsTheSendAfterSixWaitsForItsReply) {
  Packet p;
  p.setReceived(dataPacket("x"));
  EXPECT_THROW(exchanger.send(p), CommFailure);
  // Silence only prolongs the wait; unlike a refusal, it does not cause the packet to be sent
  // again.
  EXPECT_EQ(writesOf(dataPacket("x")), 1);
  EXPECT_GE(clock.sleptMs(), 6 * 10000) << "six waits of ten seconds for a reply";
}

TEST_F(Exchange, TheSixthWriteOfARefusedPacketEndsTheSend) {
  const QByteArray packet = dataPacket("x");
  device.onWrite = [&](const QByteArray& bytes) {
    if (bytes == packet) device.incoming.push_back(control('N'));
  };
  Packet p;
  p.setReceived(packet);
  EXPECT_THROW(exchanger.send(p), CommFailure);
  // The count includes the first write, so a packet refused each time is repeated five times.
  EXPECT_EQ(writesOf(packet), 6);
}

TEST_F(Exchange, ReceivingFromASilentPeerGivesUpAfterSixWaits) {
  Packet p;
  EXPECT_THROW(exchanger.receive(p, true, true, 0), CommFailure);
  EXPECT_EQ(writesOf(control('N')), 6) << "each silence is answered with a negative acknowledgement";
  EXPECT_GE(clock.sleptMs(), 6 * 10000);
}

TEST_F(Exchange, ARepeatedPacketIsAcknowledgedTwiceAndHandedOnce) {
  const QByteArray first = dataPacket("SETF");
  const QByteArray second = dataPacket("HIDF");
  // The first receive takes one packet. The second finds the repeat, acknowledges and drops it,
  // then goes on to `second`, which makes three acknowledgements for two packets handed over. Both
  // packets carry the same sequence number, so that number alone cannot mark a repeat.
  device.incoming = {first, first, second};
  Packet p;
  exchanger.receive(p, true, true, 0);
  EXPECT_EQ(p.bytes(), first);
  exchanger.receive(p, true, true, 0);
  EXPECT_EQ(p.bytes(), second);
  EXPECT_EQ(writesOf(control('Y')), 3);
}

TEST_F(Exchange, BadPacketsAreRejectedAndNothingStaleIsAccepted) {
  QByteArray damaged = dataPacket("LNAM:Smith");
  // Offset 10 is the third byte of the body, after the eight header bytes. The length still fits,
  // so only the checksum can reveal the damage.
  damaged[10] = 'X';
  QByteArray huge = dataPacket("x");
  // Offset 2 is the highest byte of the big-endian length, which becomes 0x7F000003.
  huge[2] = char(0x7F);  // a length field of about two gigabytes
  const QByteArray good = dataPacket("LNAM:Smith");
  // A short body: the packet's bytes did not all come, then silence (an empty chunk is a
  // read that finds nothing, which also ends each flush).
  device.incoming = {damaged, QByteArray(), huge.left(6), QByteArray(), good.left(12)};
  // Enough empty reads to outlast the wait for the missing bytes, so the good packet is not taken
  // for the rest of the short one.
  for (int i = 0; i < 41; ++i) device.incoming.push_back(QByteArray());
  device.incoming.push_back(good);
  Packet p;
  exchanger.receive(p, true, true, 0);
  // Getting the good packet whole shows that no leftover of the three bad ones was put in front of
  // it.
  EXPECT_EQ(p.bytes(), good);
  EXPECT_EQ(writesOf(control('N')), 3) << "damaged, too long, short";
  EXPECT_EQ(writesOf(control('Y')), 1);
}

TEST_F(Exchange, CancelEndsTheExchange) {
  device.setCancelled(true);
  Packet p;
  EXPECT_THROW(exchanger.receive(p, true, true, 0), CommFailure);
  EXPECT_EQ(device.written.size(), 1u) << "one negative acknowledgement, then the end";
}

TEST_F(Exchange, StartWaitsForTheInitiatorsNegativeAcknowledgement) {
  device.incoming = {control('Y'), control('N')};
  EXPECT_NO_THROW(exchanger.start());
  // The three 'Y' packets use up the tries, so start() throws although an 'N' is waiting behind
  // them.
  device.incoming = {control('Y'), control('Y'), control('Y'), control('N')};
  EXPECT_THROW(exchanger.start(), CommFailure);
  PacketExchanger initiator(device, true);
  device.written.clear();
  // The initiator sends the negative acknowledgement that the other side waits for, and nothing
  // else.
  initiator.start();
  EXPECT_EQ(device.written, std::vector<QByteArray>{control('N')});
}

TEST_F(Exchange, DeviceReads) {
  char buffer[8] = {};
  // Waiting for "abc" in "aabc": the second a starts the match again at its second
  // character.
  device.incoming = {"a", "a", "b", "c", "tail"};
  EXPECT_EQ(device.waitForText("abc", 10, 0), 0);
  // The wait stops at the end of the match, so what follows stays for the next reader.
  EXPECT_EQ(device.incoming.front(), "tail");
  device.incoming = {"xyz"};
  EXPECT_EQ(device.waitForText("abc", 10, 0), commResult::kTimedOut);
  // A silent line: -999 after a tenth of a second per try.
  device.incoming.clear();
  const qint64 before = clock.sleptMs();
  EXPECT_EQ(device.readSome(buffer, 8, 1), commResult::kTimedOut);
  EXPECT_EQ(clock.sleptMs() - before, 100);
  EXPECT_EQ(device.readSome(buffer, 8, 3), commResult::kTimedOut);
  // Counted from the same start: 100 ms for the single try and 300 ms for these three.
  EXPECT_EQ(clock.sleptMs() - before, 400);
  // Flush without a limit stops at the first empty read; with one, after the limit.
  device.incoming = {"1", "2", QByteArray(), "3"};
  EXPECT_EQ(device.flush(1, 0), 0);
  // The empty chunk was used up by the read that ended the flush, so the next data is now at the
  // front.
  EXPECT_EQ(device.incoming.front(), "3");
  device.incoming.clear();
  for (int i = 0; i < 1000; ++i) device.incoming.push_back("x");
  EXPECT_EQ(device.flush(10, 5), commResult::kTimedOut);
  // With data always ready, only the time limit can end the flush, and it must do so before a
  // hundred of the thousand chunks are read.
  EXPECT_GT(device.incoming.size(), 900u);
  // readStream puts a zero after fewer bytes.
  device.incoming = {"ab"};
  // Filled with a visible character so that the zero checked below must come from readStream().
  std::fill(std::begin(buffer), std::end(buffer), 'q');
  EXPECT_EQ(device.readStream(buffer, 8, 2), 2);
  EXPECT_EQ(QByteArray(buffer, 3), QByteArray("ab\0", 3));
  device.setCancelled(true);
  // Cancelling is reported with its own code, so a caller can tell it from a silent line.
  EXPECT_EQ(device.readSome(buffer, 8, 3), commResult::kCancelled);
}

TEST_F(Exchange, IndirectLinesAndTheirSecrets) {
  const QByteArray key = "Qv7#mK2p";
  context.resourceTexts.add(803, "NUI\n" + descramble("ENR0LMST", key) + "\n\nlast");
  TextSink log(clock);
  engine::Dumper dumper(&log);
  device.setLogSink(&log);
  device.setDumper(&dumper);
  device.setScrambleKey(key);
  EXPECT_EQ(device.sendIndirectLine(803, 3, '\r', false), 0);
  EXPECT_TRUE(device.written.empty()) << "an empty line is not sent";
  device.sendIndirectLine(803, 1, ' ', false);
  device.sendIndirectLine(803, 2, '\r', true);
  ASSERT_EQ(device.written.size(), 2u);
  EXPECT_EQ(device.written[0], "NUI ");
  // Eight characters of the id and the carriage return make nine asterisks.
  EXPECT_EQ(device.written[1], "*********") << "the clear user id reaches the device, never a dump";
  // An echo of the secret coming back is masked too.
  device.incoming = {"ENR0LMST\r\n"};
  char buffer[16];
  device.readSome(buffer, 16, 1);
  EXPECT_FALSE(log.text.contains("ENR0LMST")) << log.text.toStdString();
  EXPECT_TRUE(log.text.contains("********"));
  // One that comes split across two reads too: the first read's tail waits for the next.
  log.text.clear();
  device.incoming = {"ok ENR0", "LMST\r\n"};
  // The end of this chunk matches the beginning of the secret, so the dump has to hold it back
  // until the next read shows whether the rest follows.
  device.readSome(buffer, 16, 1);
  EXPECT_TRUE(log.text.contains("ok ")) << log.text.toStdString();
  EXPECT_FALSE(log.text.contains("ENR0")) << log.text.toStdString();
  device.readSome(buffer, 16, 1);
  // The last part spans the border between the two reads, so masking each read by itself would not
  // be enough.
  for (const char* part : {"ENR0", "LMST", "R0LM"}) EXPECT_FALSE(log.text.contains(part)) << part;
  // The dump shows bytes in hexadecimal, and 2a is the code of an asterisk.
  EXPECT_EQ(log.text.count(" 2a"), 8) << "the secret's eight bytes as '*': " << log.text.toStdString();
}

TEST(HayesAnswers, MatchedByTheTableFromItsLastRow) {
  // Some answers contain others: "RRING" includes "RING", and each "CONNECT" with a speed includes
  // the bare word. The more specific row must win, so the order of the table matters. The answer
  // "3" checks the numeric form, and an unknown word gives -1.
  const struct {
    const char* bytes;
    int code;
  } cases[] = {{"\r\nCONNECT 9600\r\n", hayes::code::kConnectAny},
               {"\r\nCONNECT 2400\r\n", hayes::code::kConnect2400},
               {"\r\nOK\r\n", hayes::code::kOk},
               {"\r\nBUSY\r\n", hayes::code::kBusy},
               {"\r\nNO DIALTONE\r\n", hayes::code::kNoDialTone},
               {"\r\nRRING\r\n", hayes::code::kRRing},
               {"\r\nRING\r\n", hayes::code::kRing},
               {"\r3\r", hayes::code::kNoCarrier},
               {"\r\nHELLO\r\n", -1}};
  for (const auto& c : cases) EXPECT_EQ(hayes::matchAnswer(c.bytes).code, c.code) << c.bytes;
  EXPECT_TRUE(hayes::isConnectCode(99));
  EXPECT_FALSE(hayes::isConnectCode(hayes::code::kBusy));
}

}  // namespace
}  // namespace regwizard::submit

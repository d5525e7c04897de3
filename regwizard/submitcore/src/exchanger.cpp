/*
 * Exchanges packets over a device by stop and wait: each one sent must be answered by an ACK
 * before the next, and each one received with acknowledgement is answered by an ACK or a NAK.
 * start must succeed first; in it the initiator sends a NAK and the other side waits for one.
 * Failures leave as CommFailure once the tries run out or the device is cancelled, so a normal
 * return means success.
 */
#include "regwizard/submitcore/exchanger.h"

#include "regwizard/submitcore/commdevice.h"

namespace regwizard::submit {
namespace {

constexpr int kHeaderPolls = 100;  // 10 s without a byte
constexpr int kBodyPolls = 40;     // 4 s without a byte
constexpr int kStartTries = 3;

}  // namespace

// The initiator waits 2 s and empties the line before its NAK, so that old bytes do not mix with
// what follows. The other side accepts only a valid NAK, within kStartTries packets.
void PacketExchanger::start() {
  device_.setCancelled(false);
  if (initiator_) {
    device_.delay(20);
    device_.flush(10, 1000);
    sendNak();
    return;
  }
  Packet packet;
  for (int i = 0; i < kStartTries; ++i) {
    receive(packet, false, false, 2);
    device_.log(
        QStringLiteral("Received potential start nak Packet %1").arg(QChar::fromLatin1(packet.type())));
    if (packet.check(false)) {
      device_.log(QStringLiteral("Packet is valid "));
      if (packet.type() == packetType::kNak) return;
    }
  }
  throw CommFailure();
}

char PacketExchanger::send(const Packet& packet) {
  for (int writes = 1;; ++writes) {
    device_.log(QStringLiteral("Sending %1 byte packet").arg(packet.size()));
    // Stale input is tossed before each write, or it could be taken for this packet's answer.
    device_.flush(10, 0);
    device_.write(packet.bytes());
    if (writes == kMaxWrites || device_.cancelled()) throw CommFailure();
    if (awaitReply() == packetType::kAck) return packetType::kAck;
  }
}

// Silence short of receive's failure limit is waited out there. A damaged or different packet
// counts as a NAK and makes send write again.
char PacketExchanger::awaitReply() {
  Packet reply;
  receive(reply, false, false, 2);
  return reply.check(false) && reply.type() == packetType::kAck ? packetType::kAck : packetType::kNak;
}

void PacketExchanger::sendControl(char type, const char* logLine) {
  Packet control(type);
  control.finish();
  device_.write(control.bytes());
  device_.log(QString::fromLatin1(logLine));
}

// Compared with the last packet accepted, by length and stored checksum together.
bool PacketExchanger::isRepeat(const Packet& packet) const {
  return packet.length() == lastLength_ && packet.storedChecksum() == lastChecksum_;
}

void PacketExchanger::countFailure(int& failures) {
  if (++failures >= kMaxFailures || device_.cancelled()) throw CommFailure();
}

// Without acknowledge the packet is returned unchecked, and the caller must call check. With it,
// only a valid packet that is not a repeat is returned. Failures are counted per call, so each new
// packet starts with the full allowance.
void PacketExchanger::receive(Packet& packet, bool acknowledge, bool requireData, uint16_t expectedLength) {
  int failures = 0;
  for (;;) {
    packet.clear();
    char header[Packet::kHeaderSize - 2];
    const int got = device_.comInMin(header, sizeof header, kHeaderPolls);
    if (got < int(sizeof header) || header[0] != 0x01 || header[1] != 0x00) {
      // After a bad start the place in the stream is lost, so input is tossed until a pause of
      // half a second brings nothing.
      device_.delay(10);
      device_.flush(50, 1000);
      device_.log(QStringLiteral("In ReceivePacket only got %1").arg(got));
      if (acknowledge) sendNak();
      countFailure(failures);
      continue;
    }
    device_.log(QStringLiteral("Got the 6 "));
    packet.setReceived(QByteArrayView(header, sizeof header));
    const uint32_t length = packet.length();
    QByteArray received(header, sizeof header);
    // On a mismatch only the header is kept as the packet; its remaining bytes are tossed.
    if (expectedLength != 0 && length != expectedLength) {
      device_.delay(5);
      device_.flush(10, 1000);
      device_.log(QStringLiteral("Packet len mismatch"));
    } else if (length > Packet::kMaxLength) {
      // Nothing is allocated for a length no packet may have.
      device_.log(QStringLiteral("Packet too long"));
      device_.flush(10, 1000);
      if (acknowledge) sendNak();
      countFailure(failures);
      continue;
    } else {
      // A length of 2, for example, means 4 bytes are still to come.
      const qsizetype rest = qsizetype(length) + 2;
      device_.log(QStringLiteral("Need %1 more").arg(rest));
      received.resize(sizeof header + rest);
      qsizetype arrived = 0;
      if (device_.comInMin(received.data() + sizeof header, rest, kBodyPolls, &arrived) < rest) {
        device_.log(QStringLiteral("Wrong Number Read"));
        // Only what arrived belongs to the packet, so it fails the check.
        received.truncate(qsizetype(sizeof header) + arrived);
      }
    }
    if (device_.cancelled()) throw CommFailure();
    device_.log(QStringLiteral("Got them"));
    packet.setReceived(received);
    if (!acknowledge) return;
    if (packet.check(requireData)) {
      // A repeat is acknowledged as well, since its sender may have missed the first ACK and would
      // go on sending. It is then skipped, and counted so that endless repeats end in a failure.
      sendAck();
      if (isRepeat(packet)) {
        device_.log(QStringLiteral("PacketExchanger - Dup Packet Received"));
        countFailure(failures);
        continue;
      }
      lastLength_ = packet.length();
      lastChecksum_ = packet.storedChecksum();
      return;
    }
    device_.log(QStringLiteral("Invalid Packet"));
    device_.delay(1);
    device_.flush(2, 0);
    sendNak();
    countFailure(failures);
  }
}

}  // namespace regwizard::submit

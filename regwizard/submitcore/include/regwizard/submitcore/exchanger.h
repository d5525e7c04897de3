#pragma once
// The stop-and-wait exchange of packets over an open communication device: the
// conversation opens with a negative acknowledgement from the initiator; each packet is
// sent until the other side acknowledges it; a received packet is checked, acknowledged
// or rejected, and a repeat of the last good one is dropped. Whatever cannot be retried
// ends the whole exchange with CommFailure.
#include <cstdint>
#include <stdexcept>

#include "regwizard/submitcore/packet.h"
#include "regwizard/submitcore/regwizard_submitcore_export.h"

namespace regwizard::submit {

class CommDevice;

// The exchange gave up (the thrown -1 of the communication code).
class REGWIZARD_SUBMITCORE_EXPORT CommFailure : public std::runtime_error {
 public:
  CommFailure() : std::runtime_error("communication failure") {}
  int code() const { return -1; }
};

class REGWIZARD_SUBMITCORE_EXPORT PacketExchanger {
 public:
  static constexpr int kMaxWrites = 6;
  static constexpr int kMaxFailures = 6;

  PacketExchanger(CommDevice& device, bool initiator) : device_(device), initiator_(initiator) {}
  virtual ~PacketExchanger() = default;

  // Opens the conversation: the initiator sends a negative acknowledgement, the other
  // side waits (three times) for it.
  virtual void start();
  // Sends a finished packet until it is acknowledged; returns the reply type.
  virtual char send(const Packet& packet);
  // The next packet from the line. With `acknowledge` it is checked (requiring a data
  // packet when asked), acknowledged, and a repeat is dropped; `expectedLength` (0 any)
  // stops a header whose length differs.
  virtual void receive(Packet& packet, bool acknowledge, bool requireData, uint16_t expectedLength);
  virtual void sendAck() { sendControl(packetType::kAck, "Sent Ack"); }
  virtual void sendNak() { sendControl(packetType::kNak, "Sent Nak"); }
  virtual char awaitReply();

 protected:
  // A repeat of the last good data packet (same length field and checksum).
  virtual bool isRepeat(const Packet& packet) const;

 private:
  void sendControl(char type, const char* logLine);
  // One more failure of this receive: throws on the sixth, or when cancelled.
  void countFailure(int& failures);

  CommDevice& device_;
  bool initiator_;
  uint32_t lastLength_ = 0;
  uint16_t lastChecksum_ = 0;
};

}  // namespace regwizard::submit

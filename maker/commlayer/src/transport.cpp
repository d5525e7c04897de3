/*
 * Holds what the transports share: error text, log function, key lookup and the link of the
 * current conversation, with default answers for operations a transport does not override.
 * startConversation acknowledges the knock and adopts a new link, SendReceive carries requests
 * over it, and endConversation shuts it down but keeps the object until the next conversation. The
 * debug level is one for the whole process, while log function and log level belong to a single
 * transport.
 */
#include <QString>
#include <cstring>
#include <string>

#include "commlayer/commlayer.h"
#include "logging.h"
#include "settings.h"
#include "wire/frame.h"
#include "wire/link.h"
#include "wire/payload.h"

Q_LOGGING_CATEGORY(lcCommlayer, "orvo.commlayer", QtWarningMsg)

namespace {

// Debug levels with any of these bits trace the link's figures at the end of a
// connection.
constexpr int kDebugBits = 0x0B;
int gDebugLevel = 0;

}  // namespace

struct CTransportBase::Impl {
  std::string error;
  TransportLogFunc log = nullptr;
  int level = 0;
  // Set while a conversation runs; null before the first and after endConversation.
  std::unique_ptr<wire::RequesterLink> link;
  // The link of the last conversation, ended. The synchronisation API holds it until
  // SyncDeInit, which the manager calls after closing the transport; every call on it
  // answers "lost" without touching the line. Freed at the next conversation.
  std::unique_ptr<wire::RequesterLink> spent;
  TransKeyLookup keys;
};

CTransportBase::CTransportBase() : d(std::make_unique<Impl>()) {}
// Defined here because Impl must be complete where its unique_ptr is destroyed.
CTransportBase::~CTransportBase() = default;

int CTransportBase::ActivityTest() { return 0; }

// The pointer holds until the next error text is set or the transport is destroyed.
const char* CTransportBase::GetLastErrorString() const { return d->error.c_str(); }

void CTransportBase::SetLogFunc(TransportLogFunc func, int level) {
  d->log = func;
  d->level = level;
}

uint32_t CTransportBase::GetAttributes() const { return 0; }

wire::RequesterLink* CTransportBase::Link() const { return d->link.get(); }

void CTransportBase::setError(const char* text) { d->error = text ? text : ""; }

void CTransportBase::setErrorText(const QString& text) {
  d->error = text.toStdString();
  trace(text);
}

// The UTF-8 text is a temporary that dies after the call, so a log function that keeps it must
// copy it.
void CTransportBase::trace(const QString& text) const {
  qCDebug(lcCommlayer).noquote() << text;
  if (d->log) d->log(text.toUtf8().constData(), d->level);
}

void CTransportBase::SetKeyLookup(TransKeyLookup lookup) { d->keys = std::move(lookup); }

const TransKeyLookup& CTransportBase::keyLookup() const { return d->keys; }

int CTransportBase::ProvePassword(const char*) { return -1; }

int CTransportBase::GetPeerClaim(TransPeerClaim*) const { return -1; }

int CTransportBase::GetLinkAuth() const { return kTransAuthNone; }

int CTransportBase::TakeRefusal(char*, uint32_t) { return -1; }

int CTransportBase::SetRelayUser(const char*, uint32_t, const uint8_t*, uint32_t) { return -1; }

void CTransportBase::adoptConversation(std::unique_ptr<wire::RequesterLink> link) {
  // From here on a link pointer taken from Link() in the conversation before the current one is
  // dangling.
  d->spent.reset();
  d->link = std::move(link);
  trace(QStringLiteral("Connection with the handheld accepted."));
}

int CTransportBase::startConversation(wire::Channel* channel) {
  // The acknowledgement goes straight to the channel, before a link exists. If it cannot be
  // written no link is made, and Link() stays as it was.
  const QByteArray ack =
      wire::encodeFrame(0, wire::frametype::kWakeUpAck, QByteArray(1, char(wire::kProtocolVersion)));
  if (!channel->write(ack.constData(), ack.size())) {
    setErrorText(QStringLiteral("The handheld went away before the connection was made."));
    return -1;
  }
  wire::LinkOptions options;
  // Read anew for each conversation, so a changed timeout takes effect without a new transport.
  options.timeoutMs = commlayer::readSettings().responseTimeoutMs;
  adoptConversation(std::make_unique<wire::RequesterLink>(channel, options));
  return 0;
}

void CTransportBase::endConversation() {
  // The counters are read before the link is shut down. Level 4 shares no bit with 0x0B and traces
  // nothing; levels 1, 2 and 8 do.
  if (d->link && (gDebugLevel & kDebugBits)) {
    const wire::LinkCounters& c = d->link->counters();
    trace(
        QStringLiteral("Link: %1 bytes out, %2 bytes in, %3 frames out, %4 frames in, %5 resent, %6 damaged.")
            .arg(c.bytesOut)
            .arg(c.bytesIn)
            .arg(c.framesOut)
            .arg(c.framesIn)
            .arg(c.resends)
            .arg(c.damaged));
  }
  // Without a conversation this does nothing, so Close and the destructor may both call it.
  if (!d->link) return;
  d->link->shutDown();
  d->spent = std::move(d->link);
}

// The command is a type byte and its payload. The return value tells whether the exchange worked;
// an error from the handheld still returns 0 and is found in the reply. The caller gives the reply
// buffer back with TransReturnRcvBuf.
int CTransportBase::SendReceive(const uint8_t* command, uint32_t length, uint8_t** reply,
                                uint32_t* replyLength) {
  if (!reply || !replyLength) return 0x4017;
  *reply = nullptr;
  *replyLength = 0;
  if (!d->link) return 0x400A;
  // The length is tested for zero before 1 is subtracted, as the unsigned value would wrap around.
  if (!command || length < 1 || length - 1 > static_cast<uint32_t>(wire::kMaxPayload) ||
      !wire::frametype::isRequest(command[0])) {
    return 0x400F;
  }
  QByteArray answer;
  const int32_t result = d->link->transact(
      command[0], QByteArray(reinterpret_cast<const char*>(command + 1), length - 1), &answer);
  // A code with a failed link is a transport failure and has no reply. With the link still up it
  // is the handheld's own error, packed below as five bytes: the ERROR type and the 32-bit code.
  if (result != 0 && d->link->failed()) return result;
  QByteArray out;
  if (result == 0) {
    out.append(static_cast<char>(wire::frametype::kOk));
    out.append(answer);
  } else {
    wire::PayloadWriter w;
    w.u8(wire::frametype::kError);
    w.u32(static_cast<uint32_t>(result));
    out = w.take();
  }
  *reply = new uint8_t[out.size()];
  std::memcpy(*reply, out.constData(), static_cast<size_t>(out.size()));
  *replyLength = static_cast<uint32_t>(out.size());
  return 0;
}

int CTransportBase::RelayStartup() { return -1; }
int CTransportBase::RelayConnect(const TransHostInfo*, int) { return -1; }
int CTransportBase::RelayReceive(uint8_t** command, uint32_t* length) {
  if (command) *command = nullptr;
  if (length) *length = 0;
  return -1;
}
int CTransportBase::RelaySend(const uint8_t*, uint32_t) { return -1; }
int CTransportBase::RelayCancel() { return -1; }

int TransInit(int) { return 0; }

void TransUnInit() {}

void SetDebugLevel(int level) { gDebugLevel = level; }

// Matches the new[] in SendReceive; null is allowed.
void TransReturnRcvBuf(uint8_t* buffer) { delete[] buffer; }

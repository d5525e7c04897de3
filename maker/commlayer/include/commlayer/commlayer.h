#pragma once
// commlayer, the desktop's transports to the handheld: the local serial port, a modem
// and the network. Vexlink Manager makes them with TransMakeLocalPAD, TransMakeModemPAD
// and TransMakeTCP, opens each in two steps, asks them in turn whether the handheld has
// woken them, accepts the connection of the one that has, and hands it to syncapi's
// SyncInit. The network transport also serves the relay to a Primary PC.
//
// Network connections open with a handshake (docs/wire-protocol.md, "Network
// handshake"): a password-authenticated key exchange in which both sides show they hold
// the user's stored password form without sending it, and every frame after it is
// sealed. The desktop finds the form through the key lookup the manager gives
// (SetKeyLookup, before OpenSecond; it is called on the listener's own thread, for every
// hello); a handheld whose user has no account on this PC but a password makes Accept
// answer kTransNeedsPassword, and the form is then made from what the person at the PC
// types (ProvePassword). A handheld that does not hold an account's password is refused
// without a question. With no password on either side only a peer on this PC is taken.
// Serial, modem and pseudo-terminal lines have no handshake: they are a physical link.
//
// The transports read their settings themselves: the serial and modem port from the
// conduit registry (core strings 0 and 1), and from section "Vexlink Manager":
// DirectBaudRate, ModemBaudRate, ModemType, ModemInitString, IPAddress (the address the
// network transport listens on; loopback when empty), NetworkPort (default 14238) and
// ResponseTimeout (milliseconds of silence after which the handheld counts as gone,
// default 6000).
#include <cstdint>
#include <functional>
#include <memory>

#include "commlayer/commlayer_export.h"

class QString;

namespace wire {
class Channel;
class RequesterLink;
class ResponderLink;
}  // namespace wire

// Bit 30 of the attributes: the network transport. Bit 31: the connection came in
// through a relaying PC (the handheld sits on that PC's line).
constexpr uint32_t kTransportAttrNetwork = 0x40000000;
constexpr uint32_t kTransportAttrRelayed = 0x80000000;

// Trace lines of a transport, with the level given to SetLogFunc.
using TransportLogFunc = void (*)(const char* text, int level);

// Accept on a network transport: the handheld has a password and its user no account on
// this PC. Ask the person at the PC, then ProvePassword (or Close to refuse).
constexpr int kTransNeedsPassword = 1;

// How the connection was opened (GetLinkAuth).
constexpr int kTransAuthNone = 0;        // no handshake: a serial, modem or pseudo-terminal line
constexpr int kTransAuthMatched = 1;     // both ends held the user's stored password form
constexpr int kTransAuthNoPassword = 2;  // neither end has a password; the peer is this PC
constexpr int kTransAuthNotMatched = 3;  // refused: a proof failed or no password was given

// What this PC holds for the user a handheld claims over the network: whether it has an
// account for that name (else that id), and the account's stored password form (all
// zero: no password). The lookup must be safe to call from another thread.
struct TransUserKey {
  int found = 0;
  uint8_t stored[32] = {};
};
using TransKeyLookup = std::function<TransUserKey(const char* userName, uint32_t userId)>;

// The user a handheld claims in the network handshake, and where it connects from.
struct TransPeerClaim {
  char userName[64];
  uint32_t userId;
  int hasPassword;  // the handheld has a password
  int relayed;      // it comes through a relaying PC
  char address[64];
};

// This PC's host information (300 bytes): name, address and subnet mask, NUL-terminated.
struct TransHostInfo {
  char name[256];
  char address[21];
  char mask[21];
  char reserved[2];
};
static_assert(sizeof(TransHostInfo) == 300);

class COMMLAYER_EXPORT CTransportBase {
 public:
  virtual ~CTransportBase();
  CTransportBase(const CTransportBase&) = delete;
  CTransportBase& operator=(const CTransportBase&) = delete;

  // The two opening steps; 0 = success. The first checks the settings and prepares, the
  // second opens the port or starts listening.
  virtual int OpenFirst() = 0;
  virtual int OpenSecond() = 0;
  // Ends the connection with the handheld (a modem hangs up, a network connection is
  // dropped) and goes back to waiting for a wake-up; the port stays open until the
  // transport is deleted.
  virtual int Close() = 0;
  // 0 = the handheld has woken this transport (it is knocking). Never blocks.
  virtual int WakeUpTest() = 0;
  // Answers the knock; 0 = the connection is made and Link() is ready for SyncInit.
  virtual int Accept() = 0;
  // Non-zero when bytes are waiting on the port (a handheld trying to connect).
  virtual int ActivityTest();

  const char* GetLastErrorString() const;
  // Trace lines go to func with the level (removed with a null func).
  void SetLogFunc(TransportLogFunc func, int level);
  virtual uint32_t GetAttributes() const;

  // The conversation with the accepted handheld; null before Accept and after Close.
  wire::RequesterLink* Link() const;

  // Network handshake, on the listening transport (the others answer -1 or nothing).
  // Where the stored password form of a claimed user comes from (none: no accounts).
  void SetKeyLookup(TransKeyLookup lookup);
  // After Accept answered kTransNeedsPassword: the text the person at the PC typed. The
  // stored form is made from it with the handheld's salt and the handshake finishes: 0
  // when the handheld holds the same form, else the refusal's code (the connection is
  // then refused).
  virtual int ProvePassword(const char* typed);
  // The claimed user of the connection being accepted or accepted; -1 when none.
  virtual int GetPeerClaim(TransPeerClaim* claim) const;
  // kTransAuth* of the current or the last refused connection.
  virtual int GetLinkAuth() const;
  // The oldest refusal of a network peer not yet taken, as a line for the log (NUL-
  // terminated in text): 0, or -1 when there is none. The same peer's refusals make one
  // line a minute.
  virtual int TakeRefusal(char* text, uint32_t size);

  // Relay, on the transport the handheld is connected to: sends one relayed command
  // (the request type byte followed by its payload) and gives the handheld's answer in
  // the same form (kOk or kError type byte, payload) in a buffer to hand back with
  // TransReturnRcvBuf. 0 or the link's failure code.
  int SendReceive(const uint8_t* command, uint32_t length, uint8_t** reply, uint32_t* replyLength);

  // Relay, on a network transport made for the purpose (the others answer -1).
  virtual int RelayStartup();
  // The handheld's user as its user block on this PC's line gives it: the relay proves
  // this stored form to the Primary PC (both desktops hold it). Needed before
  // RelayConnect.
  virtual int SetRelayUser(const char* userName, uint32_t userId, const uint8_t* stored,
                           uint32_t storedLength);
  // Connects to the Primary PC (its address when set, else its name) and knocks there as
  // the handheld would, with the handshake: 0 = the Primary PC proved the same password
  // form (with none on either side, only a Primary PC on this PC is taken); 0x10002006
  // when it did not prove it, 0x10002008 when neither side has one and it is elsewhere;
  // -1 when it cannot be reached or refused for another reason. Every frame
  // after it is sealed; the stored form never goes to the Primary PC (a relayed user
  // block goes with its password field zeroed, and one written back keeps the
  // handheld's own).
  virtual int RelayConnect(const TransHostInfo* host, int cameInOnLocalSerial);
  // The next command of the Primary PC, in a buffer to hand back with TransReturnRcvBuf.
  virtual int RelayReceive(uint8_t** command, uint32_t* length);
  // The handheld's answer to the last command received.
  virtual int RelaySend(const uint8_t* reply, uint32_t length);
  // Tells the Primary PC, once, that the operation was cancelled here.
  virtual int RelayCancel();

 protected:
  CTransportBase();
  void setError(const char* text);
  void setErrorText(const QString& text);
  void trace(const QString& text) const;
  // Makes the conversation over channel, answering the knock first.
  int startConversation(wire::Channel* channel);
  // Takes a conversation whose handshake is done.
  void adoptConversation(std::unique_ptr<wire::RequesterLink> link);
  void endConversation();
  // The key lookup given by SetKeyLookup (may be empty).
  const TransKeyLookup& keyLookup() const;

 private:
  struct Impl;
  std::unique_ptr<Impl> d;
};

// Library set-up: 0 = ready (only then is TransUnInit called at exit).
COMMLAYER_EXPORT int TransInit(int verbose);
COMMLAYER_EXPORT void TransUnInit();
COMMLAYER_EXPORT void SetDebugLevel(int level);

// New transports from the stored settings; null when none can be made.
COMMLAYER_EXPORT CTransportBase* TransMakeLocalPAD();
COMMLAYER_EXPORT CTransportBase* TransMakeModemPAD();
COMMLAYER_EXPORT CTransportBase* TransMakeTCP();

// Low byte non-zero when the text (a host name or an address) names this PC.
COMMLAYER_EXPORT int TransIsSameHost(const char* text);
// Fills this PC's name and the address (and mask) the network transport listens on, the
// one a handheld can reach this PC at: 0 when filled; kTransHostLoopbackOnly when no
// address is set, so the transport listens on loopback only (nothing to give a handheld);
// another non-zero value when the PC has no host name or the address is on no interface.
inline constexpr int kTransHostLoopbackOnly = 1;
COMMLAYER_EXPORT int TransGetHostInfo(TransHostInfo* info);
// Hands back a buffer given by RelayReceive or SendReceive.
COMMLAYER_EXPORT void TransReturnRcvBuf(uint8_t* buffer);

/*
 * Decides whether a network peer may sync and carries its connection from the hello to the
 * conversation. decideKey turns the peer's claim and the account data into a refusal, a key
 * exchange or a question to the person at the PC. begin puts a new link into pending_, where it
 * stays until the handshake succeeds and adoptConversation takes it, or until refused drops it.
 * While a typed password is awaited, pending_ and handshake_ live on between Accept and
 * ProvePassword.
 */
#include "handshaking.h"

#include <cstring>

#include "listener.h"
#include "logging.h"
#include "password/scramble.h"
#include "platform/logtext.h"
#include "wire/link.h"
#include "wire/seal.h"

// auth_ is filled by casting wire::LinkAuth to int and GetLinkAuth hands it out as kTransAuth*, so
// both sets of numbers must stay equal.
static_assert(kTransAuthNone == static_cast<int>(wire::LinkAuth::None));
static_assert(kTransAuthMatched == static_cast<int>(wire::LinkAuth::Matched));
static_assert(kTransAuthNoPassword == static_cast<int>(wire::LinkAuth::NoPassword));
static_assert(kTransAuthNotMatched == static_cast<int>(wire::LinkAuth::NotMatched));

namespace commlayer {

namespace {

// The wake-up flag of a connection that comes through a relaying PC.
constexpr uint8_t kFlagRelayed = 0x01;

// Cuts the text to size - 1 bytes and zeroes the rest, so the field ends in NUL: a 70-byte name in
// a 64-byte field keeps 63 bytes. size must not be 0, or size - 1 wraps.
void copyText(char* field, size_t size, const QByteArray& text) {
  const size_t n = qMin(static_cast<size_t>(text.size()), size - 1);
  std::memcpy(field, text.constData(), n);
  std::memset(field + n, 0, size - n);
}

// The kind stays at its default, Refuse.
KeyDecision refusal(int32_t code, const char* why) {
  KeyDecision d;
  d.code = code;
  d.why = why;
  return d;
}

KeyDecision exchange(const QByteArray& key, wire::LinkAuth auth) {
  KeyDecision d;
  d.kind = KeyDecision::Kind::Exchange;
  d.key = key;
  d.auth = auth;
  return d;
}

}  // namespace

KeyDecision decideKey(const wire::HelloMsg& claim, const QHostAddress& peer, const TransKeyLookup& lookup) {
  // Without a lookup this stays at found = 0, the same as no account: a claim with a password then
  // leads to AskPerson, one without is judged by the peer's address.
  TransUserKey held;
  if (lookup) held = lookup(claim.userName.constData(), claim.userId);
  const QByteArray stored(reinterpret_cast<const char*>(held.stored), sizeof held.stored);
  const bool desktopHasPassword = held.found && !password::isNoPassword(stored);
  if (!claim.hasPassword()) {
    if (desktopHasPassword)
      return refusal(wire::linkerr::kNotProven,
                     "The user has a password on the PC and none on the handheld.");
    if (!isThisPc(peer))
      return refusal(wire::linkerr::kNotLocal, "Without a password only a handheld on this PC is taken.");
    return exchange(QByteArray(), wire::LinkAuth::NoPassword);
  }
  // Nothing is proven yet: Matched is what the connection will count as once the exchange
  // succeeds.
  if (desktopHasPassword) return exchange(stored, wire::LinkAuth::Matched);
  if (held.found)
    return refusal(wire::linkerr::kNotProven,
                   "The user has no password on the PC: a handheld with one syncs over a cable first.");
  KeyDecision d;
  d.kind = KeyDecision::Kind::AskPerson;
  return d;
}

QString refusalText(const QHostAddress& peer, const wire::HelloMsg& claim, const QString& why) {
  return QStringLiteral("Refused the network connection from %1 (user \"%2\", id %3): %4")
      .arg(peer.toString(), platform::escapeControls(QString::fromLatin1(claim.userName)))
      .arg(claim.userId)
      .arg(platform::escapeControls(why));
}

HandshakingTransport::HandshakingTransport() = default;
HandshakingTransport::~HandshakingTransport() = default;

uint32_t HandshakingTransport::GetAttributes() const {
  // The relayed flag counts only from a peer that has shown it holds the password.
  const bool relayed = Link() && Link()->sealed() && (claim_.flags & kFlagRelayed);
  return kTransportAttrNetwork | (relayed ? kTransportAttrRelayed : 0);
}

void HandshakingTransport::begin(wire::Channel* channel, const QHostAddress& peer, const QByteArray& rest,
                                 int responseTimeoutMs) {
  peer_ = peer;
  // Reset here and not when a connection ends, so GetLinkAuth can still tell of a refusal until
  // the next connection begins.
  auth_ = kTransAuthNone;
  claim_ = {};
  responseTimeoutMs_ = responseTimeoutMs;
  wire::LinkOptions options;
  options.timeoutMs = responseTimeoutMs;
  pending_ = std::make_unique<wire::RequesterLink>(channel, options);
  pending_->preload(rest.constData(), rest.size());
}

int HandshakingTransport::acceptKnock(wire::Channel* channel, Knock knock, int responseTimeoutMs) {
  begin(channel, knock.peer, knock.rest, responseTimeoutMs);
  claim_ = knock.claim;
  trace(QStringLiteral("Handshake from %1 for user \"%2\", id %3.")
            .arg(peer_.toString(), platform::escapeControls(QString::fromLatin1(claim_.userName)))
            .arg(claim_.userId));
  // A sealer means the listener has finished the handshake and only the adoption is left. Without
  // one the handshake's state moves here, for ProvePassword to finish.
  if (knock.sealer) {
    pending_->adoptHandshake(std::move(knock.sealer), knock.auth, knock.claim);
    auth_ = static_cast<int>(knock.auth);
    adoptConversation(std::move(pending_));
    return 0;
  }
  handshake_ = std::move(knock.handshake);
  trace(QStringLiteral("The handheld's user has no account on this PC: its password has to be typed."));
  awaitingPassword_ = true;
  return kTransNeedsPassword;
}

int HandshakingTransport::acceptHello(wire::Channel* channel, const QHostAddress& peer,
                                      const QByteArray& hello, const QByteArray& rest, int waitMs,
                                      int responseTimeoutMs) {
  begin(channel, peer, rest, responseTimeoutMs);
  handshake_ = std::make_unique<wire::DesktopHandshake>();
  // waitMs is zero or negative when the caller's deadline has already passed; the link is then
  // given 1 ms.
  const int32_t opened = pending_->openHandshake(*handshake_, hello, qMax(1, waitMs));
  // Taken before the result is checked, because the refusal line names the claimed user.
  claim_ = handshake_->hello();
  if (opened)
    return refused(
        opened, QStringLiteral("the handshake did not complete (0x%1)").arg(opened, 8, 16, QLatin1Char('0')));
  trace(QStringLiteral("Handshake from %1 for user \"%2\", id %3.")
            .arg(peer_.toString(), platform::escapeControls(QString::fromLatin1(claim_.userName)))
            .arg(claim_.userId));
  const KeyDecision decision = decideKey(claim_, peer_, keyLookup());
  switch (decision.kind) {
    case KeyDecision::Kind::Refuse:
      return refuse(decision.code, decision.why);
    case KeyDecision::Kind::AskPerson:
      awaitingPassword_ = true;
      return kTransNeedsPassword;
    case KeyDecision::Kind::Exchange:
      break;
  }
  if (const int32_t r =
          pending_->finishHandshake(*handshake_, decision.key, decision.auth, responseTimeoutMs_))
    return refused(r, QStringLiteral("the handheld does not hold the same password"));
  auth_ = static_cast<int>(decision.auth);
  handshake_.reset();
  adoptConversation(std::move(pending_));
  return 0;
}

// One try for each connection: a missing or wrong password refuses the peer and clears
// awaitingPassword_, so a second call answers -1.
int HandshakingTransport::ProvePassword(const char* typed) {
  if (!awaitingPassword_ || !pending_ || !handshake_) return -1;
  const QString text = typed ? QString::fromUtf8(typed) : QString();
  if (text.isEmpty()) return refuse(wire::linkerr::kNotProven, "No password was given at the PC.");
  // Only the salt from the handheld's hello turns the same text into the same stored form.
  const QByteArray key = password::scrambleWithSalt(text, claim_.salt);
  if (const int32_t r =
          pending_->finishHandshake(*handshake_, key, wire::LinkAuth::Matched, responseTimeoutMs_))
    return refused(r, QStringLiteral("the password typed at the PC is not the handheld's"));
  auth_ = kTransAuthMatched;
  awaitingPassword_ = false;
  handshake_.reset();
  adoptConversation(std::move(pending_));
  return 0;
}

int HandshakingTransport::GetPeerClaim(TransPeerClaim* claim) const {
  // connected() also counts a handshake still waiting for its password, so the caller can name the
  // user when it asks the person.
  if (!claim || !connected()) return -1;
  std::memset(claim, 0, sizeof *claim);
  copyText(claim->userName, sizeof claim->userName, claim_.userName);
  claim->userId = claim_.userId;
  claim->hasPassword = claim_.hasPassword() ? 1 : 0;
  // This is the bare claim; GetAttributes reports the relay only on a sealed link.
  claim->relayed = (claim_.flags & kFlagRelayed) ? 1 : 0;
  copyText(claim->address, sizeof claim->address, peer_.toString().toLatin1());
  return 0;
}

int HandshakingTransport::GetLinkAuth() const { return auth_; }

bool HandshakingTransport::connected() const { return pending_ || Link(); }

void HandshakingTransport::endConnection() {
  // Closing while the password is awaited counts as giving none. refuse reaches connectionOver
  // itself, so going on would call it twice.
  if (pending_) {
    refuse(wire::linkerr::kNotProven, "No password was given at the PC.");
    return;
  }
  endConversation();
  connectionOver();
}

// Needs pending_: the peer is told over that link before refused drops it.
int HandshakingTransport::refuse(int32_t code, const QByteArray& why) {
  pending_->refuse(code, why);
  return refused(code, QString::fromLatin1(why));
}

// The common end of a failed handshake; it sends nothing to the peer itself. The code it returns
// becomes the result of Accept or ProvePassword.
int HandshakingTransport::refused(int32_t code, const QString& why) {
  const QString text = refusalText(peer_, claim_, why);
  setErrorText(text);
  qCWarning(lcCommlayer).noquote() << text;
  // Other codes, such as a damaged frame, leave auth_ at the kTransAuthNone that begin set.
  if (code == wire::linkerr::kNotProven || code == wire::linkerr::kNotLocal) auth_ = kTransAuthNotMatched;
  pending_.reset();
  handshake_.reset();
  awaitingPassword_ = false;
  // Comes after the link is gone, since the link works on the channel the transport may let go
  // here.
  connectionOver();
  return code;
}

}  // namespace commlayer

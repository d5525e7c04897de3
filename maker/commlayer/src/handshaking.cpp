#include "handshaking.h"

#include <cstring>

#include "listener.h"
#include "logging.h"
#include "password/scramble.h"
#include "wire/link.h"

static_assert(kTransAuthNone == static_cast<int>(wire::LinkAuth::None));
static_assert(kTransAuthMatched == static_cast<int>(wire::LinkAuth::Matched));
static_assert(kTransAuthNoPassword == static_cast<int>(wire::LinkAuth::NoPassword));
static_assert(kTransAuthNotMatched == static_cast<int>(wire::LinkAuth::NotMatched));

namespace commlayer {

namespace {

// The wake-up flag of a connection that comes through a relaying PC.
constexpr uint8_t kFlagRelayed = 0x01;

void copyText(char* field, size_t size, const QByteArray& text) {
  const size_t n = qMin(static_cast<size_t>(text.size()), size - 1);
  std::memcpy(field, text.constData(), n);
  std::memset(field + n, 0, size - n);
}

}  // namespace

HandshakingTransport::HandshakingTransport() = default;
HandshakingTransport::~HandshakingTransport() = default;

uint32_t HandshakingTransport::GetAttributes() const {
  // The relayed flag counts only from a peer that has proved itself.
  const bool relayed = Link() && Link()->sealed() && (claim_.flags & kFlagRelayed);
  return kTransportAttrNetwork | (relayed ? kTransportAttrRelayed : 0);
}

int HandshakingTransport::acceptHello(wire::Channel* channel, const QHostAddress& peer,
                                      const QByteArray& hello, const QByteArray& rest, int waitMs,
                                      int responseTimeoutMs) {
  peer_ = peer;
  auth_ = kTransAuthNone;
  claim_ = {};
  wire::LinkOptions options;
  options.timeoutMs = responseTimeoutMs;
  pending_ = std::make_unique<wire::RequesterLink>(channel, options);
  pending_->preload(rest.constData(), rest.size());
  const int32_t challenged = pending_->challenge(hello, qMax(1, waitMs));
  claim_ = pending_->hello();
  if (challenged)
    return refused(
        challenged,
        QStringLiteral("the handshake did not complete (0x%1)").arg(challenged, 8, 16, QLatin1Char('0')));
  trace(QStringLiteral("Handshake from %1 for user \"%2\", id %3.")
            .arg(peer_.toString(), QString::fromLatin1(claim_.userName))
            .arg(claim_.userId));

  TransUserKey held;
  if (keyLookup()) held = keyLookup()(claim_.userName.constData(), claim_.userId);
  const QByteArray stored(reinterpret_cast<const char*>(held.stored), sizeof held.stored);
  const bool desktopHasPassword = held.found && !password::isNoPassword(stored);
  if (!claim_.hasPassword()) {
    if (desktopHasPassword)
      return refuse(wire::linkerr::kNotProven, "The user has a password on the PC and none on the handheld.");
    if (!isThisPc(peer_))
      return refuse(wire::linkerr::kNotLocal, "Without a password only a handheld on this PC is taken.");
    return finish(QByteArray(), wire::LinkAuth::NoPassword);
  }
  if (desktopHasPassword && stored.left(wire::kSaltSize) == claim_.salt)
    return finish(stored, wire::LinkAuth::Matched);
  trace(QStringLiteral("The handheld's password is not held on this PC: it has to be typed."));
  awaitingPassword_ = true;
  return kTransNeedsPassword;
}

int HandshakingTransport::ProvePassword(const char* typed) {
  if (!awaitingPassword_) return -1;
  const QString text = typed ? QString::fromUtf8(typed) : QString();
  if (text.isEmpty()) return refuse(wire::linkerr::kNotProven, "No password was given at the PC.");
  return finish(password::scrambleWithSalt(text, claim_.salt), wire::LinkAuth::Matched);
}

int HandshakingTransport::GetPeerClaim(TransPeerClaim* claim) const {
  if (!claim || !connected()) return -1;
  std::memset(claim, 0, sizeof *claim);
  copyText(claim->userName, sizeof claim->userName, claim_.userName);
  claim->userId = claim_.userId;
  claim->hasPassword = claim_.hasPassword() ? 1 : 0;
  claim->relayed = (claim_.flags & kFlagRelayed) ? 1 : 0;
  copyText(claim->address, sizeof claim->address, peer_.toString().toLatin1());
  return 0;
}

int HandshakingTransport::GetLinkAuth() const { return auth_; }

bool HandshakingTransport::connected() const { return pending_ || Link(); }

void HandshakingTransport::endConnection() {
  if (pending_) {
    refuse(wire::linkerr::kNotProven, "No password was given at the PC.");
    return;
  }
  endConversation();
  connectionOver();
}

int HandshakingTransport::finish(const QByteArray& key, wire::LinkAuth auth) {
  if (const int32_t r = pending_->proveWith(key, auth))
    return refused(r, QStringLiteral("the password does not match"));
  auth_ = static_cast<int>(auth);
  awaitingPassword_ = false;
  adoptConversation(std::move(pending_));
  return 0;
}

int HandshakingTransport::refuse(int32_t code, const char* why) {
  pending_->refuse(code, why);
  return refused(code, QString::fromLatin1(why));
}

int HandshakingTransport::refused(int32_t code, const QString& why) {
  const QString text = QStringLiteral("Refused the network connection from %1 (user \"%2\", id %3): %4")
                           .arg(peer_.toString(), QString::fromLatin1(claim_.userName))
                           .arg(claim_.userId)
                           .arg(why);
  setErrorText(text);
  qCWarning(lcCommlayer).noquote() << text;
  if (code == wire::linkerr::kNotProven || code == wire::linkerr::kNotLocal) auth_ = kTransAuthNotMatched;
  pending_.reset();
  awaitingPassword_ = false;
  connectionOver();
  return code;
}

}  // namespace commlayer

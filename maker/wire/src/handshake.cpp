/*
 * Lets a handheld and a desktop prove to each other that they use the same password input, and
 * gives each a sealer for the traffic that follows. The messages go hello, challenge, share,
 * reply, confirm, and each side keeps a step that admits only the message due next. Both sides
 * hash the hello and challenge into a transcript, run the key exchange over it, and derive
 * confirmation and stream keys from the result. A message that is out of turn, malformed or not
 * proven ends the attempt for good, so a retry needs a new object. The sealer can be taken only
 * after the other side's confirmation has held.
 */
#include "wire/handshake.h"

#include <sodium.h>

#include "cpace.h"
#include "sodium_init.h"
#include "wire/link.h"
#include "wire/messages.h"
#include "wire/payload.h"
#include "wire/seal.h"

namespace wire {

namespace {

// Each label separates one use of the hash or the session key from the others. Both sides must use
// identical text, so changing one breaks the handshake with a peer that still has the old one.
const char kTranscriptLabel[] = "orvo link 2 transcript";
const char kConfirmHandheld[] = "orvo link 2 confirm handheld";
const char kConfirmDesktop[] = "orvo link 2 confirm desktop";
const char kKeyUp[] = "orvo link 2 handheld to desktop";
const char kKeyDown[] = "orvo link 2 desktop to handheld";

// An empty array counts as all zero too.
bool allZero(const QByteArray& bytes) {
  for (char c : bytes)
    if (c != '\0') return false;
  return true;
}

const unsigned char* bytesOf(const QByteArray& b) {
  return reinterpret_cast<const unsigned char*>(b.constData());
}

// Binds everything said in the clear before the shares: it is CPace's channel
// identifier, and part of both confirmations.
QByteArray transcriptOf(const QByteArray& helloPayload, const QByteArray& challengePayload) {
  QByteArray text(kTranscriptLabel);
  // The encoded payloads go in, not the decoded fields, so a change to a byte of either, such as
  // the flags, gives the two sides different transcripts. The length prefixes keep the border
  // between the two payloads fixed.
  cpace::appendLv(text, helloPayload);
  cpace::appendLv(text, challengePayload);
  QByteArray hash(crypto_hash_sha256_BYTES, Qt::Uninitialized);
  crypto_hash_sha256(reinterpret_cast<unsigned char*>(hash.data()), bytesOf(text),
                     static_cast<unsigned long long>(text.size()));
  return hash;
}

// HMAC-SHA256 keyed by key over the parts, into out (32 bytes).
void mac(const unsigned char* key, size_t keySize, std::initializer_list<QByteArray> parts,
         unsigned char* out) {
  crypto_auth_hmacsha256_state s;
  crypto_auth_hmacsha256_init(&s, key, keySize);
  // The parts run together without lengths: "ab", "c" gives the same result as "a", "bc". Callers
  // pass constant labels and values of fixed size; parts of varying size would need appendLv()
  // first.
  for (const QByteArray& p : parts)
    crypto_auth_hmacsha256_update(&s, bytesOf(p), static_cast<unsigned long long>(p.size()));
  crypto_auth_hmacsha256_final(&s, out);
  sodium_memzero(&s, sizeof s);
}

// What both sides hold once the shares are exchanged: the confirmation keys and the
// stream keys, all from ISK.
struct Agreed {
  unsigned char confirmHandheld[32] = {};
  unsigned char confirmDesktop[32] = {};
  SessionKeys keys;
  QByteArray transcript;  // T0
  QByteArray handheldShare;
  QByteArray desktopShare;

  ~Agreed() {
    sodium_memzero(confirmHandheld, sizeof confirmHandheld);
    sodium_memzero(confirmDesktop, sizeof confirmDesktop);
  }

  // The transcript must be set before this, and isk must hold kIskSize bytes, which the caller
  // wipes afterwards. Both sides compute the same four values, so each can check the other's
  // confirmation.
  void derive(const unsigned char* isk) {
    const QByteArray t = transcript;
    mac(isk, cpace::kIskSize, {QByteArray(kConfirmHandheld), t}, confirmHandheld);
    mac(isk, cpace::kIskSize, {QByteArray(kConfirmDesktop), t}, confirmDesktop);
    mac(isk, cpace::kIskSize, {QByteArray(kKeyUp), t}, keys.up());
    mac(isk, cpace::kIskSize, {QByteArray(kKeyDown), t}, keys.down());
  }

  // The role's confirmation: everything said in the exchange and the role's header.
  QByteArray confirmation(Role role, const QByteArray& header) const {
    QByteArray out(kConfirmationSize, Qt::Uninitialized);
    // Each role has its own key, so a side's confirmation sent back to it does not pass as the
    // other side's. Both shares must be in place before this is called.
    mac(role == Role::Handheld ? confirmHandheld : confirmDesktop, 32,
        {transcript, handheldShare, desktopShare, header}, reinterpret_cast<unsigned char*>(out.data()));
    return out;
  }

  bool holds(Role role, const QByteArray& header, const QByteArray& confirmation) const {
    const QByteArray expected = this->confirmation(role, header);
    // The size is tested first because crypto_verify_32 reads 32 bytes from each side. It takes
    // the same time wherever the values differ, which a plain comparison would not.
    return confirmation.size() == kConfirmationSize &&
           crypto_verify_32(bytesOf(expected), bytesOf(confirmation)) == 0;
  }
};

}  // namespace

// ---------------------------------------------------------------- identity

bool LinkIdentity::hasPassword() const { return storedForm.size() >= kSaltSize && !allZero(storedForm); }

QByteArray LinkIdentity::salt() const {
  // The salt is the front of the stored form. Without a password, zeros of the same length go out,
  // which keeps the hello's layout fixed and is what HelloMsg::hasPassword() looks for.
  return hasPassword() ? storedForm.left(kSaltSize) : QByteArray(kSaltSize, '\0');
}

// The whole stored form, salt included, is the password input; an empty one stands for no
// password.
QByteArray LinkIdentity::key() const { return hasPassword() ? storedForm : QByteArray(); }

bool HelloMsg::hasPassword() const { return !allZero(salt); }

// ---------------------------------------------------------------- messages

QByteArray encodeHello(const HelloMsg& m) {
  PayloadWriter w;
  w.u8(m.version);
  w.u8(m.flags);
  // Cut to the limit that decodeHello() reads with. The salt and nonce below are written at fixed
  // sizes, so they must be filled to those sizes before encoding.
  w.text(m.userName.left(kUserNameMax));
  w.u32(m.userId);
  w.raw(m.salt.constData(), kSaltSize);
  w.raw(m.nonce.constData(), kNonceSize);
  return w.take();
}

bool decodeHello(const QByteArray& payload, HelloMsg* m) {
  PayloadReader r(payload);
  m->version = r.u8();
  m->flags = r.u8();
  m->userName = r.text(kUserNameMax);
  m->userId = r.u32();
  const char* salt = r.raw(kSaltSize);
  const char* nonce = r.raw(kNonceSize);
  // The pointers from raw() are used only after this check, and leftover bytes make the message
  // invalid. On failure the fields read before it have already been written to m.
  if (!r.ok() || !r.atEnd()) return false;
  m->salt = QByteArray(salt, kSaltSize);
  m->nonce = QByteArray(nonce, kNonceSize);
  return true;
}

QByteArray encodeChallenge(const ChallengeMsg& m) {
  PayloadWriter w;
  w.u8(m.version);
  w.raw(m.nonce.constData(), kNonceSize);
  return w.take();
}

bool decodeChallenge(const QByteArray& payload, ChallengeMsg* m) {
  PayloadReader r(payload);
  m->version = r.u8();
  const char* nonce = r.raw(kNonceSize);
  if (!r.ok() || !r.atEnd()) return false;
  m->nonce = QByteArray(nonce, kNonceSize);
  return true;
}

QByteArray encodeReply(const ReplyMsg& m) {
  PayloadWriter w;
  w.raw(m.share.constData(), kShareSize);
  w.raw(m.confirmation.constData(), kConfirmationSize);
  w.raw(m.header.constData(), kStreamHeaderSize);
  return w.take();
}

bool decodeReply(const QByteArray& payload, ReplyMsg* m) {
  PayloadReader r(payload);
  const char* share = r.raw(kShareSize);
  const char* confirmation = r.raw(kConfirmationSize);
  const char* header = r.raw(kStreamHeaderSize);
  if (!r.ok() || !r.atEnd()) return false;
  m->share = QByteArray(share, kShareSize);
  m->confirmation = QByteArray(confirmation, kConfirmationSize);
  m->header = QByteArray(header, kStreamHeaderSize);
  return true;
}

QByteArray encodeConfirm(const ConfirmMsg& m) {
  PayloadWriter w;
  w.raw(m.confirmation.constData(), kConfirmationSize);
  w.raw(m.header.constData(), kStreamHeaderSize);
  return w.take();
}

bool decodeConfirm(const QByteArray& payload, ConfirmMsg* m) {
  PayloadReader r(payload);
  const char* confirmation = r.raw(kConfirmationSize);
  const char* header = r.raw(kStreamHeaderSize);
  if (!r.ok() || !r.atEnd()) return false;
  m->confirmation = QByteArray(confirmation, kConfirmationSize);
  m->header = QByteArray(header, kStreamHeaderSize);
  return true;
}

QByteArray encodeRefusal(const RefusalMsg& m) {
  PayloadWriter w;
  w.u32(m.code);
  w.text(m.reason.left(kRefusalTextMax));
  return w.take();
}

bool decodeRefusal(const QByteArray& payload, RefusalMsg* m) {
  PayloadReader r(payload);
  m->code = r.u32();
  m->reason = r.text(kRefusalTextMax);
  // A refusal with code 0 is rejected, as 0 is what the handshake steps return for success.
  return r.ok() && r.atEnd() && m->code != 0;
}

SessionKeys::~SessionKeys() {
  sodium_memzero(up_, sizeof up_);
  sodium_memzero(down_, sizeof down_);
}

QByteArray handshakeNonce() {
  ensureSodium();
  QByteArray n(kNonceSize, Qt::Uninitialized);
  randombytes_buf(n.data(), static_cast<size_t>(n.size()));
  return n;
}

// ---------------------------------------------------------------- the desktop's side

struct DesktopHandshake::State {
  // Names what is due next: takeHello(), challenge(), takeShare(), reply() and takeConfirm() each
  // move it on by one, and Failed has no way out.
  enum class Step { Hello, Challenge, Share, Reply, Confirm, Done, Failed } step = Step::Hello;
  QByteArray helloPayload;
  HelloMsg hello;
  QByteArray challengeNonce;
  QByteArray handheldShare;
  Agreed agreed;
  std::unique_ptr<FrameSealer> sealer;
};

DesktopHandshake::DesktopHandshake() : s_(std::make_unique<State>()) {}
DesktopHandshake::~DesktopHandshake() = default;

int32_t DesktopHandshake::takeHello(const QByteArray& payload) {
  if (s_->step != State::Step::Hello || !decodeHello(payload, &s_->hello)) {
    s_->step = State::Step::Failed;
    return linkerr::kBadFrame;
  }
  if (s_->hello.version != kHandshakeVersion) {
    s_->step = State::Step::Failed;
    return linkerr::kVersion;
  }
  // Kept as received, because the transcript must cover the very bytes that the handheld sent.
  s_->helloPayload = payload;
  s_->step = State::Step::Challenge;
  return 0;
}

// Filled by takeHello(), so the caller can look at the user and salt before it chooses the
// password input for reply().
const HelloMsg& DesktopHandshake::hello() const { return s_->hello; }

QByteArray DesktopHandshake::challenge() {
  // Being called out of turn gives an empty result here and leaves the step alone, unlike the take
  // methods, which fail the attempt.
  if (s_->step != State::Step::Challenge) return {};
  s_->challengeNonce = handshakeNonce();
  const QByteArray payload = encodeChallenge({kHandshakeVersion, s_->challengeNonce});
  s_->agreed.transcript = transcriptOf(s_->helloPayload, payload);
  s_->step = State::Step::Share;
  return payload;
}

int32_t DesktopHandshake::takeShare(const QByteArray& payload) {
  // Only the size is tested at this point; whether the share is a valid group element comes out in
  // reply().
  if (s_->step != State::Step::Share || payload.size() != kShareSize) {
    s_->step = State::Step::Failed;
    return linkerr::kBadFrame;
  }
  s_->handheldShare = payload;
  s_->step = State::Step::Reply;
  return 0;
}

// An empty result means either a call out of turn or a handheld share that was refused; only the
// second ends the attempt.
QByteArray DesktopHandshake::reply(const QByteArray& passwordInput) {
  if (s_->step != State::Step::Reply) return {};
  // Both nonces make the session id, the handheld's first. The other side must join them in the
  // same order, or the keys will not match.
  const QByteArray sessionId = s_->hello.nonce + s_->challengeNonce;
  cpace::Party party;
  party.start(passwordInput, s_->agreed.transcript, sessionId);
  unsigned char isk[cpace::kIskSize];
  // The handheld's share appears twice: as the initiator's, which comes first in the key
  // derivation, and as the peer's, which is combined with this side's secret.
  if (!party.sessionKey(sessionId, s_->handheldShare, party.share(), s_->handheldShare, isk)) {
    s_->step = State::Step::Failed;
    return {};
  }
  Agreed& a = s_->agreed;
  a.handheldShare = s_->handheldShare;
  a.desktopShare = party.share();
  a.derive(isk);
  sodium_memzero(isk, sizeof isk);
  // The sealer is needed now because its header goes into the confirmation, but takeSealer()
  // withholds it until the handheld has proven itself.
  s_->sealer = std::make_unique<FrameSealer>(a.keys, Role::Desktop);
  s_->step = State::Step::Confirm;
  const QByteArray header = s_->sealer->header();
  return encodeReply({a.desktopShare, a.confirmation(Role::Desktop, header), header});
}

int32_t DesktopHandshake::takeConfirm(const QByteArray& payload) {
  ConfirmMsg m;
  if (s_->step != State::Step::Confirm || !decodeConfirm(payload, &m)) {
    s_->step = State::Step::Failed;
    return linkerr::kBadFrame;
  }
  // The order matters: the header goes to the sealer only after the confirmation that covers it
  // has held. Different passwords show up here, as a confirmation that does not match.
  if (!s_->agreed.holds(Role::Handheld, m.header, m.confirmation) || !s_->sealer->receiveFrom(m.header)) {
    s_->step = State::Step::Failed;
    return linkerr::kNotProven;
  }
  s_->step = State::Step::Done;
  return 0;
}

std::unique_ptr<FrameSealer> DesktopHandshake::takeSealer() {
  // Hands over ownership, so a second call returns null.
  return s_->step == State::Step::Done ? std::move(s_->sealer) : nullptr;
}

// ---------------------------------------------------------------- the handheld's side

struct HandheldHandshake::State {
  enum class Step { Challenge, Reply, Done, Failed } step = Step::Challenge;
  QByteArray key;
  QByteArray helloPayload;
  QByteArray helloNonce;
  // Lives in the state because its secret is made in takeChallenge() and needed again in
  // takeReply(). The desktop does both in one call and keeps its party local.
  cpace::Party party;
  Agreed agreed;
  std::unique_ptr<FrameSealer> sealer;
};

HandheldHandshake::HandheldHandshake(const LinkIdentity& identity, uint8_t flags)
    : s_(std::make_unique<State>()) {
  HelloMsg hello;
  hello.version = kHandshakeVersion;
  hello.flags = flags;
  hello.userName = identity.userName;
  hello.userId = identity.userId;
  hello.salt = identity.salt();
  hello.nonce = handshakeNonce();
  s_->key = identity.key();
  s_->helloNonce = hello.nonce;
  // Encoded once, so that hello() returns the same bytes that the transcript will cover, however
  // often it is called.
  s_->helloPayload = encodeHello(hello);
}

HandheldHandshake::~HandheldHandshake() {
  if (!s_->key.isEmpty()) sodium_memzero(s_->key.data(), size_t(s_->key.size()));
}

QByteArray HandheldHandshake::hello() const { return s_->helloPayload; }

int32_t HandheldHandshake::takeChallenge(const QByteArray& payload, QByteArray* share) {
  ChallengeMsg m;
  if (s_->step != State::Step::Challenge || !decodeChallenge(payload, &m)) {
    s_->step = State::Step::Failed;
    return linkerr::kBadFrame;
  }
  if (m.version != kHandshakeVersion) {
    s_->step = State::Step::Failed;
    return linkerr::kVersion;
  }
  s_->agreed.transcript = transcriptOf(s_->helloPayload, payload);
  // The transcript has to be computed before this, as it is the channel identifier that the share
  // is built on.
  s_->party.start(s_->key, s_->agreed.transcript, s_->helloNonce + m.nonce);
  s_->agreed.handheldShare = s_->party.share();
  s_->helloNonce += m.nonce;  // the session id from here on
  *share = s_->agreed.handheldShare;
  s_->step = State::Step::Reply;
  return 0;
}

int32_t HandheldHandshake::takeReply(const QByteArray& payload, QByteArray* confirm) {
  ReplyMsg m;
  if (s_->step != State::Step::Reply || !decodeReply(payload, &m)) {
    s_->step = State::Step::Failed;
    return linkerr::kBadFrame;
  }
  Agreed& a = s_->agreed;
  unsigned char isk[cpace::kIskSize];
  // The desktop's share is passed as the responder's and as the peer's. A failure here means an
  // unusable share, not a wrong password, hence the bad-frame code.
  if (!s_->party.sessionKey(s_->helloNonce, a.handheldShare, m.share, m.share, isk)) {
    s_->step = State::Step::Failed;
    return linkerr::kBadFrame;
  }
  a.desktopShare = m.share;
  a.derive(isk);
  sodium_memzero(isk, sizeof isk);
  auto sealer = std::make_unique<FrameSealer>(a.keys, Role::Handheld);
  // The desktop has to prove itself first: if its confirmation fails, this side sends none of its
  // own, and the local sealer is dropped without reaching the state.
  if (!a.holds(Role::Desktop, m.header, m.confirmation) || !sealer->receiveFrom(m.header)) {
    s_->step = State::Step::Failed;
    return linkerr::kNotProven;
  }
  const QByteArray header = sealer->header();
  *confirm = encodeConfirm({a.confirmation(Role::Handheld, header), header});
  s_->sealer = std::move(sealer);
  s_->step = State::Step::Done;
  return 0;
}

std::unique_ptr<FrameSealer> HandheldHandshake::takeSealer() {
  return s_->step == State::Step::Done ? std::move(s_->sealer) : nullptr;
}

// Looks at the key alone, so it says something about the other side only after takeReply() has
// returned 0.
LinkAuth HandheldHandshake::auth() const {
  return s_->key.isEmpty() ? LinkAuth::NoPassword : LinkAuth::Matched;
}

}  // namespace wire

#include "wire/handshake.h"

#include <sodium.h>

#include <cstring>

#include "sodium_init.h"
#include "wire/messages.h"
#include "wire/payload.h"

namespace wire {

namespace {

const char kTranscriptLabel[] = "orvo link 1 transcript";
const char kKeyLabel[] = "orvo link 1 keys";

bool allZero(const QByteArray& bytes) {
  for (char c : bytes)
    if (c != '\0') return false;
  return true;
}

const unsigned char* bytesOf(const QByteArray& b) {
  return reinterpret_cast<const unsigned char*>(b.constData());
}

void hmacUpdate(crypto_auth_hmacsha256_state* s, const QByteArray& b) {
  crypto_auth_hmacsha256_update(s, bytesOf(b), static_cast<unsigned long long>(b.size()));
}

}  // namespace

// ---------------------------------------------------------------- identity

bool LinkIdentity::hasPassword() const { return storedForm.size() >= kSaltSize && !allZero(storedForm); }

QByteArray LinkIdentity::salt() const {
  return hasPassword() ? storedForm.left(kSaltSize) : QByteArray(kSaltSize, '\0');
}

QByteArray LinkIdentity::key() const { return hasPassword() ? storedForm : QByteArray(); }

bool HelloMsg::hasPassword() const { return !allZero(salt); }

// ---------------------------------------------------------------- messages

QByteArray encodeHello(const HelloMsg& m) {
  PayloadWriter w;
  w.u8(m.version);
  w.u8(m.flags);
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

QByteArray encodeProof(const ProofMsg& m) {
  PayloadWriter w;
  w.raw(m.proof.constData(), kProofSize);
  w.raw(m.header.constData(), kStreamHeaderSize);
  return w.take();
}

bool decodeProof(const QByteArray& payload, ProofMsg* m) {
  PayloadReader r(payload);
  const char* proof = r.raw(kProofSize);
  const char* header = r.raw(kStreamHeaderSize);
  if (!r.ok() || !r.atEnd()) return false;
  m->proof = QByteArray(proof, kProofSize);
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
  return r.ok() && r.atEnd() && m->code != 0;
}

// ---------------------------------------------------------------- computations

SessionKeys::~SessionKeys() {
  sodium_memzero(up_, sizeof up_);
  sodium_memzero(down_, sizeof down_);
}

QByteArray Handshake::nonce() {
  ensureSodium();
  QByteArray n(kNonceSize, Qt::Uninitialized);
  randombytes_buf(n.data(), static_cast<size_t>(n.size()));
  return n;
}

QByteArray Handshake::transcript(const QByteArray& helloPayload, const QByteArray& challengePayload) {
  ensureSodium();
  // Each part with its length, so that no two different conversations hash alike.
  PayloadWriter w;
  w.raw(kTranscriptLabel, sizeof kTranscriptLabel - 1);
  w.blob(helloPayload);
  w.blob(challengePayload);
  QByteArray hash(crypto_hash_sha256_BYTES, Qt::Uninitialized);
  crypto_hash_sha256(reinterpret_cast<unsigned char*>(hash.data()),
                     reinterpret_cast<const unsigned char*>(w.constData()),
                     static_cast<unsigned long long>(w.size()));
  return hash;
}

QByteArray Handshake::proof(const QByteArray& key, Role role, const QByteArray& transcript,
                            const QByteArray& header) {
  ensureSodium();
  crypto_auth_hmacsha256_state s;
  crypto_auth_hmacsha256_init(&s, bytesOf(key), static_cast<size_t>(key.size()));
  hmacUpdate(&s, role == Role::Handheld ? QByteArrayLiteral("handheld") : QByteArrayLiteral("desktop"));
  hmacUpdate(&s, transcript);
  hmacUpdate(&s, header);
  QByteArray mac(kProofSize, Qt::Uninitialized);
  crypto_auth_hmacsha256_final(&s, reinterpret_cast<unsigned char*>(mac.data()));
  sodium_memzero(&s, sizeof s);
  return mac;
}

bool Handshake::sameProof(const QByteArray& a, const QByteArray& b) {
  ensureSodium();
  if (a.size() != kProofSize || b.size() != kProofSize) return false;
  return crypto_verify_32(bytesOf(a), bytesOf(b)) == 0;
}

void Handshake::deriveKeys(const QByteArray& key, const QByteArray& helloNonce,
                           const QByteArray& challengeNonce, const QByteArray& transcript,
                           SessionKeys* keys) {
  ensureSodium();
  // Extract: PRK = HMAC(salt = Nh | Nd, K).
  const QByteArray salt = helloNonce + challengeNonce;
  unsigned char prk[crypto_auth_hmacsha256_BYTES];
  crypto_auth_hmacsha256_state s;
  crypto_auth_hmacsha256_init(&s, bytesOf(salt), static_cast<size_t>(salt.size()));
  hmacUpdate(&s, key);
  crypto_auth_hmacsha256_final(&s, prk);
  // Expand: T(i) = HMAC(PRK, T(i-1) | info | i), info = label | transcript.
  const QByteArray info = QByteArray(kKeyLabel) + transcript;
  unsigned char* out[2] = {keys->up_, keys->down_};
  unsigned char previous[crypto_auth_hmacsha256_BYTES];
  for (unsigned char i = 1; i <= 2; ++i) {
    crypto_auth_hmacsha256_init(&s, prk, sizeof prk);
    if (i > 1) crypto_auth_hmacsha256_update(&s, previous, sizeof previous);
    hmacUpdate(&s, info);
    crypto_auth_hmacsha256_update(&s, &i, 1);
    crypto_auth_hmacsha256_final(&s, previous);
    std::memcpy(out[i - 1], previous, kSessionKeySize);
  }
  sodium_memzero(prk, sizeof prk);
  sodium_memzero(previous, sizeof previous);
  sodium_memzero(&s, sizeof s);
}

}  // namespace wire

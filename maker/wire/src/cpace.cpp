#include "cpace.h"

#include <sodium.h>

#include "sodium_init.h"

namespace wire::cpace {

namespace {

const char kDsi[] = "CPaceRistretto255";
// The input block of SHA-512 the generator string is padded towards.
constexpr int kHashBlock = 128;

const unsigned char* bytesOf(const QByteArray& b) {
  return reinterpret_cast<const unsigned char*>(b.constData());
}

int lvSize(qsizetype size) {
  int n = 1;
  for (qsizetype v = size; v >= 0x80; v >>= 7) ++n;
  return n + int(size);
}

}  // namespace

void appendLv(QByteArray& out, const QByteArray& part) {
  quint64 v = quint64(part.size());
  do {
    const char byte = char(v & 0x7F);
    v >>= 7;
    out.append(v ? char(byte | 0x80) : byte);
  } while (v);
  out.append(part);
}

Party::~Party() {
  sodium_memzero(secret_, sizeof secret_);
  sodium_memzero(share_, sizeof share_);
}

void Party::start(const QByteArray& passwordInput, const QByteArray& channelId, const QByteArray& sessionId) {
  ensureSodium();
  const QByteArray dsi(kDsi);
  // generator_string = lv(DSI) lv(PRS) lv(zero padding) lv(CI) lv(sid): the padding puts
  // the password input in the first hash block by itself.
  const int padding = qMax(0, kHashBlock - 1 - lvSize(passwordInput.size()) - lvSize(dsi.size()));
  QByteArray text;
  appendLv(text, dsi);
  appendLv(text, passwordInput);
  appendLv(text, QByteArray(padding, '\0'));
  appendLv(text, channelId);
  appendLv(text, sessionId);
  unsigned char hash[crypto_hash_sha512_BYTES];
  crypto_hash_sha512(hash, bytesOf(text), static_cast<unsigned long long>(text.size()));
  sodium_memzero(text.data(), size_t(text.size()));
  unsigned char generator[kPointSize];
  crypto_core_ristretto255_from_hash(generator, hash);
  sodium_memzero(hash, sizeof hash);
  // A scalar of zero would make a neutral share; the chance is nil, the loop is cheap.
  do {
    crypto_core_ristretto255_scalar_random(secret_);
  } while (crypto_scalarmult_ristretto255(share_, secret_, generator) != 0);
  sodium_memzero(generator, sizeof generator);
}

QByteArray Party::share() const { return QByteArray(reinterpret_cast<const char*>(share_), kPointSize); }

bool Party::sessionKey(const QByteArray& sessionId, const QByteArray& initiatorShare,
                       const QByteArray& responderShare, const QByteArray& peerShare,
                       unsigned char* isk) const {
  ensureSodium();
  if (peerShare.size() != kPointSize || !crypto_core_ristretto255_is_valid_point(bytesOf(peerShare)))
    return false;
  unsigned char shared[kPointSize];
  // Fails for the neutral element, which a peer could force with a crafted share.
  if (crypto_scalarmult_ristretto255(shared, secret_, bytesOf(peerShare)) != 0) return false;
  // ISK = H(lv(DSI "_ISK") lv(sid) lv(K) lv(Ya) lv(ADa) lv(Yb) lv(ADb)), no associated data.
  QByteArray text;
  appendLv(text, QByteArray(kDsi) + "_ISK");
  appendLv(text, sessionId);
  appendLv(text, QByteArray(reinterpret_cast<const char*>(shared), kPointSize));
  appendLv(text, initiatorShare);
  appendLv(text, QByteArray());
  appendLv(text, responderShare);
  appendLv(text, QByteArray());
  crypto_hash_sha512(isk, bytesOf(text), static_cast<unsigned long long>(text.size()));
  sodium_memzero(text.data(), size_t(text.size()));
  sodium_memzero(shared, sizeof shared);
  return true;
}

}  // namespace wire::cpace

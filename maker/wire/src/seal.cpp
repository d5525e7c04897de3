#include "wire/seal.h"

#include <openssl/evp.h>
#include <sodium.h>

#include <cstring>

#include "platform/byteorder.h"
#include "sodium_init.h"

namespace wire {

namespace {

// XChaCha20-Poly1305 is ChaCha20-Poly1305 (RFC 8439) under a key derived with HChaCha20
// from the first 16 bytes of the 24-byte nonce, with the last 8 as the nonce's tail. The
// derivation is done once a direction (the first 16 bytes are the stream header's and
// never change); the frames then go through the library cipher, which uses the widest
// vector unit the processor has.
constexpr int kHeaderPrefix = crypto_core_hchacha20_INPUTBYTES;  // 16
constexpr int kNonceTail = kStreamHeaderSize - kHeaderPrefix;    // 8
constexpr int kIetfNonceSize = 12;
static_assert(kIetfNonceSize == crypto_aead_chacha20poly1305_IETF_NPUBBYTES);
static_assert(FrameSealer::kOverhead == crypto_aead_xchacha20poly1305_ietf_ABYTES);
static_assert(kStreamHeaderSize == crypto_aead_xchacha20poly1305_ietf_NPUBBYTES);
static_assert(kSessionKeySize == crypto_aead_xchacha20poly1305_ietf_KEYBYTES);

struct CipherDeleter {
  void operator()(EVP_CIPHER_CTX* c) const { EVP_CIPHER_CTX_free(c); }
};
using Cipher = std::unique_ptr<EVP_CIPHER_CTX, CipherDeleter>;

// One direction: the cipher keyed with the direction's derived key, the header's tail and
// the number of the next frame.
struct Direction {
  Cipher cipher;
  unsigned char tail[kNonceTail] = {};
  uint64_t next = 0;

  bool start(const unsigned char* key, const unsigned char* header, bool encrypt) {
    unsigned char derived[kSessionKeySize];
    crypto_core_hchacha20(derived, header, key, nullptr);
    std::memcpy(tail, header + kHeaderPrefix, kNonceTail);
    cipher.reset(EVP_CIPHER_CTX_new());
    const bool ok = cipher && EVP_CipherInit_ex(cipher.get(), EVP_chacha20_poly1305(), nullptr, derived,
                                                nullptr, encrypt ? 1 : 0) == 1;
    sodium_memzero(derived, sizeof derived);
    if (!ok) cipher.reset();
    return ok;
  }

  // The nonce of the next frame: four zero bytes, then the tail with the frame's number
  // (little-endian) mixed in. A 64-bit count does not run out.
  void nextNonce(unsigned char* nonce) {
    unsigned char number[kNonceTail];
    platform::writeLE(number, next);
    std::memset(nonce, 0, kIetfNonceSize - kNonceTail);
    for (int i = 0; i < kNonceTail; ++i) nonce[kIetfNonceSize - kNonceTail + i] = tail[i] ^ number[i];
  }
};

}  // namespace

struct FrameSealer::State {
  Direction out;
  Direction in;
  unsigned char header[kStreamHeaderSize];
  unsigned char receiveKey[kSessionKeySize];
};

FrameSealer::FrameSealer(const SessionKeys& keys, Role role) : s_(std::make_unique<State>()) {
  ensureSodium();
  randombytes_buf(s_->header, sizeof s_->header);
  s_->out.start(keys.sending(role), s_->header, true);
  std::memcpy(s_->receiveKey, keys.receiving(role), sizeof s_->receiveKey);
}

FrameSealer::~FrameSealer() { sodium_memzero(s_->receiveKey, sizeof s_->receiveKey); }

QByteArray FrameSealer::header() const {
  return QByteArray(reinterpret_cast<const char*>(s_->header), sizeof s_->header);
}

bool FrameSealer::receiveFrom(const QByteArray& peerHeader) {
  const bool ok =
      peerHeader.size() == kStreamHeaderSize &&
      s_->in.start(s_->receiveKey, reinterpret_cast<const unsigned char*>(peerHeader.constData()), false);
  sodium_memzero(s_->receiveKey, sizeof s_->receiveKey);
  return ok;
}

bool FrameSealer::seal(uint8_t seq, uint8_t type, const char* payload, qsizetype size, char* out) {
  EVP_CIPHER_CTX* c = s_->out.cipher.get();
  if (!c) return false;
  const unsigned char ad[2] = {seq, type};
  unsigned char nonce[kIetfNonceSize];
  s_->out.nextNonce(nonce);
  auto* sealed = reinterpret_cast<unsigned char*>(out);
  int n = 0;
  int last = 0;
  if (EVP_EncryptInit_ex(c, nullptr, nullptr, nullptr, nonce) != 1 ||
      EVP_EncryptUpdate(c, nullptr, &n, ad, sizeof ad) != 1 ||
      EVP_EncryptUpdate(c, sealed, &n, reinterpret_cast<const unsigned char*>(payload),
                        static_cast<int>(size)) != 1 ||
      EVP_EncryptFinal_ex(c, sealed + n, &last) != 1 || n + last != size ||
      EVP_CIPHER_CTX_ctrl(c, EVP_CTRL_AEAD_GET_TAG, kOverhead, sealed + size) != 1) {
    return false;
  }
  ++s_->out.next;
  return true;
}

bool FrameSealer::open(uint8_t seq, uint8_t type, const char* sealed, qsizetype size, QByteArray* payload) {
  payload->clear();
  EVP_CIPHER_CTX* c = s_->in.cipher.get();
  const qsizetype plainSize = size - kOverhead;
  if (!c || plainSize < 0) return false;
  const unsigned char ad[2] = {seq, type};
  unsigned char nonce[kIetfNonceSize];
  s_->in.nextNonce(nonce);
  const auto* in = reinterpret_cast<const unsigned char*>(sealed);
  // The plain bytes come out before the tag is checked; they are dropped unless it holds.
  QByteArray plain(plainSize, Qt::Uninitialized);
  auto* out = reinterpret_cast<unsigned char*>(plain.data());
  int n = 0;
  int last = 0;
  if (EVP_DecryptInit_ex(c, nullptr, nullptr, nullptr, nonce) != 1 ||
      EVP_DecryptUpdate(c, nullptr, &n, ad, sizeof ad) != 1 ||
      EVP_DecryptUpdate(c, out, &n, in, static_cast<int>(plainSize)) != 1 ||
      EVP_CIPHER_CTX_ctrl(c, EVP_CTRL_AEAD_SET_TAG, kOverhead, const_cast<unsigned char*>(in + plainSize)) !=
          1 ||
      EVP_DecryptFinal_ex(c, out + n, &last) != 1 || n + last != plainSize) {
    return false;
  }
  *payload = std::move(plain);
  ++s_->in.next;
  return true;
}

}  // namespace wire

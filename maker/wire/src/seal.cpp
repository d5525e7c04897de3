#include "wire/seal.h"

#include <sodium.h>

#include <cstring>

#include "sodium_init.h"

namespace wire {

static_assert(FrameSealer::kOverhead == crypto_secretstream_xchacha20poly1305_ABYTES);
static_assert(kStreamHeaderSize == crypto_secretstream_xchacha20poly1305_HEADERBYTES);
static_assert(kSessionKeySize == crypto_secretstream_xchacha20poly1305_KEYBYTES);

struct FrameSealer::State {
  crypto_secretstream_xchacha20poly1305_state out;
  crypto_secretstream_xchacha20poly1305_state in;
  unsigned char header[crypto_secretstream_xchacha20poly1305_HEADERBYTES];
  unsigned char receiveKey[crypto_secretstream_xchacha20poly1305_KEYBYTES];
  bool receiving = false;
};

FrameSealer::FrameSealer(const SessionKeys& keys, Role role) : s_(std::make_unique<State>()) {
  ensureSodium();
  crypto_secretstream_xchacha20poly1305_init_push(&s_->out, s_->header, keys.sending(role));
  std::memcpy(s_->receiveKey, keys.receiving(role), sizeof s_->receiveKey);
}

FrameSealer::~FrameSealer() { sodium_memzero(s_.get(), sizeof(State)); }

QByteArray FrameSealer::header() const {
  return QByteArray(reinterpret_cast<const char*>(s_->header), sizeof s_->header);
}

bool FrameSealer::receiveFrom(const QByteArray& peerHeader) {
  if (peerHeader.size() != kStreamHeaderSize) return false;
  s_->receiving =
      crypto_secretstream_xchacha20poly1305_init_pull(
          &s_->in, reinterpret_cast<const unsigned char*>(peerHeader.constData()), s_->receiveKey) == 0;
  sodium_memzero(s_->receiveKey, sizeof s_->receiveKey);
  return s_->receiving;
}

void FrameSealer::seal(uint8_t seq, uint8_t type, const char* payload, qsizetype size, char* out) {
  const unsigned char ad[2] = {seq, type};
  crypto_secretstream_xchacha20poly1305_push(&s_->out, reinterpret_cast<unsigned char*>(out), nullptr,
                                             reinterpret_cast<const unsigned char*>(payload),
                                             static_cast<unsigned long long>(size), ad, sizeof ad,
                                             crypto_secretstream_xchacha20poly1305_TAG_MESSAGE);
}

bool FrameSealer::open(uint8_t seq, uint8_t type, QByteArray* payload) {
  if (!s_->receiving || payload->size() < kOverhead) return false;
  const unsigned char ad[2] = {seq, type};
  unsigned char tag = 0;
  unsigned long long plain = 0;
  QByteArray out(payload->size() - kOverhead, Qt::Uninitialized);
  if (crypto_secretstream_xchacha20poly1305_pull(
          &s_->in, reinterpret_cast<unsigned char*>(out.data()), &plain, &tag,
          reinterpret_cast<const unsigned char*>(payload->constData()),
          static_cast<unsigned long long>(payload->size()), ad, sizeof ad) != 0 ||
      tag != crypto_secretstream_xchacha20poly1305_TAG_MESSAGE) {
    return false;
  }
  *payload = std::move(out);
  return true;
}

}  // namespace wire

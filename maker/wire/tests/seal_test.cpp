// The sealed frames between two ends: what opens, what fails to open, and that a frame is
// XChaCha20-Poly1305 under the direction's key with the nonce the protocol describes
// (checked against libsodium's own construction).
#include <gtest/gtest.h>
#include <sodium.h>

#include <QList>
#include <functional>

#include "wire/frame.h"
#include "wire/handshake.h"
#include "wire/seal.h"

using wire::FrameSealer;
using wire::Role;

namespace {

// A sealed frame with the request number and type that go beside it. Neither is stored in bytes,
// yet both are authenticated, so a case can change one without touching the ciphertext.
struct Sealed {
  uint8_t seq = 0;
  uint8_t type = 0;
  QByteArray bytes;
};

// Both ends of one connection with fresh keys.
struct Pair {
  // Each end must take the other's header before it can open anything, since the header is the
  // base of the sender's nonces. The up key seals what the handheld sends, the down key what the
  // desktop sends.
  Pair() {
    randombytes_buf(keys.up(), wire::kSessionKeySize);
    randombytes_buf(keys.down(), wire::kSessionKeySize);
    desktop = std::make_unique<FrameSealer>(keys, Role::Desktop);
    handheld = std::make_unique<FrameSealer>(keys, Role::Handheld);
    EXPECT_TRUE(desktop->receiveFrom(handheld->header()));
    EXPECT_TRUE(handheld->receiveFrom(desktop->header()));
  }
  wire::SessionKeys keys;
  std::unique_ptr<FrameSealer> desktop;
  std::unique_ptr<FrameSealer> handheld;
};

Sealed seal(FrameSealer& from, uint8_t seq, uint8_t type, const QByteArray& payload) {
  // The buffer is sized to exactly payload plus overhead, because seal() writes into memory the
  // caller provides.
  Sealed s{seq, type, QByteArray(payload.size() + FrameSealer::kOverhead, '\0')};
  EXPECT_TRUE(from.seal(seq, type, payload.constData(), payload.size(), s.bytes.data()));
  return s;
}

// Opens each in turn; the index of the first that fails, or -1.
int firstFailure(FrameSealer& at, const QList<Sealed>& frames, QList<QByteArray>* opened = nullptr) {
  for (int i = 0; i < frames.size(); ++i) {
    // Filled beforehand, so that an empty payload after a failure proves open() cleared it.
    QByteArray payload("left over");
    if (!at.open(frames[i].seq, frames[i].type, frames[i].bytes.constData(), frames[i].bytes.size(),
                 &payload)) {
      EXPECT_TRUE(payload.isEmpty()) << "nothing of a frame that failed is handed on";
      return i;
    }
    if (opened) opened->append(payload);
  }
  return -1;
}

}  // namespace

TEST(SealedFrames, OnlyTheFramesSentInTheirOrderAndUnchangedOpen) {
  const QList<QByteArray> plain = {"first request", QByteArray(), QByteArray(3000, 'z')};
  struct Case {
    const char* what;
    // The frames as they reach the handheld, from those the desktop sealed.
    std::function<QList<Sealed>(const QList<Sealed>&, Pair&)> arrive;
    // An index into the frames as they arrive, not as they were sent.
    int fails;  // the first frame that does not open, -1 for none
  };
  const Case cases[] = {
      {"in order", [](const QList<Sealed>& s, Pair&) { return s; }, -1},
      {"one dropped",
       [](const QList<Sealed>& s, Pair&) {
         // The frame's number is not sent; both ends count. Here s[2], sealed as number 2, arrives
         // when the handheld expects number 1.
         return QList<Sealed>{s[0], s[2]};
       },
       1},
      {"one repeated",
       [](const QList<Sealed>& s, Pair&) {
         return QList<Sealed>{s[0], s[0], s[1]};
       },
       1},
      {"two swapped",
       [](const QList<Sealed>& s, Pair&) {
         return QList<Sealed>{s[1], s[0], s[2]};
       },
       0},
      {"another request number",
       [](QList<Sealed> s, Pair&) {
         // The number is part of the associated data, so the tag no longer matches although the
         // bytes are unchanged.
         ++s[1].seq;
         return s;
       },
       1},
      {"another type",
       [](QList<Sealed> s, Pair&) {
         s[2].type = wire::frametype::kError;
         return s;
       },
       2},
      {"cut short of its tag",
       [](QList<Sealed> s, Pair&) {
         // One byte below the overhead, too short even for an empty payload.
         s[0].bytes.truncate(FrameSealer::kOverhead - 1);
         return s;
       },
       0},
      {"a byte longer",
       [](QList<Sealed> s, Pair&) {
         s[1].bytes.append('\0');
         return s;
       },
       1},
      {"the handheld's own frame sent back to it",
       [](const QList<Sealed>& s, Pair& p) {
         // Sealed under the up key, while the handheld opens with the down key. s[0] goes first
         // and opens, hence index 1.
         return QList<Sealed>{s[0], seal(*p.handheld, 2, 0x80, "echo")};
       },
       1},
      {"from another stream under the same keys",
       [](const QList<Sealed>& s, Pair& p) {
         // Same keys, request number, type, text and frame number as s[0]; only the header
         // differs, and that alone must make it fail.
         FrameSealer other(p.keys, Role::Desktop);
         return QList<Sealed>{seal(other, 1, 0x30, "first request"), s[1]};
       },
       0},
  };
  for (const Case& c : cases) {
    // A new pair for each case, because sealing and opening advance the frame counters.
    Pair p;
    QList<Sealed> sent;
    for (int i = 0; i < plain.size(); ++i) sent.append(seal(*p.desktop, uint8_t(i + 1), 0x30, plain[i]));
    QList<QByteArray> opened;
    EXPECT_EQ(firstFailure(*p.handheld, c.arrive(sent, p), &opened), c.fails) << c.what;
    if (c.fails < 0) {
      EXPECT_EQ(opened, plain) << c.what;
    }
  }
  // Every bit of a sealed frame counts.
  Pair p;
  // Request number 7 on the stream's first frame: the request number need not follow the frame
  // count.
  const Sealed s = seal(*p.handheld, 7, wire::frametype::kOk, "an answer with records in it");
  for (qsizetype at = 0; at < s.bytes.size(); ++at) {
    for (int bit : {0, 7}) {
      Sealed changed = s;
      changed.bytes[at] = static_cast<char>(changed.bytes[at] ^ (1 << bit));
      // A new receiver for every try expects frame number 0, so the flipped bit is the only reason
      // left to fail.
      FrameSealer fresh(p.keys, Role::Desktop);
      ASSERT_TRUE(fresh.receiveFrom(p.handheld->header()));
      EXPECT_EQ(firstFailure(fresh, {changed}), 0) << "byte " << at << " bit " << bit;
    }
  }
  // This desktop has opened nothing yet, so it too still expects number 0.
  EXPECT_EQ(firstFailure(*p.desktop, {s}), -1) << "the unchanged frame still opens";
}

TEST(SealedFrames, EachFrameIsXChaCha20Poly1305WithTheHeaderAndItsNumberAsNonce) {
  Pair p;
  const QByteArray header = p.handheld->header();
  ASSERT_EQ(header.size(), wire::kStreamHeaderSize);
  EXPECT_NE(header, p.desktop->header()) << "each direction has a header of its own";
  EXPECT_NE(header, FrameSealer(p.keys, Role::Handheld).header()) << "and each connection";
  // From an empty payload, which leaves a tag alone, past the 16-bit limit to the largest allowed.
  // The index is also the frame's number, as one pair seals them all in turn.
  const qsizetype sizes[] = {0, 1, 100, 65539, wire::kMaxPayload};
  for (int n = 0; n < int(std::size(sizes)); ++n) {
    QByteArray payload(sizes[n], '\0');
    for (qsizetype i = 0; i < payload.size(); ++i) payload[i] = static_cast<char>(i * 7 + n);
    const uint8_t ad[2] = {static_cast<uint8_t>(n + 1), wire::frametype::kOk};
    // Sealed in place on every other frame, as the caller may.
    QByteArray sealed = payload;
    // Resizing gives sealed a buffer of its own with the payload at its start, so on odd n source
    // and destination are the same memory.
    sealed.resize(payload.size() + FrameSealer::kOverhead);
    ASSERT_TRUE(p.handheld->seal(ad[0], ad[1], n % 2 ? sealed.constData() : payload.constData(),
                                 payload.size(), sealed.data()));
    // The frame's nonce: the header with the frame's number, little-endian, in its last
    // eight bytes.
    QByteArray nonce = header;
    // The number is XORed in, not added: for n = 3 byte 16 is XORed with 3 and bytes 17 to 23 stay
    // as in the header.
    for (int b = 0; b < 8; ++b)
      nonce[16 + b] = static_cast<char>(nonce[16 + b] ^ ((uint64_t(n) >> (8 * b)) & 0xFF));
    QByteArray opened(payload.size(), '\0');
    unsigned long long openedSize = 0;
    // Returns 0 only if the tag verifies, so key, nonce and associated data must all agree with
    // what seal() used.
    ASSERT_EQ(crypto_aead_xchacha20poly1305_ietf_decrypt(
                  reinterpret_cast<unsigned char*>(opened.data()), &openedSize, nullptr,
                  reinterpret_cast<const unsigned char*>(sealed.constData()), sealed.size(), ad, sizeof ad,
                  reinterpret_cast<const unsigned char*>(nonce.constData()), p.keys.up()),
              0)
        << "frame " << n;
    EXPECT_EQ(openedSize, static_cast<unsigned long long>(payload.size()));
    EXPECT_EQ(opened, payload) << "frame " << n;
    // And the peer opens it.
    EXPECT_EQ(firstFailure(*p.desktop, {{ad[0], ad[1], sealed}}), -1) << "frame " << n;
  }
}

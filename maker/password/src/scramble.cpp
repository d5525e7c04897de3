#include "password/scramble.h"

#include <QCryptographicHash>
#include <QMessageAuthenticationCode>

#include "platform/byteorder.h"

namespace password {

namespace {

// PBKDF2 with HMAC-SHA256 for a key of at most one block (32 bytes), on Qt Core alone:
// every program that checks a password at start-up would otherwise load the network
// libraries for it.
QByteArray pbkdf2Sha256Block(const QByteArray& secret, const QByteArray& salt, int iterations, int length) {
  QMessageAuthenticationCode mac(QCryptographicHash::Sha256, secret);
  mac.addData(salt);
  mac.addData("\0\0\0\1", 4);  // the first block, big-endian
  QByteArray u = mac.result();
  QByteArray key = u;
  for (int i = 1; i < iterations; ++i) {
    mac.reset();
    mac.addData(u);
    u = mac.result();
    for (qsizetype k = 0; k < key.size(); ++k) key[k] = char(key[k] ^ u[k]);
  }
  return key.left(length);
}

}  // namespace

QByteArray scrambleWithSalt(const QString& text, const QByteArray& salt) {
  static_assert(kStoredSize - kSaltSize <= 32, "one block of SHA-256");
  return salt + pbkdf2Sha256Block(text.toLower().toUtf8(), salt, kIterations, kStoredSize - kSaltSize);
}

QByteArray userSalt(uint32_t userId, const QByteArray& userName) {
  QCryptographicHash hash(QCryptographicHash::Sha256);
  hash.addData(QByteArrayView("orvo password salt"));
  char id[4];
  platform::writeLE(id, userId);
  hash.addData(QByteArrayView(id, 4));
  hash.addData(userName);
  return hash.result().left(kSaltSize);
}

QByteArray scramble(const QString& text, uint32_t userId, const QByteArray& userName) {
  if (text.isEmpty()) return QByteArray(kStoredSize, '\0');
  return scrambleWithSalt(text, userSalt(userId, userName));
}

bool isNoPassword(const QByteArray& stored) {
  for (char c : stored)
    if (c != '\0') return false;
  return true;
}

bool scrambledEquals(const QByteArray& stored, const QString& typed) {
  if (stored.size() != kStoredSize) return false;
  if (isNoPassword(stored)) return typed.isEmpty();
  if (typed.isEmpty()) return false;
  const QByteArray candidate = scrambleWithSalt(typed, stored.left(kSaltSize));
  // Compare every byte whatever the first difference, so timing tells nothing.
  unsigned char diff = 0;
  for (int i = 0; i < kStoredSize; ++i) diff |= static_cast<unsigned char>(candidate[i] ^ stored[i]);
  return diff == 0;
}

}  // namespace password

int PasswordMatches(const QByteArray& stored, const QString& typed) {
  return password::scrambledEquals(stored, typed) ? 1 : 0;
}

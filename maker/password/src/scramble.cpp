#include "password/scramble.h"

#include <QCryptographicHash>
#include <QPasswordDigestor>

#include "platform/byteorder.h"

namespace password {

QByteArray scrambleWithSalt(const QString& text, const QByteArray& salt) {
  const QByteArray key = QPasswordDigestor::deriveKeyPbkdf2(
      QCryptographicHash::Sha256, text.toLower().toUtf8(), salt, kIterations, kStoredSize - kSaltSize);
  return salt + key;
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

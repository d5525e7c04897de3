/*
 * Turns a freely chosen name into at most 51 characters of file name, set between a prefix and a
 * suffix.
 */
#include "runtimename.h"

#include <QCryptographicHash>

namespace platform::detail {

QString runtimeFileName(const QString& prefix, const QString& name, const QString& suffix) {
  constexpr int kMaxKept = 40;
  QString safe;
  safe.reserve(name.size());
  for (const QChar c : name) {
    const bool plain = (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || (c >= u'0' && c <= u'9') ||
                       c == u'.' || c == u'_' || c == u'-';
    safe += plain ? c : QChar(u'_');
  }
  if (safe.startsWith(u'.')) safe[0] = u'_';
  // "a b" and "a/b" both become "a_b" and are told apart by the hash; 41 plain characters become
  // 40, a '-' and ten hex digits.
  if (safe != name || safe.size() > kMaxKept || safe.isEmpty()) {
    const QByteArray hash =
        QCryptographicHash::hash(name.toUtf8(), QCryptographicHash::Sha1).toHex().left(10);
    safe = safe.left(kMaxKept) + u'-' + QString::fromLatin1(hash);
  }
  return prefix + safe + suffix;
}

}  // namespace platform::detail

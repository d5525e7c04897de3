/*
 * Answers settings reads in C style, with status codes, caller-owned buffers and a size updated in
 * place. The string and integer readers ask storeIsDamaged first, so a damaged store yields the
 * caller's default together with kCmnStoreFailed. Strings leave through copyText, which holds the
 * one rule for buffers that are absent or too small. Section names become keys below a single
 * root, and desktopRoot reads its folder from one of them.
 */
#include "orvocmn/support.h"

#include "orvocmn/orvocmn.h"
#include "platform/paths.h"
#include "platform/settings.h"

#include <QDir>
#include <QLoggingCategory>
#include <QSet>
#include <cstring>
#include <mutex>

namespace orvocmn {

Q_LOGGING_CATEGORY(lcOrvocmn, "orvo.orvocmn")

QString settingsRoot() { return QStringLiteral("Software\\Tredmark\\Skiff Desktop"); }

QString sectionKey(const QString& section) { return settingsRoot() + '\\' + section; }

platform::SettingsStore& store() { return platform::SettingsStore::instance(); }

bool storeIsDamaged(const platform::SettingsStore& s) {
  if (!s.isDamaged()) return false;
  const QString problem = s.errorString();
  static std::mutex mutex;
  static QSet<QString> told;
  std::lock_guard guard(mutex);
  // Each distinct problem text is logged once per process, however many reads run into it; the
  // lock covers both the lookup and the insert.
  if (!told.contains(problem)) {
    told.insert(problem);
    qCWarning(lcOrvocmn, "%s", qPrintable(problem));
  }
  return true;
}

QString desktopRoot() {
  QString root = store().readString(sectionKey(QStringLiteral("Core")), QStringLiteral("Path"));
  if (root.trimmed().isEmpty()) root = platform::dataHome();
  root = QDir::cleanPath(root);
  return root;
}

int copyText(const QByteArray& text, char* buffer, uint32_t* size) {
  if (!size) return kCmnBadArgument;
  const uint64_t needed = static_cast<uint64_t>(text.size()) + 1;
  // With "abc" and room for 3, needed is 4: the caller gets an empty string, 4 in *size and
  // kCmnTooSmall, not a cut text. A null buffer is thus a way to ask for the size.
  if (!buffer || needed > *size) {
    if (buffer && *size > 0) buffer[0] = '\0';
    *size = needed > UINT32_MAX ? UINT32_MAX : static_cast<uint32_t>(needed);
    return kCmnTooSmall;
  }
  std::memcpy(buffer, text.constData(), text.size());
  buffer[text.size()] = '\0';
  *size = static_cast<uint32_t>(needed);
  return kCmnOk;
}

void clearText(char* buffer, const uint32_t* size) {
  if (buffer && size && *size > 0) buffer[0] = '\0';
}

int readStringValue(const platform::SettingsStore& s, const QString& key, const QString& name, char* buffer,
                    uint32_t* size, const char* defaultValue) {
  if (!size) return kCmnBadArgument;
  const QByteArray fallback = defaultValue ? QByteArray(defaultValue) : QByteArray();
  if (storeIsDamaged(s)) {
    const int r = copyText(fallback, buffer, size);
    // A default that was delivered still reports the store's failure, while a buffer problem takes
    // precedence because nothing was delivered.
    return r == kCmnOk ? kCmnStoreFailed : r;
  }
  switch (s.valueType(key, name)) {
    case platform::SettingsStore::ValueType::Absent:
      return copyText(fallback, buffer, size);
    case platform::SettingsStore::ValueType::Number:
    case platform::SettingsStore::ValueType::Binary:
      return kCmnWrongType;
    case platform::SettingsStore::ValueType::String:
      break;
  }
  return copyText(s.readString(key, name), buffer, size);
}

int readIntValue(const platform::SettingsStore& s, const QString& key, const QString& name, int32_t* value,
                 int32_t defaultValue) {
  if (!value) return kCmnBadArgument;
  *value = defaultValue;
  if (storeIsDamaged(s)) return kCmnStoreFailed;
  if (!s.contains(key, name)) return kCmnOk;
  const std::optional<int32_t> n = s.readIntIfPresent(key, name);
  // The value is known to exist here, so an empty result means it does not read as an integer.
  if (!n) return kCmnWrongType;
  *value = *n;
  return kCmnOk;
}

QString fromC(const char* text) { return text ? QString::fromUtf8(text) : QString(); }

}  // namespace orvocmn

/*
 * Presents the settings store as a registry-like tree of keys with string and number values, each
 * path being taken below m_root. Under kPlatformWin32s a value lives as text in a key of its own,
 * and enumeration is not offered. Reads, writes and enumerations return 1 or 0, and fail while the
 * platform is kNoPlatform or the store is damaged. FindFirst and FindFirstString share one
 * position and one key, so an object can run just one enumeration at a time.
 */
#include "deskcore/registrydata.h"

#include "platform/settings.h"

namespace {
// Measured in UTF-8 bytes, not characters: 259 bytes of text pass, 260 do not.
constexpr int kMaxValueBytes = 260;  // terminator included
}

CRegistryData::CRegistryData(const QString& root) : CRegistryData(root, kPlatformCurrent) {}

CRegistryData::CRegistryData(const QString& root, int platformId, platform::SettingsStore* store)
    : m_nPlatformId(platformId), m_root(root), m_store(store) {}

platform::SettingsStore& CRegistryData::store() const {
  return m_store ? *m_store : platform::SettingsStore::instance();
}

// Leaves out the separator when either part is empty, so no path gains a stray backslash from it.
QString CRegistryData::fullPath(const QString& key) const {
  if (m_root.isEmpty()) return key;
  if (key.isEmpty()) return m_root;
  return m_root + '\\' + key;
}

bool CRegistryData::usable() const { return m_nPlatformId != kNoPlatform && !store().isDamaged(); }

int CRegistryData::CreateKey(const QString& path) {
  // The store makes a key with its first value; creating one checks that it could.
  return usable() && !path.isEmpty();
}

CRegistryData::Key CRegistryData::OpenKey(const QString& path) {
  if (!usable() || !store().keyExists(fullPath(path))) return {};
  return Key{fullPath(path)};
}

int CRegistryData::CloseKey(Key& key) {
  if (!key) return 0;
  key.path = QString();
  return 1;
}

// On failure the caller's value is left as it was.
int CRegistryData::QueryValue(const QString& key, const QString& name, QString& value) {
  if (!usable()) return 0;
  QString k = fullPath(key), n = name;
  if (m_nPlatformId == kPlatformWin32s) {
    // The name becomes the last part of the key, and the value itself has no name: key "A" and
    // name "B" under root "R" are stored at R\A\B. SetValue builds the same path.
    k = fullPath(key + '\\' + name);
    n = QString();
  }
  if (store().valueType(k, n) != platform::SettingsStore::ValueType::String) return 0;
  const QString text = store().readString(k, n);
  if (text.toUtf8().size() + 1 > kMaxValueBytes) return 0;
  value = text;
  return 1;
}

int CRegistryData::QueryValue(const QString& key, const QString& name, unsigned long& value) {
  if (!usable()) return 0;
  if (m_nPlatformId == kPlatformWin32s) {
    const QString k = fullPath(key + '\\' + name);
    if (!store().contains(k, QString())) return 0;
    bool ok = false;
    // Hexadecimal text as SetValue writes it: "0000001F" gives 31. Text that does not parse gives
    // 0, and the call still succeeds.
    const uint32_t n = store().readString(k, QString()).trimmed().toUInt(&ok, 16);
    value = ok ? n : 0;  // read back without a test of what is stored
    return 1;
  }
  if (store().valueType(fullPath(key), name) != platform::SettingsStore::ValueType::Number) return 0;
  const std::optional<int32_t> n = store().readIntIfPresent(fullPath(key), name);
  if (!n) return 0;
  // Going through uint32_t prevents sign extension where unsigned long has 64 bits: a stored -1
  // comes back as 4294967295.
  value = static_cast<uint32_t>(*n);
  return 1;
}

int CRegistryData::SetValue(const QString& key, const QString& name, const QString& value) {
  if (!usable()) return 0;
  if (m_nPlatformId == kPlatformWin32s)
    return store().writeString(fullPath(key + '\\' + name), QString(), value);
  return store().writeString(fullPath(key), name, value);
}

// Only the low 32 bits are kept. Under kPlatformWin32s they become eight upper-case hexadecimal
// digits; otherwise they are stored as a signed number, which QueryValue turns back.
int CRegistryData::SetValue(const QString& key, const QString& name, unsigned long value) {
  if (!usable()) return 0;
  if (m_nPlatformId == kPlatformWin32s)
    return store().writeString(
        fullPath(key + '\\' + name), QString(),
        QStringLiteral("%1").arg(static_cast<uint32_t>(value), 8, 16, QChar('0')).toUpper());
  return store().writeInt(fullPath(key), name, static_cast<int32_t>(static_cast<uint32_t>(value)));
}

int CRegistryData::FindFirst(const QString& key, QString& name) {
  // Reset first, so that a start that fails also ends any earlier enumeration and FindNext returns
  // 0.
  m_nEnumIndex = -1;
  m_strEnumKey.clear();
  if (!usable() || m_nPlatformId == kPlatformWin32s) return 0;
  m_strEnumKey = key;
  m_nEnumIndex = 0;
  return FindNext(name);
}

int CRegistryData::FindNext(QString& name) {
  if (m_nEnumIndex < 0 || !usable()) return 0;
  // The list is fetched anew on each call and the index is just a position in it. Adding or
  // deleting keys during an enumeration can therefore skip or repeat a name.
  const QStringList names = store().subKeys(fullPath(m_strEnumKey));
  if (m_nEnumIndex >= names.size()) {
    m_nEnumIndex = -1;
    return 0;
  }
  name = names[m_nEnumIndex++];
  return 1;
}

int CRegistryData::FindFirstString(const QString& key, QString& name, QString& value) {
  m_nEnumIndex = -1;
  m_strEnumKey.clear();
  if (!usable() || m_nPlatformId == kPlatformWin32s) return 0;
  m_strEnumKey = key;
  m_nEnumIndex = 0;
  return FindNextString(name, value);
}

int CRegistryData::FindNextString(QString& name, QString& value) {
  if (m_nEnumIndex < 0 || !usable()) return 0;
  const QString k = fullPath(m_strEnumKey);
  const QStringList names = store().valueNames(k);
  while (m_nEnumIndex < names.size()) {
    // The index moves on before the tests, so an entry that is skipped for its type or length is
    // not met again.
    const QString n = names[m_nEnumIndex++];
    if (store().valueType(k, n) != platform::SettingsStore::ValueType::String) continue;
    const QString text = store().readString(k, n);
    if (n.toUtf8().size() + 1 > kMaxValueBytes || text.toUtf8().size() + 1 > kMaxValueBytes) continue;
    name = n;
    value = text;
    return 1;
  }
  // Marks the end: further calls return 0 until a new enumeration is started.
  m_nEnumIndex = -1;
  return 0;
}

#pragma once
// Reads and writes keys and values of the settings store (the suite's registry) below
// one root key. Every operation opens the key for the call only and answers non-zero on
// success. On the old 16-bit-hosted platform (platform id 0) a value N of key K lives as
// the default value of the subkey K\N, numbers as eight hexadecimal digits, and keys
// cannot be enumerated.
#include <QString>
#include <cstdint>

#include "deskcore/deskcore_core_export.h"

namespace platform {
class SettingsStore;
}

// Root keys: the desktop user's keys sit at the top of the settings store; the other
// roots are keys of their own there.
inline const QString HKEY_CURRENT_USER = QString();
inline const QString HKEY_CLASSES_ROOT = QStringLiteral("HKEY_CLASSES_ROOT");
inline const QString HKEY_LOCAL_MACHINE = QStringLiteral("HKEY_LOCAL_MACHINE");

class DESKCORE_CORE_EXPORT CRegistryData {
 public:
  // The platform id of the running system: 2 here. -1 (no id) fails every operation.
  static constexpr int kPlatformWin32s = 0;
  static constexpr int kPlatformCurrent = 2;
  static constexpr int kNoPlatform = -1;

  // A key opened by OpenKey; empty when the open failed.
  struct Key {
    QString path;
    explicit operator bool() const { return !path.isNull(); }
  };

  explicit CRegistryData(const QString& root = HKEY_CURRENT_USER);
  // With a given platform id instead of the running system's (tests).
  CRegistryData(const QString& root, int platformId, platform::SettingsStore* store = nullptr);

  int GetPlatformId() const { return m_nPlatformId; }

  int CreateKey(const QString& path);
  Key OpenKey(const QString& path);
  int CloseKey(Key& key);

  // A text value of at most 260 bytes (terminator included).
  int QueryValue(const QString& key, const QString& name, QString& value);
  int QueryValue(const QString& key, const QString& name, unsigned long& value);
  int SetValue(const QString& key, const QString& name, const QString& value);
  int SetValue(const QString& key, const QString& name, unsigned long value);

  // Names of the subkeys of a key, one at a time; one enumeration runs at a time, and
  // its end (or FindNext without FindFirst) answers 0 and ends it.
  int FindFirst(const QString& key, QString& name);
  int FindNext(QString& name);
  // Names and texts of the text values of a key, the same way.
  int FindFirstString(const QString& key, QString& name, QString& value);
  int FindNextString(QString& name, QString& value);

 private:
  platform::SettingsStore& store() const;
  QString fullPath(const QString& key) const;
  bool usable() const;

  int m_nPlatformId;
  QString m_root;
  int m_nEnumIndex = -1;
  QString m_strEnumKey;
  platform::SettingsStore* m_store = nullptr;  // null: the user's store
};

#pragma once
// The settings store: the suite's stand-in for the registry. Keys are registry-style
// paths ("Software\\Tredmark\\Skiff Desktop\\Core"), each holding named values that are a
// string or a 32-bit number. Everything lives in one INI file (paths.h); two programs may
// write at once (the file is locked while it is written). Every read takes a default.
#include <QString>
#include <QStringList>
#include <cstdint>
#include <memory>
#include <optional>

namespace platform {

class SettingsStore {
 public:
  // The store of this user (settingsFilePath()). It follows ORVO_CONFIG_HOME as it is
  // when first used; resetInstance() makes the next call look again (tests).
  static SettingsStore& instance();
  static void resetInstance();

  explicit SettingsStore(const QString& filePath);
  ~SettingsStore();
  SettingsStore(const SettingsStore&) = delete;
  SettingsStore& operator=(const SettingsStore&) = delete;

  QString filePath() const;
  // Empty when the file could be read; otherwise a message naming the file and the fault.
  // A damaged file reads as empty and is not written over.
  QString error() const;

  enum class ValueType { Absent, String, Number };
  // What a value holds: the store keeps a number apart from a text of digits.
  ValueType valueType(const QString& key, const QString& name) const;

  bool contains(const QString& key, const QString& name) const;
  QString readString(const QString& key, const QString& name, const QString& def = {}) const;
  // A value that is absent or not a number reads as the default.
  int32_t readInt(const QString& key, const QString& name, int32_t def = 0) const;
  std::optional<int32_t> readIntIfPresent(const QString& key, const QString& name) const;

  bool writeString(const QString& key, const QString& name, const QString& value);
  bool writeInt(const QString& key, const QString& name, int32_t value);

  bool deleteValue(const QString& key, const QString& name);
  // Removes the key with all its values and sub-keys.
  bool deleteKey(const QString& key);

  // Value names of one key, in the order they were first written.
  QStringList valueNames(const QString& key) const;
  // Names of the direct sub-keys of a key.
  QStringList subKeys(const QString& key) const;
  bool keyExists(const QString& key) const;

 private:
  struct Impl;
  std::unique_ptr<Impl> d;
};

}  // namespace platform

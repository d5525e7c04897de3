#pragma once
// The settings file in memory and on disk (settings.h is the public face). Keys keep the
// order they were first written in, and values their order within a key, so a file
// read and written again is the same file.
#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QStringList>
#include <cstdint>
#include <optional>
#include <vector>

#include "platform/settings.h"

namespace platform::detail {

struct SettingsValue {
  QString name;
  SettingsValueType type = SettingsValueType::String;
  QString text;        // String
  int32_t number = 0;  // Number
  QByteArray bytes;    // Binary
  bool operator==(const SettingsValue&) const = default;
};

struct SettingsKey {
  QString path;
  std::vector<SettingsValue> values;
  bool operator==(const SettingsKey&) const = default;
};

struct SettingsTree {
  std::vector<SettingsKey> keys;

  SettingsValueType valueType(const QString& key, const QString& name) const;
  std::optional<QString> readString(const QString& key, const QString& name) const;
  std::optional<int32_t> readIntIfPresent(const QString& key, const QString& name) const;
  std::optional<QByteArray> readBinary(const QString& key, const QString& name) const;
  QStringList valueNames(const QString& key) const;
  QStringList subKeys(const QString& key) const;
  bool keyExists(const QString& key) const;

  // Each gives true when the tree changed (writing the value a key already holds does not).
  bool writeString(const QString& key, const QString& name, const QString& value);
  bool writeInt(const QString& key, const QString& name, int32_t value);
  bool writeBinary(const QString& key, const QString& name, const QByteArray& value);
  bool deleteValue(const QString& key, const QString& name);
  bool deleteKey(const QString& key);
  // Makes a key without values (and so its parents); true when it did not exist.
  bool createKey(const QString& key);

 private:
  const SettingsKey* findKey(const QString& key) const;
  const SettingsValue* findValue(const QString& key, const QString& name) const;
  SettingsValue* findOrAddValue(const QString& key, const QString& name);
};

// False, with the line and the fault in *problem, for anything that is not a settings
// file; *tree is then unspecified.
bool parseSettings(QByteArrayView bytes, SettingsTree* tree, QString* problem);
QByteArray serialiseSettings(const SettingsTree& tree);

}  // namespace platform::detail

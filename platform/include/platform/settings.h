#pragma once
// The settings store: the suite's stand-in for the registry. Keys are registry-style
// paths ("Software\\Tredmark\\Skiff Desktop\\Core"), each holding named values that are a
// string, a 32-bit number or a block of bytes. Everything lives in one INI file (paths.h); two programs may
// write at once (the file is locked while it is changed). Every read takes a default.
//
// Several values that belong together are changed in one batch with edit(): one lock,
// one read of the file, one atomic write, so other programs and a crash see all of the
// changes or none. settingswatcher.h tells a program when the file changed.
//
// Threads: every call may come from any thread; each call (a whole batch included) runs
// under the object's mutex, so a batch never sees another thread's half-done change.
// Inside a batch use only the editor: the store's own change calls refuse to run there.
// errorString() is the last failure of the object, whichever thread it came from; a
// caller that needs the reason of its own failure on a store shared between threads
// reads it right away and accepts that another thread may have replaced it.
#include <QByteArray>
#include <QString>
#include <QStringList>
#include <cstdint>
#include <memory>
#include <optional>
#include <type_traits>

#include "platform/platform_core_export.h"

namespace platform {

enum class SettingsValueType { Absent, String, Number, Binary };

namespace detail {
struct SettingsTree;
}

// The changes of one batch (SettingsStore::edit). Reads see the batch's own changes.
class PLATFORM_CORE_EXPORT SettingsEditor {
 public:
  using ValueType = SettingsValueType;

  ValueType valueType(const QString& key, const QString& name) const;
  bool contains(const QString& key, const QString& name) const;
  QString readString(const QString& key, const QString& name, const QString& def = {}) const;
  int32_t readInt(const QString& key, const QString& name, int32_t def = 0) const;
  std::optional<int32_t> readIntIfPresent(const QString& key, const QString& name) const;
  QByteArray readBinary(const QString& key, const QString& name, const QByteArray& def = {}) const;
  QStringList valueNames(const QString& key) const;
  QStringList subKeys(const QString& key) const;
  bool keyExists(const QString& key) const;

  void writeString(const QString& key, const QString& name, const QString& value);
  void writeInt(const QString& key, const QString& name, int32_t value);
  void writeBinary(const QString& key, const QString& name, const QByteArray& value);
  // False when there was no such value or key.
  bool deleteValue(const QString& key, const QString& name);
  bool deleteKey(const QString& key);
  // Makes a key that holds no values yet, as the registry has them; false when it
  // existed already.
  bool createKey(const QString& key);

  // Drops every change of this batch: nothing is written.
  void cancel() { cancelled_ = true; }

 private:
  friend class SettingsStore;
  explicit SettingsEditor(detail::SettingsTree& tree) : tree_(tree) {}
  detail::SettingsTree& tree_;
  bool changed_ = false;
  bool cancelled_ = false;
};

class PLATFORM_CORE_EXPORT SettingsStore {
 public:
  using ValueType = SettingsValueType;

  // The store of this user (settingsFilePath()). It follows ORVO_CONFIG_HOME as it is
  // when first used; resetInstance() makes the next call look again (tests).
  static SettingsStore& instance();
  static void resetInstance();

  explicit SettingsStore(const QString& filePath);
  ~SettingsStore();
  SettingsStore(const SettingsStore&) = delete;
  SettingsStore& operator=(const SettingsStore&) = delete;

  QString filePath() const;
  // True when the file is there but cannot be read or parsed: it then reads as empty and
  // is never written over (every change fails) until someone mends or removes it.
  bool isDamaged() const;
  // Empty when the file can be read and the last change of this object was saved;
  // otherwise a message naming the file and the fault.
  QString errorString() const;

  // What a value holds: the store keeps a number apart from a text of digits.
  ValueType valueType(const QString& key, const QString& name) const;

  bool contains(const QString& key, const QString& name) const;
  QString readString(const QString& key, const QString& name, const QString& def = {}) const;
  // A value that is absent or not a number reads as the default. Bytes are not a text
  // or a number: readString and readInt give the default for them.
  int32_t readInt(const QString& key, const QString& name, int32_t def = 0) const;
  std::optional<int32_t> readIntIfPresent(const QString& key, const QString& name) const;
  // A block of bytes (kept in hexadecimal in the file); the default when the value is
  // absent or of another type.
  QByteArray readBinary(const QString& key, const QString& name, const QByteArray& def = {}) const;

  // Runs `change(SettingsEditor&)` as one batch: under the lock, on the file as it is
  // now, then writes the file once (not at all when nothing changed or the batch was
  // cancelled). False, with errorString(), when the file is damaged, the lock could not
  // be had, or the write failed; the file is then as it was.
  template <typename Change>
  bool edit(Change&& change) {
    using Fn = std::remove_reference_t<Change>;
    return runBatch([](void* fn, SettingsEditor& e) { (*static_cast<Fn*>(fn))(e); },
                    const_cast<void*>(static_cast<const void*>(&change)));
  }

  // One-value batches.
  bool writeString(const QString& key, const QString& name, const QString& value);
  bool writeInt(const QString& key, const QString& name, int32_t value);
  bool writeBinary(const QString& key, const QString& name, const QByteArray& value);
  bool deleteValue(const QString& key, const QString& name);
  // Removes the key with all its values and sub-keys.
  bool deleteKey(const QString& key);
  // A key without values; true when it exists afterwards.
  bool createKey(const QString& key);

  // Value names of one key, in the order they were first written.
  QStringList valueNames(const QString& key) const;
  // Names of the direct sub-keys of a key.
  QStringList subKeys(const QString& key) const;
  bool keyExists(const QString& key) const;

 private:
  bool runBatch(void (*apply)(void*, SettingsEditor&), void* fn);
  struct Impl;
  std::unique_ptr<Impl> d;
};

}  // namespace platform

#pragma once
// The Tidewell add-on's keys in the settings store (the registry of the system the add-on
// was made for): the add-on key with "Path", "LastUser" and one key per user, and the
// one-shot value of each user and conduit under the product's own key. Every access goes
// through CAddonRegKey, which answers with the registry's result codes. A user's name is
// always one key name: a "\" or "/" in it never reaches another key (userKeyName).
#include <QByteArray>
#include <QString>
#include <cstdint>
#include <vector>

#include "condsettings/condsettings_core_export.h"

namespace condsettings {

// Results, as the registry gives them.
enum RegResult : long {
  kRegOk = 0,
  kRegNotFound = 2,        // no such key or value
  kRegNoString = 6,        // the string id names no text
  kRegBadArguments = 160,  // an out value is missing
  kRegMoreData = 234,      // longer than the buffers reserved when the key was opened
  kRegNoMoreItems = 259,   // enumeration past the last entry
  kRegNoKey = 1010,        // no key is open
  kRegStoreFailed = 1016,  // the settings file is damaged or could not be written
  kRegWrongType = 1804,    // the value is of another type
};

// Value types, as the registry numbers them.
enum RegType : uint32_t { REG_NONE = 0, REG_SZ = 1, REG_BINARY = 3, REG_DWORD = 4 };

// A key as its holders pass it around: its path in the settings store. The root of the
// user's keys has an empty path; a null handle names no key.
class CONDSETTINGS_CORE_EXPORT RegKeyHandle {
 public:
  RegKeyHandle() = default;
  static RegKeyHandle currentUser();
  static RegKeyHandle at(const QString& path);
  bool isNull() const { return null_; }
  QString path() const { return path_; }
  // The path of a key below this one; `subKey` may name several levels ("a\b").
  QString below(const QString& subKey) const;
  bool operator==(const RegKeyHandle&) const = default;

 private:
  bool null_ = true;
  QString path_;
};

// HKEY_CURRENT_USER: the root of the user's keys.
CONDSETTINGS_CORE_EXPORT extern const RegKeyHandle HKEY_CURRENT_USER;

// A user's name as one key name: "%", "\" and "/" are written as %25, %5C and %2F.
CONDSETTINGS_CORE_EXPORT QString userKeyName(const QString& userName);

// The key wrapper. Opening (or attaching) reads the key's counts and reserves three
// buffers, each one byte longer than the longest subkey name, value name and value data
// the key then holds; what is read through them later must fit (kRegMoreData otherwise).
// Every operation on the open key gives kRegNoKey while none is open. The forms that take
// a string id load the name from the program's resources first (kRegNoString, or a null
// handle, when there is no such text).
class CONDSETTINGS_CORE_EXPORT CAddonRegKey {
 public:
  explicit CAddonRegKey(RegKeyHandle root = HKEY_CURRENT_USER);
  ~CAddonRegKey();
  CAddonRegKey(const CAddonRegKey&) = delete;
  CAddonRegKey& operator=(const CAddonRegKey&) = delete;

  long Open(const QString& subKey);
  long Open(uint32_t stringId);
  long Attach(const RegKeyHandle& key);
  void Close();
  bool IsOpen() const { return !key_.isNull(); }
  RegKeyHandle Handle() const { return key_; }

  RegKeyHandle OpenSubKey(const QString& name) const;
  RegKeyHandle OpenSubKey(uint32_t stringId) const;
  RegKeyHandle CreateSubKey(const QString& name);
  RegKeyHandle CreateSubKey(uint32_t stringId);

  long EnumSubKey(uint32_t index, QString* name) const;
  long EnumValue(uint32_t index, QString* name, uint32_t* type) const;
  long EnumValue(uint32_t index, QString* name, uint32_t* type, QByteArray* data) const;

  long ReadString(const QString& name, QString* text) const;
  long ReadString(uint32_t stringId, QString* text) const;
  long ReadDword(const QString& name, uint32_t* value) const;
  long ReadDword(uint32_t stringId, uint32_t* value) const;
  // Copies at most *size bytes; *size becomes the number copied.
  long ReadBinary(const QString& name, char* buffer, uint32_t* size) const;
  long ReadBinary(uint32_t stringId, char* buffer, uint32_t* size) const;

  long WriteString(const QString& name, const QString& text);
  long WriteString(uint32_t stringId, const QString& text);
  long WriteDword(const QString& name, uint32_t value);
  long WriteDword(uint32_t stringId, uint32_t value);
  long WriteBinary(const QString& name, const char* data, uint32_t size);
  long WriteBinary(uint32_t stringId, const char* data, uint32_t size);

  long DeleteSubKey(const QString& name);
  long DeleteSubKey(uint32_t stringId);
  long DeleteValue(const QString& name);
  long DeleteValue(uint32_t stringId);

  // The key's counts as read when it was opened.
  uint32_t SubKeyCount() const { return subKeys_; }
  uint32_t ValueCount() const { return values_; }
  // After kRegStoreFailed: the store's message, naming the file.
  QString errorString() const { return error_; }

 private:
  long readInfo();
  long value(const QString& name, RegType wanted, QByteArray* data) const;

  RegKeyHandle root_;
  RegKeyHandle key_;
  uint32_t subKeys_ = 0;
  uint32_t values_ = 0;
  QByteArray subKeyName_;
  QByteArray valueName_;
  QByteArray data_;
  mutable QString error_;
};

// The two subtree operations, each one batch of the settings store: a failure (a damaged
// settings file among them) changes nothing.
class CONDSETTINGS_CORE_EXPORT CAddonRegTree {
 public:
  // Deletes the key at `path` below `root` with everything below it.
  static long DeleteTree(const RegKeyHandle& root, const QString& path, QString* error = nullptr);
  // Copies the source's values (strings, numbers and bytes) into the destination and moves
  // its subkeys there.
  static long MoveTree(CAddonRegKey& source, CAddonRegKey& destination, QString* error = nullptr);
};

// The add-on key (string 108 of the program's texts).
CONDSETTINGS_CORE_EXPORT QString addonKeyPath();
// A user's settings, deleted with the user, and moved to the new name when the user is
// renamed (in one batch: the new key holds everything and the old one is gone, or nothing
// changed). Codes as above; renaming a user without settings moves nothing.
CONDSETTINGS_CORE_EXPORT long DeleteUserSettings(const QString& userName, QString* error = nullptr);
CONDSETTINGS_CORE_EXPORT long RenameUserSettings(const QString& oldName, const QString& newName,
                                                 QString* error = nullptr);

// One-shot requests to a Tidewell conduit for the next Vexlink operation: 1 a plain next
// action is set, 2 backup, 3 restore, 4 personal backup, 5 personal restore; 0 none. The
// value "OneShot" under "Software\Brevant\<product word>\OrvoSkiff\Outlook\<user>\<creator
// key>".
inline constexpr char kOneShotValue[] = "OneShot";
CONDSETTINGS_CORE_EXPORT QString productKeyPath(const QString& productWord);

// 0 when a text is empty, the key or value is missing, or the value is not a number.
CONDSETTINGS_CORE_EXPORT uint32_t ReadOneShot(const QString& productWord, const QString& creatorKey,
                                              const QString& userName);
struct OneShotWrite {
  QString productWord;
  QString creatorKey;
  QString userName;
  uint32_t value = 0;
};
// Writes (0 deletes) each value; a user or creator key is made only below a product key
// that exists. All in one batch; false, with the store's message, when nothing could be
// written.
CONDSETTINGS_CORE_EXPORT bool WriteOneShots(const std::vector<OneShotWrite>& writes,
                                            QString* error = nullptr);
CONDSETTINGS_CORE_EXPORT bool WriteOneShot(const QString& productWord, const QString& creatorKey,
                                           const QString& userName, uint32_t value);

}  // namespace condsettings

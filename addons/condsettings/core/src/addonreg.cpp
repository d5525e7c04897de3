/*
 * Presents the platform's settings store as registry-like keys, values and result codes. An open
 * CAddonRegKey holds only a path, two counts and three buffers sized at opening; each later call
 * goes back to the one shared store by that path, while counts and sizes stay as they were at
 * opening. Deleting, moving and renaming subtrees and writing one-shot values do not use the
 * wrapper's write methods: each runs in a single edit() of the store, so that it is kept or
 * dropped as a whole. A failed store call comes back as an error code, null handle or false, with
 * the message taken from the store.
 */
#include "condsettings/addonreg.h"

#include <algorithm>
#include <cstring>

#include "condsettings/strings.h"
#include "platform/resources.h"
#include "platform/settings.h"

namespace condsettings {
namespace {

platform::SettingsStore& store() { return platform::SettingsStore::instance(); }

// Byte lengths, as the registry counts them: names and texts with their terminator.
uint32_t textBytes(const QString& text) { return uint32_t(text.toUtf8().size()) + 1; }

// Absent becomes REG_NONE, which value() takes to mean that there is no such value.
RegType typeOf(platform::SettingsValueType t) {
  switch (t) {
    case platform::SettingsValueType::String:
      return REG_SZ;
    case platform::SettingsValueType::Number:
      return REG_DWORD;
    case platform::SettingsValueType::Binary:
      return REG_BINARY;
    case platform::SettingsValueType::Absent:
      break;
  }
  return REG_NONE;
}

// A value as the registry hands it out: a text with its terminator, four bytes of a
// number, or the bytes.
template <typename Reader>
QByteArray dataOf(const Reader& r, const QString& key, const QString& name) {
  switch (r.valueType(key, name)) {
    case platform::SettingsValueType::String:
      // The text "ab" gives three bytes and an empty text gives one, so ReadString can take one
      // byte off in either case.
      return r.readString(key, name).toUtf8() + '\0';
    case platform::SettingsValueType::Number: {
      const uint32_t n = uint32_t(r.readInt(key, name));
      // The bytes are in the machine's own order; ReadDword copies them back the same way.
      return QByteArray(reinterpret_cast<const char*>(&n), 4);
    }
    case platform::SettingsValueType::Binary:
      return r.readBinary(key, name);
    case platform::SettingsValueType::Absent:
      break;
  }
  return {};
}

// The name of a string id; a null text when the program has none.
QString named(uint32_t stringId) { return platform::LoadString(stringId); }

// Copies a key's values and subkeys, at any depth, below another key.
void copyTree(platform::SettingsEditor& e, const QString& from, const QString& to) {
  // Made before any value is copied, so that a source key without values or subkeys still arrives.
  // Nothing in the destination is cleared: a value of the same name is overwritten, others stay.
  e.createKey(to);
  for (const QString& name : e.valueNames(from)) {
    switch (e.valueType(from, name)) {
      case platform::SettingsValueType::String:
        e.writeString(to, name, e.readString(from, name));
        break;
      case platform::SettingsValueType::Number:
        e.writeInt(to, name, e.readInt(from, name));
        break;
      case platform::SettingsValueType::Binary:
        e.writeBinary(to, name, e.readBinary(from, name));
        break;
      case platform::SettingsValueType::Absent:
        break;
    }
  }
  // From "A" to "B", the subkey "x" goes from "A\x" to "B\x". A destination inside the source
  // would be copied into the tree being read, so the callers test sameOrBelow first.
  for (const QString& sub : e.subKeys(from)) copyTree(e, from + u'\\' + sub, to + u'\\' + sub);
}

// Keys compare without case, as the registry compares them.
bool sameOrBelow(const QString& key, const QString& other) {
  // The added backslash keeps neighbours apart: "a\bob\x" lies below "A\Bob", but "A\Bob2" does
  // not.
  return key.compare(other, Qt::CaseInsensitive) == 0 || key.startsWith(other + u'\\', Qt::CaseInsensitive);
}

// Call it straight after the store call that failed, while the store still has that message. A
// null `error` drops the text and keeps the code.
long failed(QString* error) {
  if (error) *error = store().errorString();
  return kRegStoreFailed;
}

}  // namespace

// --- handles ------------------------------------------------------------------------------

RegKeyHandle RegKeyHandle::currentUser() { return at(QString()); }

// An empty path still gives a handle that is not null: it is the root. Only a default-constructed
// handle is null.
RegKeyHandle RegKeyHandle::at(const QString& path) {
  RegKeyHandle h;
  h.null_ = false;
  h.path_ = path;
  return h;
}

// A backslash goes only between two non-empty parts: "a" below the root is "a", and an empty
// subkey names this key itself. A null handle is not told apart from the root here, so the callers
// test for null first.
QString RegKeyHandle::below(const QString& subKey) const {
  if (path_.isEmpty()) return subKey;
  if (subKey.isEmpty()) return path_;
  return path_ + u'\\' + subKey;
}

const RegKeyHandle HKEY_CURRENT_USER = RegKeyHandle::currentUser();

QString userKeyName(const QString& userName) {
  QString out;
  out.reserve(userName.size());
  // "%" is escaped too, so that two names never meet: "a/b" becomes "a%2Fb", while a user really
  // called "a%2Fb" becomes "a%252Fb". The loop reads the input and not the output, so the added
  // signs are not escaped again.
  for (QChar c : userName) {
    if (c == u'%')
      out += QStringLiteral("%25");
    else if (c == u'\\')
      out += QStringLiteral("%5C");
    else if (c == u'/')
      out += QStringLiteral("%2F");
    else
      out += c;
  }
  return out;
}

// --- the key wrapper ------------------------------------------------------------------------

CAddonRegKey::CAddonRegKey(RegKeyHandle root) : root_(std::move(root)) {}

CAddonRegKey::~CAddonRegKey() { Close(); }

// Only forgets what was read at opening; the store is not called, and closing twice does no harm.
// root_ stays, so the same object can open another key.
void CAddonRegKey::Close() {
  key_ = RegKeyHandle();
  subKeys_ = values_ = 0;
  subKeyName_.clear();
  valueName_.clear();
  data_.clear();
}

// Needs key_ to be set already. When the key is missing nothing else is touched, and Open and
// Attach then close the wrapper.
long CAddonRegKey::readInfo() {
  const QString path = key_.path();
  if (!store().keyExists(path)) return kRegNotFound;
  const QStringList subKeys = store().subKeys(path);
  const QStringList values = store().valueNames(path);
  uint32_t longestSubKey = 0, longestName = 0, longestData = 0;
  // The terminator is taken off here and one byte is added below: with "Bob" as the longest subkey
  // the buffer has four bytes, just what EnumSubKey asks for.
  for (const QString& s : subKeys) longestSubKey = std::max(longestSubKey, textBytes(s) - 1);
  for (const QString& v : values) {
    longestName = std::max(longestName, textBytes(v) - 1);
    // A text's terminator is counted here and one more byte is added below. With "ab" as the
    // longest value the buffer has four bytes, so a later "abc" can still be read and "abcd" gives
    // kRegMoreData.
    longestData = std::max(longestData, uint32_t(dataOf(store(), path, v).size()));
  }
  subKeys_ = uint32_t(subKeys.size());
  values_ = uint32_t(values.size());
  // Only the sizes of the three arrays matter; the reading methods compare against them and put no
  // data in.
  subKeyName_ = QByteArray(qsizetype(longestSubKey) + 1, '\0');
  valueName_ = QByteArray(qsizetype(longestName) + 1, '\0');
  data_ = QByteArray(qsizetype(longestData) + 1, '\0');
  return kRegOk;
}

long CAddonRegKey::Open(const QString& subKey) {
  // Closed before anything can fail, so a failed Open leaves no key open, not the earlier one. The
  // new path counts from root_, not from the key that was open.
  Close();
  if (root_.isNull()) return kRegNoKey;
  key_ = RegKeyHandle::at(root_.below(subKey));
  const long r = readInfo();
  if (r != kRegOk) Close();
  return r;
}

// The name is looked up before anything is closed, so an unknown id leaves the earlier key open.
long CAddonRegKey::Open(uint32_t stringId) {
  const QString name = named(stringId);
  if (name.isNull()) return kRegNoString;
  return Open(name);
}

// A null handle leaves the open key as it is, but a handle whose key no longer exists closes it.
// root_ plays no part.
long CAddonRegKey::Attach(const RegKeyHandle& key) {
  if (key.isNull()) return kRegNoKey;
  Close();
  key_ = key;
  const long r = readInfo();
  if (r != kRegOk) Close();
  return r;
}

// Never creates the key. The handle carries no counts or buffers; pass it to Attach to read
// through it.
RegKeyHandle CAddonRegKey::OpenSubKey(const QString& name) const {
  if (!IsOpen()) return {};
  const QString path = key_.below(name);
  return store().keyExists(path) ? RegKeyHandle::at(path) : RegKeyHandle();
}

RegKeyHandle CAddonRegKey::OpenSubKey(uint32_t stringId) const {
  const QString name = named(stringId);
  return name.isNull() ? RegKeyHandle() : OpenSubKey(name);
}

// The counts and buffers are not renewed: a new name longer than those seen at opening gives
// kRegMoreData in EnumSubKey until the key is opened again.
RegKeyHandle CAddonRegKey::CreateSubKey(const QString& name) {
  if (!IsOpen()) return {};
  const QString path = key_.below(name);
  if (!store().createKey(path)) {
    // A null handle also stands for "no key open"; only a store failure sets the message.
    error_ = store().errorString();
    return {};
  }
  return RegKeyHandle::at(path);
}

RegKeyHandle CAddonRegKey::CreateSubKey(uint32_t stringId) {
  const QString name = named(stringId);
  return name.isNull() ? RegKeyHandle() : CreateSubKey(name);
}

long CAddonRegKey::EnumSubKey(uint32_t index, QString* name) const {
  if (!IsOpen()) return kRegNoKey;
  if (!name) return kRegBadArguments;
  // The list is fetched anew each time and the end is tested against it, not against
  // SubKeyCount(). Adding or deleting subkeys between two calls can therefore shift the indexes.
  const QStringList subKeys = store().subKeys(key_.path());
  if (index >= uint32_t(subKeys.size())) return kRegNoMoreItems;
  if (textBytes(subKeys[index]) > uint32_t(subKeyName_.size())) return kRegMoreData;
  *name = subKeys[index];
  return kRegOk;
}

long CAddonRegKey::EnumValue(uint32_t index, QString* name, uint32_t* type) const {
  if (!IsOpen()) return kRegNoKey;
  if (!name || !type) return kRegBadArguments;
  const QStringList values = store().valueNames(key_.path());
  if (index >= uint32_t(values.size())) return kRegNoMoreItems;
  if (textBytes(values[index]) > uint32_t(valueName_.size())) return kRegMoreData;
  *name = values[index];
  *type = typeOf(store().valueType(key_.path(), *name));
  return kRegOk;
}

long CAddonRegKey::EnumValue(uint32_t index, QString* name, uint32_t* type, QByteArray* data) const {
  // Without an open key the answer is kRegNoKey even when the out value is missing too.
  if (!data) return IsOpen() ? kRegBadArguments : kRegNoKey;
  // Name and type are read into locals first, so the caller's three values change together or not
  // at all.
  QString found;
  uint32_t foundType = REG_NONE;
  const long r = EnumValue(index, &found, &foundType);
  if (r != kRegOk) return r;
  const QByteArray bytes = dataOf(store(), key_.path(), found);
  if (bytes.size() > data_.size()) return kRegMoreData;
  *name = found;
  *type = foundType;
  *data = bytes;
  return kRegOk;
}

long CAddonRegKey::value(const QString& name, RegType wanted, QByteArray* data) const {
  if (!IsOpen()) return kRegNoKey;
  const RegType type = typeOf(store().valueType(key_.path(), name));
  // A missing value is reported before a wrong type, so kRegWrongType means that the value exists.
  if (type == REG_NONE) return kRegNotFound;
  if (type != wanted) return kRegWrongType;
  *data = dataOf(store(), key_.path(), name);
  // Numbers skip the length test. A key without values has a one-byte buffer, yet a number written
  // to it afterwards can be read without opening it again.
  if (wanted != REG_DWORD && data->size() > data_.size()) return kRegMoreData;
  return kRegOk;
}

long CAddonRegKey::ReadString(const QString& name, QString* text) const {
  if (!text) return IsOpen() ? kRegBadArguments : kRegNoKey;
  QByteArray data;
  const long r = value(name, REG_SZ, &data);
  // The last byte is the terminator that dataOf added.
  if (r == kRegOk) *text = QString::fromUtf8(data.constData(), data.size() - 1);
  return r;
}

long CAddonRegKey::ReadString(uint32_t stringId, QString* text) const {
  const QString name = named(stringId);
  return name.isNull() ? kRegNoString : ReadString(name, text);
}

long CAddonRegKey::ReadDword(const QString& name, uint32_t* number) const {
  if (!number) return kRegBadArguments;
  *number = 0;
  QByteArray data;
  // The number is already 0 here, so every failure from this point, a closed key included, leaves
  // 0 with the caller.
  const long r = value(name, REG_DWORD, &data);
  if (r == kRegOk) std::memcpy(number, data.constData(), 4);
  return r;
}

long CAddonRegKey::ReadDword(uint32_t stringId, uint32_t* number) const {
  const QString name = named(stringId);
  // An unknown id returns before the number is set to 0, so the caller's value stays.
  return name.isNull() ? kRegNoString : ReadDword(name, number);
}

long CAddonRegKey::ReadBinary(const QString& name, char* buffer, uint32_t* size) const {
  // A null buffer is allowed with a size of 0. That call tells whether the value exists and is
  // binary, but not its length, since *size comes back as 0.
  if (!size || (!buffer && *size > 0)) return IsOpen() ? kRegBadArguments : kRegNoKey;
  QByteArray data;
  const long r = value(name, REG_BINARY, &data);
  if (r != kRegOk) return r;
  // A value longer than the room is cut and still gives kRegOk: with room for 8 bytes, a value of
  // 20 gives 8 and a value of 3 gives 3.
  const uint32_t copied = std::min(*size, uint32_t(data.size()));
  if (copied > 0) std::memcpy(buffer, data.constData(), copied);
  *size = copied;
  return kRegOk;
}

long CAddonRegKey::ReadBinary(uint32_t stringId, char* buffer, uint32_t* size) const {
  const QString name = named(stringId);
  return name.isNull() ? kRegNoString : ReadBinary(name, buffer, size);
}

long CAddonRegKey::WriteString(const QString& name, const QString& text) {
  if (!IsOpen()) return kRegNoKey;
  // Writing does not enlarge the buffers: a text longer than they allow is stored, but reading it
  // needs the key opened again.
  if (!store().writeString(key_.path(), name, text)) return failed(&error_);
  return kRegOk;
}

long CAddonRegKey::WriteString(uint32_t stringId, const QString& text) {
  const QString name = named(stringId);
  return name.isNull() ? kRegNoString : WriteString(name, text);
}

long CAddonRegKey::WriteDword(const QString& name, uint32_t number) {
  if (!IsOpen()) return kRegNoKey;
  // The store keeps signed numbers, and the cast keeps the bits: 4294967295 is stored as -1 and
  // read back as 4294967295.
  if (!store().writeInt(key_.path(), name, int32_t(number))) return failed(&error_);
  return kRegOk;
}

long CAddonRegKey::WriteDword(uint32_t stringId, uint32_t number) {
  const QString name = named(stringId);
  return name.isNull() ? kRegNoString : WriteDword(name, number);
}

long CAddonRegKey::WriteBinary(const QString& name, const char* bytes, uint32_t size) {
  if (!IsOpen()) return kRegNoKey;
  // No bytes with a size of 0 is accepted and stores an empty value.
  if (!bytes && size > 0) return kRegBadArguments;
  if (!store().writeBinary(key_.path(), name, QByteArray(bytes, qsizetype(size)))) return failed(&error_);
  return kRegOk;
}

long CAddonRegKey::WriteBinary(uint32_t stringId, const char* bytes, uint32_t size) {
  const QString name = named(stringId);
  return name.isNull() ? kRegNoString : WriteBinary(name, bytes, size);
}

long CAddonRegKey::DeleteSubKey(const QString& name) {
  if (!IsOpen()) return kRegNoKey;
  const QString path = key_.below(name);
  // Tested first, so that a missing key is told apart from a store that could not write.
  if (!store().keyExists(path)) return kRegNotFound;
  if (!store().deleteKey(path)) return failed(&error_);
  return kRegOk;
}

long CAddonRegKey::DeleteSubKey(uint32_t stringId) {
  const QString name = named(stringId);
  return name.isNull() ? kRegNoString : DeleteSubKey(name);
}

long CAddonRegKey::DeleteValue(const QString& name) {
  if (!IsOpen()) return kRegNoKey;
  if (!store().contains(key_.path(), name)) return kRegNotFound;
  if (!store().deleteValue(key_.path(), name)) return failed(&error_);
  return kRegOk;
}

long CAddonRegKey::DeleteValue(uint32_t stringId) {
  const QString name = named(stringId);
  return name.isNull() ? kRegNoString : DeleteValue(name);
}

// --- subtrees -------------------------------------------------------------------------------

long CAddonRegTree::DeleteTree(const RegKeyHandle& root, const QString& path, QString* error) {
  if (root.isNull()) return kRegNoKey;
  if (store().isDamaged()) return failed(error);
  const QString key = root.below(path);
  // edit() tells only whether the batch was kept; this tells whether the key was there. It is
  // looked at only after the batch has succeeded.
  bool found = false;
  if (!store().edit([&](platform::SettingsEditor& e) { found = e.deleteKey(key); })) return failed(error);
  return found ? kRegOk : kRegNotFound;
}

// The source key itself and its own values stay; only its subkeys are removed. Both wrappers keep
// the counts and buffers of their opening, so open them again before listing what was moved.
long CAddonRegTree::MoveTree(CAddonRegKey& source, CAddonRegKey& destination, QString* error) {
  if (!source.IsOpen() || !destination.IsOpen()) return kRegNoKey;
  if (store().isDamaged()) return failed(error);
  const QString from = source.Handle().path();
  const QString to = destination.Handle().path();
  // A tree cannot move into itself.
  if (sameOrBelow(to, from)) return kRegBadArguments;
  const bool ok = store().edit([&](platform::SettingsEditor& e) {
    // Everything is copied before the first subkey is deleted.
    copyTree(e, from, to);
    for (const QString& sub : e.subKeys(from)) e.deleteKey(from + u'\\' + sub);
  });
  return ok ? kRegOk : failed(error);
}

QString addonKeyPath() { return text(IDS_ADDON_KEY); }

long DeleteUserSettings(const QString& userName, QString* error) {
  // The name "a\b" deletes the single key "a%5Cb" and not a key "b" below "a". A user without
  // settings gives kRegNotFound.
  return CAddonRegTree::DeleteTree(HKEY_CURRENT_USER, addonKeyPath() + u'\\' + userKeyName(userName), error);
}

long RenameUserSettings(const QString& oldName, const QString& newName, QString* error) {
  // Tested before the names are compared, so a damaged store is reported even when there would be
  // nothing to move.
  if (store().isDamaged()) return failed(error);
  const QString from = addonKeyPath() + u'\\' + userKeyName(oldName);
  const QString to = addonKeyPath() + u'\\' + userKeyName(newName);
  // Names that differ only in case name the same key already.
  if (sameOrBelow(to, from)) return kRegOk;
  bool moved = false;
  const bool ok = store().edit([&](platform::SettingsEditor& e) {
    // Leaves the batch empty; `moved` stays false and the result is kRegNotFound.
    if (!e.keyExists(from)) return;
    // Settings already under the new name are merged: the old user's values win where the names
    // are equal.
    copyTree(e, from, to);
    e.deleteKey(from);
    moved = true;
  });
  if (!ok) return failed(error);
  return moved ? kRegOk : kRegNotFound;
}

// --- one-shot values --------------------------------------------------------------------------

QString productKeyPath(const QString& productWord) {
  // For "Tidewell" this is the same path as the add-on key in the string table, so the one-shot
  // keys of that product lie inside the user's settings and are deleted and renamed with them.
  // Those of another product word are not.
  return QStringLiteral("Software\\Brevant\\") + productWord + QStringLiteral("\\OrvoSkiff\\Outlook");
}

namespace {

QString oneShotKeyPath(const QString& productWord, const QString& creatorKey, const QString& userName) {
  return productKeyPath(productWord) + u'\\' + userKeyName(userName) + u'\\' + userKeyName(creatorKey);
}

}  // namespace

// Every failure reads as 0, so a caller cannot tell it from "no request".
uint32_t ReadOneShot(const QString& productWord, const QString& creatorKey, const QString& userName) {
  if (creatorKey.isEmpty() || userName.isEmpty()) return 0;
  CAddonRegKey key;
  if (key.Open(oneShotKeyPath(productWord, creatorKey, userName)) != kRegOk) return 0;
  uint32_t value = 0;
  return key.ReadDword(QString::fromLatin1(kOneShotValue), &value) == kRegOk ? value : 0;
}

bool WriteOneShots(const std::vector<OneShotWrite>& writes, QString* error) {
  const QString name = QString::fromLatin1(kOneShotValue);
  // True means that the batch was kept, not that each entry was written: the entries skipped below
  // do not count as failures.
  const bool ok = store().edit([&](platform::SettingsEditor& e) {
    for (const OneShotWrite& w : writes) {
      if (w.creatorKey.isEmpty() || w.userName.isEmpty()) continue;
      const QString key = oneShotKeyPath(w.productWord, w.creatorKey, w.userName);
      if (!e.keyExists(key)) {
        // The add-on's own key for the product must be there: it is never made here.
        if (!e.keyExists(productKeyPath(w.productWord))) continue;
        e.createKey(key);
      }
      // "No request" is kept as a missing value, which ReadOneShot reads as 0.
      if (w.value != 0)
        e.writeInt(key, name, int32_t(w.value));
      else
        e.deleteValue(key, name);
    }
  });
  if (!ok && error) *error = store().errorString();
  return ok;
}

bool WriteOneShot(const QString& productWord, const QString& creatorKey, const QString& userName,
                  uint32_t value) {
  // The store's message is not passed on; a caller who needs it uses WriteOneShots.
  return WriteOneShots({{productWord, creatorKey, userName, value}});
}

}  // namespace condsettings

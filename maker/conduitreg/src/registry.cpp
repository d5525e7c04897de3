/*
 * Stores conduit and module entries as sub-keys of two lists in the settings store, one sub-key
 * for a creator, and reads them back into structs. A creator's four characters become a big-endian
 * code and the code becomes the sub-key's hexadecimal name; listing runs the same path backwards.
 * Writers check the whole entry before they open an edit, while readers hand over the stored
 * numbers unchecked, so callers must expect values that no writer here would accept. Entries live
 * only in the store that st() returns, not in memory between calls.
 */
#include "conduitreg/registry.h"

#include "keys.h"
#include "orvocmn/support.h"
#include "platform/byteorder.h"
#include "platform/settings.h"

#include <cstring>

namespace conduitreg {

namespace keys {

QString conduitList() { return orvocmn::sectionKey(QStringLiteral("Conduit")); }
QString moduleList() { return orvocmn::sectionKey(QStringLiteral("Module")); }
QString core() { return orvocmn::sectionKey(QStringLiteral("Core")); }

// Zero padding keeps the name at the eight digits codeFromEntryName demands: code 0x20 gives
// "00000020".
QString entryName(uint32_t code) { return QStringLiteral("%1").arg(code, 8, 16, QLatin1Char('0')).toUpper(); }

// Leaves *code untouched when it returns false.
bool codeFromEntryName(const QString& name, uint32_t* code) {
  if (name.size() != 8) return false;
  bool ok = false;
  const uint32_t c = name.toUInt(&ok, 16);
  // The creator check also catches what toUInt tolerates: "0x616263" has eight characters and
  // parses, but gives 0x00616263, whose first byte is not printable.
  if (!ok || !isValidCreator(creatorText(c))) return false;
  *code = c;
  return true;
}

// The length is checked first, so "dat" and "dates" both fail rather than being padded or cut by
// creatorCode.
bool codeFromKey(const char* key, uint32_t* code) {
  if (!key || std::strlen(key) != 4) return false;
  const QByteArray text(key, 4);
  if (!isValidCreator(text)) return false;
  *code = creatorCode(text);
  return true;
}

}  // namespace keys

// Spaces count as valid, so a short name padded to four characters, such as "ab  ", passes; tabs,
// NUL and bytes above '~' do not.
bool isValidCreator(const QByteArray& text) {
  if (text.size() != 4) return false;
  for (char c : text)
    if (static_cast<unsigned char>(c) < 0x20 || static_cast<unsigned char>(c) > 0x7E) return false;
  return true;
}

// The first character lands in the highest byte: "addr" gives 0x61646472. Text beyond four
// characters is dropped, so callers that must refuse it run isValidCreator first.
uint32_t creatorCode(const QByteArray& text) {
  // A shorter text fills the low bytes.
  const QByteArray four = QByteArray(4 - qMin<qsizetype>(text.size(), 4), '\0') + text.left(4);
  return platform::readBE<uint32_t>(four.constData());
}

// Undoes creatorCode for four-byte texts. A code made from a shorter text comes back with leading
// NUL bytes, which isValidCreator refuses.
QByteArray creatorText(uint32_t code) {
  QByteArray t(4, '\0');
  platform::writeBE(t.data(), code);
  return t;
}

namespace {

platform::SettingsStore& st() { return orvocmn::store(); }

// Counts UTF-8 bytes, not characters, so a text with accented letters reaches the limit sooner
// than its length suggests.
bool tooLong(const QString& text) { return text.toUtf8().size() > kMaxText; }

// Writes a text, or removes the value when the text is empty, so that reading it gives
// "not there" rather than an empty name.
void putText(platform::SettingsEditor& e, const QString& key, const QString& name, const QString& text) {
  if (text.isEmpty())
    e.deleteValue(key, name);
  else
    e.writeString(key, name, text);
}

// Returns false so that a caller can store the reason and leave in one statement; a null error
// drops the reason.
bool fail(QString* error, const QString& why) {
  if (error) *error = why;
  return false;
}

// Expects a key known to exist: on a missing one it would still return an entry, filled with
// defaults. The creator comes from the code in the key's name, not from the stored Creator value.
ConduitEntry readConduit(const QString& key, uint32_t code) {
  platform::SettingsStore& s = st();
  ConduitEntry e;
  e.creator = creatorText(code);
  // An absent kind reads as -1, which putConduit never stores, so it stays distinct from kinds 0
  // and 1.
  e.kind = s.readInt(key, keys::kKind, -1);
  e.library = s.readString(key, keys::kFile);
  e.program = s.readString(key, keys::kProgram);
  e.directory = s.readString(key, keys::kDirectory);
  e.displayName = s.readString(key, keys::kName);
  e.localFile = s.readString(key, keys::kRemote);
  e.handheldDbs = s.readString(key, keys::kHandheld);
  e.info = s.readString(key, keys::kInfo);
  e.arguments = s.readString(key, keys::kArguments);
  // Priority stays an empty optional when the value is absent, so "none set" is not confused with
  // priority 0.
  e.priority = s.readIntIfPresent(key, keys::kPriority);
  e.listed = s.readInt(key, keys::kListed, 0) != 0;
  return e;
}

ModuleEntry readModule(const QString& key, uint32_t code) {
  platform::SettingsStore& s = st();
  ModuleEntry e;
  e.creator = creatorText(code);
  e.library = s.readString(key, keys::kFile);
  e.directory = s.readString(key, keys::kDirectory);
  e.dataFile = s.readString(key, keys::kExtra);
  return e;
}

}  // namespace

// Keeps the order in which the store returns its sub-keys and passes over names that do not decode
// to a creator.
std::vector<ConduitEntry> conduits() {
  std::vector<ConduitEntry> out;
  for (const QString& name : st().subKeys(keys::conduitList())) {
    uint32_t code = 0;
    if (keys::codeFromEntryName(name, &code))
      out.push_back(readConduit(keys::conduitList() + '\\' + name, code));
  }
  return out;
}

std::vector<ModuleEntry> modules() {
  std::vector<ModuleEntry> out;
  for (const QString& name : st().subKeys(keys::moduleList())) {
    uint32_t code = 0;
    if (keys::codeFromEntryName(name, &code))
      out.push_back(readModule(keys::moduleList() + '\\' + name, code));
  }
  return out;
}

// Without the keyExists test an unregistered creator would come back as an entry full of defaults
// instead of nullopt.
std::optional<ConduitEntry> findConduit(const QByteArray& creator) {
  if (!isValidCreator(creator)) return std::nullopt;
  const uint32_t code = creatorCode(creator);
  const QString key = keys::conduitList() + '\\' + keys::entryName(code);
  if (!st().keyExists(key)) return std::nullopt;
  return readConduit(key, code);
}

std::optional<ModuleEntry> findModule(const QByteArray& creator) {
  if (!isValidCreator(creator)) return std::nullopt;
  const uint32_t code = creatorCode(creator);
  const QString key = keys::moduleList() + '\\' + keys::entryName(code);
  if (!st().keyExists(key)) return std::nullopt;
  return readModule(key, code);
}

// Adds an entry or overwrites the one with the same creator. Every check comes before the edit, so
// a refused entry leaves the stored one as it was.
bool putConduit(const ConduitEntry& e, QString* error) {
  if (!isValidCreator(e.creator))
    return fail(error, QStringLiteral("the creator must be four characters from space to '~'"));
  if (e.kind != 0 && e.kind != 1)
    return fail(error, QStringLiteral("the kind must be 0 (conduit) or 1 (application entry)"));
  // An entry without a priority passes; only a given one must lie in 0 to 4.
  if (e.priority && (*e.priority < 0 || *e.priority > 4))
    return fail(error, QStringLiteral("the priority must be 0 to 4"));
  const QString texts[] = {e.library,   e.program,     e.directory, e.displayName,
                           e.localFile, e.handheldDbs, e.info,      e.arguments};
  // The text goes into the message last, so a "%1" inside it is not taken for a placeholder, and
  // it is cut to 40 characters to keep the message short.
  for (const QString& t : texts)
    if (tooLong(t))
      return fail(error, QStringLiteral("a text is longer than %1 bytes: %2").arg(kMaxText).arg(t.left(40)));
  const QString key = keys::conduitList() + '\\' + keys::entryName(creatorCode(e.creator));
  // One batch: a registration is on disk whole or not at all, even if the writer dies.
  const bool ok = st().edit([&](platform::SettingsEditor& ed) {
    ed.writeString(key, keys::kCreator, QString::fromLatin1(e.creator));
    ed.writeInt(key, keys::kKind, e.kind);
    putText(ed, key, keys::kFile, e.library);
    putText(ed, key, keys::kProgram, e.program);
    putText(ed, key, keys::kDirectory, e.directory);
    putText(ed, key, keys::kName, e.displayName);
    putText(ed, key, keys::kRemote, e.localFile);
    putText(ed, key, keys::kHandheld, e.handheldDbs);
    putText(ed, key, keys::kInfo, e.info);
    putText(ed, key, keys::kArguments, e.arguments);
    // Replacing an entry must also delete its old priority, or a cleared one would still be read
    // back.
    if (e.priority)
      ed.writeInt(key, keys::kPriority, *e.priority);
    else
      ed.deleteValue(key, keys::kPriority);
    ed.writeInt(key, keys::kListed, e.listed ? 1 : 0);
  });
  if (!ok) return fail(error, st().errorString());
  return true;
}

// Works like putConduit, but in the module list, so one creator can have both a conduit and a
// module.
bool putModule(const ModuleEntry& e, QString* error) {
  if (!isValidCreator(e.creator))
    return fail(error, QStringLiteral("the creator must be four characters from space to '~'"));
  for (const QString& t : {e.library, e.directory, e.dataFile})
    if (tooLong(t))
      return fail(error, QStringLiteral("a text is longer than %1 bytes: %2").arg(kMaxText).arg(t.left(40)));
  const QString key = keys::moduleList() + '\\' + keys::entryName(creatorCode(e.creator));
  const bool ok = st().edit([&](platform::SettingsEditor& ed) {
    ed.writeString(key, keys::kCreator, QString::fromLatin1(e.creator));
    putText(ed, key, keys::kFile, e.library);
    putText(ed, key, keys::kDirectory, e.directory);
    putText(ed, key, keys::kExtra, e.dataFile);
  });
  if (!ok) return fail(error, st().errorString());
  return true;
}

namespace {

// Shared by both lists; what only names the kind of entry in the message.
bool removeEntry(const QString& list, const char* what, const QByteArray& creator, QString* error) {
  if (!isValidCreator(creator))
    return fail(error, QStringLiteral("the creator must be four characters from space to '~'"));
  bool found = false;
  const QString key = list + '\\' + keys::entryName(creatorCode(creator));
  // The edit can succeed with nothing to delete, so deleteKey's answer is carried out through
  // found to tell a missing entry from a store failure.
  if (!st().edit([&](platform::SettingsEditor& ed) { found = ed.deleteKey(key); }))
    return fail(error, st().errorString());
  if (!found)
    return fail(
        error,
        QStringLiteral("no %1 %2 is registered").arg(QLatin1String(what), QString::fromLatin1(creator)));
  return true;
}

}  // namespace

bool removeConduit(const QByteArray& creator, QString* error) {
  return removeEntry(keys::conduitList(), "conduit", creator, error);
}

bool removeModule(const QByteArray& creator, QString* error) {
  return removeEntry(keys::moduleList(), "module", creator, error);
}

QString backupLibrary() { return st().readString(keys::core(), keys::kBackupConduit); }

// An empty path removes the value, which is how the backup conduit is unset.
bool setBackupLibrary(const QString& path, QString* error) {
  if (tooLong(path)) return fail(error, QStringLiteral("the path is longer than %1 bytes").arg(kMaxText));
  const bool ok =
      st().edit([&](platform::SettingsEditor& ed) { putText(ed, keys::core(), keys::kBackupConduit, path); });
  if (!ok) return fail(error, st().errorString());
  return true;
}

}  // namespace conduitreg

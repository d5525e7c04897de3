/*
 * Turns a list of users into the bytes of users.dat and back. Writing runs from encode through
 * writeUser to writePreferences, and reading from decode through readUser to readPreferences in
 * the same field order, so a change on one side needs its match on the other. Read errors stay in
 * the archive reader: the loops stop on r.ok() and decode turns the failure into its message. The
 * two path functions add only file access around the codec.
 */
#include "usersfile/usersfile.h"

#include <QFileInfo>

#include "platform/archive.h"
#include "platform/atomicfile.h"

namespace usersfile {

namespace {

const QByteArray kUserClass = QByteArrayLiteral("CUser");
const QByteArray kPreferenceClass = QByteArrayLiteral("CUserSyncPreference");

// Smallest encodings, so that a corrupt count is refused before anything is allocated:
// a user is a class reference, id, two empty strings, flag, password length and two
// empty counts; a preference a class reference and two numbers.
constexpr uint32_t kMinUserSize = 2 + 4 + 1 + 1 + 2 + 4 + 2 + 2;
// Comes to 10 bytes, and the user minimum above to 18, so a count of 5 users needs at least 90
// bytes after it.
constexpr uint32_t kMinPreferenceSize = 2 + 4 + 4;

void writePreferences(platform::ArchiveWriter& w, const std::vector<SyncPreference>& prefs) {
  w.writeCount(static_cast<uint32_t>(prefs.size()));
  for (const SyncPreference& p : prefs) {
    w.writeObjectTag(kPreferenceClass, kPreferenceSchema);
    w.writeU32(p.creator);
    w.writeU32(p.action);
  }
}

bool readPreferences(platform::ArchiveReader& r, std::vector<SyncPreference>* prefs) {
  const uint32_t count = r.readCount(kMinPreferenceSize);
  for (uint32_t i = 0; i < count && r.ok(); ++i) {
    if (!r.expectObject(kPreferenceClass, kPreferenceSchema)) break;
    SyncPreference p;
    p.creator = r.readU32();
    p.action = r.readU32();
    prefs->push_back(p);
  }
  return r.ok();
}

}  // namespace

void writeUser(platform::ArchiveWriter& w, const UserRecord& u) {
  w.writeObjectTag(kUserClass, kUserSchema);
  w.writeU32(u.id);
  w.writeString(u.name);
  w.writeString(u.folder);
  w.writeU16(u.installed);
  // Cut before the length is written, so that length and bytes agree: 35 bytes go out as the
  // number 32 and the first 32 bytes.
  const QByteArray password = u.password.left(kMaxPasswordLength);
  w.writeU32(static_cast<uint32_t>(password.size()));
  w.writeBytes(password);
  writePreferences(w, u.permanent);
  writePreferences(w, u.temporary);
}

bool readUser(platform::ArchiveReader& r, UserRecord* user) {
  if (!r.expectObject(kUserClass, kUserSchema)) return false;
  UserRecord u;
  u.id = r.readU32();
  u.name = r.readString();
  u.folder = r.readString();
  u.installed = r.readU16();
  const uint32_t length = r.readU32();
  // After a failed read the length does not come from the file, so it is judged only while the
  // reader is still good.
  if (r.ok() && length > static_cast<uint32_t>(kMaxPasswordLength)) {
    r.fail(QStringLiteral("user %1 has a password of %2 bytes, more than %3")
               .arg(u.id)
               .arg(length)
               .arg(kMaxPasswordLength));
    return false;
  }
  u.password = r.readBytes(static_cast<qsizetype>(length));
  if (!readPreferences(r, &u.permanent) || !readPreferences(r, &u.temporary)) return false;
  *user = std::move(u);
  return true;
}

QByteArray encode(const std::vector<UserRecord>& users) {
  platform::ArchiveWriter w;
  w.writeCount(static_cast<uint32_t>(users.size()));
  for (const UserRecord& u : users) writeUser(w, u);
  return w.data();
}

bool decode(const QByteArray& bytes, std::vector<UserRecord>* users, QString* error) {
  platform::ArchiveReader r(bytes);
  // Users gather here first, so damage in a later user leaves the caller's list untouched.
  std::vector<UserRecord> read;
  const uint32_t count = r.readCount(kMinUserSize);
  for (uint32_t i = 0; i < count && r.ok(); ++i) {
    UserRecord u;
    if (!readUser(r, &u)) break;
    read.push_back(std::move(u));
  }
  // Checked only on a good reader, so that an earlier failure keeps its own reason.
  if (r.ok() && !r.atEnd()) r.fail(QStringLiteral("%1 bytes follow the last user").arg(r.remaining()));
  if (!r.ok()) {
    if (error) *error = r.errorString();
    return false;
  }
  for (UserRecord& u : read) users->push_back(std::move(u));
  return true;
}

LoadResult readUsersFile(const QString& path, std::vector<UserRecord>* users, QString* error) {
  const QFileInfo info(path);
  // exists() follows links and is false for a link whose target is gone. Such a link is not
  // Missing: it goes on to the read below, whose failure gives Damaged.
  if (!info.exists() && !info.isSymLink()) {
    if (error) *error = QStringLiteral("%1 does not exist").arg(path);
    return LoadResult::Missing;
  }
  QByteArray bytes;
  QString why;
  if (!platform::readWholeFile(path, &bytes, &why)) {
    if (error) *error = why;
    return LoadResult::Damaged;
  }
  if (!decode(bytes, users, &why)) {
    if (error) *error = QStringLiteral("%1 is damaged: %2").arg(path, why);
    return LoadResult::Damaged;
  }
  return LoadResult::Ok;
}

bool writeUsersFile(const QString& path, const std::vector<UserRecord>& users, QString* error) {
  return platform::writeFileAtomically(path, encode(users), error);
}

}  // namespace usersfile

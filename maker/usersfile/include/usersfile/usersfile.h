#pragma once
// users.dat, the list of desktop users in the desktop root folder: the file codec alone,
// shared by the desktop's user manager and by the install queue (which needs each user's
// id, name and folder). Byte layout as the desktop has always written it: a count, then
// per user an object tagged "CUser" (schema 1) with id, name, folder, installed flag,
// password bytes and the permanent and temporary sync preferences ("CUserSyncPreference").
#include <QByteArray>
#include <QString>
#include <cstdint>
#include <vector>

#include "usersfile/usersfile_export.h"

namespace platform {
class ArchiveReader;
class ArchiveWriter;
}  // namespace platform

namespace usersfile {

// The password buffer of a user holds at most this many bytes.
constexpr int kMaxPasswordLength = 32;
constexpr uint16_t kUserSchema = 1;
constexpr uint16_t kPreferenceSchema = 1;

struct SyncPreference {
  uint32_t creator = 0;
  uint32_t action = 0;
};

struct UserRecord {
  uint32_t id = 0;
  QByteArray name;    // 8-bit text (Windows-1252) as stored
  QByteArray folder;  // folder name under the desktop root
  uint16_t installed = 0;
  QByteArray password;  // 0..32 bytes, the stored (scrambled) form, passed on unchanged
  std::vector<SyncPreference> permanent;
  std::vector<SyncPreference> temporary;
};

enum class LoadResult { Ok, Missing, Damaged };

// A password longer than kMaxPasswordLength is cut to that length (no user holds more).
USERSFILE_EXPORT QByteArray encode(const std::vector<UserRecord>& users);
// Decodes a whole file and appends its users to *users. On damage (data that end early,
// a class or schema other than the two above, a password longer than 32 bytes, bytes
// after the last user) returns false with a reason and leaves *users unchanged.
USERSFILE_EXPORT bool decode(const QByteArray& bytes, std::vector<UserRecord>* users, QString* error);

// One user inside an archive that is being written or read (its object tag, fields and
// preference lists); the archive numbers classes across the whole file. readUser fails
// the reader on damage.
USERSFILE_EXPORT void writeUser(platform::ArchiveWriter& w, const UserRecord& user);
USERSFILE_EXPORT bool readUser(platform::ArchiveReader& r, UserRecord* user);

// Reads <desktopRoot>/users.dat, appending its users on success. Missing and Damaged
// leave *users unchanged; Damaged (which includes a file that exists but cannot be read)
// gives a message naming the file.
USERSFILE_EXPORT LoadResult readUsersFile(const QString& path, std::vector<UserRecord>* users,
                                          QString* error = nullptr);
// Writes atomically.
USERSFILE_EXPORT bool writeUsersFile(const QString& path, const std::vector<UserRecord>& users,
                                     QString* error = nullptr);

}  // namespace usersfile

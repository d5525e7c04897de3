#pragma once
// One desktop user or profile of the user store (users.dat): id, name, data folder,
// installed flag, the stored handheld password and the per-conduit sync actions.
#include <QByteArray>
#include <QString>
#include <cstdint>
#include <memory>
#include <vector>

#include "deskcore/deskcore_core_export.h"

namespace platform {
class ArchiveReader;
class ArchiveWriter;
}  // namespace platform
namespace usersfile {
struct UserRecord;
}  // namespace usersfile

// The stored sync preference of a conduit: the store keeps these values and gives them
// back unchanged; the synchronisation manager gives them their meaning.
enum UserSyncAction : uint32_t {
  UserSyncSynchronize = 0,
  UserSyncDesktopOverwritesHandheld = 1,
  UserSyncHandheldOverwritesDesktop = 2,
  UserSyncDoNothing = 3,
};

// Results of the user manager's operations.
enum UserError : int {
  UserErrorNone = 0,
  UserErrorFile = 2,         // users.dat cannot be opened (read or written), or is damaged
  UserErrorEmpty = 3,        // the list is empty (FindFirst)
  UserErrorNoIteration = 4,  // FindNext without FindFirst; the user to delete is not listed
  UserErrorCreateDir = 5,    // the new user's folder cannot be created
  UserErrorMove = 6,         // the data set cannot be moved
};

class DESKCORE_CORE_EXPORT CUserSyncPreference {
 public:
  CUserSyncPreference() = default;
  CUserSyncPreference(uint32_t creator, UserSyncAction action) : m_creator(creator), m_action(action) {}

  uint32_t GetCreator() const { return m_creator; }
  void SetCreator(uint32_t creator) { m_creator = creator; }
  UserSyncAction GetAction() const { return m_action; }
  void SetAction(UserSyncAction action) { m_action = action; }

 private:
  uint32_t m_creator = 0;
  UserSyncAction m_action = UserSyncSynchronize;
};

class DESKCORE_CORE_EXPORT CUser {
 public:
  static constexpr int kPasswordSize = 32;

  CUser();
  ~CUser();
  CUser(const CUser&) = delete;
  CUser& operator=(const CUser&) = delete;

  uint32_t GetID() const { return m_id; }
  void SetID(uint32_t id) { m_id = id; }
  const QString& GetName() const { return m_strName; }
  void SetName(const QString& name) { m_strName = name; }
  // Folder name of the user's data below the desktop root.
  const QString& GetDirectory() const { return m_strDirectory; }
  void SetDirectory(const QString& folder) { m_strDirectory = folder; }
  int IsInstalled() const { return m_bInstalled; }
  void SetInstall(int installed) { m_bInstalled = static_cast<uint16_t>(installed ? 1 : 0); }
  int IsProfile() const { return m_id < 256; }

  // The stored (scrambled) password: the 32-byte buffer and the count of bytes in it.
  // A secret: never log or show it.
  int IsPassword() const { return m_nPasswordLength > 0; }
  long GetPasswordLength() const { return m_nPasswordLength; }
  QByteArray GetPassword() const { return m_password; }
  // NULL clears the password; a length of 1 to 32 replaces it (more than 32 bytes are
  // cut to 32); a length of 0 or less with bytes given changes nothing.
  void SetPassword(const char* bytes, long length);
  void SetPassword(const QByteArray& bytes);

  // Sync preferences. Set replaces the action of the creator's entry or appends one
  // (1 on success); Find gives the entry's index and its action, or -1 (action untouched).
  int SetPermSyncPreference(uint32_t creator, UserSyncAction action);
  int FindPermSyncPreference(uint32_t creator, UserSyncAction& action) const;
  void DeletePermSyncPreferences();
  int SetTempSyncPreference(uint32_t creator, UserSyncAction action);
  int FindTempSyncPreference(uint32_t creator, UserSyncAction& action) const;
  void DeleteTempSyncPreferences();
  void RemoveTempSyncPreference(uint32_t creator);
  int GetPermSyncPreferenceCount() const { return static_cast<int>(m_permPrefs.size()); }
  int GetTempSyncPreferenceCount() const { return static_cast<int>(m_tempPrefs.size()); }
  const CUserSyncPreference* GetPermSyncPreference(int index) const;
  const CUserSyncPreference* GetTempSyncPreference(int index) const;

  // The user as one object of users.dat. Reading fails the archive on damage and then
  // leaves the user as it was.
  void Serialize(platform::ArchiveWriter& ar) const;
  bool Serialize(platform::ArchiveReader& ar);

  usersfile::UserRecord ToRecord() const;
  void FromRecord(const usersfile::UserRecord& record);

 private:
  using PreferenceList = std::vector<std::unique_ptr<CUserSyncPreference>>;
  static int SetPreference(PreferenceList& list, uint32_t creator, UserSyncAction action);
  static int FindPreference(const PreferenceList& list, uint32_t creator, UserSyncAction& action);

  uint32_t m_id = 0;
  QString m_strName;
  QString m_strDirectory;
  PreferenceList m_tempPrefs;
  PreferenceList m_permPrefs;
  QByteArray m_password;  // always kPasswordSize bytes
  uint16_t m_bInstalled = 0;
  int32_t m_nPasswordLength = 0;
};

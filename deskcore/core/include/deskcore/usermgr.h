#pragma once
// The user store: the desktop users and profiles of one desktop root folder, kept in
// users.dat there, with one data folder per user below the root.
#include <QString>
#include <cstdint>
#include <memory>
#include <vector>

#include "deskcore/deskcore_core_export.h"
#include "deskcore/user.h"

class DESKCORE_CORE_EXPORT CUserMgr {
 public:
  // What the last SetDirectory found of users.dat.
  enum class FileState { NotRead, Loaded, Missing, Damaged };

  CUserMgr();
  ~CUserMgr();
  CUserMgr(const CUserMgr&) = delete;
  CUserMgr& operator=(const CUserMgr&) = delete;

  // Takes the root folder (a trailing "/" is added when missing) and appends the users
  // of root/users.dat to the list. 2 when the file is missing, unreadable or damaged;
  // the list then stays as it was and GetFileState()/errorString() tell which.
  UserError SetDirectory(const QString& root);
  const QString& GetDirectory() const { return m_strDirectory; }
  FileState GetFileState() const { return m_fileState; }
  // The last problem with users.dat (damage found, file set aside, write failed), for
  // the caller to show; empty when there was none.
  const QString& errorString() const { return m_lastError; }

  // Writes root/users.dat (atomically). A users.dat on disk that cannot be read as a
  // user list is first moved aside as users.dat.damaged-<date-time>, never written over.
  UserError SaveUsers();
  // Where a SaveUsers of this store last kept a damaged users.dat it found (the full
  // path), so that the program can tell the user; empty while none was found.
  const QString& GetDamagedFileKeptAs() const { return m_strDamagedKeptAs; }

  // Gives a new id and a folder (created when missing) as needed, then takes ownership.
  // 5 when the folder cannot be created; the caller keeps the user then.
  UserError AddUser(CUser* user);
  UserError DeleteUser(uint32_t id);
  UserError RenameUser(uint32_t id, const QString& name);

  UserError FindFirst(CUser*& user);
  UserError FindNext(CUser*& user);
  UserError FindID(uint32_t id, CUser*& user);
  UserError FindName(const QString& name, CUser*& user);
  int IsUser(const CUser* user) const;
  int GetCount() const { return static_cast<int>(m_users.size()); }
  void DeleteAll();

  // Moves users.dat and every user folder to another existing root folder.
  UserError MoveDataset(const QString& newRoot);

  // The list as users.dat holds it. Reading appends; on damage it fails the archive and
  // leaves the list as it was.
  void Serialize(platform::ArchiveWriter& ar) const;
  bool Serialize(platform::ArchiveReader& ar);

  // A folder name made from a user name (control characters dropped), unique among the
  // users' folders (compared without regard to case). Always 0.
  UserError GenDirectory(QString& out, const QString& name) const;

  // The path of a user's folder below a desktop root, when the folder's name (from
  // users.dat, which may be damaged or foreign) is a plain folder name that stays inside
  // the root: no separator, not "." or "..", and on disk neither a link nor a folder that
  // resolves elsewhere. Empty otherwise. A root that does not exist yet holds nothing that
  // leads elsewhere, so only the name is checked then. Every path into a user's folder
  // goes through this check.
  static QString SafeUserFolderPath(const QString& root, const QString& folder);
  // The same below this store's root.
  QString SafeUserFolderPath(const QString& folder) const;

 protected:
  uint32_t GenUniqueID() const;
  int FindIndex(const CUser* user) const;

 private:
  QString m_strDirectory;
  int m_nIterator = -1;
  std::vector<std::unique_ptr<CUser>> m_users;
  FileState m_fileState = FileState::NotRead;
  QString m_lastError;
  QString m_strDamagedKeptAs;
};

/*
 * Holds one user's identity, folder, password bytes and two lists of sync preferences, and
 * converts them to and from the record type of usersfile. Serialization in both directions goes
 * through that record, so this class knows nothing of the byte layout. The permanent and temporary
 * lists share the same static helpers.
 */
#include "deskcore/user.h"

#include <algorithm>

#include "platform/archive.h"
#include "platform/codepage.h"
#include "usersfile/usersfile.h"

CUser::CUser() : m_password(kPasswordSize, '\0') {}

CUser::~CUser() = default;

void CUser::SetPassword(const char* bytes, long length) {
  if (!bytes) {
    m_password.fill('\0');
    m_nPasswordLength = 0;
    return;
  }
  // Only a null pointer clears the password; a length of 0 or less with a valid pointer leaves the
  // old one in place.
  if (length <= 0) return;
  const long n = std::min<long>(length, kPasswordSize);
  // The buffer is wiped first, so that a shorter password leaves no bytes of a longer one behind
  // it.
  m_password.fill('\0');
  std::copy(bytes, bytes + n, m_password.begin());
  m_nPasswordLength = static_cast<int32_t>(n);
}

void CUser::SetPassword(const QByteArray& bytes) {
  // An empty array has to go in as null, because a length of 0 would be ignored and the old
  // password kept.
  if (bytes.isEmpty())
    SetPassword(nullptr, 0);
  else
    SetPassword(bytes.constData(), static_cast<long>(bytes.size()));
}

// Replaces the action of an existing entry, so setting the same creator twice adds no second one.
int CUser::SetPreference(PreferenceList& list, uint32_t creator, UserSyncAction action) {
  for (auto& p : list) {
    if (p->GetCreator() == creator) {
      p->SetAction(action);
      return 1;
    }
  }
  list.push_back(std::make_unique<CUserSyncPreference>(creator, action));
  return 1;
}

// Returns the position in the list, or -1, in which case action is left untouched.
int CUser::FindPreference(const PreferenceList& list, uint32_t creator, UserSyncAction& action) {
  for (size_t i = 0; i < list.size(); ++i) {
    if (list[i]->GetCreator() == creator) {
      action = list[i]->GetAction();
      return static_cast<int>(i);
    }
  }
  return -1;
}

int CUser::SetPermSyncPreference(uint32_t creator, UserSyncAction action) {
  return SetPreference(m_permPrefs, creator, action);
}

int CUser::FindPermSyncPreference(uint32_t creator, UserSyncAction& action) const {
  return FindPreference(m_permPrefs, creator, action);
}

void CUser::DeletePermSyncPreferences() { m_permPrefs.clear(); }

int CUser::SetTempSyncPreference(uint32_t creator, UserSyncAction action) {
  return SetPreference(m_tempPrefs, creator, action);
}

int CUser::FindTempSyncPreference(uint32_t creator, UserSyncAction& action) const {
  return FindPreference(m_tempPrefs, creator, action);
}

void CUser::DeleteTempSyncPreferences() { m_tempPrefs.clear(); }

void CUser::RemoveTempSyncPreference(uint32_t creator) {
  const auto it = std::find_if(m_tempPrefs.begin(), m_tempPrefs.end(),
                               [creator](const auto& p) { return p->GetCreator() == creator; });
  if (it != m_tempPrefs.end()) m_tempPrefs.erase(it);
}

// The pointer still belongs to this user and ends with its list entry.
const CUserSyncPreference* CUser::GetPermSyncPreference(int index) const {
  if (index < 0 || index >= static_cast<int>(m_permPrefs.size())) return nullptr;
  return m_permPrefs[static_cast<size_t>(index)].get();
}

const CUserSyncPreference* CUser::GetTempSyncPreference(int index) const {
  if (index < 0 || index >= static_cast<int>(m_tempPrefs.size())) return nullptr;
  return m_tempPrefs[static_cast<size_t>(index)].get();
}

usersfile::UserRecord CUser::ToRecord() const {
  usersfile::UserRecord r;
  r.id = m_id;
  // Text is stored as Windows-1252, so a character outside that set does not survive saving and
  // loading.
  r.name = platform::toCp1252(m_strName);
  r.folder = platform::toCp1252(m_strDirectory);
  r.installed = m_bInstalled;
  r.password = m_password.left(m_nPasswordLength);
  for (const auto& p : m_permPrefs) r.permanent.push_back({p->GetCreator(), p->GetAction()});
  for (const auto& p : m_tempPrefs) r.temporary.push_back({p->GetCreator(), p->GetAction()});
  return r;
}

void CUser::FromRecord(const usersfile::UserRecord& r) {
  m_id = r.id;
  m_strName = platform::fromCp1252(r.name);
  m_strDirectory = platform::fromCp1252(r.folder);
  m_bInstalled = r.installed;
  SetPassword(nullptr, 0);
  SetPassword(r.password);
  // The entries are appended without SetPreference, so a creator listed twice stays twice and a
  // search finds the first.
  m_permPrefs.clear();
  m_tempPrefs.clear();
  for (const auto& p : r.permanent)
    m_permPrefs.push_back(
        std::make_unique<CUserSyncPreference>(p.creator, static_cast<UserSyncAction>(p.action)));
  for (const auto& p : r.temporary)
    m_tempPrefs.push_back(
        std::make_unique<CUserSyncPreference>(p.creator, static_cast<UserSyncAction>(p.action)));
}

void CUser::Serialize(platform::ArchiveWriter& ar) const { usersfile::writeUser(ar, ToRecord()); }

bool CUser::Serialize(platform::ArchiveReader& ar) {
  // Reading into a separate record leaves this user unchanged when the read fails.
  usersfile::UserRecord r;
  if (!usersfile::readUser(ar, &r)) return false;
  FromRecord(r);
  return true;
}

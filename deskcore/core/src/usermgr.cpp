/*
 * Owns the users of a desktop folder and keeps their list in users.dat there, with a subfolder for
 * each user's data. SetDirectory chooses the root and loads the list; adding, deleting and
 * renaming change memory and the folders but not users.dat, so SaveUsers has to follow. Folder
 * names are checked by SafeUserFolderPath before a folder is created, renamed or deleted. The find
 * functions share one iterator, so a search by id or name also moves the position of a running
 * FindFirst/FindNext loop.
 */
#include "deskcore/usermgr.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <chrono>
#include <random>

#include "deskcore/fileset.h"
#include "deskcore/logging.h"
#include "platform/archive.h"
#include "platform/codepage.h"
#include "platform/paths.h"
#include "usersfile/usersfile.h"

namespace {

const QString kUsersFile = QStringLiteral("users.dat");

bool isForbiddenFolderChar(QChar c) {
  static const QString forbidden = QStringLiteral("*+,./:;<=>?[]|\\^\"");
  return forbidden.contains(c);
}

QString withoutTrailingSlash(QString path) {
  while (path.size() > 1 && path.endsWith('/')) path.chop(1);
  // "/data//" becomes "/data", while a lone "/" stays as it is.
  return path;
}

// A folder name that can only name a direct child folder.
bool isSameOrInside(const QString& path, const QString& folder) {
  // The added slash keeps a sibling with the same beginning out: "/a/desk2" is not inside
  // "/a/desk".
  return path == folder || path.startsWith(folder + '/');
}

}  // namespace

CUserMgr::CUserMgr() = default;

CUserMgr::~CUserMgr() = default;

UserError CUserMgr::SetDirectory(const QString& root) {
  m_strDirectory = root;
  if (!m_strDirectory.endsWith('/')) m_strDirectory += '/';
  std::vector<usersfile::UserRecord> records;
  QString error;
  switch (usersfile::readUsersFile(m_strDirectory + kUsersFile, &records, &error)) {
    case usersfile::LoadResult::Ok:
      // Loaded users are appended to those already held; nothing is cleared here.
      for (const auto& r : records) {
        auto user = std::make_unique<CUser>();
        user->FromRecord(r);
        m_users.push_back(std::move(user));
      }
      m_fileState = FileState::Loaded;
      m_lastError.clear();
      return UserErrorNone;
    case usersfile::LoadResult::Missing:
      // A missing and a damaged file return the same error; m_fileState and m_lastError tell them
      // apart.
      m_fileState = FileState::Missing;
      m_lastError.clear();
      return UserErrorFile;
    case usersfile::LoadResult::Damaged:
      break;
  }
  m_fileState = FileState::Damaged;
  m_lastError = error;
  qCWarning(deskcore::lcDeskcore, "%s", qPrintable(error));
  return UserErrorFile;
}

UserError CUserMgr::SaveUsers() {
  if (m_strDirectory.isEmpty()) {
    m_lastError = QStringLiteral("No desktop folder is set for users.dat.");
    return UserErrorFile;
  }
  const QString path = m_strDirectory + kUsersFile;
  // Whatever this manager read, a users.dat on disk that is not a readable user list may
  // be all that is left of the users: keep it aside rather than write over it.
  std::vector<usersfile::UserRecord> onDisk;
  if (usersfile::readUsersFile(path, &onDisk) == usersfile::LoadResult::Damaged) {
    const QString stamp = QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd-HHmmss"));
    QString aside = path + ".damaged-" + stamp;
    // exists() follows links and is false for a dangling one, hence the second test. A second
    // damaged file within the same second gets the suffix "-1".
    for (int n = 1; QFileInfo::exists(aside) || QFileInfo(aside).isSymLink(); ++n)
      aside = path + ".damaged-" + stamp + "-" + QString::number(n);
    if (!QFile::rename(path, aside)) {
      m_lastError =
          QStringLiteral("%1 is damaged and could not be moved aside; it was not written over.").arg(path);
      qCWarning(deskcore::lcDeskcore, "%s", qPrintable(m_lastError));
      return UserErrorFile;
    }
    m_strDamagedKeptAs = aside;
    // Saving goes on after this, so m_lastError can hold this notice even when the result is
    // UserErrorNone.
    m_lastError = QStringLiteral("%1 was damaged; it has been kept as %2.").arg(path, aside);
    qCWarning(deskcore::lcDeskcore, "%s", qPrintable(m_lastError));
  }
  std::vector<usersfile::UserRecord> records;
  records.reserve(m_users.size());
  for (const auto& u : m_users) records.push_back(u->ToRecord());
  QString error;
  if (!usersfile::writeUsersFile(path, records, &error)) {
    m_lastError = error;
    return UserErrorFile;
  }
  return UserErrorNone;
}

// Starts at a random number up to 32767 and counts up to the first id above 255 that no user has.
// A start of 12 climbs to 256; a start of 300 with 300 taken gives 301. The result is never 0,
// which AddUser reads as "no id yet".
uint32_t CUserMgr::GenUniqueID() const {
  const auto ticks = std::chrono::duration_cast<std::chrono::milliseconds>(
                         std::chrono::steady_clock::now().time_since_epoch())
                         .count();
  std::minstd_rand random(static_cast<std::minstd_rand::result_type>(ticks));
  uint32_t candidate = std::uniform_int_distribution<uint32_t>(0, 32767)(random);
  for (;;) {
    if (candidate > 255) {
      bool used = false;
      for (const auto& u : m_users) used = used || u->GetID() == candidate;
      if (!used) return candidate;
    }
    ++candidate;
  }
}

// Builds a short folder name from the user's name: up to six characters after the first blank,
// then the first character of the name. "Front Desk" gives "DeskF". If that is taken, "DeskF0" is
// tried, then "DeskF01". Only the user list is consulted, not the disk.
UserError CUserMgr::GenDirectory(QString& out, const QString& nameAsGiven) const {
  // Control characters (a newline, a tab) would make a folder no one can type or see.
  QString name = nameAsGiven;
  name.removeIf([](QChar c) { return c.category() == QChar::Other_Control; });
  QString s = name;
  for (qsizetype i = 0; i < s.size(); ++i) {
    if (isForbiddenFolderChar(s[i])) {
      s.truncate(i);
      break;
    }
  }
  const qsizetype blank = s.indexOf(' ');
  if (blank >= 0) s = s.mid(blank + 1);
  s = s.left(6);
  if (blank >= 0 && !name.isEmpty() && !isForbiddenFolderChar(name[0])) s += name[0];
  // A third word can leave a blank inside: "Front Desk Two" has become "Desk TF" here and is cut
  // to "Desk".
  const qsizetype firstBlank = s.indexOf(' ');
  if (firstBlank >= 0) s.truncate(firstBlank);
  // Reached, for example, when the name is empty or begins with a forbidden character.
  if (s.isEmpty()) s = QStringLiteral("0");
  // users.dat keeps 8-bit text: a character it cannot hold would come back as another
  // folder name, so it is replaced now.
  for (QChar& c : s)
    if (platform::toCp1252(QString(c)) == "?") c = QChar('_');

  // Case is ignored, so that two users never get generated names that differ in case alone.
  auto taken = [this](const QString& folder) {
    for (const auto& u : m_users)
      if (u->GetDirectory().compare(folder, Qt::CaseInsensitive) == 0) return true;
    return false;
  };
  for (int n = 0; taken(s); ++n) {
    const QString digits = QString::number(n);
    // Each attempt builds on the previous one and is cut to make room for the digits, so the name
    // stays within eight characters.
    s = s.left(8 - digits.size()) + digits;
  }
  out = s;
  return UserErrorNone;
}

// Returns the path of a user's folder, or an empty string when the folder must not be touched;
// callers take empty as a refusal. A folder that does not exist yet is accepted, since AddUser and
// RenameUser ask before creating it.
QString CUserMgr::SafeUserFolderPath(const QString& root, const QString& folder) {
  if (!platform::isPlainName(folder) || root.isEmpty()) return {};
  QString base = QDir::cleanPath(root);
  if (!base.endsWith('/')) base += '/';
  const QString path = base + folder;
  const QString realRoot = QFileInfo(root).canonicalFilePath();
  if (realRoot.isEmpty()) return path;  // no root yet: nothing on disk leads elsewhere
  // The check starts from the resolved root, so links in the path to the root itself are allowed
  // and only the last step is judged.
  const QFileInfo info(realRoot + '/' + folder);
  if (info.isSymLink()) return {};  // a link may lead anywhere, even to another user's data
  if (info.exists() && info.canonicalFilePath() != info.absoluteFilePath()) return {};
  return path;
}

QString CUserMgr::SafeUserFolderPath(const QString& folder) const {
  return SafeUserFolderPath(m_strDirectory, folder);
}

// Takes ownership only on success; after UserErrorCreateDir the caller still owns the user. A user
// who already has a folder name is added without the folder being checked or created.
UserError CUserMgr::AddUser(CUser* user) {
  if (!user) return UserErrorCreateDir;
  if (user->GetID() == 0) user->SetID(GenUniqueID());
  if (user->GetDirectory().isEmpty()) {
    QString folder;
    GenDirectory(folder, user->GetName());
    const QString path = SafeUserFolderPath(folder);
    if (path.isEmpty()) return UserErrorCreateDir;
    // The folder goes into an existing root only; like every folder of the suite it is
    // private to the user.
    if (!QFileInfo(path).isDir() &&
        (!QFileInfo(m_strDirectory).isDir() || !platform::makePrivateFolder(path)))
      return UserErrorCreateDir;
    user->SetDirectory(folder);
  }
  m_users.emplace_back(user);
  return UserErrorNone;
}

UserError CUserMgr::DeleteUser(uint32_t id) {
  CUser* user = nullptr;
  const UserError found = FindID(id, user);
  if (!user) return found;
  // Only a plain folder name that resolves inside the root is ever deleted: an empty
  // or ".." name from a damaged or foreign users.dat must not take the root with it.
  const QString path = SafeUserFolderPath(user->GetDirectory());
  if (!path.isEmpty() && QFileInfo(path).isDir()) QDir(path).removeRecursively();
  const int index = FindIndex(user);
  if (index < 0) return UserErrorNoIteration;
  // Destroys the user, so pointers to it from the find functions end here.
  m_users.erase(m_users.begin() + index);
  return UserErrorNone;
}

UserError CUserMgr::RenameUser(uint32_t id, const QString& name) {
  CUser* user = nullptr;
  const UserError found = FindID(id, user);
  if (!user) return found;
  user->SetName(name);
  QString folder;
  GenDirectory(folder, name);
  const QString from = SafeUserFolderPath(user->GetDirectory());
  const QString to = SafeUserFolderPath(folder);
  // The name has changed by now in any case. The folder follows only if the old one exists, the
  // new one is free and the rename succeeds; otherwise the user keeps the old folder and its data
  // stays reachable.
  if (!from.isEmpty() && !to.isEmpty() && QFileInfo(from).isDir() && !QFileInfo::exists(to) &&
      QDir().rename(from, to))
    user->SetDirectory(folder);
  return found;
}

UserError CUserMgr::FindFirst(CUser*& user) {
  m_nIterator = 0;
  if (m_users.empty()) {
    user = nullptr;
    return UserErrorEmpty;
  }
  user = m_users.front().get();
  return UserErrorNone;
}

UserError CUserMgr::FindNext(CUser*& user) {
  // A negative iterator means that no FindFirst has run since DeleteAll.
  if (m_nIterator < 0) {
    user = nullptr;
    return UserErrorNoIteration;
  }
  if (m_nIterator + 1 < static_cast<int>(m_users.size())) {
    user = m_users[static_cast<size_t>(++m_nIterator)].get();
  } else {
    // Parking the iterator at the end makes further calls return null again. The end is reported
    // by the null user, not by the result, which stays UserErrorNone.
    m_nIterator = static_cast<int>(m_users.size());
    user = nullptr;
  }
  return UserErrorNone;
}

// Callers must test user, not the result: an unknown id gives UserErrorEmpty for an empty list,
// but UserErrorNone when the list was searched to its end.
UserError CUserMgr::FindID(uint32_t id, CUser*& user) {
  UserError result = FindFirst(user);
  while (user && user->GetID() != id) result = FindNext(user);
  return result;
}

UserError CUserMgr::FindName(const QString& name, CUser*& user) {
  UserError result = FindFirst(user);
  while (user && user->GetName() != name) result = FindNext(user);
  return result;
}

int CUserMgr::FindIndex(const CUser* user) const {
  for (size_t i = 0; i < m_users.size(); ++i)
    if (m_users[i].get() == user) return static_cast<int>(i);
  return -1;
}

int CUserMgr::IsUser(const CUser* user) const { return FindIndex(user) >= 0; }

// Empties the list in memory only; users.dat and the folders stay on disk.
void CUserMgr::DeleteAll() {
  m_users.clear();
  m_nIterator = -1;
}

// Moves users.dat and the users' folders to another existing folder. All checks come before the
// first copy, the source is removed only after the whole copy succeeded, and m_strDirectory
// changes last, so a refusal leaves the manager on the old root.
UserError CUserMgr::MoveDataset(const QString& newRoot) {
  const QString source = withoutTrailingSlash(m_strDirectory);
  const QString destination = withoutTrailingSlash(newRoot);
  auto refuse = [this](const QString& why) {
    m_lastError = why;
    return UserErrorMove;
  };
  // Resolved paths are compared, so that a link or ".." cannot hide that both names lead to the
  // same folder.
  const QString sourceReal = QFileInfo(source).canonicalFilePath();
  const QString destinationReal = QFileInfo(destination).canonicalFilePath();
  if (sourceReal.isEmpty() || destinationReal.isEmpty())
    return refuse(
        QStringLiteral("%1 is not an existing folder.").arg(sourceReal.isEmpty() ? source : destination));
  // Copying a folder onto or into itself would end with the source removed.
  if (isSameOrInside(destinationReal, sourceReal))
    return refuse(QStringLiteral("%1 is the desktop folder or lies inside it.").arg(destination));
  if (QFileInfo::exists(destinationReal + '/' + kUsersFile))
    return refuse(QStringLiteral("%1 already holds a users.dat.").arg(destination));
  for (const auto& u : m_users) {
    const QString folder = u->GetDirectory();
    if (!platform::isPlainName(folder))
      return refuse(QStringLiteral("The user %1 has no valid folder name.").arg(u->GetName()));
    // A user's folder may itself be a link out of the source, which the test against the source
    // alone would not notice.
    const QString userReal = QFileInfo(source + '/' + folder).canonicalFilePath();
    if (!userReal.isEmpty() && isSameOrInside(destinationReal, userReal))
      return refuse(
          QStringLiteral("%1 lies inside the folder of the user %2.").arg(destination, u->GetName()));
    const QFileInfo there(destinationReal + '/' + folder);
    if (there.exists() || there.isSymLink())
      return refuse(QStringLiteral("%1 already holds a folder %2.").arg(destination, folder));
  }

  CFileSet set;
  if (!set.Initialize(source, destination) || !set.AddFileName(kUsersFile))
    return refuse(QStringLiteral("%1 holds no users.dat to move.").arg(source));
  for (const auto& u : m_users)
    if (!set.AddSubDirectory(u->GetDirectory()))
      return refuse(QStringLiteral("The folder of the user %1 cannot be read.").arg(u->GetName()));
  if (!set.Copy()) {
    // Clears away what a partial copy left, so that a later attempt is not refused because of it.
    set.RemoveDestination();
    return refuse(QStringLiteral("The desktop data could not be copied to %1.").arg(destination));
  }
  set.RemoveSource();
  m_strDirectory = destination + '/';
  m_lastError.clear();
  return UserErrorNone;
}

void CUserMgr::Serialize(platform::ArchiveWriter& ar) const {
  ar.writeCount(static_cast<uint32_t>(m_users.size()));
  for (const auto& u : m_users) u->Serialize(ar);
}

bool CUserMgr::Serialize(platform::ArchiveReader& ar) {
  // Users are collected aside and appended at the end, so a failed read adds none of them.
  std::vector<std::unique_ptr<CUser>> read;
  const uint32_t count = ar.readCount(18);
  for (uint32_t i = 0; i < count && ar.ok(); ++i) {
    auto user = std::make_unique<CUser>();
    if (!user->Serialize(ar)) break;
    read.push_back(std::move(user));
  }
  if (!ar.ok()) return false;
  for (auto& u : read) m_users.push_back(std::move(u));
  return true;
}

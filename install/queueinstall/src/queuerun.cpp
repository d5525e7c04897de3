#include "queuerun.h"

#include <QDir>
#include <QFileInfo>
#include <QTextStream>
#include <vector>

#include "deskcore/usermgr.h"
#include "desktoproot.h"
#include "platform/atomicfile.h"
#include "platform/codepage.h"
#include "platform/paths.h"
#include "platform/settings.h"
#include "usersfile/usersfile.h"

namespace queueinstall {
namespace {

constexpr int kMaxFiles = 1024;

struct User {
  uint32_t id = 0;
  QString name;
  QString folderName;
};

// The images of the source folder: the applications, then the databases, each kind in
// name order, names compared without case as the handheld's file names are.
QStringList imageNames(const QDir& folder) {
  QStringList names;
  for (const char* pattern : {"*.hrc", "*.hdb"})
    names += folder.entryList({QString::fromLatin1(pattern)}, QDir::Files, QDir::Name | QDir::IgnoreCase);
  return names;
}

// The users in file order; on failure the message is printed and the exit code given.
std::optional<int> readUsers(const QString& root, std::vector<User>* users, QTextStream& out) {
  std::vector<usersfile::UserRecord> records;
  QString error;
  switch (usersfile::readUsersFile(root + QStringLiteral("/users.dat"), &records, &error)) {
    case usersfile::LoadResult::Missing:
      out << "Couldn't find users.dat\n";
      return 1;
    case usersfile::LoadResult::Damaged:
      out << "users.dat is damaged: " << error << "\n";
      return 1;
    case usersfile::LoadResult::Ok:
      break;
  }
  for (const usersfile::UserRecord& r : records)
    users->push_back({r.id, platform::fromCp1252(r.name), platform::fromCp1252(r.folder)});
  return std::nullopt;
}

// Bit 1 of the user's install mark (the Install folder's area), in the manager's key when
// a set-up made it; other areas' bits stay as they are.
bool markUser(uint32_t id, QString* error) {
  platform::SettingsStore& store = platform::SettingsStore::instance();
  const QString key = QString::fromLatin1(kManagerKey);
  const QString name = QStringLiteral("Install%1").arg(id);
  const bool ok = store.edit([&](platform::SettingsEditor& e) {
    if (!e.keyExists(key)) return;
    e.writeInt(key, name, e.readInt(key, name, 0) | 1);
  });
  if (!ok) *error = store.errorString();
  return ok;
}

void writeCountFile(int users) {
  const QByteArray text = QByteArray::number(users) + "\r\n" + QByteArray(1, '\0');
  // Replaces whatever is there, a planted link too, instead of writing through it.
  platform::writeFileAtomically(QDir::tempPath() + QStringLiteral("/pu"), text);
}

}  // namespace

int run(const QString& text, QTextStream& out) {
  const bool countOnly = text.startsWith(u'*');
  QStringList files;
  QString sourceFolder;
  if (!countOnly) {
    if (!text.isEmpty() && !QDir::setCurrent(text)) {
      out << "Can't open folder " << text << "\n";
      return 1;
    }
    sourceFolder = QDir::currentPath();
    files = imageNames(QDir(sourceFolder));
    if (files.size() > kMaxFiles) {
      files.resize(kMaxFiles);
      out << "Only the first " << kMaxFiles << " files were queued.\n";
    }
  }

  const std::optional<QString> root = desktopRoot();
  if (!root) {
    out << "Problem finding skiff directory\n";
    return 1;
  }
  std::vector<User> users;
  if (const std::optional<int> failed = readUsers(*root, &users, out)) return *failed;

  bool allDone = true;
  if (!countOnly) {
    for (const User& user : users) {
      const std::optional<QString> now = desktopRoot();
      if (!now) {
        out << "Can't find OrvoOS registry path\n";
        return 1;
      }
      // Only a plain folder name inside the root counts: a damaged or foreign users.dat
      // must not send the files anywhere else.
      const QString folder = CUserMgr::SafeUserFolderPath(*now, user.folderName);
      if (folder.isEmpty() || !QFileInfo(folder).isDir()) {
        out << "Could not install hrcs for user: " << user.name << " - invalid dir: " << *now << "/"
            << user.folderName << "\n";
        return 1;
      }
      const QString install = folder + QStringLiteral("/Install");
      platform::makePrivateFolder(install);
      QString error;
      if (!markUser(user.id, &error)) {
        out << "Could not mark the files of user " << user.name << ": " << error << "\n";
        allDone = false;
      }
      for (const QString& name : files) {
        const QString from = sourceFolder + u'/' + name;
        const QString to = install + u'/' + name;
        if (!platform::copyFileAtomically(from, to)) {
          out << "Could not copy " << from << " to " << to << "\n";
          allDone = false;
        }
      }
    }
  }
  writeCountFile(static_cast<int>(users.size()));
  return allDone ? 0 : 1;
}

}  // namespace queueinstall

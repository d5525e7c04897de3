/*
 * Stores messages as single files in Maildir folders, each with tmp, new and cur below it.
 * Delivery writes in tmp and renames into new; marking a message read renames it into cur with its
 * flags in the file name. Callers name a message by its unique name, the part before the colon,
 * which stays the same through these moves. A per-folder index in known_ maps that name to the
 * current path; scan rebuilds it, and reading, marking, removing and moving all go through locate,
 * which rescans when the index is out of date.
 */
#include "maildir/store.h"

#include <sys/stat.h>
#include <unistd.h>

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSysInfo>
#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstring>

#include "platform/paths.h"

namespace maildir {

namespace {

const char* const kParts[] = {"tmp", "new", "cur"};

// lstat looks at the entry itself, so a symbolic link does not count as a regular file even when
// it points to one.
bool isRegularFile(const QString& path) {
  struct stat st;
  return ::lstat(QFile::encodeName(path).constData(), &st) == 0 && S_ISREG(st.st_mode);
}

bool renameFile(const QString& from, const QString& to) {
  return ::rename(QFile::encodeName(from).constData(), QFile::encodeName(to).constData()) == 0;
}

// Reads errno, so it has to be called before another system call can change it.
QString systemError() { return QString::fromLocal8Bit(strerror(errno)); }

// For "2.y:2,FS" the mark is at 3 and the flags start at 6, giving "FS". A name without the mark
// has no flags.
QString flagsOf(const QString& fileName) {
  const qsizetype mark = fileName.indexOf(QLatin1String(":2,"));
  return mark < 0 ? QString() : fileName.mid(mark + 3);
}

}  // namespace

// Gives "2.y" for "2.y:2,S". The result is empty for names that are no message: empty ones, those
// starting with a dot or a colon, and those too long, counted in UTF-8 bytes rather than
// characters.
QString uniqueNameOf(const QString& fileName) {
  if (fileName.isEmpty() || fileName.startsWith(QLatin1Char('.'))) return {};
  const QString name = fileName.section(QLatin1Char(':'), 0, 0);
  if (name.isEmpty() || name.toUtf8().size() > kMaxUniqueNameLength) return {};
  return name;
}

MaildirStore::MaildirStore(QString root) : root_(std::move(root)) {}

// Stops at the first folder that cannot be made and leaves the earlier ones in place.
bool MaildirStore::prepare(QString* error) {
  for (const char* folder : {kIncoming, kOutgoing, kSent, kTrash}) {
    for (const char* part : kParts) {
      if (!platform::makePrivateFolder(
              maildir(QLatin1String(folder)) + QLatin1Char('/') + QLatin1String(part), error))
        return false;
    }
  }
  return true;
}

QString MaildirStore::deliver(const QString& folder, const QByteArray& message, QString* error) {
  // Shared by all stores in the process, so two deliveries within the same clock tick still get
  // different names.
  static std::atomic<int> counter{0};
  const QString base = maildir(folder);
  for (const char* part : kParts) {
    if (!platform::makePrivateFolder(base + QLatin1Char('/') + QLatin1String(part), error)) return {};
  }
  QString host = QSysInfo::machineHostName();
  // A slash would split the path and a colon would start the flags, so both are written as octal
  // escapes: "a:b" becomes "a\072b".
  host.replace(QLatin1Char('/'), QLatin1String("\\057")).replace(QLatin1Char(':'), QLatin1String("\\072"));
  const QString name = QStringLiteral("%1.M%2P%3Q%4.%5")
                           .arg(QDateTime::currentSecsSinceEpoch())
                           .arg(QDateTime::currentMSecsSinceEpoch() % 1000 * 1000)
                           .arg(::getpid())
                           .arg(++counter)
                           .arg(host);
  const QString temporary = base + QStringLiteral("/tmp/") + name;
  QFile file(temporary);
  // NewOnly refuses a file that already exists. Permissions are narrowed before any byte is
  // written, and fsync comes before the rename so that a message seen in new has its content on
  // disk.
  if (!file.open(QIODevice::WriteOnly | QIODevice::NewOnly) ||
      !file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner) ||
      file.write(message) != message.size() || !file.flush() || ::fsync(file.handle()) != 0) {
    if (error) *error = QStringLiteral("%1: %2").arg(temporary, file.errorString());
    file.close();
    QFile::remove(temporary);
    return {};
  }
  file.close();
  const QString delivered = base + QStringLiteral("/new/") + name;
  // The rename makes the message appear in new whole; a reader of that folder does not meet a
  // half-written file.
  if (!renameFile(temporary, delivered)) {
    if (error)
      *error = QStringLiteral("%1 cannot be moved into %2/new: %3").arg(temporary, base, systemError());
    QFile::remove(temporary);
    return {};
  }
  return delivered;
}

// Rebuilds the folder's index from disk and, when names is given, appends the unique names: those
// in new first, then those in cur, each group sorted.
void MaildirStore::scan(const QString& folder, QStringList* names) {
  QHash<QString, Entry>& known = known_[folder];
  known.clear();
  for (const bool inNew : {true, false}) {
    const QString dir = maildir(folder) + (inNew ? QStringLiteral("/new") : QStringLiteral("/cur"));
    QStringList found;
    const QStringList files = QDir(dir).entryList(QDir::Files | QDir::System | QDir::Hidden, QDir::Name);
    for (const QString& file : files) {
      const QString unique = uniqueNameOf(file);
      const QString path = dir + QLatin1Char('/') + file;
      // When the same unique name turns up twice, the first one found wins, so a file in new hides
      // its namesake in cur.
      if (unique.isEmpty() || known.contains(unique) || !isRegularFile(path)) continue;
      known.insert(unique, Entry{path, inNew, inNew ? QString() : flagsOf(file)});
      found.append(unique);
    }
    // The listing was ordered by whole file names; without their flags the unique names can sort
    // differently.
    std::sort(found.begin(), found.end());
    if (names) *names += found;
  }
}

QStringList MaildirStore::list(const QString& folder) {
  QStringList names;
  scan(folder, &names);
  return names;
}

std::optional<MaildirStore::Entry> MaildirStore::locate(const QString& folder, const QString& uniqueName) {
  // Refuses names with flags attached or a leading dot. What passes is only looked up in the index
  // and is not made into a path here.
  if (uniqueNameOf(uniqueName) != uniqueName) return std::nullopt;
  auto it = known_[folder].constFind(uniqueName);
  if (it != known_[folder].constEnd() && isRegularFile(it->path)) return *it;
  scan(folder, nullptr);  // moved by someone else since: look again
  it = known_[folder].constFind(uniqueName);
  if (it != known_[folder].constEnd()) return *it;
  return std::nullopt;
}

bool MaildirStore::read(const QString& folder, const QString& uniqueName, QByteArray* bytes, Entry* entry,
                        QString* error) {
  const std::optional<Entry> e = locate(folder, uniqueName);
  if (!e) {
    if (error) *error = QStringLiteral("%1: no message %2").arg(maildir(folder), uniqueName);
    return false;
  }
  QFile file(e->path);
  if (!file.open(QIODevice::ReadOnly)) {
    if (error) *error = QStringLiteral("%1: %2").arg(e->path, file.errorString());
    return false;
  }
  if (file.size() > kMaxMessageSize) {
    if (error) *error = QStringLiteral("%1: larger than %2 bytes").arg(e->path).arg(kMaxMessageSize);
    return false;
  }
  *bytes = file.read(kMaxMessageSize + 1);
  // The size was checked before reading; asking for one byte more than the limit also catches a
  // file that has grown since.
  if (bytes->size() > kMaxMessageSize) {
    if (error) *error = QStringLiteral("%1: larger than %2 bytes").arg(e->path).arg(kMaxMessageSize);
    return false;
  }
  if (entry) *entry = *e;
  return true;
}

bool MaildirStore::markSeen(const QString& folder, const QString& uniqueName, QString* error) {
  const std::optional<Entry> e = locate(folder, uniqueName);
  if (!e) {
    if (error) *error = QStringLiteral("%1: no message %2").arg(maildir(folder), uniqueName);
    return false;
  }
  if (e->seen()) return true;
  QString flags = e->flags + QLatin1Char('S');
  // Maildir keeps flags in ASCII order: "F" plus "S" gives "FS", and "T" plus "S" gives "ST".
  std::sort(flags.begin(), flags.end());
  const QString target =
      maildir(folder) + QStringLiteral("/cur/") + uniqueName + QStringLiteral(":2,") + flags;
  if (!renameFile(e->path, target)) {
    if (error) *error = QStringLiteral("%1 cannot be marked read: %2").arg(e->path, systemError());
    return false;
  }
  // Without this the index would still hold the old path and the next locate would need a rescan.
  known_[folder].insert(uniqueName, Entry{target, false, flags});
  return true;
}

bool MaildirStore::remove(const QString& folder, const QString& uniqueName, QString* error) {
  const std::optional<Entry> e = locate(folder, uniqueName);
  if (!e) {
    if (error) *error = QStringLiteral("%1: no message %2").arg(maildir(folder), uniqueName);
    return false;
  }
  if (::unlink(QFile::encodeName(e->path).constData()) != 0) {
    if (error) *error = QStringLiteral("%1 cannot be removed: %2").arg(e->path, systemError());
    return false;
  }
  known_[folder].remove(uniqueName);
  return true;
}

bool MaildirStore::moveTo(const QString& folder, const QString& uniqueName, const QString& target,
                          QString* error) {
  const std::optional<Entry> e = locate(folder, uniqueName);
  if (!e) {
    if (error) *error = QStringLiteral("%1: no message %2").arg(maildir(folder), uniqueName);
    return false;
  }
  // The file keeps its part and its whole name, so an unread message stays in new and flags
  // survive the move.
  const QString part = e->inNew ? QStringLiteral("/new") : QStringLiteral("/cur");
  if (!platform::makePrivateFolder(maildir(target) + part, error)) return false;
  const QString to = maildir(target) + part + QLatin1Char('/') + QFileInfo(e->path).fileName();
  if (!renameFile(e->path, to)) {
    if (error)
      *error = QStringLiteral("%1 cannot be moved to %2: %3").arg(e->path, maildir(target), systemError());
    return false;
  }
  // The target folder's index is not touched; a later locate there misses the name and rescans.
  known_[folder].remove(uniqueName);
  return true;
}

}  // namespace maildir

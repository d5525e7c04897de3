// The InstQ* calls: users, install areas, queued files and install marks.
#include "instqueue/installers.h"
#include "instqueue/instqueue.h"
#include "instqueue/users.h"
#include "orvocmn/support.h"
#include "platform/atomicfile.h"
#include "platform/paths.h"
#include "platform/settings.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <algorithm>
#include <cstring>

using instqueue::DesktopUser;
using instqueue::Installer;
using instqueue::UsersStatus;

namespace {

// Callers rule out Ok first; whatever is not Missing comes out as unreadable.
int usersRefusal(UsersStatus s) {
  return s == UsersStatus::Missing ? kInstQNoUsersFile : kInstQUsersUnreadable;
}

// Copies a text and gives its length (> 0 for a non-empty text) instead of kCmnOk.
int copyCounted(const QString& text, char* buffer, uint32_t* size) {
  // The result counts UTF-8 bytes without the terminator, while *size includes it: "Ann" returns 3
  // and sets 4. A refusal from copyText passes through unchanged.
  const QByteArray bytes = text.toUtf8();
  const int r = orvocmn::copyText(bytes, buffer, size);
  return r == kCmnOk ? static_cast<int>(bytes.size()) : r;
}

// The user of that name, or a refusal.
int lookUp(const char* userName, DesktopUser* user) {
  const QString name = orvocmn::fromC(userName);
  // Checked before users.dat is read, so an empty name is an invalid user even when the file is
  // missing.
  if (name.isEmpty()) return kInstQInvalidUser;
  UsersStatus status = UsersStatus::Ok;
  std::optional<DesktopUser> u = instqueue::findUser(name, &status);
  // findUser() comes back empty both for an unknown name and for a file it could not read; only
  // the status tells them apart.
  if (!u) return status == UsersStatus::Ok ? kInstQInvalidUser : usersRefusal(status);
  *user = std::move(*u);
  return kCmnOk;
}

// The same for a call that answers into a buffer, which is emptied on a refusal.
int lookUp(const char* userName, DesktopUser* user, char* buffer, const uint32_t* size) {
  const int r = lookUp(userName, user);
  if (r != kCmnOk) orvocmn::clearText(buffer, size);
  return r;
}

// A file name from outside reduced to its last part, whichever separator it was written
// with; empty when nothing usable is left.
QString baseName(const QString& path) {
  // Without a separator the cut is -1, and mid(0) keeps the whole text. In "src/..\..\evil.hrc"
  // the last backslash wins and "evil.hrc" is left; "src/" leaves an empty name.
  const qsizetype cut = std::max(path.lastIndexOf('/'), path.lastIndexOf('\\'));
  const QString name = path.mid(cut + 1);
  return platform::isPlainName(name) ? name : QString();
}

// Areas are found by folder name, not by handler name. The result points into the caller's vector,
// so the caller must keep that vector in a variable for as long as it uses the area.
const Installer* areaByName(const std::vector<Installer>& all, const QString& area) {
  for (const Installer& i : all)
    if (i.folder.compare(area, Qt::CaseInsensitive) == 0) return &i;
  return nullptr;
}

// Waiting files of one area folder: regular files (not links: the queue never makes one)
// whose names match the area's filter, in name order.
QFileInfoList pendingFiles(const DesktopUser& user, const Installer& area) {
  // With an empty folder the path below would start at "/" and list a folder of the file system
  // root instead of the user's.
  if (user.folder.isEmpty()) return {};
  // An area folder that does not exist yet lists as empty, so it needs no check of its own.
  QDir dir(user.folder + '/' + area.folder);
  QFileInfoList out;
  const QFileInfoList all = dir.entryInfoList(QDir::Files | QDir::NoSymLinks, QDir::Name | QDir::IgnoreCase);
  for (const QFileInfo& f : all)
    if (instqueue::filterMatches(area.filter, f.fileName())) out << f;
  return out;
}

QString markKey() { return orvocmn::sectionKey(QStringLiteral("Vexlink Manager")); }
QString markName(uint32_t id) { return QStringLiteral("Install%1").arg(id); }

// A user without a stored mark reads as 0, the same as one for whom nothing waits.
uint32_t readMark(uint32_t id) {
  return static_cast<uint32_t>(orvocmn::store().readInt(markKey(), markName(id), 0));
}

// A change of one user's install mark: these bits set, those cleared.
struct MarkChange {
  uint32_t id = 0;
  uint32_t set = 0;
  uint32_t clear = 0;
};

// Each mark is read and written back in one batch, so a program that queues a file while
// the manager clears another area's bit loses neither change.
bool changeMarks(const std::vector<MarkChange>& changes) {
  platform::SettingsStore& s = orvocmn::store();
  const bool ok = s.edit([&](platform::SettingsEditor& e) {
    for (const MarkChange& c : changes) {
      const uint32_t old = static_cast<uint32_t>(e.readInt(markKey(), markName(c.id), 0));
      // Setting comes after clearing, so a bit named in both ends up set. An old mark of 5 with
      // clear 1 and set 2 becomes 4 + 2 = 6; bits named in neither stay as they were.
      const uint32_t now = (old & ~c.clear) | c.set;
      // An unchanged mark is not written, so a refresh adds no entry for a user who has neither a
      // mark nor waiting files.
      if (now != old) e.writeInt(markKey(), markName(c.id), static_cast<int32_t>(now));
    }
  });
  if (!ok) orvocmn::storeIsDamaged(s);
  return ok;
}

int fillRecord(const Installer& in, void* record, uint32_t* size) {
  if (!size) return kCmnBadArgument;
  // A null record with a valid size works as a question for the room needed, and a short buffer is
  // left untouched.
  if (!record || *size < INSTQ_RECORD_SIZE) {
    *size = INSTQ_RECORD_SIZE;
    return kCmnTooSmall;
  }
  const QByteArray folder = in.folder.toUtf8();
  const QByteArray filter = in.filter.toUtf8();
  const QByteArray library = in.library.toUtf8();
  // Texts too long for their fields would be cut; refuse the record instead.
  if (folder.size() > 63 || filter.size() > 255 || library.size() > 255) return kCmnTooSmall;
  auto* bytes = static_cast<unsigned char*>(record);
  // Zeroing the whole record first ends each text without copying a terminator, and keeps the
  // caller's old bytes out of the gaps. Two records of equal handlers therefore compare equal byte
  // by byte.
  std::memset(bytes, 0, INSTQ_RECORD_SIZE);
  std::memcpy(bytes, folder.constData(), folder.size());
  std::memcpy(bytes + 64, filter.constData(), filter.size());
  // Numbers are copied as bytes because the caller's buffer need not be aligned. The offsets
  // follow from the field sizes: 64 + 256 = 320, 320 + 4 = 324, 324 + 256 = 580.
  std::memcpy(bytes + 320, &in.area, 4);
  std::memcpy(bytes + 324, library.constData(), library.size());
  std::memcpy(bytes + 580, &in.creator, 4);
  *size = INSTQ_RECORD_SIZE;
  return INSTQ_RECORD_SIZE;
}

// The source is opened first, so an unreadable one leaves nothing at the target. The copy takes
// its final name at commit(), after the last chunk, so a listing made meanwhile does not show a
// partial file under that name.
int copyInto(const QString& source, const QString& target) {
  QFile in(source);
  if (!in.open(QIODevice::ReadOnly)) return kInstQCannotRead;
  platform::AtomicFile out(target);
  if (!out.open()) return kInstQCannotWrite;
  char chunk[64 * 1024];
  for (;;) {
    // A negative count is a read error and 0 is the end of the file. Taking both as the end would
    // queue a cut-off file as a complete one.
    const qint64 n = in.read(chunk, sizeof chunk);
    if (n < 0) return kInstQCannotRead;  // out's temporary goes with it
    if (n == 0) break;
    if (!out.write(chunk, n)) return kInstQCannotWrite;
  }
  if (!out.commit()) return kInstQCannotWrite;
  return kCmnOk;
}

}  // namespace

extern "C" {

// This and the calls by index each read users.dat anew, so an index holds only while the file
// stays the same.
int InstQUserCount(void) {
  std::vector<DesktopUser> users;
  const UsersStatus s = instqueue::desktopUsers(&users);
  if (s != UsersStatus::Ok) return usersRefusal(s);
  return static_cast<int>(users.size());
}

int InstQUserName(int index, char* buffer, uint32_t* size) {
  if (!size) return kCmnBadArgument;
  std::vector<DesktopUser> users;
  const UsersStatus s = instqueue::desktopUsers(&users);
  if (s != UsersStatus::Ok) {
    orvocmn::clearText(buffer, size);
    return usersRefusal(s);
  }
  // A user with an empty name is counted by InstQUserCount but answered as not found here, because
  // a length of 0 would break the promise of a positive result. A loop over the users should go on
  // after such a refusal.
  if (index < 0 || index >= static_cast<int>(users.size()) || users[index].name.isEmpty()) {
    orvocmn::clearText(buffer, size);
    return kCmnNotFound;
  }
  return copyCounted(users[index].name, buffer, size);
}

int InstQUserDirectory(const char* userName, char* buffer, uint32_t* size) {
  if (!size) return kCmnBadArgument;
  DesktopUser user;
  if (const int r = lookUp(userName, &user, buffer, size); r != kCmnOk) return r;
  if (user.folder.isEmpty()) {
    orvocmn::clearText(buffer, size);
    return kInstQNoUserFolder;
  }
  return copyCounted(user.folder, buffer, size);
}

// Refusals are negative and so not zero: callers must compare with 1 rather than test for truth.
int InstQIsProfile(const char* userName) {
  DesktopUser user;
  const int r = lookUp(userName, &user);
  if (r != kCmnOk) return r;
  return user.isProfile() ? 1 : 0;
}

// Success is kCmnOk here, not the length that the user calls give.
int InstQRootFolder(int /*which*/, char* buffer, uint32_t* size) {
  return orvocmn::copyText(orvocmn::desktopRoot(), buffer, size);
}

// All checks on the user, the name, the source and the area come before the first change on disk.
// After them the order is folder, copy, mark.
int InstQQueueFile(const char* userName, const char* path) {
  DesktopUser user;
  const int r = lookUp(userName, &user);
  if (r != kCmnOk) return r;
  const QString source = orvocmn::fromC(path);
  if (source.isEmpty()) return kInstQInvalidName;
  const QString name = baseName(source);
  if (name.isEmpty()) return kInstQInvalidName;
  // The source is read through the path as given; only the target is built from the reduced name.
  // "src/deep/../app.hrc" thus reads the right file and lands as "app.hrc".
  const QFileInfo from(source);
  // Tested before isFile() so that a folder is refused as a bad name and not as a missing file.
  // Both tests follow links, so a link to a regular file is queued as a copy of what it points to.
  if (from.isDir()) return kInstQInvalidName;
  if (!from.isFile()) return kInstQNoSuchFile;
  // Only the area folder is created on demand; the user's own folder must already be there.
  if (user.folder.isEmpty() || !QFileInfo(user.folder).isDir()) return kInstQNoUserFolder;

  const std::vector<Installer> all = instqueue::installers();
  const Installer* area = nullptr;
  // The first handler in list order wins when several filters take the name. The pointer stays
  // good because the list lives until the call returns.
  for (const Installer& i : all) {
    if (instqueue::filterMatches(i.filter, name)) {
      area = &i;
      break;
    }
  }
  if (!area) return kInstQUnsupportedType;

  const QString folder = user.folder + '/' + area->folder;
  if (!platform::makePrivateFolder(folder)) return kInstQCannotWrite;
  const QString target = folder + '/' + name;
  const QFileInfo existing(target);
  // exists() follows links and is false for one whose target is gone; isSymLink() catches that
  // case, so the name counts as taken.
  if (existing.exists() || existing.isSymLink()) return kInstQAlreadyQueued;
  const int copied = copyInto(source, target);
  if (copied != kCmnOk) return copied;
  // The mark is set after the copy, so it does not announce a file that failed to arrive. If it
  // cannot be written the copy stays, and InstQRefresh can set the bit later.
  if (!changeMarks({{user.id, area->area, 0}})) return kInstQSettingsFailed;
  return kCmnOk;
}

int InstQRemoveFile(const char* userName, const char* fileName) {
  DesktopUser user;
  const int r = lookUp(userName, &user);
  if (r != kCmnOk) return r;
  const QString raw = orvocmn::fromC(fileName);
  const QString name = baseName(raw);
  // Only a name as listed: anything with a folder part names no waiting file.
  if (name.isEmpty() || name != raw) return kInstQInvalidName;
  if (user.folder.isEmpty()) return kInstQNoUserFolder;
  for (const Installer& area : instqueue::installers()) {
    const QString target = user.folder + '/' + area.folder + '/' + name;
    const QFileInfo f(target);
    // The same conditions as in pendingFiles(), so a file that is not listed cannot be removed
    // here either, even if it lies in the folder.
    if (!f.isFile() || f.isSymLink() || !instqueue::filterMatches(area.filter, name)) continue;
    if (!QFile::remove(target)) return kInstQCannotWrite;
    // The bit stays while other files wait in the area. Only when the list comes up empty does the
    // right-hand side run and clear it.
    if (pendingFiles(user, area).isEmpty() && !changeMarks({{user.id, 0, area.area}}))
      return kInstQSettingsFailed;
    return kCmnOk;
  }
  return kInstQNoSuchFile;
}

// At least 1, since installers() falls back to the built-in handler.
int InstQAreaCount(void) { return static_cast<int>(instqueue::installers().size()); }

int InstQAreaName(int index, char* buffer, uint32_t* size) {
  if (!size) return kCmnBadArgument;
  const std::vector<Installer> all = instqueue::installers();
  if (index < 0 || index >= static_cast<int>(all.size())) {
    orvocmn::clearText(buffer, size);
    return kCmnNotFound;
  }
  return orvocmn::copyText(all[index].folder, buffer, size);
}

// Counts files without looking at the install mark. After InstQFileDone, files left behind still
// count here while InstQFilesWaiting gives 0.
uint32_t InstQPendingCount(const char* userName, const char* areaName) {
  DesktopUser user;
  if (lookUp(userName, &user) != kCmnOk) return 0;
  const std::vector<Installer> all = instqueue::installers();
  const Installer* area = areaByName(all, orvocmn::fromC(areaName));
  if (!area) return 0;
  return static_cast<uint32_t>(pendingFiles(user, *area).size());
}

int InstQPendingFileAt(const char* userName, int index, const char* areaName, char* buffer, uint32_t* size,
                       uint32_t* byteCount) {
  if (!size) return kCmnBadArgument;
  DesktopUser user;
  if (const int r = lookUp(userName, &user, buffer, size); r != kCmnOk) return r;
  const std::vector<Installer> all = instqueue::installers();
  const Installer* area = areaByName(all, orvocmn::fromC(areaName));
  // An unknown area gives an empty list, so the index check below refuses it with the same answer
  // as an index past the end. The folder is listed anew on each call: once the file at 0 is
  // removed, the next one moves to 0.
  const QFileInfoList files = area ? pendingFiles(user, *area) : QFileInfoList();
  if (index < 0 || index >= files.size()) {
    orvocmn::clearText(buffer, size);
    return kCmnNotFound;
  }
  const QFileInfo& f = files.at(index);
  const int n = copyCounted(f.fileName(), buffer, size);
  // The size is written only when the name was delivered, and it stops at 4294967295 for larger
  // files instead of wrapping round.
  if (n > 0 && byteCount) byteCount[0] = static_cast<uint32_t>(std::min<qint64>(f.size(), UINT32_MAX));
  return n;
}

int InstQFileFilter(char* buffer, uint32_t* size) {
  QStringList parts;
  // The joined text keeps its pairs only if each filter holds whole pairs: one with an odd number
  // of fields would turn the patterns after it into descriptions.
  for (const Installer& i : instqueue::installers()) parts << i.filter;
  return orvocmn::copyText(parts.join('|'), buffer, size);
}

int InstQInstallerCount(void) { return static_cast<int>(instqueue::installers().size()); }

int InstQInstallerAt(int index, void* record, uint32_t* size) {
  const std::vector<Installer> all = instqueue::installers();
  // The null size is reported here too, so it gives kCmnBadArgument whether or not the index is
  // valid.
  if (index < 0 || index >= static_cast<int>(all.size())) return size ? kCmnNotFound : kCmnBadArgument;
  return fillRecord(all[index], record, size);
}

// Gives the full settings key, not the bare handler name. The built-in handler gets one as well,
// though nothing need be stored under it.
int InstQInstallerName(int index, char* buffer, uint32_t* size) {
  if (!size) return kCmnBadArgument;
  const std::vector<Installer> all = instqueue::installers();
  if (index < 0 || index >= static_cast<int>(all.size())) {
    orvocmn::clearText(buffer, size);
    return kCmnNotFound;
  }
  return copyCounted(instqueue::installerKey(all[index].name), buffer, size);
}

int InstQInstallerRecord(int32_t creator, void* record, uint32_t* size) {
  // Registration does not ask for distinct creators, so the first handler in list order answers.
  for (const Installer& i : instqueue::installers())
    if (i.creator == creator) return fillRecord(i, record, size);
  return size ? kCmnNotFound : kCmnBadArgument;
}

int InstQFilesWaiting(const char* userName, uint32_t areaCode) {
  DesktopUser user;
  const int r = lookUp(userName, &user);
  if (r != kCmnOk) return r;
  // A file counts only when the mark and the folder agree. A mark of 3 asked with code 2 leaves 2,
  // so only that area is listed; with no common bit no folder is read.
  const uint32_t mark = readMark(user.id) & areaCode;
  if (mark == 0) return 0;
  qsizetype waiting = 0;
  for (const Installer& area : instqueue::installers())
    if (mark & area.area) waiting += pendingFiles(user, area).size();
  return static_cast<int>(std::min<qsizetype>(waiting, INT32_MAX));
}

// Takes the caller's word and does not look into the folders. The code may combine several bits,
// and a file still present gets its bit back at the next InstQRefresh.
int InstQFileDone(const char* userName, uint32_t areaCode) {
  DesktopUser user;
  const int r = lookUp(userName, &user);
  if (r != kCmnOk) return r;
  if (!changeMarks({{user.id, 0, areaCode}})) return kInstQSettingsFailed;
  return kCmnOk;
}

int InstQRefresh(void) {
  std::vector<DesktopUser> users;
  const UsersStatus s = instqueue::desktopUsers(&users);
  if (s != UsersStatus::Ok) return usersRefusal(s);
  const std::vector<Installer> all = instqueue::installers();
  std::vector<MarkChange> changes;
  for (const DesktopUser& user : users) {
    MarkChange c{user.id, 0, 0};
    // Each area's bit goes to one side, by whether files wait there. With files for area 1 and
    // none for area 2, set is 1 and clear is 2, so an old mark of 2 becomes 1. Bits that belong to
    // no listed area are left alone.
    for (const Installer& area : all) (pendingFiles(user, area).isEmpty() ? c.clear : c.set) |= area.area;
    changes.push_back(c);
  }
  // The changes of all users go into a single batch.
  if (!changeMarks(changes)) return kInstQSettingsFailed;
  return kCmnOk;
}

}  // extern "C"

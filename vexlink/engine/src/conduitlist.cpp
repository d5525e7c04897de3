// The three run lists, built from the conduit registry and the install queue.
#include <QFile>
#include <cstring>

#include "conduitreg/conduitreg.h"
#include "instqueue/instqueue.h"
#include "vexlink/conduitdll.h"
#include "vexlink/strings.h"

namespace vexlink {

namespace {

// `ok` lets the caller tell a value that is stored but empty from one that could not be read; both
// return an empty string.
QString readText(int (*fn)(const char*, char*, uint32_t*), const char* key, bool* ok = nullptr) {
  char buffer[512] = {};
  uint32_t size = sizeof buffer;
  const int result = fn(key, buffer, &size);
  if (ok) *ok = result >= 0;
  return result >= 0 ? QString::fromUtf8(buffer, qsizetype(strnlen(buffer, sizeof buffer))) : QString();
}

void note(QStringList* problems, const QString& text) {
  if (problems) problems->append(text);
}

// Loads the object's library once to learn what it says of itself; an object that
// cannot be loaded is never listed.
bool probeAndInsert(CConduitList& list, std::unique_ptr<CConduitDLL> conduit, QStringList* problems) {
  // Probing comes before inserting, so a library that fails to load cannot replace a listed
  // conduit with the same creator.
  if (!conduit->Probe()) {
    note(problems, QStringLiteral("Conduit library %1 cannot be loaded: %2")
                       .arg(conduit->Library(), conduit->LoadError()));
    return false;
  }
  // Both values are copied for the message because Insert takes ownership, and a refused conduit
  // is already destroyed when it returns.
  const QString library = conduit->Library();
  const int priority = conduit->Priority();
  if (!list.Insert(std::move(conduit))) {
    note(problems, QStringLiteral("Conduit library %1 has priority %2, outside 0 to 4: left out")
                       .arg(library)
                       .arg(priority));
    return false;
  }
  return true;
}

}  // namespace

// Goes through the registry twice, kind 0 first. Insert puts a new creator behind others of equal
// priority, so kind 0 conduits come before kind 1 ones there. The result counts successful
// inserts, including those that replaced an earlier object.
int CConduitList::BuildRecordConduits(QStringList* problems) {
  int added = 0;
  const int count = CondRegConduitCount();
  for (int kind = 0; kind <= 1; ++kind) {
    for (int i = 0; i < count; ++i) {
      char key[8] = {};
      if (CondRegCreatorAt(i, key, uint32_t(sizeof key)) < 0) continue;
      if (CondRegConduitKind(key) != kind) continue;
      bool ok = false;
      CConduitDLL::Entry e;
      e.library = readText(CondRegDllName, key, &ok);
      if (!ok || e.library.isEmpty()) continue;
      e.key = readText(CondRegKeyName, key);
      e.programPath = readText(CondRegProgramPath, key);
      e.folder = readText(CondRegDirectory, key);
      e.displayName = readText(CondRegDisplayName, key);
      uint32_t code = 0;
      if (CondRegCreatorCode(key, &code) >= 0) e.creator = code;
      int32_t priority = 0;
      // Only the low 16 bits count, read as signed: 0x10002 gives 2, while 0xFFFF gives -1, which
      // Insert refuses. An unreadable priority becomes 2, the middle of the range 0 to 4.
      e.priority = CondRegPriority(key, &priority) >= 0 ? int16_t(priority & 0xFFFF) : 2;
      const QString local = readText(CondRegRemoteDbName, key, &ok);
      if (ok) e.localFiles.append(local);
      const QString remote = readText(CondRegHandheldDbNames, key, &ok);
      if (ok) e.remoteNames.append(remote);
      if (probeAndInsert(*this, std::make_unique<CConduitDLL>(e), problems)) ++added;
    }
  }
  return added;
}

int CConduitList::BuildInstallHandlers(QStringList* problems) {
  int added = 0;
  const int count = InstQInstallerCount();
  for (int i = 0; i < count; ++i) {
    unsigned char record[INSTQ_RECORD_SIZE] = {};
    if (InstQInstallerAt(i, record, uint32_t(sizeof record)) <= 0) continue;
    char name[256] = {};
    CConduitDLL::Entry e;
    if (InstQInstallerName(i, name, uint32_t(sizeof name)) > 0)
      e.key = QString::fromUtf8(name, qsizetype(strnlen(name, sizeof name)));
    // The record's text fields have fixed widths and may be full, so the length is bounded by the
    // width and not by a terminator.
    auto text = [&record](int offset, int width) {
      const char* p = reinterpret_cast<const char*>(record) + offset;
      return QString::fromUtf8(p, qsizetype(strnlen(p, size_t(width))));
    };
    uint32_t area = 0;
    // The numbers are copied out bytewise because the record is a plain byte array with no
    // alignment guarantee.
    std::memcpy(&area, record + 320, 4);
    std::memcpy(&e.creator, record + 580, 4);
    e.folder = text(0, 64);
    // The fields adjoin: the area number takes bytes 320 to 323, the library path 324 to 579, and
    // the creator starts at 580.
    e.library = e.programPath = text(324, 256);
    e.priority = 4;
    if (probeAndInsert(*this, std::make_unique<CInstallConduitDLL>(e, area), problems)) ++added;
  }
  return added;
}

// Adds at most one conduit. The buffer starts zeroed, so a registry call that writes nothing
// yields an empty path and the result 0.
int CConduitList::BuildBackupConduit(QStringList* problems) {
  char buffer[261] = {};
  CondRegBackupDll(buffer, uint32_t(sizeof buffer));
  const QString library = QString::fromUtf8(buffer, qsizetype(strnlen(buffer, sizeof buffer)));
  if (library.isEmpty()) return 0;
  CConduitDLL::Entry e;
  // The same bits as kTaskKeyBackup, which is -1 as a signed number.
  e.creator = 0xFFFFFFFFu;
  e.priority = 4;
  e.library = library;
  e.programPath = VexlinkString(kStrBackupProgram);
  e.folder = QString::fromLatin1(kBackupFolderName);
  return probeAndInsert(*this, std::make_unique<CBackupConduitDLL>(e), problems) ? 1 : 0;
}

// Takes ownership in either case: a conduit with a priority outside 0 to 4 is destroyed on return.
// On success an earlier object with the same creator is destroyed, so pointers to it from Find or
// GetAt become invalid.
bool CConduitList::Insert(std::unique_ptr<CConduitDLL> conduit) {
  if (!conduit || conduit->Priority() < 0 || conduit->Priority() > 4) return false;
  const int priority = conduit->Priority();
  // The place: before the first object of larger priority, else the end.
  size_t place = items_.size();
  for (size_t i = 0; i < items_.size(); ++i) {
    if (items_[i]->Priority() > priority) {
      place = i;
      break;
    }
  }
  // A creator listed twice keeps only the newer object, in the place worked out above
  // (or the removed one's place when nothing larger was found).
  for (size_t i = 0; i < items_.size(); ++i) {
    if (items_[i]->Creator() != conduit->Creator()) continue;
    // Removing an object moves the later ones down by one. With creators A, B, C at priorities 1,
    // 2, 4, a new B of priority 2 gets place 2, before C; the old B at index 1 goes, so the place
    // drops to 1 and the order stays A, B, C.
    if (place == items_.size())
      place = i;
    else if (i < place)
      --place;
    items_.erase(items_.begin() + qsizetype(i));
    break;
  }
  conduit->SetPosition(int(place));
  items_.insert(items_.begin() + qsizetype(place), std::move(conduit));
  return true;
}

// Insert keeps creators unique, so the first match is the only one. The list still owns the
// returned object; null means that no conduit has that creator.
CConduitDLL* CConduitList::Find(uint32_t creator) const {
  for (const auto& c : items_)
    if (c->Creator() == creator) return c.get();
  return nullptr;
}

// An index outside the list, negative ones included, gives null, so callers can probe without
// checking the count first.
CConduitDLL* CConduitList::GetAt(int index) const {
  return index >= 0 && index < GetCount() ? items_[size_t(index)].get() : nullptr;
}

}  // namespace vexlink

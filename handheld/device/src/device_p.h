#pragma once
// Inside of the device model, shared by the model and its storage.
#include <QHash>
#include <QList>
#include <QMap>
#include <QPair>
#include <functional>
#include <memory>
#include <vector>

#include "handheld/device.h"
#include "platform/bytes.h"

namespace handheld {

// What a change to a database did, for the journal (journal.h). Whole: a change the
// journal does not carry; the next keep saves the whole device.
enum class Change : quint8 {
  Whole = 0,
  Header = 1,
  PutRecord = 2,
  RemoveRecord = 3,
  ClearDirty = 4,
  SetAppInfo = 5,
  SetSortInfo = 6,
  PurgeDeleted = 7,
  PurgeCategory = 8,
  RemoveAll = 9,
  MoveCategory = 10,
};

struct Database::Impl {
  Device* owner = nullptr;
  DatabaseInfo info;
  QList<Record> records;
  QList<Resource> resources;
  QByteArray appInfo;
  QByteArray sortInfo;
  quint32 nextUniqueId = 1;
  // Where the database was last saved (relative to the generation folder), and whether
  // it changed since; an unchanged one is linked into the next generation, not rewritten.
  QString storedFile;
  bool dirty = true;
  // id -> index; rebuilt after removals.
  mutable QHash<quint32, qsizetype> idIndex;
  mutable bool idIndexValid = false;

  void rebuildIndex() const;
  // Content changed: modification number and date, then touched().
  void changed(Change what, quint32 arg = 0);
  // Saved next time, and noted for the journal with the header as it is now. arg: the
  // record's id for the record changes, the category of a purge, from << 8 | to of a
  // category move.
  void touched(Change what = Change::Header, quint32 arg = 0);
  quint32 freshId();

  // The record changes themselves, shared by the model and the journal's replay.
  // Replaces the record of the same id in place, else appends it.
  void put(const Record& record);
  // False when there is no record of that id.
  bool erase(quint32 id);
  // Clears the dirty flag of every record; false when none had it.
  bool clearDirty();
  // Removes the records the predicate picks; how many went.
  qsizetype removeWhere(const std::function<bool(const Record&)>& pick);
  // Moves the records of one category into another; false when none was there.
  bool moveCategory(int from, int to);
};

struct Device::Impl {
  QString folder;
  quint64 generation = 0;  // of the state this object was loaded from or last saved as
  bool modified = false;
  std::vector<std::unique_ptr<Database>> databases;
  UserBlock user;
  SystemInfo system;
  QList<CardInfo> cards;
  NetworkSettings network;
  QMap<QPair<quint32, quint16>, quint32> features;
  QList<AppPreference> preferences;
  QByteArray log;
  int logCapacity = 4096;
  // The changes made since the last keep or save, as the journal writes them, and
  // whether one of them is a change the journal does not carry (then the next keep saves
  // the whole device).
  platform::ByteWriter unkept;
  bool unkeptWhole = false;
  // The journal of the loaded generation: the bytes of whole entries this object read or
  // appended, and the size the file had when this object last looked (larger by a torn
  // entry a crash left at its end). A different size means another program wrote it.
  qint64 journalKept = 0;
  qint64 journalSeen = 0;
  ClockSetting clock;
  SessionState session;
  FaultConfig faults;
};

// The model's own code reaches the inside of Device and Database through here.
struct DeviceAccess {
  using DeviceImpl = Device::Impl;
  using DbImpl = Database::Impl;
  static Device::Impl* of(Device* device) { return device->d.get(); }
  static const Device::Impl* of(const Device* device) { return device->d.get(); }
  static Database::Impl* of(Database* db) { return db->d.get(); }
  static const Database::Impl* of(const Database* db) { return db->d.get(); }
  // A new database owned by the device, appended to its list.
  static Database* add(Device* device);
  static std::unique_ptr<Device> make();
};

using DeviceImpl = DeviceAccess::DeviceImpl;
using DbImpl = DeviceAccess::DbImpl;

namespace storage {
// Loads the current generation of the device folder.
bool load(Device* device, QString* error);
// Writes a new generation and switches the folder over to it; the journal of the old
// one goes with it.
bool save(Device* device, QString* error);
// Appends the unkept changes to the journal of the current generation, durably.
bool keep(Device* device, QString* error);
// True when the folder holds a device.
bool exists(const QString& folder);
}  // namespace storage

}  // namespace handheld

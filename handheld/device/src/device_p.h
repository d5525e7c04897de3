#pragma once
// Inside of the device model, shared by the model and its storage.
#include <QHash>
#include <QList>
#include <QMap>
#include <QPair>
#include <memory>
#include <vector>

#include "handheld/device.h"

namespace handheld {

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
  void changed();  // content changed: modification number and date, saved next time
  void touched();  // header changed: saved next time
  quint32 freshId();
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
// Writes a new generation and switches the folder over to it.
bool save(Device* device, QString* error);
// True when the folder holds a device.
bool exists(const QString& folder);
}  // namespace storage

}  // namespace handheld

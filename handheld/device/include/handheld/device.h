#pragma once
// The simulated handheld: a device whose memory is a folder. Databases are kept as
// handheld database images (.HDB/.HRC), everything else (user block, system and product
// information, cards, network settings, features, preferences, clock, fault plan and
// the state of the last synchronisation) in a manifest beside them, and the handheld's
// own log in a text file.
//
// A Device is loaded whole into memory by open() and written back by save(). Saving is
// atomic for the device as a whole: a new generation folder is written next to the
// current one and a symbolic link is switched over to it in one rename, so a crash
// leaves either the old or the new state, never a mix. Between two saves, keepChanges()
// makes the changes made since durable cheaply, appended to a journal beside the
// generation that open() replays. save() and keepChanges() refuse when another program
// saved the same device (or kept changes of its own) after this one opened it.
//
// Texts that live on the handheld (database and user names, log text, category names)
// are 8-bit bytes in the handheld's character set, Windows-1252.
//
// Results are the link's 32-bit codes, 0 for success (see handheld::code).
#include <QByteArray>
#include <QList>
#include <QString>
#include <memory>

#include "handheld/faults.h"
#include "handheld/types.h"

namespace handheld {

class Device;
struct DeviceAccess;  // the model's own storage code

// One database in the handheld's memory. Owned by its Device; the pointer stays valid
// until the database is deleted or the Device is destroyed. Every change bumps the
// modification number and sets the modification date to the device clock.
class Database {
 public:
  Database(const Database&) = delete;
  Database& operator=(const Database&) = delete;
  ~Database();

  const DatabaseInfo& info() const;
  bool isResourceDb() const;  // attribute 0x0001
  bool isInRom() const;       // ROM databases refuse every change with code::kReadOnly

  // Records or resources held, including records marked deleted that are not purged.
  int entryCount() const;
  // Records not marked deleted (archived ones are marked deleted too).
  int liveRecordCount() const;

  // --- records (record databases) ---
  // Null when the index is out of range or this is a resource database.
  const Record* recordAt(int index) const;
  // Null when there is no record with that id; index receives its position.
  const Record* recordById(quint32 id, int* index = nullptr) const;
  // The first index >= from whose record has the dirty flag, or -1.
  int nextModified(int from) const;
  // The first index >= from whose record is in the category (0..15), or -1.
  int nextInCategory(int from, int category) const;

  // Writes a record as the desktop sends it: data, attributes and category as given.
  // id 0 assigns a new unique 24-bit id and stores it into record.id; an existing id
  // replaces that record in place; an unknown non-zero id creates the record with that
  // id. Data above kMaxRecordSize gives code::kRemoteMemory.
  //
  // A database never hands out an id twice: new ids come from a counter that only goes
  // up (kept with the device) and passes every id a record was ever written with, so an
  // id purged earlier does not come back for a new record.
  quint32 writeRecord(Record& record);
  // Hands out count fresh ids in a row for records the desktop is about to write; the
  // first of them, or 0 when the id space has no such run left.
  quint32 reserveIds(int count);
  // Removes the record outright (the desktop's delete). code::kNotFound for no such id.
  quint32 removeRecord(quint32 id);
  // Removes every record.
  quint32 removeAllRecords();
  // Removes the records marked deleted (archived ones included).
  quint32 purgeDeleted();
  // Removes every record of the category.
  quint32 purgeCategory(int category);
  // Moves every record of category from into category to.
  quint32 changeCategory(int from, int to);
  // Clears the dirty flag of every record.
  quint32 clearSyncFlags();

  // What a person does on the handheld: these set the dirty flag as the handheld does.
  // userAdd assigns the id (returned, 0 on failure); userDelete keeps the record, marked
  // deleted and dirty, with its data dropped, until a purge; userArchive marks it
  // deleted, archived and dirty and keeps the data.
  quint32 userAdd(const QByteArray& data, int category, bool secret = false);
  quint32 userEdit(quint32 id, const QByteArray& data);
  quint32 userSetCategory(quint32 id, int category);
  quint32 userSetSecret(quint32 id, bool secret);
  quint32 userDelete(quint32 id);
  quint32 userArchive(quint32 id);

  // --- resources (resource databases) ---
  const Resource* resourceAt(int index) const;
  const Resource* resource(quint32 type, quint16 id, int* index = nullptr) const;
  // Replaces the resource with the same type and id, else appends it.
  quint32 writeResource(const Resource& resource);
  quint32 removeResource(quint32 type, quint16 id);

  // --- blocks ---
  QByteArray appInfo() const;  // empty = none
  quint32 setAppInfo(const QByteArray& block);
  QByteArray sortInfo() const;  // empty = none
  quint32 setSortInfo(const QByteArray& block);

  // --- header ---
  // Sets the last backup date (the desktop closes a backed-up database with 0x80).
  void setLastBackup(quint32 when);
  // Header fields a person may change from the command line: attributes (not the
  // resource bit), version, the byte at 66 of the information record.
  void setAttributes(quint16 attributes);
  void setVersion(quint16 version);
  void setMiscFlags(quint8 flags);

 private:
  friend class Device;
  friend struct DeviceAccess;
  struct Impl;
  explicit Database(Device* owner);
  std::unique_ptr<Impl> d;
};

class Device {
 public:
  // Makes a new device in an empty (or missing) folder and saves it. Null with an
  // error text when the folder already holds a device or cannot be written.
  static std::unique_ptr<Device> create(const QString& folder, const DeviceSetup& setup,
                                        QString* error = nullptr);
  // Loads a device. Null with an error text naming the file when the folder holds no
  // device or any of its files is damaged.
  static std::unique_ptr<Device> open(const QString& folder, QString* error = nullptr);

  ~Device();
  Device(const Device&) = delete;
  Device& operator=(const Device&) = delete;

  QString folder() const;
  // Writes the whole state atomically. False with an error text when the device was
  // saved by someone else since it was opened, or the folder cannot be written.
  bool save(QString* error = nullptr);
  // Makes the changes since the last keepChanges() or save() durable before returning:
  // the changes to a database's records, blocks and header, the user block and log text
  // go to the journal with one flush; any other change (databases made or deleted,
  // resources, settings, the session) saves the whole device. False with an error text as save(); the changes
  // stay in memory and the next call tries them again.
  bool keepChanges(QString* error = nullptr);
  // True when something changed since the last open or save.
  bool isModified() const;

  // --- databases ---
  // Databases of one card, ROM or RAM, in the order they were made.
  QList<Database*> databases(int card, bool rom) const;
  QList<Database*> allDatabases() const;
  // Exact name match on the card; null when there is none.
  Database* findDatabase(const QByteArray& name, int card = 0) const;
  // The first database (card 0 first, ROM before RAM) with that type and creator;
  // 0 in either matches any.
  Database* findDatabase(quint32 type, quint32 creator) const;
  // Makes an empty database. Creation and modification dates of 0 become the clock's
  // now; the other fields are taken as given. A ROM database gets attribute 0x0002.
  // code: kOk; kAlreadyExists when a database of the name is on the card;
  // kBadArgument for an empty or too long name (over 31 bytes), a card that does not
  // exist, or a creator of 0.
  Database* createDatabase(const DatabaseInfo& info, quint32* code = nullptr);
  // kNotFound, kReadOnly for a ROM database, else removes it (the pointer dies).
  quint32 deleteDatabase(const QByteArray& name, int card = 0);

  // --- cards ---
  int cardCount() const;                   // 1 or 2
  CardInfo cardInfo(int card) const;       // database counts filled in; card out of range
                                           // gives a CardInfo with cardNumber -1
  void setCardInfo(const CardInfo& card);  // adds card 1 when given number 1

  // --- user block, system and product information ---
  UserBlock user() const;
  void setUser(const UserBlock& user);
  SystemInfo system() const;
  void setSystem(const SystemInfo& info);
  NetworkSettings network() const;
  void setNetwork(const NetworkSettings& settings);

  // --- features and application preferences ---
  // kNotFound when the feature is not set.
  quint32 readFeature(quint32 creator, quint16 number, quint32* value) const;
  void setFeature(quint32 creator, quint16 number, quint32 value);
  void removeFeature(quint32 creator, quint16 number);
  // Null when there is no such preference.
  const AppPreference* preference(quint32 creator, quint16 id) const;
  void setPreference(const AppPreference& preference);

  // --- the handheld's own log ---
  // Appends the text. kInsufficientSpace (0x4014) when it would pass the capacity; then
  // nothing is added.
  quint32 appendLog(const QByteArray& text);
  QByteArray log() const;
  void clearLog();
  int logCapacity() const;
  void setLogCapacity(int bytes);

  // --- clock ---
  // Seconds since 1970-01-01 00:00 UTC as the handheld reports its dates.
  quint32 now() const;
  ClockSetting clock() const;
  void setClock(const ClockSetting& clock);

  // --- what the last synchronisation left ---
  SessionState session() const;
  void setSession(const SessionState& state);

  // --- fault injection, read by the sync server ---
  FaultConfig faults() const;
  void setFaults(const FaultConfig& faults);

 private:
  friend class Database;
  friend struct DeviceAccess;
  struct Impl;
  Device();
  void touch();
  std::unique_ptr<Impl> d;
};

}  // namespace handheld

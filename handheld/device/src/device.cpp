/*
 * Keeps the state of one handheld in memory and settles how each change to it reaches the disk.
 * Most setters here call touch(), after which keepChanges() saves the whole device. The user block
 * and appended log text are instead noted for the journal, unless a whole save is already due, so
 * that keepChanges() has just those notes to append. create() saves the new device at once and
 * open() loads one from its folder. The device owns its databases; the pointers it hands out are
 * borrowed.
 */
#include <QDateTime>
#include <QDir>

#include "device_p.h"
#include "journal.h"
#include "platform/paths.h"

namespace handheld {

// The list holds the database through a pointer, so the address returned stays valid while the
// list grows. The device is not marked changed here; createDatabase() calls touch() itself.
Database* DeviceAccess::add(Device* device) {
  std::unique_ptr<Database> db(new Database(device));
  Database* raw = db.get();
  device->d->databases.push_back(std::move(db));
  return raw;
}

std::unique_ptr<Device> DeviceAccess::make() { return std::unique_ptr<Device>(new Device()); }

Device::Device() : d(std::make_unique<Impl>()) {}
// Defined here because destroying the Impl pointer needs the full type, which device_p.h supplies.
Device::~Device() = default;

std::unique_ptr<Device> Device::create(const QString& folder, const DeviceSetup& setup, QString* error) {
  if (storage::exists(folder)) {
    if (error) *error = QStringLiteral("%1 already holds a handheld").arg(folder);
    return nullptr;
  }
  // The handheld's memory is its user's own.
  if (!platform::makePrivateFolder(folder, error)) return nullptr;
  std::unique_ptr<Device> device(new Device());
  Impl& d = *device->d;
  d.folder = QDir(folder).absolutePath();
  d.system = setup.system;
  d.user = setup.user;
  d.clock = setup.clock;
  d.logCapacity = qMax(0, setup.logCapacity);
  CardInfo card0;
  // now() reads the clock of the setup, so the clock has to be set before this.
  card0.created = device->now();
  d.cards.append(card0);
  if (setup.secondCard) {
    CardInfo card1;
    card1.cardNumber = 1;
    card1.name = "Expansion";
    card1.romSize = 0;
    card1.created = card0.created;
    d.cards.append(card1);
  }
  if (setup.networkFeature) d.features.insert({fourCC("netl"), 0}, 1);
  if (!device->save(error)) return nullptr;
  return device;
}

std::unique_ptr<Device> Device::open(const QString& folder, QString* error) {
  std::unique_ptr<Device> device(new Device());
  device->d->folder = QDir(folder).absolutePath();
  if (!storage::load(device.get(), error)) return nullptr;
  device->d->modified = false;
  return device;
}

QString Device::folder() const { return d->folder; }

bool Device::save(QString* error) {
  if (!storage::save(this, error)) return false;
  d->modified = false;
  return true;
}

bool Device::keepChanges(QString* error) {
  // Checked first, since notes may already wait in unkept when a later change needs a whole save;
  // appending just those notes would leave that change out.
  if (d->unkeptWhole) return save(error);
  if (d->unkept.size() == 0) return true;
  return storage::keep(this, error);
}

bool Device::isModified() const { return d->modified; }

void Device::touch() {
  d->modified = true;
  d->unkeptWhole = true;
}

QList<Database*> Device::databases(int card, bool rom) const {
  QList<Database*> out;
  for (const auto& db : d->databases) {
    if (db->info().card == card && db->info().inRom == rom) out.append(db.get());
  }
  return out;
}

QList<Database*> Device::allDatabases() const {
  QList<Database*> out;
  for (const auto& db : d->databases) out.append(db.get());
  return out;
}

Database* Device::findDatabase(const QByteArray& name, int card) const {
  for (const auto& db : d->databases) {
    if (db->info().card == card && db->info().name == name) return db.get();
  }
  return nullptr;
}

Database* Device::findDatabase(quint32 type, quint32 creator) const {
  // The search goes card by card and takes ROM before RAM, so a ROM database wins over a RAM one
  // on the same card. Zero for type or creator matches any value; with both zero the first
  // database found is returned.
  for (int card = 0; card < d->cards.size(); ++card) {
    for (bool rom : {true, false}) {
      for (Database* db : databases(card, rom)) {
        if ((type == 0 || db->info().type == type) && (creator == 0 || db->info().creator == creator))
          return db;
      }
    }
  }
  return nullptr;
}

Database* Device::createDatabase(const DatabaseInfo& info, quint32* result) {
  quint32 dummy;
  // The reference can share its name with the namespace because lookup before :: ignores
  // variables. Without a result pointer the code goes into dummy.
  quint32& code = result ? *result : dummy;
  if (info.name.isEmpty() || info.name.size() > kMaxDbNameLength || info.name.contains('\0') ||
      info.card < 0 || info.card >= d->cards.size() || info.creator == 0) {
    code = code::kBadArgument;
    return nullptr;
  }
  // A name is unique per card across ROM and RAM together, since this lookup ignores inRom.
  if (findDatabase(info.name, info.card)) {
    code = code::kAlreadyExists;
    return nullptr;
  }
  Database* db = DeviceAccess::add(this);
  Database::Impl* in = DeviceAccess::of(db);
  in->info = info;
  const quint32 t = now();
  if (in->info.created == 0) in->info.created = t;
  if (in->info.modified == 0) in->info.modified = t;
  if (info.inRom) in->info.attributes |= dbattr::kReadOnly;
  in->dirty = true;
  touch();
  code = code::kOk;
  return db;
}

quint32 Device::deleteDatabase(const QByteArray& name, int card) {
  for (auto it = d->databases.begin(); it != d->databases.end(); ++it) {
    if ((*it)->info().card == card && (*it)->info().name == name) {
      if ((*it)->isInRom()) return code::kReadOnly;
      // Destroys the database, so pointers to it handed out earlier dangle.
      d->databases.erase(it);
      touch();
      return code::kOk;
    }
  }
  return code::kNotFound;
}

int Device::cardCount() const { return int(d->cards.size()); }

CardInfo Device::cardInfo(int card) const {
  if (card < 0 || card >= d->cards.size()) {
    CardInfo none;
    none.cardNumber = -1;
    return none;
  }
  CardInfo info = d->cards[card];
  info.cardNumber = card;
  qint64 used = 0;
  info.romDbCount = 0;
  info.ramDbCount = 0;
  for (const auto& db : d->databases) {
    if (db->info().card != card) continue;
    if (db->isInRom()) {
      info.romDbCount++;
      continue;
    }
    info.ramDbCount++;
    const Database::Impl* in = DeviceAccess::of(static_cast<const Database*>(db.get()));
    used += in->appInfo.size() + in->sortInfo.size();
    for (const Record& r : in->records) used += r.data.size();
    for (const Resource& r : in->resources) used += r.data.size();
  }
  // Worked out in 64 bits and held at zero: with a ramSize of 1000 and 1200 bytes used, the
  // difference is -200 and the card reports 0 free, where unsigned arithmetic would wrap to about
  // four billion.
  info.freeRam = quint32(qMax<qint64>(0, qint64(info.ramSize) - used));
  return info;
}

void Device::setCardInfo(const CardInfo& card) {
  if (card.cardNumber == 0 || card.cardNumber == 1) {
    if (card.cardNumber == 1 && d->cards.size() < 2) d->cards.append(card);
    d->cards[card.cardNumber] = card;
    touch();
  }
}

UserBlock Device::user() const { return d->user; }
void Device::setUser(const UserBlock& user) {
  d->user = user;
  d->modified = true;
  // The note takes the block from d->user, so the assignment comes first. When a whole save is
  // already due, that save carries the block and no note is needed.
  if (!d->unkeptWhole) journal::noteUserBlock(*d);
}

SystemInfo Device::system() const { return d->system; }
void Device::setSystem(const SystemInfo& info) {
  d->system = info;
  touch();
}

NetworkSettings Device::network() const { return d->network; }
void Device::setNetwork(const NetworkSettings& settings) {
  d->network = settings;
  touch();
}

quint32 Device::readFeature(quint32 creator, quint16 number, quint32* value) const {
  const auto it = d->features.constFind({creator, number});
  if (it == d->features.constEnd()) return code::kNotFound;
  if (value) *value = *it;
  return code::kOk;
}

void Device::setFeature(quint32 creator, quint16 number, quint32 value) {
  d->features.insert({creator, number}, value);
  touch();
}

void Device::removeFeature(quint32 creator, quint16 number) {
  if (d->features.remove({creator, number}) > 0) touch();
}

// The pointer leads into the preference list, so a later setPreference() that appends can leave it
// dangling.
const AppPreference* Device::preference(quint32 creator, quint16 id) const {
  for (const AppPreference& p : d->preferences) {
    if (p.creator == creator && p.id == id) return &p;
  }
  return nullptr;
}

void Device::setPreference(const AppPreference& preference) {
  for (AppPreference& p : d->preferences) {
    if (p.creator == preference.creator && p.id == preference.id) {
      p = preference;
      touch();
      return;
    }
  }
  d->preferences.append(preference);
  touch();
}

quint32 Device::appendLog(const QByteArray& text) {
  // Text goes in whole or not at all: with a capacity of 4096 and 4000 bytes in use, 96 more fit
  // and 97 are refused.
  if (d->log.size() + text.size() > d->logCapacity) return code::kInsufficientSpace;
  d->log += text;
  d->modified = true;
  if (!d->unkeptWhole) journal::noteLogAppend(*d, text);
  return code::kOk;
}

QByteArray Device::log() const { return d->log; }

void Device::clearLog() {
  d->log.clear();
  touch();
}

int Device::logCapacity() const { return d->logCapacity; }

// A smaller capacity does not trim the log; appendLog() then refuses text until clearLog() makes
// room.
void Device::setLogCapacity(int bytes) {
  d->logCapacity = qMax(0, bytes);
  touch();
}

quint32 Device::now() const {
  if (d->clock.fixed) return d->clock.fixedTime;
  const qint64 t = QDateTime::currentSecsSinceEpoch() + d->clock.offset;
  // Clamped to 32 bits: an offset that takes the time before 1970 gives 0, not a huge wrapped
  // value.
  return quint32(qBound<qint64>(0, t, 0xFFFFFFFFLL));
}

ClockSetting Device::clock() const { return d->clock; }
void Device::setClock(const ClockSetting& clock) {
  d->clock = clock;
  touch();
}

SessionState Device::session() const { return d->session; }
void Device::setSession(const SessionState& state) {
  d->session = state;
  touch();
}

FaultConfig Device::faults() const { return d->faults; }
void Device::setFaults(const FaultConfig& faults) {
  d->faults = faults;
  touch();
}

}  // namespace handheld

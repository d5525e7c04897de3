// The device folder:
//   current -> gen-00000007       symbolic link to the live generation
//   gen-00000007/device.json      everything but the databases and the log
//   gen-00000007/handheld.log     the handheld's own log
//   gen-00000007/card0/ram/*.HDB  database images (card0/rom, card1/... alike)
//   gen-00000007/journal          changes kept since the generation was written (journal.h)
//   .lock                         locked while a generation or the journal is written
//                                 (the file stays)
// A save writes a whole new generation (unchanged images are hard-linked, not copied)
// and then renames a new link over "current", so readers see the old state or the new
// one and never a half-written one.
#include <fcntl.h>
#include <unistd.h>

#include <QDir>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QSet>
#include <cmath>
#include <filesystem>
#include <system_error>

#include "device_p.h"
#include "hdbimage/image.h"
#include "journal.h"
#include "platform/atomicfile.h"
#include "platform/filelock.h"
#include "platform/paths.h"

namespace fs = std::filesystem;

namespace handheld {
namespace storage {

namespace {

// load() compares the manifest's "format" with this number for equality. A manifest without the
// key reads as 0 and is refused too, so raising the number makes load() refuse each folder written
// with the old one.
constexpr int kFormat = 1;
const QString kManifest = QStringLiteral("device.json");
const QString kLogFile = QStringLiteral("handheld.log");
const QString kCurrent = QStringLiteral("current");

// Pads with zeros to eight digits, so 7 gives gen-00000007. A longer number is not cut but makes a
// longer name, which is why currentGeneration() accepts more than eight digits.
QString genName(quint64 generation) {
  return QStringLiteral("gen-%1").arg(generation, 8, 10, QLatin1Char('0'));
}

// The generation "current" points at; 0 when there is none.
quint64 currentGeneration(const QString& folder, QString* error = nullptr) {
  // Reads the link itself and does not check that the folder it names is there; load() finds that
  // out when it opens the manifest.
  std::error_code ec;
  const fs::path target = fs::read_symlink(fs::path((folder + "/" + kCurrent).toStdString()), ec);
  if (ec) {
    if (error) *error = QStringLiteral("%1 holds no handheld (no %2 link)").arg(folder, kCurrent);
    return 0;
  }
  // The target must be a bare folder name, so a link with a path in it is refused. Nineteen digits
  // is the longest run that fits a quint64 whatever the digits are, so the conversion below cannot
  // overflow.
  static const QRegularExpression pattern(QStringLiteral("^gen-(\\d{8,19})$"));
  const auto m = pattern.match(QString::fromStdString(target.string()));
  bool ok = false;
  const quint64 g = m.hasMatch() ? m.captured(1).toULongLong(&ok) : 0;
  // Generation 0 is the answer for "none", so a folder gen-00000000 cannot count as a real
  // generation.
  if (!ok || g == 0) {
    if (error)
      *error = QStringLiteral("%1/%2 points at %3, not at a generation folder")
                   .arg(folder, kCurrent, QString::fromStdString(target.string()));
    return 0;
  }
  return g;
}

QString hex(const QByteArray& b) { return QString::fromLatin1(b.toHex()); }
// Latin-1 maps each byte to the character with the same number: byte 0xE9 becomes U+00E9, and
// Reader::bytes() turns it back into 0xE9.
QString text(const QByteArray& b) { return QString::fromLatin1(b); }

// Reads the manifest, remembering the first fault with the file and the key.
class Reader {
 public:
  explicit Reader(QString file) : file_(std::move(file)) {}
  bool ok() const { return error_.isEmpty(); }
  QString errorString() const { return error_; }

  // Later faults are dropped, as they may only follow from the first. The getters still return a
  // usable value after a fault, so callers can read a whole group of keys and ask ok() once at the
  // end.
  void fail(const QString& key, const QString& why) {
    if (error_.isEmpty()) error_ = QStringLiteral("%1: %2 %3").arg(file_, key, why);
  }
  // A missing key gives def, which is not checked against the range. A key that is there must hold
  // a JSON number: "7" in quotes, null and 3.5 are faults.
  qint64 integer(const QJsonObject& o, const char* key, qint64 def, qint64 min, qint64 max) {
    const QJsonValue v = o.value(QLatin1String(key));
    if (v.isUndefined()) return def;
    // Anything but a number becomes NaN here. Comparisons with NaN are false, so the negated range
    // test below refuses it as well.
    const double x = v.toDouble(qQNaN());
    // The range is checked before the conversion: a double outside the integer's range
    // has no integer value to compare with.
    if (!v.isDouble() || !(x >= double(min) && x <= double(max)) || x != std::floor(x)) {
      fail(QLatin1String(key), QStringLiteral("is not a whole number from %1 to %2").arg(min).arg(max));
      return def;
    }
    // Exact, because x is whole and the ranges asked for in this code stay far below 2^53, up to
    // which a double holds each whole number.
    return qint64(x);
  }
  // The range passed on is that of the result type, so the narrowing cast loses nothing; u16() and
  // u8() work the same way.
  quint32 u32(const QJsonObject& o, const char* key, quint32 def = 0) {
    return quint32(integer(o, key, def, 0, 0xFFFFFFFFLL));
  }
  quint16 u16(const QJsonObject& o, const char* key, quint16 def = 0) {
    return quint16(integer(o, key, def, 0, 0xFFFF));
  }
  quint8 u8(const QJsonObject& o, const char* key, quint8 def = 0) {
    return quint8(integer(o, key, def, 0, 0xFF));
  }
  // Strict about the type: 0 and 1 are faults, not false and true.
  bool boolean(const QJsonObject& o, const char* key, bool def = false) {
    const QJsonValue v = o.value(QLatin1String(key));
    if (v.isUndefined()) return def;
    if (!v.isBool()) fail(QLatin1String(key), QStringLiteral("is not true or false"));
    return v.toBool(def);
  }
  QString string(const QJsonObject& o, const char* key) {
    const QJsonValue v = o.value(QLatin1String(key));
    if (v.isUndefined()) return {};
    if (!v.isString()) fail(QLatin1String(key), QStringLiteral("is not a text"));
    return v.toString();
  }
  // 8-bit handheld text, kept as Latin-1 so that every byte survives.
  QByteArray bytes(const QJsonObject& o, const char* key, int maxLength) {
    const QString s = string(o, key);
    for (QChar c : s) {
      // toLatin1() has no byte for a character above 0xFF, so the text is refused before the
      // conversion could change it without notice.
      if (c.unicode() > 0xFF) {
        fail(QLatin1String(key), QStringLiteral("holds a character outside the handheld's set"));
        return {};
      }
    }
    // The shortened text is still returned, but the recorded fault makes load() refuse the
    // manifest, so no cut name is taken over.
    if (s.size() > maxLength) fail(QLatin1String(key), QStringLiteral("is longer than %1").arg(maxLength));
    return s.toLatin1().left(maxLength);
  }
  QByteArray hexBytes(const QJsonObject& o, const char* key, int maxLength) {
    const QString s = string(o, key);
    // QByteArray::fromHex() skips characters that are not hex digits, so the text has to be
    // checked first. The pattern wants whole pairs and accepts an empty text, which gives an empty
    // array. maxLength counts bytes, hence half the number of digits.
    static const QRegularExpression hexPattern(QStringLiteral("^([0-9a-fA-F]{2})*$"));
    if (!hexPattern.match(s).hasMatch() || s.size() / 2 > maxLength) {
      fail(QLatin1String(key), QStringLiteral("is not hexadecimal bytes (at most %1)").arg(maxLength));
      return {};
    }
    return QByteArray::fromHex(s.toLatin1());
  }
  // A missing section gives an empty object, and the keys read from it then fall back to their own
  // defaults. A whole section may therefore be absent without a fault.
  QJsonObject object(const QJsonObject& o, const char* key) {
    const QJsonValue v = o.value(QLatin1String(key));
    if (v.isUndefined()) return {};
    if (!v.isObject()) fail(QLatin1String(key), QStringLiteral("is not an object"));
    return v.toObject();
  }
  QJsonArray array(const QJsonObject& o, const char* key) {
    const QJsonValue v = o.value(QLatin1String(key));
    if (v.isUndefined()) return {};
    if (!v.isArray()) fail(QLatin1String(key), QStringLiteral("is not a list"));
    return v.toArray();
  }
  // An entry of a list has no key of its own, so the fault is reported under the name of the list.
  QJsonObject element(const QJsonValue& v, const char* list) {
    if (!v.isObject()) fail(QLatin1String(list), QStringLiteral("holds an entry that is not an object"));
    return v.toObject();
  }

 private:
  QString file_;
  // Empty as long as no fault was found; ok() depends on that.
  QString error_;
};

// The 32-bit numbers go in as double, which holds each of them exactly; as an int, values from
// 0x80000000 up would turn negative and fail the range check of u32() on reading.
QJsonObject userToJson(const UserBlock& u) {
  return {{"name", text(u.name)},           {"userId", double(u.userId)},
          {"password", hex(u.password)},    {"lastSyncTime", double(u.lastSyncTime)},
          {"lastPcId", double(u.lastPcId)}, {"reserved", hex(u.reserved)}};
}

// The limits count bytes, also for the two fields stored as hex. A longer value is a fault and
// stops load(), so a limit must not be made smaller than what userToJson() may have written.
UserBlock userFromJson(Reader& r, const QJsonObject& o) {
  UserBlock u;
  u.name = r.bytes(o, "name", 63);
  u.userId = r.u32(o, "userId");
  u.password = r.hexBytes(o, "password", 64);
  u.lastSyncTime = r.u32(o, "lastSyncTime");
  u.lastPcId = r.u32(o, "lastPcId");
  u.reserved = r.hexBytes(o, "reserved", 8);
  return u;
}

QJsonObject systemToJson(const SystemInfo& s) {
  return {{"romMajor", s.romMajor},         {"romMinor", s.romMinor},
          {"osMajor", s.osMajor},           {"osMinor", s.osMinor},
          {"productMajor", s.productMajor}, {"productMinor", s.productMinor},
          {"locale", double(s.locale)},     {"productName", text(s.productName)}};
}

SystemInfo systemFromJson(Reader& r, const QJsonObject& o) {
  SystemInfo s;
  // The defaults are the values a new SystemInfo already has, so a manifest without one of these
  // keys leaves the type's own initial value standing.
  s.romMajor = r.u8(o, "romMajor", s.romMajor);
  s.romMinor = r.u8(o, "romMinor", s.romMinor);
  s.osMajor = r.u16(o, "osMajor", s.osMajor);
  s.osMinor = r.u16(o, "osMinor", s.osMinor);
  s.productMajor = r.u16(o, "productMajor", s.productMajor);
  s.productMinor = r.u16(o, "productMinor", s.productMinor);
  s.locale = r.u32(o, "locale");
  s.productName = r.bytes(o, "productName", 63);
  return s;
}

QJsonObject cardToJson(const CardInfo& c) {
  return {{"version", c.version},         {"created", double(c.created)},
          {"romSize", double(c.romSize)}, {"ramSize", double(c.ramSize)},
          {"name", text(c.name)},         {"manufacturer", text(c.manufacturer)}};
}

CardInfo cardFromJson(Reader& r, const QJsonObject& o, int number) {
  CardInfo c;
  // The number is not stored in the manifest. It is the card's position in the list, so the order
  // of "cards" must be kept when writing.
  c.cardNumber = number;
  c.version = r.u16(o, "version", c.version);
  c.created = r.u32(o, "created");
  c.romSize = r.u32(o, "romSize", c.romSize);
  c.ramSize = r.u32(o, "ramSize", c.ramSize);
  c.name = r.bytes(o, "name", 31);
  c.manufacturer = r.bytes(o, "manufacturer", 31);
  return c;
}

QJsonObject networkToJson(const NetworkSettings& n) {
  return {{"changeMask", n.changeMask},
          {"peerhop", n.peerhop},
          {"primaryPcName", text(n.primaryPcName)},
          {"primaryPcAddress", text(n.primaryPcAddress)},
          {"subnetMask", text(n.subnetMask)}};
}

NetworkSettings networkFromJson(Reader& r, const QJsonObject& o) {
  NetworkSettings n;
  n.changeMask = r.u8(o, "changeMask");
  n.peerhop = r.boolean(o, "peerhop");
  n.primaryPcName = r.bytes(o, "primaryPcName", 255);
  n.primaryPcAddress = r.bytes(o, "primaryPcAddress", 100);
  n.subnetMask = r.bytes(o, "subnetMask", 100);
  return n;
}

QJsonObject faultsToJson(const FaultConfig& f) {
  QJsonArray list;
  // The kind is written as its name, so the manifest does not depend on the numeric values of the
  // enum.
  for (const Fault& x : f.faults) {
    list.append(QJsonObject{
        {"kind", faultKindName(x.kind)}, {"request", x.request}, {"nth", x.nth}, {"code", double(x.code)}});
  }
  return {{"baudLimit", f.baudLimit}, {"list", list}};
}

FaultConfig faultsFromJson(Reader& r, const QJsonObject& o) {
  FaultConfig f;
  f.baudLimit = int(r.integer(o, "baudLimit", 0, 0, 10000000));
  for (const QJsonValue& v : r.array(o, "list")) {
    const QJsonObject e = r.element(v, "faults");
    Fault x;
    // A bad kind does not end the loop. The entry is still appended, but load() returns false once
    // it sees the recorded fault.
    if (!parseFaultKind(r.string(e, "kind"), &x.kind))
      r.fail(QStringLiteral("kind"), QStringLiteral("is not answer, cancel or drop"));
    x.request = r.string(e, "request");
    // Counting starts at 1: a missing "nth" means the first request, and 0 is a fault.
    x.nth = int(r.integer(e, "nth", 1, 1, 0x7FFFFFFF));
    x.code = r.u32(e, "code");
    f.faults.append(x);
  }
  return f;
}

// A folder that cannot be opened or flushed is passed over without an error. The files are in
// place for readers by then; what is lost is only the assurance that the names survive a power
// failure.
void writeDir(const QString& path) {
  // Makes a rename inside the folder durable.
  const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_DIRECTORY);
  if (fd >= 0) {
    ::fsync(fd);
    ::close(fd);
  }
}

// The card, the ROM mark, the misc flags and the next id are not copied into the image; save()
// puts them in the database's manifest entry. The ids of archived records are listed there too,
// and load() puts that flag back from the list.
hdbimage::Image toImage(const DbImpl& in) {
  hdbimage::Image img;
  img.name = in.info.name;
  img.attributes = in.info.attributes;
  img.version = in.info.version;
  img.created = in.info.created;
  img.modified = in.info.modified;
  img.lastBackup = in.info.lastBackup;
  img.modificationNumber = in.info.modificationNumber;
  img.type = in.info.type;
  img.creator = in.info.creator;
  img.appInfo = in.appInfo;
  img.sortInfo = in.sortInfo;
  for (const Record& r : in.records) img.records.append({r.attributes, r.category, r.id, r.data});
  for (const Resource& r : in.resources) img.resources.append({r.type, r.id, r.data});
  return img;
}

// Gives for example card0/ram. The result has to match filePattern in load(), or a saved folder
// could not be opened again.
QString subfolder(const DatabaseInfo& info) {
  return QStringLiteral("card%1/%2")
      .arg(info.card)
      .arg(info.inRom ? QStringLiteral("rom") : QStringLiteral("ram"));
}

}  // namespace

// Tests the link and not what it points at, so a folder whose link leads nowhere still counts as
// holding a handheld. An error from the file system counts as no.
bool exists(const QString& folder) {
  std::error_code ec;
  return fs::is_symlink(fs::path((folder + "/" + kCurrent).toStdString()), ec);
}

// Fills the device in place, step by step: manifest, database images, log, then the journal. When
// it returns false the device may hold a mix of old, new and missing parts and must not be used or
// saved.
bool load(Device* device, QString* error) {
  DeviceImpl* d = DeviceAccess::of(device);
  QString why;
  const quint64 generation = currentGeneration(d->folder, &why);
  if (generation == 0) {
    if (error) *error = why;
    return false;
  }
  const QString genDir = d->folder + "/" + genName(generation);
  const QString manifestPath = genDir + "/" + kManifest;
  QByteArray raw;
  if (!platform::readWholeFile(manifestPath, &raw, &why)) {
    if (error) *error = why;
    return false;
  }
  QJsonParseError parseError;
  const QJsonDocument doc = QJsonDocument::fromJson(raw, &parseError);
  // A text that does not parse gives a null document, so this one test covers both broken JSON and
  // valid JSON whose top level is a list.
  if (!doc.isObject()) {
    if (error)
      *error =
          QStringLiteral("%1: not a device description (%2)").arg(manifestPath, parseError.errorString());
    return false;
  }
  const QJsonObject root = doc.object();
  Reader r(manifestPath);
  // Reading goes on after a wrong format, but since the first fault is the one kept, the message
  // names the format and not some key that changed along with it.
  if (r.integer(root, "format", 0, 0, 0x7FFFFFFF) != kFormat) {
    r.fail(QStringLiteral("format"), QStringLiteral("is not %1").arg(kFormat));
  }
  d->user = userFromJson(r, r.object(root, "user"));
  d->system = systemFromJson(r, r.object(root, "system"));
  d->cards.clear();
  const QJsonArray cards = r.array(root, "cards");
  // A missing list is empty and is refused here, so a loaded device has at least one card. The
  // number of cards is needed again below, where each database names its card.
  if (r.ok() && (cards.size() < 1 || cards.size() > 2))
    r.fail(QStringLiteral("cards"), QStringLiteral("must list one or two cards"));
  for (qsizetype i = 0; r.ok() && i < cards.size(); ++i)
    d->cards.append(cardFromJson(r, r.element(cards[i], "cards"), int(i)));
  d->network = networkFromJson(r, r.object(root, "network"));
  d->features.clear();
  for (const QJsonValue& v : r.array(root, "features")) {
    const QJsonObject e = r.element(v, "features");
    d->features.insert({r.u32(e, "creator"), r.u16(e, "number")}, r.u32(e, "value"));
  }
  d->preferences.clear();
  for (const QJsonValue& v : r.array(root, "preferences")) {
    const QJsonObject e = r.element(v, "preferences");
    AppPreference p;
    p.creator = r.u32(e, "creator");
    p.id = r.u16(e, "id");
    p.version = r.u16(e, "version");
    // The one flag here that is true when its key is missing.
    p.backedUp = r.boolean(e, "backedUp", true);
    p.data = r.hexBytes(e, "data", kMaxRecordSize);
    d->preferences.append(p);
  }
  d->logCapacity = int(r.integer(root, "logCapacity", 4096, 0, 0x7FFFFFFF));
  const QJsonObject clock = r.object(root, "clock");
  d->clock.fixed = r.boolean(clock, "fixed");
  d->clock.fixedTime = r.u32(clock, "time");
  // Signed, and wide enough to shift any 32-bit time to any other in either direction.
  d->clock.offset = r.integer(clock, "offset", 0, -0xFFFFFFFFLL, 0xFFFFFFFFLL);
  const QJsonObject session = r.object(root, "session");
  // -1 lies outside the 16-bit codes and is also the value when the key is missing, so it cannot
  // be mixed up with a stored status.
  d->session.lastEndStatus = int(r.integer(session, "lastEndStatus", -1, -1, 0xFFFF));
  d->session.lastEndTime = r.u32(session, "lastEndTime");
  d->session.rebootRequested = r.boolean(session, "rebootRequested");
  d->session.remoteModuleCalls = int(r.integer(session, "remoteModuleCalls", 0, 0, 0x7FFFFFFF));
  d->session.lastRemoteAction = r.u16(session, "lastRemoteAction");
  d->faults = faultsFromJson(r, r.object(root, "faults"));
  // Stops before any image is opened. The loop below relies on this: r is free of faults when it
  // starts, and d->cards is complete for the check of the card number.
  if (!r.ok()) {
    if (error) *error = r.errorString();
    return false;
  }

  // The path is joined to the generation folder, so its form is fixed: one of the four subfolders
  // and one plain name. card0/ram/ExpenseDB.HDB passes; card0/ram/../x does not, because of the
  // leading dot and the extra slash.
  static const QRegularExpression filePattern(QStringLiteral("^card[01]/(ram|rom)/[^/.][^/]*$"));
  // Must come before the loop, since findDatabase() below would otherwise report the databases of
  // an earlier state as duplicates.
  d->databases.clear();
  for (const QJsonValue& v : r.array(root, "databases")) {
    const QJsonObject e = r.element(v, "databases");
    const QString file = r.string(e, "file");
    const int card = int(r.integer(e, "card", 0, 0, 1));
    const bool rom = r.boolean(e, "rom");
    const quint8 misc = r.u8(e, "miscFlags");
    // Record ids have 24 bits and 0 is no id, hence 1 to 0xFFFFFF.
    const quint32 nextId = quint32(r.integer(e, "nextUniqueId", 1, 1, 0xFFFFFF));
    QSet<quint32> archived;
    for (const QJsonValue& a : r.array(e, "archived")) {
      const double id = a.toDouble(-1);
      if (!a.isDouble() || !(id >= 0 && id <= 0xFFFFFF) || id != std::floor(id)) {
        r.fail(QStringLiteral("archived"), QStringLiteral("holds an id that is not a record id"));
        // Skips only this id; the fault recorded for it ends the outer loop a few lines further
        // down.
        continue;
      }
      archived.insert(quint32(id));
    }
    // A missing "file" is an empty text and fails the pattern. Card 1 is refused when the manifest
    // lists one card.
    if (r.ok() && (!filePattern.match(file).hasMatch() || card >= d->cards.size())) {
      r.fail(QStringLiteral("databases"),
             QStringLiteral("names a file or card that is not the device's: %1").arg(file));
    }
    // Leaves the loop, not the function: the check after the loop passes the message on. No image
    // is read for an entry with a fault.
    if (!r.ok()) break;
    hdbimage::Image img;
    if (hdbimage::readImageFile(genDir + "/" + file, &img, &why) != 0) {
      if (error) *error = why;
      return false;
    }
    // The search sees the databases added so far, so the second of two equal names is the one
    // refused. The same name on card 0 and on card 1 is allowed.
    if (img.name.size() > kMaxDbNameLength || device->findDatabase(img.name, card)) {
      if (error)
        *error = QStringLiteral("%1/%2: the database name is too long or used twice on the card")
                     .arg(genDir, file);
      return false;
    }
    // The fields are filled directly and not through the public setters, because a write through
    // those counts as a change and would alter the modification number and date just read from the
    // image.
    Database* db = DeviceAccess::add(device);
    DbImpl* in = DeviceAccess::of(db);
    in->info.name = img.name;
    in->info.card = card;
    in->info.inRom = rom;
    in->info.attributes = img.attributes;
    in->info.version = img.version;
    in->info.type = img.type;
    in->info.creator = img.creator;
    in->info.modificationNumber = img.modificationNumber;
    in->info.created = img.created;
    in->info.modified = img.modified;
    in->info.lastBackup = img.lastBackup;
    in->info.miscFlags = misc;
    in->appInfo = img.appInfo;
    in->sortInfo = img.sortInfo;
    in->nextUniqueId = nextId;
    QSet<quint32> seen;
    seen.reserve(img.records.size());
    in->records.reserve(img.records.size());
    for (const hdbimage::RecordEntry& e2 : img.records) {
      // The archived list and lookups by id need each record to have an id of its own, and 0
      // stands for a record that has none yet.
      if (e2.uniqueId == 0 || seen.contains(e2.uniqueId)) {
        if (error)
          *error =
              QStringLiteral("%1/%2: record id %3 is 0 or used twice").arg(genDir, file).arg(e2.uniqueId);
        return false;
      }
      seen.insert(e2.uniqueId);
      Record rec{e2.uniqueId, e2.attributes, e2.category, e2.data};
      // The flag comes back only on a record that is also marked deleted. An id in the list whose
      // record is missing or not deleted is ignored.
      if (archived.contains(rec.id) && (rec.attributes & recattr::kDeleted))
        rec.attributes |= recattr::kArchived;
      in->records.append(rec);
    }
    for (const hdbimage::ResourceEntry& e2 : img.resources) in->resources.append({e2.type, e2.id, e2.data});
    // Together these two let the next save() link this file into the new generation instead of
    // writing the image again.
    in->storedFile = file;
    in->dirty = false;
  }
  if (!r.ok()) {
    if (error) *error = r.errorString();
    return false;
  }

  const QString logPath = genDir + "/" + kLogFile;
  d->log.clear();
  // A missing log is an empty log; one that is there but cannot be read is an error.
  if (QFile::exists(logPath) && !platform::readWholeFile(logPath, &d->log, &why)) {
    if (error) *error = why;
    return false;
  }
  // The journal's changes build on the generation's state, so the replay comes last, when
  // databases, settings and log are in place. Its result decides whether the load succeeded.
  d->generation = generation;
  return journal::replay(device, genDir, error);
}

namespace {

// Takes the device's lock and checks that nobody else saved the device or kept changes
// in its journal since this object loaded or wrote it; the generation on disk.
quint64 lockUnchanged(DeviceImpl* d, platform::FileLock& lock, QString* error) {
  // The lock object belongs to the caller and stays locked on success, so what is compared below
  // still holds while the caller writes, provided other programs take the same lock.
  if (!lock.tryLock(10000)) {
    if (error)
      *error = lock.error() == platform::FileLock::Error::Busy
                   ? QStringLiteral("%1 is being saved by another program").arg(d->folder)
                   : lock.errorString();
    // 0 is a valid answer, for a device that has not been saved yet, so failure needs another
    // value. No folder can have this number: it has twenty digits and currentGeneration() takes at
    // most nineteen.
    return quint64(-1);
  }
  const quint64 onDisk = exists(d->folder) ? currentGeneration(d->folder) : 0;
  QString why;
  const qint64 journalSize = onDisk == 0 ? 0 : journal::fileSize(d->folder + "/" + genName(onDisk), &why);
  if (journalSize < 0) {
    if (error)
      *error = why.isEmpty() ? QStringLiteral("%1 holds a journal that is no file").arg(d->folder) : why;
    return quint64(-1);
  }
  // Both parts are needed. A save by another program raises the generation, but a kept change only
  // makes the journal longer: opened at generation 7 with 120 journal bytes and found at 7 with
  // 180, the size alone gives it away.
  if (onDisk != d->generation || journalSize != d->journalSeen) {
    if (error)
      *error = QStringLiteral("%1 was changed by another program since it was opened; nothing was saved")
                   .arg(d->folder);
    return quint64(-1);
  }
  return onDisk;
}

}  // namespace

// The light way to store changes: they are added to the journal inside the live generation's
// folder, so the link and the generation number stay as they are. save() later takes them into a
// full generation.
bool keep(Device* device, QString* error) {
  DeviceImpl* d = DeviceAccess::of(device);
  platform::FileLock lock(d->folder + "/.lock");
  const quint64 onDisk = lockUnchanged(d, lock, error);
  if (onDisk == quint64(-1)) return false;
  return journal::append(*d, d->folder + "/" + genName(onDisk), error);
}

// Nothing in the device object is changed until the link has been switched, so after a failure
// before that point the old generation is still live and save() can be called again. The
// half-filled folder stays behind, and the next try, which arrives at the same number, removes it.
bool save(Device* device, QString* error) {
  DeviceImpl* d = DeviceAccess::of(device);
  auto failed = [error](const QString& why) {
    if (error) *error = why;
    return false;
  };
  platform::FileLock lock(d->folder + "/.lock");
  const quint64 onDisk = lockUnchanged(d, lock, error);
  if (onDisk == quint64(-1)) return false;
  // The first save finds 0 and writes gen-00000001.
  const quint64 next = onDisk + 1;
  const QString oldDir = d->folder + "/" + genName(onDisk);
  const QString newDir = d->folder + "/" + genName(next);
  std::error_code ec;
  fs::remove_all(newDir.toStdString(), ec);  // left over from an interrupted save
  QString why;
  if (!platform::makePrivateFolder(newDir, &why)) return failed(why);

  QJsonArray dbList;
  QSet<QString> usedNames;  // case-insensitive, per subfolder
  // Runs parallel to d->databases: files[i] is the path of databases[i]. The loop after the switch
  // relies on the same order.
  std::vector<QString> files;
  for (const auto& db : d->databases) {
    const DbImpl* in = DeviceAccess::of(static_cast<const Database*>(db.get()));
    const QString sub = subfolder(in->info);
    QString base = hdbimage::imageFileName(in->info.name, in->info.attributes);
    QString file = sub + "/" + base;
    // Different database names can lead to the same file name, and names differing only in case
    // count as the same. The last four characters are taken as the extension, so a second
    // Notes.HDB becomes Notes~2.HDB and a third Notes~3.HDB.
    for (int n = 2; usedNames.contains(file.toLower()); ++n) {
      file = sub + "/" + base.left(base.size() - 4) + QStringLiteral("~%1").arg(n) + base.right(4);
    }
    usedNames.insert(file.toLower());
    files.push_back(file);
    // Called again for each database in the same subfolder, so it has to accept a folder that is
    // already there.
    if (!platform::makePrivateFolder(newDir + "/" + sub, &why)) return failed(why);
    bool linked = false;
    // The old path may differ from the new one, for instance when a ~2 was added or dropped, so
    // both names are needed. After the link both generations share one file, which is why a stored
    // image must never be altered in place.
    if (!in->dirty && !in->storedFile.isEmpty() && onDisk != 0) {
      fs::create_hard_link((oldDir + "/" + in->storedFile).toStdString(), (newDir + "/" + file).toStdString(),
                           ec);
      // A failed link is no error, as some file systems have none; the image is then written in
      // full.
      linked = !ec;
    }
    if (!linked && !hdbimage::writeImageFile(newDir + "/" + file, toImage(*in), &why)) return failed(why);

    QJsonArray archived;
    for (const Record& rec : in->records) {
      if (rec.attributes & recattr::kArchived) archived.append(double(rec.id));
    }
    dbList.append(QJsonObject{{"file", file},
                              {"card", in->info.card},
                              {"rom", in->info.inRom},
                              {"miscFlags", in->info.miscFlags},
                              {"nextUniqueId", double(in->nextUniqueId)},
                              {"archived", archived}});
  }

  QJsonArray cards;
  // Written in the order of the list, from which load() derives each card's number.
  for (const CardInfo& c : d->cards) cards.append(cardToJson(c));
  QJsonArray features;
  for (auto it = d->features.constBegin(); it != d->features.constEnd(); ++it) {
    features.append(QJsonObject{
        {"creator", double(it.key().first)}, {"number", it.key().second}, {"value", double(it.value())}});
  }
  QJsonArray preferences;
  for (const AppPreference& p : d->preferences) {
    preferences.append(QJsonObject{{"creator", double(p.creator)},
                                   {"id", p.id},
                                   {"version", p.version},
                                   {"backedUp", p.backedUp},
                                   {"data", hex(p.data)}});
  }
  // load() takes the generation from the name the link points at, not from the "generation" key
  // here. Keys and value types must match what load() reads.
  const QJsonObject root{
      {"format", kFormat},
      {"generation", double(next)},
      {"user", userToJson(d->user)},
      {"system", systemToJson(d->system)},
      {"cards", cards},
      {"network", networkToJson(d->network)},
      {"features", features},
      {"preferences", preferences},
      {"logCapacity", d->logCapacity},
      {"clock", QJsonObject{{"fixed", d->clock.fixed},
                            {"time", double(d->clock.fixedTime)},
                            {"offset", double(d->clock.offset)}}},
      {"session", QJsonObject{{"lastEndStatus", d->session.lastEndStatus},
                              {"lastEndTime", double(d->session.lastEndTime)},
                              {"rebootRequested", d->session.rebootRequested},
                              {"remoteModuleCalls", d->session.remoteModuleCalls},
                              {"lastRemoteAction", d->session.lastRemoteAction}}},
      {"faults", faultsToJson(d->faults)},
      {"databases", dbList},
  };
  if (!platform::writeFileAtomically(newDir + "/" + kLogFile, d->log, &why)) return failed(why);
  if (!platform::writeFileAtomically(newDir + "/" + kManifest, QJsonDocument(root).toJson(), &why))
    return failed(why);
  // Comes before the switch, so that the link is not made to point at a folder whose manifest and
  // log entries have yet to be flushed.
  writeDir(newDir);

  // The switch: a new link renamed over the old one in a single step.
  const std::string link = (d->folder + "/" + kCurrent).toStdString();
  const std::string tmpLink = (d->folder + "/" + kCurrent + ".new").toStdString();
  // create_symlink() fails when the name exists, so a link left by an interrupted save has to go
  // first. A failure to remove it shows up in the next call.
  fs::remove(tmpLink, ec);
  // The target is the bare folder name: currentGeneration() accepts nothing else, and the device
  // folder can be moved without breaking the link.
  fs::create_symlink(genName(next).toStdString(), tmpLink, ec);
  if (ec)
    return failed(QStringLiteral("cannot link %1 in %2: %3")
                      .arg(genName(next), d->folder, QString::fromStdString(ec.message())));
  fs::rename(tmpLink, link, ec);
  if (ec)
    return failed(QStringLiteral("cannot switch %1 to the new state: %2")
                      .arg(d->folder, QString::fromStdString(ec.message())));
  // The new state is live from the rename on, so nothing after it makes save() fail.
  writeDir(d->folder);

  d->generation = next;
  // The new generation holds every change: its journal starts empty.
  d->unkept.truncate(0);
  d->unkeptWhole = false;
  // lockUnchanged() compares journalSeen with the size of the journal in the live folder. With the
  // old size left here, the next save or keep would take the new folder for one changed by another
  // program.
  d->journalKept = d->journalSeen = 0;
  // The stored paths now refer to the new folder. The next save() links from there, so they must
  // be updated together with the generation.
  for (size_t i = 0; i < d->databases.size(); ++i) {
    DbImpl* in = DeviceAccess::of(d->databases[i].get());
    in->storedFile = files[i];
    in->dirty = false;
  }
  // Older generations go; the one just replaced stays a little longer for a reader
  // that may still be loading it.
  const QStringList gens =
      QDir(d->folder).entryList({QStringLiteral("gen-*")}, QDir::Dirs | QDir::NoDotAndDotDot);
  for (const QString& g : gens) {
    // After generation 8 is written, 7 and 8 stay and 6 goes. Removing a folder drops only its own
    // names for shared images; the data stays while another generation links to it. Errors are
    // ignored, as the next save tries again.
    if (g != genName(next) && g != genName(onDisk)) fs::remove_all((d->folder + "/" + g).toStdString(), ec);
  }
  return true;
}

}  // namespace storage
}  // namespace handheld

#pragma once
// The composite values that travel in request and response payloads. Each has one list
// of its fields (fields::DbInfo, ...) that serves both directions: written by
// fields::Writer, read back, for hostile input, by fields::Reader. A list names its
// members, so any struct with members of those names goes through it as it is (the
// simulator's own records do). Texts are the handheld's 8-bit bytes (Windows-1252) and
// are never longer than their field on the handheld.
#include <QByteArray>
#include <cstdint>

#include "wire/payload.h"

namespace wire {

// Field limits (bytes, without a terminating NUL).
constexpr int kDbNameMax = 31;
constexpr int kUserNameMax = 63;
constexpr int kPasswordMax = 64;
constexpr int kNetNameMax = 255;
constexpr int kNetAddressMax = 100;
constexpr int kCardTextMax = 31;
constexpr int kLogPieceMax = 259;
constexpr int kMaxRecordData = 0xFFF0;
constexpr int kMaxBlockData = 0xFFF0;

namespace fields {

// Writes fields. Numbers of any type go out in the field's width.
class Writer {
 public:
  explicit Writer(PayloadWriter& w) : w_(w) {}
  template <class T>
  void u8(const T& v) {
    w_.u8(static_cast<uint8_t>(v));
  }
  template <class T>
  void u16(const T& v) {
    w_.u16(static_cast<uint16_t>(v));
  }
  template <class T>
  void u24(const T& v) {
    w_.u24(static_cast<uint32_t>(v));
  }
  template <class T>
  void u32(const T& v) {
    w_.u32(static_cast<uint32_t>(v));
  }
  // 0 or 1.
  void flag(bool v) { w_.u8(v ? 1 : 0); }
  // A record's category (0..15).
  template <class T>
  void category(const T& v) {
    w_.u8(static_cast<uint8_t>(v));
  }
  // A text of at most max bytes; a longer one is cut.
  void text(const QByteArray& t, int max) { w_.text(t.left(max)); }
  // Exactly n bytes: cut, or filled up with zeros.
  void fixed(const QByteArray& b, int n) {
    const QByteArray cut = b.left(n);
    w_.raw(cut.constData(), cut.size());
    w_.zeros(n - cut.size());
  }
  // A blob of at most max bytes that stays where it is.
  void blobView(const char* data, qsizetype size, int) { w_.blob(data, size); }

 private:
  PayloadWriter& w_;
};

// Reads fields, checking each; the first failure sticks in the payload reader.
class Reader {
 public:
  explicit Reader(PayloadReader& r) : r_(r) {}
  template <class T>
  void u8(T& v) {
    v = static_cast<T>(r_.u8());
  }
  template <class T>
  void u16(T& v) {
    v = static_cast<T>(r_.u16());
  }
  template <class T>
  void u24(T& v) {
    v = static_cast<T>(r_.u24());
  }
  template <class T>
  void u32(T& v) {
    v = static_cast<T>(r_.u32());
  }
  void flag(bool& v) {
    const uint8_t b = r_.u8();
    if (b > 1) r_.fail(QStringLiteral("a flag is neither 0 nor 1"));
    v = b != 0;
  }
  template <class T>
  void category(T& v) {
    const uint8_t c = r_.u8();
    if (c > 15) r_.fail(QStringLiteral("a category above 15"));
    v = static_cast<T>(c);
  }
  void text(QByteArray& t, int max) { t = r_.text(max); }
  void fixed(QByteArray& b, int n) {
    const char* at = r_.raw(n);
    b = at ? QByteArray(at, n) : QByteArray();
  }
  // The bytes stay in the payload the reader reads.
  void blobView(const char*& data, qsizetype& size, int max) { data = r_.blobView(max, &size); }

 private:
  PayloadReader& r_;
};

// The field lists. M is any struct with the members named.

struct DbInfo {
  template <class Io, class M>
  void operator()(Io& io, M& m) const {
    io.u8(m.card);
    io.flag(m.inRom);
    io.u16(m.attributes);
    io.u32(m.type);
    io.u32(m.creator);
    io.u16(m.version);
    io.u32(m.modificationNumber);
    io.u32(m.created);
    io.u32(m.modified);
    io.u32(m.lastBackup);
    io.u8(m.miscFlags);
    io.u32(m.recordCount);
    io.text(m.name, kDbNameMax);
  }
};

struct UserBlock {
  template <class Io, class M>
  void operator()(Io& io, M& m) const {
    io.text(m.name, kUserNameMax);
    io.text(m.password, kPasswordMax);
    io.u32(m.lastSyncTime);
    io.u32(m.lastPcId);
    io.u32(m.userId);
    io.fixed(m.reserved, 8);
  }
};

struct SystemInfo {
  template <class Io, class M>
  void operator()(Io& io, M& m) const {
    io.u8(m.romMajor);
    io.u8(m.romMinor);
    io.u16(m.osMajor);
    io.u16(m.osMinor);
    io.u32(m.locale);
    io.text(m.productName, kCardTextMax);
  }
};

struct ProductInfo {
  template <class Io, class M>
  void operator()(Io& io, M& m) const {
    io.u16(m.productMajor);
    io.u16(m.productMinor);
    io.text(m.productName, kCardTextMax);
  }
};

struct CardInfo {
  template <class Io, class M>
  void operator()(Io& io, M& m) const {
    io.u8(m.cardNumber);
    io.u16(m.version);
    io.u32(m.created);
    io.u32(m.romSize);
    io.u32(m.ramSize);
    io.u32(m.freeRam);
    io.text(m.name, kCardTextMax);
    io.text(m.manufacturer, kCardTextMax);
    io.u16(m.romDbCount);
    io.u16(m.ramDbCount);
  }
};

struct NetSync {
  template <class Io, class M>
  void operator()(Io& io, M& m) const {
    io.u8(m.changeMask);
    io.u8(m.peerhop);
    io.text(m.primaryPcName, kNetNameMax);
    io.text(m.primaryPcAddress, kNetAddressMax);
    io.text(m.subnetMask, kNetAddressMax);
  }
};

// One record in a response or a batch of writes.
struct Record {
  template <class Io, class M>
  void operator()(Io& io, M& m) const {
    io.u24(m.id);
    io.u8(m.attributes);
    io.category(m.category);
    io.blobView(m.data, m.size, kMaxRecordData);
  }
};

struct Resource {
  template <class Io, class M>
  void operator()(Io& io, M& m) const {
    io.u32(m.type);
    io.u16(m.id);
    io.blobView(m.data, m.size, kMaxRecordData);
  }
};

// A value through its field list, out and in.
template <class List, class M>
void write(PayloadWriter& w, const M& m) {
  Writer io(w);
  List{}(io, m);
}
template <class List, class M>
bool read(PayloadReader& r, M* m) {
  Reader io(r);
  List{}(io, *m);
  return r.ok();
}

}  // namespace fields

// The values as the desktop takes them.

struct DbInfoMsg {
  uint8_t card = 0;
  bool inRom = false;
  uint16_t attributes = 0;
  uint32_t type = 0;
  uint32_t creator = 0;
  uint16_t version = 0;
  uint32_t modificationNumber = 0;
  uint32_t created = 0;
  uint32_t modified = 0;
  uint32_t lastBackup = 0;
  uint8_t miscFlags = 0;
  uint32_t recordCount = 0;
  QByteArray name;
};
inline void put(PayloadWriter& w, const DbInfoMsg& m) { fields::write<fields::DbInfo>(w, m); }
inline bool get(PayloadReader& r, DbInfoMsg* m) { return fields::read<fields::DbInfo>(r, m); }

struct UserBlockMsg {
  QByteArray name;
  QByteArray password;
  uint32_t lastSyncTime = 0;
  uint32_t lastPcId = 0;
  uint32_t userId = 0;
  QByteArray reserved;  // 8 bytes
};
inline void put(PayloadWriter& w, const UserBlockMsg& m) { fields::write<fields::UserBlock>(w, m); }
inline bool get(PayloadReader& r, UserBlockMsg* m) { return fields::read<fields::UserBlock>(r, m); }

struct SystemInfoMsg {
  uint8_t romMajor = 0;
  uint8_t romMinor = 0;
  uint16_t osMajor = 0;
  uint16_t osMinor = 0;
  uint32_t locale = 0;
  QByteArray productName;
};
inline void put(PayloadWriter& w, const SystemInfoMsg& m) { fields::write<fields::SystemInfo>(w, m); }
inline bool get(PayloadReader& r, SystemInfoMsg* m) { return fields::read<fields::SystemInfo>(r, m); }

struct ProductInfoMsg {
  uint16_t productMajor = 0;
  uint16_t productMinor = 0;
  QByteArray productName;
};
inline void put(PayloadWriter& w, const ProductInfoMsg& m) { fields::write<fields::ProductInfo>(w, m); }
inline bool get(PayloadReader& r, ProductInfoMsg* m) { return fields::read<fields::ProductInfo>(r, m); }

struct CardInfoMsg {
  uint8_t cardNumber = 0;
  uint16_t version = 0;
  uint32_t created = 0;
  uint32_t romSize = 0;
  uint32_t ramSize = 0;
  uint32_t freeRam = 0;
  QByteArray name;
  QByteArray manufacturer;
  uint16_t romDbCount = 0;
  uint16_t ramDbCount = 0;
};
inline void put(PayloadWriter& w, const CardInfoMsg& m) { fields::write<fields::CardInfo>(w, m); }
inline bool get(PayloadReader& r, CardInfoMsg* m) { return fields::read<fields::CardInfo>(r, m); }

struct NetSyncMsg {
  uint8_t changeMask = 0;
  uint8_t peerhop = 0;
  QByteArray primaryPcName;
  QByteArray primaryPcAddress;
  QByteArray subnetMask;
};
inline void put(PayloadWriter& w, const NetSyncMsg& m) { fields::write<fields::NetSync>(w, m); }
inline bool get(PayloadReader& r, NetSyncMsg* m) { return fields::read<fields::NetSync>(r, m); }

// One record in a response: 24-bit id, attributes, category, data.
struct RecordMsg {
  uint32_t id = 0;
  uint8_t attributes = 0;
  uint8_t category = 0;
  const char* data = nullptr;  // points into the payload it was read from
  qsizetype size = 0;
};
inline void put(PayloadWriter& w, const RecordMsg& m) { fields::write<fields::Record>(w, m); }
inline void put(PayloadWriter& w, uint32_t id, uint8_t attributes, uint8_t category, const char* data,
                qsizetype size) {
  put(w, RecordMsg{id, attributes, category, data, size});
}
inline bool get(PayloadReader& r, RecordMsg* m) { return fields::read<fields::Record>(r, m); }

struct ResourceMsg {
  uint32_t type = 0;
  uint16_t id = 0;
  const char* data = nullptr;
  qsizetype size = 0;
};
inline void put(PayloadWriter& w, const ResourceMsg& m) { fields::write<fields::Resource>(w, m); }
inline bool get(PayloadReader& r, ResourceMsg* m) { return fields::read<fields::Resource>(r, m); }

}  // namespace wire

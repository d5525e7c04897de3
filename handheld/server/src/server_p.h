#pragma once
// The sync server's session: handles of open databases, the fault tracker and the
// request handlers.
#include <QByteArray>
#include <QList>
#include <map>
#include <memory>

#include "handheld/device.h"
#include "handheld/faults.h"
#include "handheld/sync_server.h"
#include "wire/messages.h"
#include "wire/payload.h"

namespace handheld {

struct OpenDb {
  Database* db = nullptr;
  uint8_t mode = 0;
  int cursor = 0;  // next index for the "next changed" and "next in category" reads
};

// What a request handler decided.
struct Answer {
  quint32 code = 0;  // 0 = success, payload below
  QByteArray payload;
  bool endOfSync = false;
  bool drop = false;   // a planned drop: the line dies instead of an answer
  bool crash = false;  // a planned crash: the handheld dies too, keeping nothing more
  static Answer error(quint32 c) { return Answer{c, {}, false, false}; }
};

struct SyncServer::Impl {
  Impl(Device& dev, wire::Channel& ch, const SyncServerOptions& opt)
      : device(dev), channel(&ch), options(opt) {}

  Answer handle(uint8_t type, const QByteArray& payload);
  // Counts one call of the request in the fault plan. Non-zero: answer this code
  // (kDropLine: drop the line instead).
  quint32 fault(const char* request);

  // Request families (requests_info.cpp, requests_db.cpp, requests_records.cpp).
  Answer infoRequest(uint8_t type, wire::PayloadReader& r, bool* known);
  Answer dbRequest(uint8_t type, wire::PayloadReader& r, bool* known);
  Answer recordRequest(uint8_t type, wire::PayloadReader& r, bool* known);

  OpenDb* openDb(uint8_t handle);
  // The open database for a change: null with *code 0x400D (no such handle) or 0x4009
  // (opened without write access, or in ROM).
  OpenDb* writable(uint8_t handle, quint32* code);
  Answer readAhead(uint8_t type, wire::PayloadReader& r);
  // Keeps a cursor on the same record when records before it go away.
  void keepCursors(Database* db, const std::function<void()>& change);

  Device& device;
  wire::Channel* channel;
  SyncServerOptions options;
  std::unique_ptr<wire::Channel> throttle;
  std::unique_ptr<wire::ResponderLink> link;
  FaultConfig plan;
  FaultTracker tracker;
  // Calls of the request that can be made before a planned fault fires on one of them.
  int callsBeforeFault(const QString& request) const;
  // The writes promised to the desktop (a grant), valid while only writes follow.
  struct Grant {
    bool active = false;
    uint8_t handle = 0;
    int left = 0;
  } grant;
  Answer reserveWrites(wire::PayloadReader& r);
  Answer writeRecords(wire::PayloadReader& r);
  std::map<uint8_t, OpenDb> handles;
  // The last answer to a next read, when it held records fetched ahead: what the
  // desktop may give back by the very next request (0x3E). The calls counted for them
  // are undone by going back to the counts before them and counting again.
  struct NextBatch {
    bool active = false;
    uint8_t handle = 0;
    const char* request = nullptr;
    QList<int> indexes;          // of the records sent, in order
    FaultTracker trackerBefore;  // before the calls after the first
    int callsBefore = 0;
  } nextBatch;
  Answer readNext(uint8_t type, wire::PayloadReader& r);
  Answer handBackNext(wire::PayloadReader& r);
  bool cancelled = false;
  // A planned drop met inside a read-ahead: the records before it go out, and the line
  // dies when the desktop asks for the next one.
  bool dropAtNextRequest = false;
  quint32 conduitSessions = 0;
  int calls = 0;
  Outcome outcome = Outcome::NoAnswer;
  // Why the handshake ended the connection (Outcome::Refused).
  wire::RefusalMsg refusal;
  // Why the device could not be saved at the end of the sync (Outcome::NotSaved).
  QString saveError;
  int endStatus = -1;
};

// A success; its payload is what the writer holds (the writer is emptied).
inline Answer ok(wire::PayloadWriter& w) { return Answer{0, w.take(), false, false}; }
inline Answer ok() { return Answer{}; }

// A database's information as the link carries it: the device's own record, and the
// count of its records where the desktop asks for it.
struct DbInfoOnTheLink : DatabaseInfo {
  quint32 recordCount = 0;
};
inline void putDbInfo(wire::PayloadWriter& w, const Database& db, quint32 recordCount = 0) {
  wire::fields::write<wire::fields::DbInfo>(w, DbInfoOnTheLink{{db.info()}, recordCount});
}

// A planned drop and a planned crash, from fault().
constexpr quint32 kDropLine = 0xFFFFFFFF;
constexpr quint32 kCrash = 0xFFFFFFFE;

}  // namespace handheld

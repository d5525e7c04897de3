#pragma once
// The state of the one synchronisation session of this process, shared by the call
// files: the link the transport accepted, the read-ahead of records per database handle.
#include <QByteArray>
#include <QElapsedTimer>
#include <cstdint>
#include <map>
#include <vector>

#include "syncapi/syncapi.h"
#include "wire/commands.h"
#include "wire/link.h"
#include "wire/messages.h"
#include "wire/payload.h"

namespace syncapi {

struct CachedEntry {
  uint32_t id = 0;
  uint16_t index = 0;  // next reads: the record's index on the handheld
  uint8_t attributes = 0;
  uint8_t category = 0;
  uint32_t type = 0;  // resources
  QByteArray data;
};

// Records (or resources) of one handle read ahead by index: entries for the indexes
// first..first+n-1, and what the index after them answered (0 = not asked yet).
struct ReadAhead {
  bool valid = false;
  bool resources = false;
  uint16_t first = 0;
  uint32_t room = 0;
  std::vector<CachedEntry> entries;
  int32_t endStatus = 0;
};

// Records of one "next changed" or "next in category" read fetched ahead. The handheld's
// cursor already stands after the last of them, so whatever else is asked first gives
// back the ones not handed out (settleNextReads). At most one such batch is held.
struct NextAhead {
  bool valid = false;
  uint8_t command = 0;
  uint8_t handle = 0;
  uint8_t category = 0;
  uint32_t room = 0;
  std::vector<CachedEntry> entries;
  size_t taken = 0;   // entries handed out
  uint16_t most = 1;  // records asked for in the next fetch
};

// Record writes of one handle that the handheld has promised to take (a grant): they
// are answered at once and sent together, before anything else goes out.
struct WriteBehind {
  bool active = false;
  uint8_t handle = 0;
  uint32_t grantLeft = 0;  // writes still promised
  uint32_t nextId = 0;     // ids reserved for new records
  uint32_t idsLeft = 0;
  uint16_t count = 0;  // writes held
  wire::PayloadWriter batch;
};

struct Session {
  wire::RequesterLink* link = nullptr;
  std::map<uint8_t, ReadAhead> readAhead;
  NextAhead next;
  WriteBehind writes;
  void (*wait)() = nullptr;
  // Started at every exchange: SyncYieldCycles only asks when the line has been quiet.
  QElapsedTimer lastExchange;
  // Over a network connection: the user the handshake proved (or the last one written).
  QByteArray provenName;
  uint32_t provenUserId = 0;
};

Session& session();

// One exchange. Requests that change records drop every read-ahead first. A relaying
// desktop's cancel turns every answer but that of the end of sync into 0x10004411.
int32_t call(uint8_t command, const QByteArray& payload, QByteArray* response = nullptr);
// Gives back the next-read records fetched ahead and not handed out, so that the
// handheld's cursor and its count of calls are as if they had never been fetched; then
// forgets the batch. 0 or the failure (a refused hand-back finishes the link).
int32_t settleNextReads();
// Forgets the next-read batch without telling the handheld (the link is over).
void dropNextReads();
// Sends the writes held back; 0 or the failure (which finishes the link: writes already
// answered 0 did not all reach the handheld).
int32_t flushWrites();
// Ends the grant after flushing (any other request may change what the handheld takes).
int32_t endWriteBehind();
// For an answer whose payload does not follow the protocol: the link is finished.
int32_t badAnswer();
// The desktop's form of a database information value.
void fillDbInfo(SyncDbInfo* out, const wire::DbInfoMsg& m);
// Copies n bytes of a text field, always NUL-terminated within size.
void copyText(char* field, size_t size, const QByteArray& text);
// The text of a fixed field: up to its first NUL, never past its size.
QByteArray fieldText(const char* field, size_t size);

}  // namespace syncapi

// The calls of the synchronisation manager: session, user block, handheld information,
// database lists, network settings, the handheld's log.
#include <QCoreApplication>
#include <QStringList>
#include <cstring>

#include "commlayer/commlayer.h"
#include "platform/localtime.h"
#include "session.h"
#include "wire/frame.h"
#include "wire/messages.h"

using namespace syncapi;

// Starts and ends the session with the handheld and carries the manager's requests over it.
// SyncInit takes the link from the transport, agrees on the protocol version and stores the link
// in the shared Session; SyncDeInit sends out held-back writes and forgets the link. In between,
// the calls pack a request, send it through call() and check the whole answer before reporting
// success. On a sealed network link the Session also remembers the user proved by the handshake,
// which SyncReadUserBlock checks and SyncWriteUserBlock updates. A few calls, such as
// SyncReadLinkAuth and SyncGetLinkCounters, only look at local state and exchange nothing.
static_assert(kSyncLinkLine == static_cast<int32_t>(wire::LinkAuth::None));
// SyncReadLinkAuth hands out the link's value by a plain cast, so the public constants must keep
// the same numbers as wire::LinkAuth. These checks stop the build if one side is renumbered.
static_assert(kSyncLinkPasswordMatched == static_cast<int32_t>(wire::LinkAuth::Matched));
static_assert(kSyncLinkNoPassword == static_cast<int32_t>(wire::LinkAuth::NoPassword));
static_assert(kSyncLinkNotMatched == static_cast<int32_t>(wire::LinkAuth::NotMatched));

namespace {

// Database list answers are fetched in pieces of this many records.
constexpr uint16_t kDbListPiece = 256;

// Serves both find calls: the command decides whether the name or the type and creator follow the
// search flags. The block's output fields are written only after the whole answer has been read,
// so a failed search leaves them as they were.
int32_t findDb(uint8_t command, SyncFindDbBlock* block) {
  if (!block) return kSyncErrLocalParameter;
  wire::PayloadWriter w;
  w.u8(block->searchFlags);
  if (command == wire::cmd::kFindDbByName) {
    const QByteArray name = fieldText(block->name, sizeof block->name);
    if (name.isEmpty() || name.size() > wire::kDbNameMax) return kSyncErrBadArgument;
    w.text(name);
  } else {
    w.u32(block->type);
    w.u32(block->creator);
  }
  QByteArray answer;
  if (int32_t r = call(command, w.take(), &answer)) return r;
  wire::PayloadReader rd(answer);
  wire::DbInfoMsg m;
  if (!wire::get(rd, &m) || !rd.atEnd()) return badAnswer();
  fillDbInfo(&block->info, m);
  block->cardNumber = m.card;
  return 0;
}

}  // namespace

// Answers the fixed version 2.2 without an exchange, so it can be called before SyncInit.
int32_t SyncGetAPIVersion(int32_t* major, int32_t* minor) {
  if (!major || !minor) return kSyncErrLocalParameter;
  *major = 2;
  *minor = 2;
  return 0;
}

// Returns 0 when no QCoreApplication exists, since the arguments are read through it. The first
// matching argument decides, even when its number is unusable; later ones are not looked at.
int32_t ProcessCmdLineParameters() {
  if (!QCoreApplication::instance()) return 0;
  for (const QString& arg : QCoreApplication::arguments()) {
    if (!arg.startsWith(QLatin1String("--debug-level="))) continue;
    bool ok = false;
    // 14 is the length of "--debug-level=". Base 0 lets the prefix choose the number base, so 31
    // and 0x1F give the same level. Text that is no number, or a negative one, counts as 0.
    const int level = arg.mid(14).toInt(&ok, 0);
    return ok && level >= 0 ? level : 0;
  }
  return 0;
}

// Must succeed before calls that need the handheld. The link is put into the session first because
// the opening exchange already runs over it, and it is taken out again on each failure, so a
// failed start leaves the session without a link.
int32_t SyncInit(CTransportBase* transport) {
  Session& s = session();
  // What an earlier session left behind is dropped before the transport is even checked, so old
  // records or pending writes cannot be taken for those of the new connection.
  s.readAhead.clear();
  dropNextReads();
  s.writes.active = false;
  s.link = nullptr;
  if (!transport || !transport->Link()) return kSyncErrNotInitialised;
  s.link = transport->Link();
  // Only a sealed link has a proven user. On other links both values are emptied, so that nothing
  // remains from an earlier network session.
  s.provenName = s.link->sealed() ? s.link->hello().userName : QByteArray();
  s.provenUserId = s.link->sealed() ? s.link->hello().userId : 0;
  // A callback set before the link existed is installed now; otherwise any idle function left on
  // the link is removed.
  if (s.wait) {
    s.link->setIdle(s.wait);
  } else {
    s.link->setIdle({});
  }
  wire::PayloadWriter w;
  w.u8(wire::kProtocolVersion);
  w.u32(wire::kMaxPayload);
  QByteArray answer;
  if (int32_t r = call(wire::cmd::kInit, w.take(), &answer)) {
    s.link = nullptr;
    return r;
  }
  wire::PayloadReader rd(answer);
  const uint8_t version = rd.u8();
  // The second number of the answer is read but not used. It still has to be there, because a
  // short answer makes ok() false.
  rd.u32();
  if (!rd.ok()) {
    const int32_t r = badAnswer();
    s.link = nullptr;
    return r;
  }
  if (version != wire::kProtocolVersion) {
    // The link is marked as failed with this code before the session lets go of it.
    s.link->fail(kSyncErrProtocolVersion);
    s.link = nullptr;
    return kSyncErrProtocolVersion;
  }
  return 0;
}

int32_t SyncDeInit(int32_t) {
  Session& s = session();
  // Held-back writes must go out while the link is still set. On a failed link there is no use in
  // trying, and they are dropped below.
  if (s.link && !s.link->failed()) endWriteBehind();
  s.writes.active = false;
  // The callback is taken off while the link is still known here; after the next line this code
  // could no longer reach it.
  if (s.link) s.link->setIdle({});
  s.link = nullptr;
  s.readAhead.clear();
  dropNextReads();
  return 0;
}

int32_t SyncEndOfSync(int16_t status) {
  wire::PayloadWriter w;
  // The signed status travels as its 16-bit pattern, so -1 is sent as 0xFFFF.
  w.u16(static_cast<uint16_t>(status));
  return call(wire::cmd::kEndOfSync, w.take());
}

int32_t SyncReadUserBlock(SyncUserBlock* block) {
  if (!block) return kSyncErrLocalParameter;
  QByteArray answer;
  if (int32_t r = call(wire::cmd::kReadUserBlock, {}, &answer)) return r;
  wire::PayloadReader rd(answer);
  wire::UserBlockMsg m;
  if (!wire::get(rd, &m) || !rd.atEnd()) return badAnswer();
  const Session& s = session();
  const bool network = s.link->sealed();
  // The handshake proved a password for one user: a block of another is no answer.
  if (network && (m.name != s.provenName || m.userId != s.provenUserId)) return badAnswer();
  // Clearing first leaves zeros in the unused parts of the text fields, and in the password field
  // when the link is a network one.
  std::memset(block, 0, sizeof *block);
  copyText(block->name, sizeof block->name, m.name);
  // The length describes the text as stored: the field keeps one byte for the NUL, so it is at
  // most 63.
  block->nameLength = static_cast<uint32_t>(qMin<qsizetype>(m.name.size(), sizeof block->name - 1));
  if (!network) std::memcpy(block->password, m.password.constData(), static_cast<size_t>(m.password.size()));
  block->passwordLength = static_cast<uint32_t>(m.password.size());
  block->lastSyncTime = m.lastSyncTime;
  block->lastPcId = m.lastPcId;
  block->userId = m.userId;
  std::memcpy(block->reserved, m.reserved.constData(), 8);
  return 0;
}

// Sends the block as a whole, so a caller that wants to change one field should read the block
// first and pass the others back unchanged.
int32_t SyncWriteUserBlock(const SyncUserBlock* block) {
  if (!block) return kSyncErrLocalParameter;
  // Checked before the password bytes are copied, because a larger length would read past the
  // 64-byte field.
  if (block->passwordLength > sizeof block->password) return kSyncErrBadArgument;
  wire::UserBlockMsg m;
  m.name = fieldText(block->name, sizeof block->name);
  // The shorter of the two lengths wins: the name "Annabel" with nameLength 4 is sent as "Anna".
  if (block->nameLength < static_cast<uint32_t>(m.name.size()))
    m.name.truncate(static_cast<qsizetype>(block->nameLength));
  Session& s = session();
  const bool network = s.link && s.link->sealed();
  // The stored form never goes over the network; the handheld keeps its own.
  m.password = network ? QByteArray(static_cast<qsizetype>(block->passwordLength), '\0')
                       : QByteArray(reinterpret_cast<const char*>(block->password), block->passwordLength);
  m.lastSyncTime = block->lastSyncTime;
  m.lastPcId = block->lastPcId;
  m.userId = block->userId;
  m.reserved = QByteArray(reinterpret_cast<const char*>(block->reserved), 8);
  wire::PayloadWriter w;
  wire::put(w, m);
  const int32_t r = call(wire::cmd::kWriteUserBlock, w.take());
  // Once the handheld has accepted the block, the new name and id become the expected ones.
  // Without this, the next SyncReadUserBlock after a change of user would be refused as another
  // user's block. A failed write leaves the old expectation in place.
  if (r == 0 && network) {
    s.provenName = m.name;
    s.provenUserId = m.userId;
  }
  return r;
}

// Reports how the present link was opened, without an exchange; it needs a session started by
// SyncInit.
int32_t SyncReadLinkAuth(int32_t* auth) {
  if (!auth) return kSyncErrLocalParameter;
  const Session& s = session();
  if (!s.link) return kSyncErrNotInitialised;
  *auth = static_cast<int32_t>(s.link->auth());
  return 0;
}

int32_t SyncReadProdCompInfo(SyncProdCompInfo* info) {
  if (!info) return kSyncErrLocalParameter;
  QByteArray answer;
  if (int32_t r = call(wire::cmd::kReadProdCompInfo, {}, &answer)) return r;
  wire::PayloadReader rd(answer);
  wire::ProductInfoMsg m;
  if (!wire::get(rd, &m) || !rd.atEnd()) return badAnswer();
  std::memset(info, 0, sizeof *info);
  info->majorVersion = m.productMajor;
  info->minorVersion = m.productMinor;
  copyText(info->name, sizeof info->name, m.productName);
  return 0;
}

int32_t SyncReadSystemInfo(SyncSystemInfo* info) {
  if (!info) return kSyncErrLocalParameter;
  QByteArray answer;
  if (int32_t r = call(wire::cmd::kReadSystemInfo, {}, &answer)) return r;
  wire::PayloadReader rd(answer);
  wire::SystemInfoMsg m;
  if (!wire::get(rd, &m) || !rd.atEnd()) return badAnswer();
  std::memset(info, 0, sizeof *info);
  // Major number in the top byte, minor number in the next: version 3.5 becomes 0x03050000.
  info->romVersion = (static_cast<uint32_t>(m.romMajor) << 24) | (static_cast<uint32_t>(m.romMinor) << 16);
  info->locale = m.locale;
  info->osMajor = m.osMajor;
  info->osMinor = m.osMinor;
  copyText(info->productName, sizeof info->productName, m.productName);
  return 0;
}

int32_t SyncReadSingleCardInfo(SyncCardInfo* card) {
  if (!card) return kSyncErrLocalParameter;
  wire::PayloadWriter w;
  w.u8(card->cardNumber);
  QByteArray answer;
  if (int32_t r = call(wire::cmd::kReadCardInfo, w.take(), &answer)) return r;
  wire::PayloadReader rd(answer);
  wire::CardInfoMsg m;
  // The answer repeats the card number; one that describes another card is treated as broken.
  if (!wire::get(rd, &m) || !rd.atEnd() || m.cardNumber != card->cardNumber) return badAnswer();
  // The number is saved because the clearing below wipes the input field along with the rest.
  const uint8_t number = card->cardNumber;
  std::memset(card, 0, sizeof *card);
  card->cardNumber = number;
  card->version = m.version;
  card->created = m.created;
  card->romSize = m.romSize;
  card->ramSize = m.ramSize;
  card->freeRam = m.freeRam;
  copyText(card->name, sizeof card->name, m.name);
  copyText(card->manufacturer, sizeof card->manufacturer, m.manufacturer);
  card->romDbCount = m.romDbCount;
  card->ramDbCount = m.ramDbCount;
  return 0;
}

// Fetches the list in pieces until it is complete, the caller's room is used up or the handheld
// sends an empty piece. A list longer than the room is cut there and still returns 0, so a count
// equal to the room can mean that there are more.
int32_t SyncReadDbList(uint8_t card, uint8_t flags, uint8_t ram, SyncDbInfo* records, uint16_t* count) {
  if (!count || (*count > 0 && !records)) return kSyncErrLocalParameter;
  // The field is input and output at once. It is set to 0 here and raised after each complete
  // piece, so on an error it tells how many records are valid.
  const uint16_t room = *count;
  *count = 0;
  uint16_t got = 0;
  for (;;) {
    wire::PayloadWriter w;
    w.u8(card);
    w.u8(flags);
    w.u8(ram ? 1 : 0);
    w.u16(got);
    // With room for 600 records and full answers, the requests ask for 256, 256 and 88.
    w.u16(static_cast<uint16_t>(qMin<int>(room - got, kDbListPiece)));
    QByteArray answer;
    if (int32_t r = call(wire::cmd::kReadDbList, w.take(), &answer)) return r;
    wire::PayloadReader rd(answer);
    const uint16_t total = rd.u16();
    const uint16_t n = rd.u16();
    // The first test keeps the writes below within the caller's array; the last refuses an answer
    // that has more records than its own total.
    if (!rd.ok() || n > room - got || got + n > total) return badAnswer();
    for (uint16_t i = 0; i < n; ++i) {
      wire::DbInfoMsg m;
      if (!wire::get(rd, &m)) return badAnswer();
      fillDbInfo(&records[got + i], m);
    }
    if (!rd.atEnd()) return badAnswer();
    got = static_cast<uint16_t>(got + n);
    *count = got;
    // The test for an empty piece ends the loop even if the total promised more; otherwise the
    // same position would be asked for again and again.
    if (n == 0 || got >= total || got >= room) return 0;
  }
}

// The result is the version itself, so a failure can only be told by 0, and the error code is lost
// to the caller.
int32_t SyncGetHHOSVersion(int32_t) {
  QByteArray answer;
  if (call(wire::cmd::kGetOsVersion, {}, &answer) != 0) return 0;
  wire::PayloadReader rd(answer);
  const uint16_t major = rd.u16();
  const uint16_t minor = rd.u16();
  if (!rd.ok() || !rd.atEnd()) {
    badAnswer();
    return 0;
  }
  // The order differs from romVersion: major in the low 16 bits, minor above it. Version 3.5 gives
  // 0x00050003, and only the low byte of the minor number is kept.
  return static_cast<int32_t>(major) | (static_cast<int32_t>(minor & 0xFF) << 16);
}

int32_t SyncFindDbByName(SyncFindDbBlock* block) { return findDb(wire::cmd::kFindDbByName, block); }

int32_t SyncFindDbByTypeCreator(SyncFindDbBlock* block) {
  return findDb(wire::cmd::kFindDbByTypeCreator, block);
}

int32_t SyncReadFeature(uint32_t creator, uint16_t number, uint32_t* value) {
  if (!value) return kSyncErrLocalParameter;
  wire::PayloadWriter w;
  w.u32(creator);
  w.u16(number);
  QByteArray answer;
  if (int32_t r = call(wire::cmd::kReadFeature, w.take(), &answer)) return r;
  wire::PayloadReader rd(answer);
  *value = rd.u32();
  if (!rd.ok() || !rd.atEnd()) return badAnswer();
  return 0;
}

int32_t SyncReadNetSyncInfo(SyncNetSyncInfo* info) {
  if (!info) return kSyncErrLocalParameter;
  QByteArray answer;
  if (int32_t r = call(wire::cmd::kReadNetSyncInfo, {}, &answer)) return r;
  wire::PayloadReader rd(answer);
  wire::NetSyncMsg m;
  if (!wire::get(rd, &m) || !rd.atEnd()) return badAnswer();
  // The message has no counterpart for the reserved bytes, so they come back as zeros.
  // SyncWriteNetSyncInfo does not send them either.
  std::memset(info, 0, sizeof *info);
  info->changeMask = m.changeMask;
  info->peerhop = m.peerhop;
  copyText(info->primaryPcName, sizeof info->primaryPcName, m.primaryPcName);
  copyText(info->primaryPcAddress, sizeof info->primaryPcAddress, m.primaryPcAddress);
  copyText(info->subnetMask, sizeof info->subnetMask, m.subnetMask);
  return 0;
}

int32_t SyncWriteNetSyncInfo(const SyncNetSyncInfo* info) {
  if (!info) return kSyncErrLocalParameter;
  wire::NetSyncMsg m;
  m.changeMask = info->changeMask;
  m.peerhop = info->peerhop;
  m.primaryPcName = fieldText(info->primaryPcName, sizeof info->primaryPcName);
  m.primaryPcAddress = fieldText(info->primaryPcAddress, sizeof info->primaryPcAddress);
  m.subnetMask = fieldText(info->subnetMask, sizeof info->subnetMask);
  wire::PayloadWriter w;
  wire::put(w, m);
  return call(wire::cmd::kWriteNetSyncInfo, w.take());
}

int32_t SyncReadSysDateTime(SyncDateTime* dateTime) {
  if (!dateTime) return kSyncErrLocalParameter;
  QByteArray answer;
  if (int32_t r = call(wire::cmd::kReadSysDateTime, {}, &answer)) return r;
  wire::PayloadReader rd(answer);
  const uint32_t seconds = rd.u32();
  if (!rd.ok() || !rd.atEnd()) return badAnswer();
  // Conversion starts only after the answer proved whole, so a failed call leaves the caller's
  // structure untouched.
  const platform::LocalParts p = platform::splitLocal(seconds);
  dateTime->seconds = seconds;
  dateTime->year = static_cast<uint16_t>(p.year);
  dateTime->month = static_cast<uint8_t>(p.month);
  dateTime->day = static_cast<uint8_t>(p.day);
  dateTime->hour = static_cast<uint8_t>(p.hour);
  dateTime->minute = static_cast<uint8_t>(p.minute);
  dateTime->second = static_cast<uint8_t>(p.second);
  dateTime->weekDay = static_cast<uint8_t>(p.weekday);
  return 0;
}

int32_t SyncWriteHandheldLog(const char* text) {
  if (!text) return kSyncErrLocalParameter;
  wire::PayloadWriter w;
  // One call carries at most kLogPieceMax bytes; a longer text has to be split by the caller into
  // several calls.
  w.blob(fieldText(text, wire::kLogPieceMax));
  return call(wire::cmd::kWriteHandheldLog, w.take());
}

int32_t SyncCallRemoteModule(SyncCallRemoteModuleBlock* callBlock) {
  if (!callBlock) return kSyncErrLocalParameter;
  wire::PayloadWriter w;
  w.u32(callBlock->creator);
  w.u32(callBlock->type);
  w.u16(callBlock->action);
  // The reserved bytes go out exactly as the caller filled them, so they should be set before the
  // call.
  w.raw(reinterpret_cast<const char*>(callBlock->reserved), sizeof callBlock->reserved);
  QByteArray answer;
  if (int32_t r = call(wire::cmd::kCallRemoteModule, w.take(), &answer)) return r;
  wire::PayloadReader rd(answer);
  callBlock->result = rd.u32();
  if (!rd.ok() || !rd.atEnd()) return badAnswer();
  return 0;
}

int32_t SyncRebootSystem() { return call(wire::cmd::kRebootSystem, {}); }

// Looks only at the type byte and the length and sends nothing itself. The length counts the type
// byte, so the payload is length - 1; testing for 0 first keeps that subtraction from wrapping
// round to a huge number.
int32_t SyncPreSendCmd(const uint8_t* buffer, uint32_t length) {
  // A command from the network is outside input: only whole requests of this protocol
  // are passed on to the handheld.
  if (!buffer || length < 1 || length - 1 > static_cast<uint32_t>(wire::kMaxPayload))
    return kSyncErrBadArgument;
  // The type must lie among the requests and also be a command with a known name.
  if (!wire::frametype::isRequest(buffer[0]) || !wire::cmd::callName(buffer[0])) return kSyncErrNotSupported;
  return 0;
}

int32_t SyncConduitBegin(uint32_t* sessionValue) {
  QByteArray answer;
  if (int32_t r = call(wire::cmd::kConduitBegin, {}, &answer)) return r;
  wire::PayloadReader rd(answer);
  const uint32_t value = rd.u32();
  if (!rd.ok() || !rd.atEnd()) return badAnswer();
  // The value is optional here: a caller that does not need the session number may pass null, and
  // the exchange takes place all the same.
  if (sessionValue) *sessionValue = value;
  return 0;
}

int32_t SyncConduitEnd(uint32_t sessionValue) {
  wire::PayloadWriter w;
  w.u32(sessionValue);
  return call(wire::cmd::kConduitEnd, w.take());
}

// The order matters: the wait callback runs at each call, so the user interface stays alive even
// when nothing is sent. Held-back writes come next and replace the yield, and their result is
// returned. Only then is the time since the last exchange considered.
int32_t SyncYieldCycles(uint16_t cycles) {
  Session& s = session();
  if (!s.link) return kSyncErrNotInitialised;
  if (s.wait) s.wait();
  // Writes held back go out now: the handheld hears from the desktop.
  if (s.writes.active && s.writes.count > 0) return endWriteBehind();
  // Called between every step of a long desktop job: the handheld needs to hear from
  // the desktop now and then, not at every call.
  if (s.lastExchange.isValid() && !s.lastExchange.hasExpired(1000) && !s.link->failed()) return 0;
  wire::PayloadWriter w;
  w.u16(cycles);
  return call(wire::cmd::kYield, w.take());
}

// The callback is kept in the session as well as set on the link, so it may be given before
// SyncInit, which then installs it, and it stays for later sessions until replaced.
void SyncSetWaitCallback(void (*callback)()) {
  Session& s = session();
  s.wait = callback;
  if (s.link) {
    if (callback) {
      s.link->setIdle(callback);
    } else {
      s.link->setIdle({});
    }
  }
}

void SyncGetLinkCounters(SyncLinkCounters* counters) {
  if (!counters) return;
  // Without a link the counters read as zeros. As SyncDeInit drops the link, they have to be
  // fetched before it.
  std::memset(counters, 0, sizeof *counters);
  const Session& s = session();
  if (!s.link) return;
  const auto& c = s.link->counters();
  counters->bytesOut = c.bytesOut;
  counters->bytesIn = c.bytesIn;
  counters->framesOut = c.framesOut;
  counters->framesIn = c.framesIn;
  counters->resends = c.resends;
}

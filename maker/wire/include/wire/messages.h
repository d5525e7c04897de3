#pragma once
// The composite values that travel in request and response payloads, with their
// encoders and (hostile-input) decoders. Texts are the handheld's 8-bit bytes
// (Windows-1252) and are never longer than their field on the handheld.
#include <QByteArray>
#include <cstdint>

#include "wire/payload.h"
#include "wire/wire_export.h"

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

struct DbInfoMsg {
  uint8_t card = 0;
  bool rom = false;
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
WIRE_EXPORT void put(PayloadWriter& w, const DbInfoMsg& m);
WIRE_EXPORT bool get(PayloadReader& r, DbInfoMsg* m);

struct UserBlockMsg {
  QByteArray name;
  QByteArray password;
  uint32_t lastSyncTime = 0;
  uint32_t lastPcId = 0;
  uint32_t userId = 0;
  QByteArray reserved;  // 8 bytes
};
WIRE_EXPORT void put(PayloadWriter& w, const UserBlockMsg& m);
WIRE_EXPORT bool get(PayloadReader& r, UserBlockMsg* m);

struct SystemInfoMsg {
  uint8_t romMajor = 0;
  uint8_t romMinor = 0;
  uint16_t osMajor = 0;
  uint16_t osMinor = 0;
  uint32_t locale = 0;
  QByteArray productName;
};
WIRE_EXPORT void put(PayloadWriter& w, const SystemInfoMsg& m);
WIRE_EXPORT bool get(PayloadReader& r, SystemInfoMsg* m);

struct ProductInfoMsg {
  uint16_t major = 0;
  uint16_t minor = 0;
  QByteArray name;
};
WIRE_EXPORT void put(PayloadWriter& w, const ProductInfoMsg& m);
WIRE_EXPORT bool get(PayloadReader& r, ProductInfoMsg* m);

struct CardInfoMsg {
  uint8_t card = 0;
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
WIRE_EXPORT void put(PayloadWriter& w, const CardInfoMsg& m);
WIRE_EXPORT bool get(PayloadReader& r, CardInfoMsg* m);

struct NetSyncMsg {
  uint8_t changeMask = 0;
  uint8_t peerhop = 0;
  QByteArray primaryPcName;
  QByteArray primaryPcAddress;
  QByteArray subnetMask;
};
WIRE_EXPORT void put(PayloadWriter& w, const NetSyncMsg& m);
WIRE_EXPORT bool get(PayloadReader& r, NetSyncMsg* m);

// One record in a response: 24-bit id, attributes, category, data.
struct RecordMsg {
  uint32_t id = 0;
  uint8_t attributes = 0;
  uint8_t category = 0;
  const char* data = nullptr;  // points into the payload it was read from
  qsizetype size = 0;
};
WIRE_EXPORT void put(PayloadWriter& w, uint32_t id, uint8_t attributes, uint8_t category, const char* data,
                     qsizetype size);
WIRE_EXPORT bool get(PayloadReader& r, RecordMsg* m);

struct ResourceMsg {
  uint32_t type = 0;
  uint16_t id = 0;
  const char* data = nullptr;
  qsizetype size = 0;
};
WIRE_EXPORT void put(PayloadWriter& w, const ResourceMsg& m);
WIRE_EXPORT bool get(PayloadReader& r, ResourceMsg* m);

}  // namespace wire

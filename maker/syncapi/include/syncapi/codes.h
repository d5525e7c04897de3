#pragma once
// Result codes of the synchronisation API that callers act on.
#include <cstdint>

constexpr int32_t kSyncOk = 0;
constexpr int32_t kSyncErrNoConfig = 0x4002;
constexpr int32_t kSyncErrNotFound = 0x4003;  // no such database; also the end of records
constexpr int32_t kSyncErrNotOpened = 0x4004;
constexpr int32_t kSyncErrRecordInUse = 0x4006;
constexpr int32_t kSyncErrRecordDeleted = 0x4007;
constexpr int32_t kSyncErrReadOnly = 0x4009;
constexpr int32_t kSyncErrNotInitialised = 0x400A;
constexpr int32_t kSyncErrAlreadyExists = 0x400B;
constexpr int32_t kSyncErrAlreadyOpen = 0x400C;
constexpr int32_t kSyncErrNoFilesOpen = 0x400D;  // not an open database handle
constexpr int32_t kSyncErrBadOperation = 0x400E;
constexpr int32_t kSyncErrBadArgument = 0x400F;
constexpr int32_t kSyncErrArgumentMissing = 0x4011;
constexpr int32_t kSyncErrBufferTooSmall = 0x4012;
constexpr int32_t kSyncErrRemoteMemory = 0x4013;       // record refused: too large
constexpr int32_t kSyncErrInsufficientSpace = 0x4014;  // no room; the handheld log is full
constexpr int32_t kSyncErrLocalParameter = 0x4017;
constexpr int32_t kSyncErrNotSupported = 0x4019;
constexpr int32_t kSyncErrHandheldCancelled = 0x10004405;
constexpr int32_t kSyncErrDesktopCancelled = 0x10004411;
constexpr int32_t kSyncErrConnectionLost = 0x10006410;
// The handheld's answers break the protocol; its frames keep arriving damaged; it speaks
// another version of the protocol.
constexpr int32_t kSyncErrBadAnswer = 0x10002002;
constexpr int32_t kSyncErrNoisyLine = 0x10002003;
constexpr int32_t kSyncErrProtocolVersion = 0x10002005;
// The network handshake refused the connection: the peer did not prove the user's
// password; the PC is busy with another operation; no password on either side and the
// peer is not this PC.
constexpr int32_t kSyncErrNotProven = 0x10002006;
constexpr int32_t kSyncErrBusy = 0x10002007;
constexpr int32_t kSyncErrNotLocal = 0x10002008;

// A communication error, as the conduits test it.
constexpr bool SyncIsCommsError(int32_t code) { return code != -1 && (code & 0x2000) != 0; }

#pragma once
// instqueue, the maker's install queue: handheld files waiting in each desktop user's
// install folders (<desktop root>/<user folder>/<area folder>) for the next Vexlink
// operation, the install areas and their handlers, and the users of users.dat.
//
// A file is waiting for a user when it lies in an area folder, its name matches the
// area's file filter, and the area's bit is set in the user's install mark (setting
// "Vexlink Manager\Install<user id>", the bits of the area codes; 1 is the Install
// folder, as the command-line installer writes it).
//
// Texts are UTF-8; buffers and sizes as in orvocmn.h (size in = room, out = bytes written
// with the terminator, or needed with kCmnTooSmall). Plain-number size overloads at the
// end are for callers that pass a fixed size.
#include <stdint.h>

#include "instqueue/instqueue_export.h"
#include "orvocmn/orvocmn.h"

// Refusals, with the install tool's texts for them.
enum {
  kInstQNoUsersFile = -500,      // users.dat not found
  kInstQUsersUnreadable = -502,  // users.dat damaged or unreadable
  kInstQCannotRead = -504,       // the file to queue cannot be read
  kInstQInvalidUser = -505,      // no such user
  kInstQCannotWrite = -506,      // the copy cannot be written
  kInstQSettingsFailed = -510,   // the install mark cannot be written
  kInstQAlreadyQueued = -512,    // a file of that name already waits for the user
  kInstQNoSuchFile = -513,       // the file to queue or remove does not exist
  kInstQUnsupportedType = -515,  // no install area takes files of that kind
  kInstQNoUserFolder = -551,     // the user's folder is missing or unusable
  kInstQInvalidName = -554       // the file name is empty or names a folder
};

// Size of an install handler record: folder name text at 0 (64 bytes), file filter text
// at 64 (256), install area code (32-bit) at 320, library path text at 324 (256),
// creator (32-bit) at 580, zero to the end.
#define INSTQ_RECORD_SIZE 840

#ifdef __cplusplus
extern "C" {
#endif

// Users and profiles in users.dat: the count (0 when there are none), or kInstQNoUsersFile
// / kInstQUsersUnreadable.
INSTQUEUE_EXPORT int InstQUserCount(void);
// The index-th user's name: its length in bytes (> 0), or a negative result.
INSTQUEUE_EXPORT int InstQUserName(int index, char* buffer, uint32_t* size);
// The full path of a user's folder (the user of exactly that name, else names compare
// without case): its length, or negative.
INSTQUEUE_EXPORT int InstQUserDirectory(const char* userName, char* buffer, uint32_t* size);
// 1 for a profile (id up to 255), 0 for a user, kInstQInvalidUser when there is none.
INSTQUEUE_EXPORT int InstQIsProfile(const char* userName);
// The desktop root folder, without a trailing separator. `which` is ignored (callers pass 1).
INSTQUEUE_EXPORT int InstQRootFolder(int which, char* buffer, uint32_t* size);

// Copies a file into the user's install area that takes its kind, under the file's own
// name (the part after the last '/' or '\'): no path can place it outside that folder.
// Sets the area's bit in the user's install mark. 0, or one of the refusals above.
INSTQUEUE_EXPORT int InstQQueueFile(const char* userName, const char* path);
// Removes a waiting file, named as listed, from the user's area folders.
INSTQUEUE_EXPORT int InstQRemoveFile(const char* userName, const char* fileName);

INSTQUEUE_EXPORT int InstQAreaCount(void);
// The index-th area's name (its folder name): 0, or negative.
INSTQUEUE_EXPORT int InstQAreaName(int index, char* buffer, uint32_t* size);
// Files in the user's folder of that area whose names match its filter (0 on any fault),
// in name order.
INSTQUEUE_EXPORT uint32_t InstQPendingCount(const char* userName, const char* areaName);
// The index-th of them: its name length (> 0) with *byteCount its size, or negative.
INSTQUEUE_EXPORT int InstQPendingFileAt(const char* userName, int index, const char* areaName, char* buffer,
                                        uint32_t* size, uint32_t* byteCount);
// Every area's filter joined by '|': description|pattern pairs. 0, or negative.
INSTQUEUE_EXPORT int InstQFileFilter(char* buffer, uint32_t* size);

// Install handlers: the registered ones, or the Install folder handler when none is.
INSTQUEUE_EXPORT int InstQInstallerCount(void);
// Fills an INSTQ_RECORD_SIZE record: INSTQ_RECORD_SIZE (> 0), or negative.
INSTQUEUE_EXPORT int InstQInstallerAt(int index, void* record, uint32_t* size);
// The handler's settings key, its registry key: the length (> 0), or negative.
INSTQUEUE_EXPORT int InstQInstallerName(int index, char* buffer, uint32_t* size);
// The record of the handler with that creator (the install conduit's is 0).
INSTQUEUE_EXPORT int InstQInstallerRecord(int32_t creator, void* record, uint32_t* size);

// Files waiting for the user in the area(s) of that code: > 0 when some wait; 0 when none;
// kInstQInvalidUser or a users.dat refusal.
INSTQUEUE_EXPORT int InstQFilesWaiting(const char* userName, uint32_t areaCode);
// The user's files of that area code were installed: clears its bits in the install mark.
INSTQUEUE_EXPORT int InstQFileDone(const char* userName, uint32_t areaCode);
// Brings every user's install mark in step with the files present: an area's bit is set
// exactly when files wait in its folder. 0, or a users.dat refusal.
INSTQUEUE_EXPORT int InstQRefresh(void);

#ifdef __cplusplus
}  // extern "C"

inline int InstQUserName(int index, char* buffer, uint32_t size) {
  return InstQUserName(index, buffer, &size);
}
inline int InstQUserName(int index, char* buffer, uint16_t* size) {
  uint32_t s = *size;
  const int r = InstQUserName(index, buffer, &s);
  *size = static_cast<uint16_t>(s > 0xFFFF ? 0xFFFF : s);
  return r;
}
inline int InstQUserDirectory(const char* name, char* buffer, uint32_t size) {
  return InstQUserDirectory(name, buffer, &size);
}
inline int InstQRootFolder(int which, char* buffer, uint32_t size) {
  return InstQRootFolder(which, buffer, &size);
}
inline int InstQAreaName(int index, char* buffer, uint32_t size) {
  return InstQAreaName(index, buffer, &size);
}
inline int InstQPendingFileAt(const char* user, int index, const char* area, char* buffer, uint32_t size,
                              uint32_t* byteCount) {
  return InstQPendingFileAt(user, index, area, buffer, &size, byteCount);
}
inline int InstQFileFilter(char* buffer, uint32_t size) { return InstQFileFilter(buffer, &size); }
inline int InstQInstallerAt(int index, void* record, uint32_t size) {
  return InstQInstallerAt(index, record, &size);
}
inline int InstQInstallerName(int index, char* buffer, uint32_t size) {
  return InstQInstallerName(index, buffer, &size);
}
inline int InstQInstallerRecord(int32_t creator, void* record, uint32_t size) {
  return InstQInstallerRecord(creator, record, &size);
}
#endif

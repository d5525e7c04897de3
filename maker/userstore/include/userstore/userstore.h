#pragma once
// userstore, the maker's per-user settings: sections of named values in the file
// "sync.ini" of a user's folder (the suite's settings file format, see platform/settings.h).
//
// A store is named by a 32-bit id. UserStoreOpen gives the id of a folder: the id of the
// desktop user whose folder it is (users.dat), else a number of this process from
// 0x80000000 up. A desktop user's id can also be used without opening: the store of that
// user's folder is opened on first use. kUserStoreLastOpened names the store opened last.
//
// Texts are UTF-8; buffers and sizes as in orvocmn.h. Results: 0 done; kCmnNotFound (no
// such folder, user or store), kCmnTooSmall, kCmnBadArgument, kCmnStoreFailed (the file
// is damaged or cannot be written; a warning names it).
#include <stdint.h>

#include "orvocmn/orvocmn.h"
#include "userstore/userstore_export.h"

#define kUserStoreLastOpened 0xFFFFFFFFu

#ifdef __cplusplus
extern "C" {
#endif

USERSTORE_EXPORT int UserStoreOpen(const char* folder, uint32_t* id);
// The value, or the default when it is absent (a null default reads as empty).
USERSTORE_EXPORT int UserStoreReadString(uint32_t id, const char* section, const char* key, char* buffer,
                                         uint32_t* size, const char* defaultValue);
// The value, or the default when it is absent or not a number (then kCmnWrongType).
USERSTORE_EXPORT int UserStoreReadInt(uint32_t id, const char* section, const char* key, int32_t* value,
                                      int32_t defaultValue);
USERSTORE_EXPORT int UserStoreWriteString(uint32_t id, const char* section, const char* key,
                                          const char* text);

#ifdef __cplusplus
}  // extern "C"

inline int UserStoreReadString(uint32_t id, const char* section, const char* key, char* buffer, uint32_t size,
                               const char* defaultValue) {
  return UserStoreReadString(id, section, key, buffer, &size, defaultValue);
}
#endif

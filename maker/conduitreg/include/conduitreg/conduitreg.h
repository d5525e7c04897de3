#pragma once
// conduitreg, the maker's registry of installed conduits, desktop modules and
// application entries, kept in the settings store under
// "Software\Tredmark\Skiff Desktop" (Conduit\<creator>, Module\<creator>, Core).
//
// An entry is named by its key: the creator's four characters as a text (5 bytes with the
// terminator, so an 8-byte buffer holds it). A creator code is the same four characters
// packed into 32 bits, the first in the top byte ('addr' = 0x61646472).
//
// Texts are UTF-8. Text getters take (key, buffer, &size): size in is the room of the
// buffer, size out the bytes written with the terminator (kCmnOk) or the bytes needed
// (kCmnTooSmall, the text is then not given at all). A negative result means the value is
// not there (kCmnNotFound), does not fit (kCmnTooSmall, -1010), or the settings could not
// be read (kCmnStoreFailed); the result codes are those of orvocmn.h. Plain-number size
// overloads follow at the end for callers that pass a fixed size.
#include <stdint.h>

#include "conduitreg/conduitreg_export.h"
#include "orvocmn/orvocmn.h"

#ifdef __cplusplus
extern "C" {
#endif

// The registry's version: 2. Callers refuse to start below 2.
CONDUITREG_EXPORT int CondRegVersion(void);
// Remembers the registry mode asked for on a program's command line (1 for the switch d,
// 0 for r) and gives the one before (0 at start). The registry keeps no cache, so no mode
// changes what the calls below read.
CONDUITREG_EXPORT int CondRegSetMode(int mode);

// Desktop modules, in registry order.
CONDUITREG_EXPORT int CondRegModuleCount(void);
CONDUITREG_EXPORT int CondRegModuleAt(int index, char* key, uint32_t* size);
CONDUITREG_EXPORT int CondRegModuleDll(const char* key, char* buffer, uint32_t* size);  // library path
CONDUITREG_EXPORT int CondRegModuleDirectory(const char* key, char* buffer,
                                             uint32_t* size);  // folder under each user's folder
CONDUITREG_EXPORT int CondRegModuleExtra(const char* key, char* buffer,
                                         uint32_t* size);  // data file name (DATE.DAT)

// Conduits (kind 0) and application entries (kind 1), in registry order.
CONDUITREG_EXPORT int CondRegConduitCount(void);
CONDUITREG_EXPORT int CondRegCreatorAt(int index, char* key, uint32_t* size);
// Every key in registry order, one per 12-byte slot (terminated, zero-padded). Gives the
// number of keys; kCmnTooSmall with *size = count x 12 when they do not fit.
CONDUITREG_EXPORT int CondRegCreatorList(char* buffer, uint32_t* size);
// The key of the conduit whose creator code is `code`.
CONDUITREG_EXPORT int CondRegDirectoryByCode(uint32_t code, char* key, uint32_t* size);
// The entry's kind as stored (0 conduit, 1 application entry); kCmnNotFound without one.
CONDUITREG_EXPORT int CondRegConduitKind(const char* key);
CONDUITREG_EXPORT int CondRegListedFlag(const char* key, int32_t* flag);
CONDUITREG_EXPORT int CondRegPriority(const char* key, int32_t* priority);
// The creator code of a conduit or module key.
CONDUITREG_EXPORT int CondRegCreatorCode(const char* key, uint32_t* code);
CONDUITREG_EXPORT int CondRegProgramPath(const char* key, char* buffer, uint32_t* size);
CONDUITREG_EXPORT int CondRegDllName(const char* key, char* buffer, uint32_t* size);
CONDUITREG_EXPORT int CondRegDirectory(const char* key, char* buffer, uint32_t* size);
CONDUITREG_EXPORT int CondRegDisplayName(const char* key, char* buffer, uint32_t* size);
CONDUITREG_EXPORT int CondRegArguments(const char* key, char* buffer,
                                       uint32_t* size);  // with %USERNAME%, %USERPATH%
// The desktop data file name(s) of the entry (DATE.DAT).
CONDUITREG_EXPORT int CondRegRemoteDbName(const char* key, char* buffer, uint32_t* size);
// The handheld database name(s) of the entry.
CONDUITREG_EXPORT int CondRegHandheldDbNames(const char* key, char* buffer, uint32_t* size);
// The settings key of the entry, where its conduit may keep settings of its own.
CONDUITREG_EXPORT int CondRegKeyName(const char* key, char* buffer, uint32_t* size);
CONDUITREG_EXPORT int CondRegInfoText(const char* key, char* buffer, uint32_t* size);

// Registry-wide values (section Core).
CONDUITREG_EXPORT int CondRegDesktopRoot(char* buffer, uint32_t* size);  // Core\Path, else the data folder
CONDUITREG_EXPORT int CondRegBackupDll(char* buffer, uint32_t* size);  // Core\BackupConduit; empty when none
CONDUITREG_EXPORT int CondRegHelpDirectory(char* buffer, uint32_t* size);  // Core\HelpFile
// id 0: the local serial port (Core\DirectComPort); id 1: the modem port (Core\ModemComPort).
CONDUITREG_EXPORT int CondRegReadCoreString(int id, char* buffer, uint32_t* size);
CONDUITREG_EXPORT int CondRegWriteCoreString(int id, const char* text);
// This PC's id (Core\PCIdentifier); -1 when there is none.
CONDUITREG_EXPORT int32_t CondRegReadPcId(void);
CONDUITREG_EXPORT int CondRegWritePcId(int32_t id);

#ifdef __cplusplus
}  // extern "C"

inline int CondRegModuleAt(int index, char* key, uint32_t size) { return CondRegModuleAt(index, key, &size); }
inline int CondRegCreatorAt(int index, char* key, uint32_t size) {
  return CondRegCreatorAt(index, key, &size);
}
inline int CondRegDirectoryByCode(uint32_t code, char* key, uint32_t size) {
  return CondRegDirectoryByCode(code, key, &size);
}
inline int CondRegBackupDll(char* buffer, uint32_t size) { return CondRegBackupDll(buffer, &size); }
inline int CondRegModuleDll(const char* k, char* b, uint32_t s) { return CondRegModuleDll(k, b, &s); }
inline int CondRegModuleDirectory(const char* k, char* b, uint32_t s) {
  return CondRegModuleDirectory(k, b, &s);
}
inline int CondRegModuleExtra(const char* k, char* b, uint32_t s) { return CondRegModuleExtra(k, b, &s); }
inline int CondRegProgramPath(const char* k, char* b, uint32_t s) { return CondRegProgramPath(k, b, &s); }
inline int CondRegDllName(const char* k, char* b, uint32_t s) { return CondRegDllName(k, b, &s); }
inline int CondRegDirectory(const char* k, char* b, uint32_t s) { return CondRegDirectory(k, b, &s); }
inline int CondRegDisplayName(const char* k, char* b, uint32_t s) { return CondRegDisplayName(k, b, &s); }
inline int CondRegArguments(const char* k, char* b, uint32_t s) { return CondRegArguments(k, b, &s); }
inline int CondRegRemoteDbName(const char* k, char* b, uint32_t s) { return CondRegRemoteDbName(k, b, &s); }
inline int CondRegHandheldDbNames(const char* k, char* b, uint32_t s) {
  return CondRegHandheldDbNames(k, b, &s);
}
inline int CondRegKeyName(const char* k, char* b, uint32_t s) { return CondRegKeyName(k, b, &s); }
inline int CondRegInfoText(const char* k, char* b, uint32_t s) { return CondRegInfoText(k, b, &s); }
inline int CondRegDesktopRoot(char* b, uint32_t s) { return CondRegDesktopRoot(b, &s); }
inline int CondRegReadCoreString(int id, char* b, uint32_t s) { return CondRegReadCoreString(id, b, &s); }
#endif

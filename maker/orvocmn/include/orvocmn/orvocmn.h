#pragma once
// orvocmn, the maker's common library: the desktop settings under
// "Software\Tredmark\Skiff Desktop" in the settings store, and the language libraries.
//
// Texts are UTF-8. A buffer argument comes with its size in bytes, the terminator
// included. Sizes go in and out: in, the room of the buffer; out, on success the bytes
// written with the terminator, and on kCmnTooSmall the bytes that would be needed. A text
// that does not fit is never cut: the buffer then holds an empty text (when it has room
// for one). The plain-number size overloads at the end are for callers that pass a
// fixed size.
#include <stdint.h>

#include "orvocmn/orvocmn_export.h"

// Results shared by the maker's libraries.
enum {
  kCmnOk = 0,
  kCmnNotFound = -1,     // no such value, section, index or entry
  kCmnBadArgument = -2,  // a null text or size where one is needed
  kCmnWrongType = -3,    // the value is there but not of the kind asked for
  kCmnStoreFailed = -4,  // the settings file is damaged, locked or cannot be written
  kCmnTooSmall = -1010   // the text does not fit the buffer; *size gives the room needed
};

#ifdef __cplusplus
extern "C" {
#endif

// A 32-bit value of <section>. An absent value gives the default with kCmnOk; a value that
// is not a number gives the default with kCmnWrongType; a damaged settings file gives the
// default with kCmnStoreFailed (and a warning naming the file).
ORVOCMN_EXPORT int CmnReadSettingInt(const char* section, const char* key, int32_t* value,
                                     int32_t defaultValue);

// A text value of <section>. An absent value gives the default (a null default reads as
// empty) with kCmnOk; a number value reads as its decimal text (the settings store keeps
// no type that would tell it from a text of digits); a damaged settings file gives the
// default with kCmnStoreFailed.
ORVOCMN_EXPORT int CmnReadSettingString(const char* section, const char* key, char* buffer, uint32_t* size,
                                        const char* defaultValue);

ORVOCMN_EXPORT int CmnWriteSettingInt(const char* section, const char* key, int32_t value);
ORVOCMN_EXPORT int CmnWriteSettingString(const char* section, const char* key, const char* text);

// Removes the whole section with its values and sub-sections. kCmnNotFound when there was
// none. The second argument is reserved (callers pass 0).
ORVOCMN_EXPORT int CmnDeleteSection(const char* section, int reserved);

// Number of values in <section> (0 for a section that does not exist), with kCmnOk.
ORVOCMN_EXPORT int CmnSettingValueCount(const char* section, uint32_t* count);
// The name of the index-th value of <section>, in the order the values were first written.
ORVOCMN_EXPORT int CmnSettingValueAt(const char* section, uint32_t index, char* name, uint32_t* size);

// Language libraries. ownInstance is the caller's resource handle: its
// platform::ResourceModule. The deliverable's language library, named as the deliverable
// knows it ("shelllang.DLL" is looked for as libshelllang.so in platform::languageFolders()),
// is loaded into that module, so that its texts are looked up before the module's own,
// and the module is given back as the handle; without a language library the module
// simply keeps its own texts. *languageCode (when not null) receives the desktop's
// language: setting Core\Language when present, else the language library's code, else
// 9 (English); 16 asks for shorter captions.
ORVOCMN_EXPORT void* CmnLoadLanguageDll(const char* fileName, void* ownInstance, int* languageCode);
// Lets go of a language library loaded by CmnLoadLanguageDll into the module `handle`:
// non-zero when that released it (the last load of it was let go), 0 otherwise (no
// language library, or other loads of it still hold it).
ORVOCMN_EXPORT int CmnFreeLanguageDll(void* handle, void* ownInstance);

#ifdef __cplusplus
}  // extern "C"

inline int CmnReadSettingString(const char* section, const char* key, char* buffer, uint32_t size,
                                const char* defaultValue) {
  return CmnReadSettingString(section, key, buffer, &size, defaultValue);
}
inline int CmnSettingValueAt(const char* section, uint32_t index, char* name, uint32_t size) {
  return CmnSettingValueAt(section, index, name, &size);
}
#endif

#pragma once
/* The international text library: translation between character sets, collation by
   language and a compact form of UTF-16 text. Plain C interface of liblangtext.

   A handle is opened on the folder that holds LXINTL.TB and on a two-letter language
   code; tables are read from the file when first needed. The compressed Unicode calls
   need no handle. Every call answers one of the LXINTL_ codes, or a filewrap code
   (filewrap/filewrap.h) passed on unchanged when the table file cannot be read. */
#include <stdint.h>

#include "langtext/langtext_export.h"

#ifdef __cplusplus
extern "C" {
#endif

typedef struct LxIntlHandle* LXINTL_HANDLE;

enum {
  LXINTL_OK = 0,
  LXINTL_ERR_MEMORY = 2,
  LXINTL_ERR_HANDLE = 3073,         /* not an open handle */
  LXINTL_ERR_VERSION = 3074,        /* table file of another version */
  LXINTL_ERR_NO_TABLE = 3075,       /* no translation table for the pair of sets */
  LXINTL_ERR_NO_COLLATION = 3076,   /* no collation entry for the language and variant */
  LXINTL_ERR_BUFFER = 3077,         /* output buffer too small */
  LXINTL_ERR_COLLATION_TYPE = 3078, /* the collation entry is of another type */
  LXINTL_ERR_DAMAGED = 3079         /* compressed text that cannot be read to its end */
};

/* Character sets. */
enum {
  LXINTL_SET_NONE = 0,
  LXINTL_SET_UNICODE = 1200, /* 16-bit code units, little-endian */
  LXINTL_SET_SHIFTJIS = 932,
  LXINTL_SET_SHIFTJIS_PAIRS = 17316,
  LXINTL_SET_ISO8859_1 = 0x8591, /* 0x8591 to 0x8599: ISO 8859-1 to -9 */
  LXINTL_SET_ISO646 = 0x8646,
  LXINTL_SET_MACSCRIPT0 = 0x8000
};

/* Flags of lxIntlStrCmp and lxIntlHighestChar: the two lowest bits choose the variant. */
enum {
  LXINTL_VARIANT_MASK = 0x03,
  LXINTL_IGNORE_REST_OF_FIRST = 0x10, /* text 2 ends first: the rest of text 1 is ignored */
  LXINTL_IGNORE_REST_OF_SECOND = 0x20 /* text 1 ends first: the rest of text 2 is ignored */
};

/* Handles and tables. keep: translation tables kept loaded (0 = no limit). */
LANGTEXT_EXPORT uint32_t lxIntlInit(const char* folder, uint16_t keep, const char* language,
                                    LXINTL_HANDLE* handle);
LANGTEXT_EXPORT uint32_t lxIntlTerminate(LXINTL_HANDLE handle);
LANGTEXT_EXPORT uint32_t lxIntlUnloadTables(LXINTL_HANDLE handle);

/* Translation. *targetSize holds the capacity in bytes and receives the bytes written.
   The target may be the source buffer. */
LANGTEXT_EXPORT uint32_t lxIntlTranslateStr(LXINTL_HANDLE handle, uint16_t sourceSet, const void* source,
                                            uint32_t sourceLength, uint16_t targetSet, void* target,
                                            uint32_t* targetSize, uint32_t reserved);

/* Collation. Lengths are in bytes. *result: +1 text 1 after text 2, -1 before, 0 equal. */
LANGTEXT_EXPORT uint32_t lxIntlStrCmp(LXINTL_HANDLE handle, uint16_t set, const void* text1, uint32_t length1,
                                      const void* text2, uint32_t length2, uint16_t flags, int16_t* result);
/* *length holds the text's length in bytes and receives the cut position. */
LANGTEXT_EXPORT uint32_t lxIntlSplitStr(LXINTL_HANDLE handle, uint16_t set, const void* text, uint16_t cut,
                                        uint16_t* length);
LANGTEXT_EXPORT uint32_t lxIntlHighestChar(LXINTL_HANDLE handle, uint16_t set, uint16_t flags, uint8_t* byte);
/* length: characters (bytes for single-byte sets, code units for Unicode). */
LANGTEXT_EXPORT uint32_t lxIntlNormalizeStr(LXINTL_HANDLE handle, uint16_t set, void* text, uint32_t length);

/* Compressed Unicode. *outputSize holds the capacity in bytes and receives the bytes
   written. The decompressor's capacity is in characters. */
LANGTEXT_EXPORT uint32_t lxIntlCompressUnicode(const uint16_t* text, uint32_t lengthInBytes, uint8_t* output,
                                               uint32_t* outputSize);
LANGTEXT_EXPORT uint32_t lxIntlDecompressUnicode(const uint8_t* compressed, uint16_t* output,
                                                 uint32_t capacity);
LANGTEXT_EXPORT uint32_t lxIntlGetCompUnicodeNoOfBytes(const uint8_t* compressed);

#ifdef __cplusplus
}
#endif

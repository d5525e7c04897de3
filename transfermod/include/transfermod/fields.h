#pragma once
// One field at a time of comma- and tab-separated files, and the character sets of
// imported text. Fields stay bytes until a value is stored or shown; importText then
// makes the text.
#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include "transfermod/transfermod_core_export.h"

#include "transfermod/textstream.h"

// Results of SVGetField.
enum SVResult : int {
  SV_BAD_INPUT = -2,  // the file cannot be read as text: reader.errorText() says where and why
  SV_END_OF_FILE = -1,
  SV_END_OF_RECORD = 0,  // the reader stands at the first byte of the next record
  SV_FIELD = 1,          // a field was read, possibly empty
};

// Reads the next field into `text` (emptied first). Blanks before a field are skipped; a
// run of line ends and blanks ends a record; a field in double quotes may hold the
// separator, line breaks and doubled quotes, and what follows its closing quote up to the
// separator is dropped. The ignored control bytes are dropped everywhere. A quote left
// open at the end of the file, or a NUL byte, gives SV_BAD_INPUT.
TRANSFERMOD_CORE_EXPORT int SVGetField(transfermod::TextReader& reader, QByteArray& text, char separator);

// Writes one comma-separated field: always in double quotes, quotes doubled, an empty
// field as "". A line break inside it is written as CR LF. Returns 0.
TRANSFERMOD_CORE_EXPORT int CSVSetField(transfermod::TextWriter& writer, const QByteArray& text);

// Writes one tab-separated field: nothing for an empty field; else in double quotes, with
// quotes doubled, a CR LF pair or a line feed as a lone CR and a tab as a blank. `text`
// becomes the escaped form that was written. Returns 0.
TRANSFERMOD_CORE_EXPORT int TSVSetField(transfermod::TextWriter& writer, QByteArray& text);

// The bytes that SVGetField drops: 0x01-0x08, 0x0C and 0x0E-0x1A.
TRANSFERMOD_CORE_EXPORT bool IsIgnoredControlByte(unsigned char byte);

// Source character sets, as the import dialog lists them.
enum SourceCharset : int {
  CHARSET_ANSI = 0,  // the system's code page: UTF-8, or Windows-1252 for older files
  CHARSET_DOS = 1,   // code page 437
  CHARSET_MACINTOSH = 2,
};

// Converts single-byte text in place into Windows-1252 bytes: 0 leaves it, 1 from code
// page 437 ('?' for what Windows-1252 lacks), 2 through the Macintosh table. 0 for those
// codes; any other code leaves the text and gives 1.
TRANSFERMOD_CORE_EXPORT int ConvertToANSI(int code, QByteArray& text);

// The text of imported bytes in a source character set. For CHARSET_ANSI the file's
// bytes are UTF-8 when the whole file is valid UTF-8 (fileIsUtf8), else Windows-1252.
// Unknown codes read as CHARSET_ANSI.
TRANSFERMOD_CORE_EXPORT QString importText(int charset, QByteArrayView bytes, bool fileIsUtf8);

// The Macintosh table as stored: the Windows-1252 byte for each byte 0x80..0xFF.
extern TRANSFERMOD_CORE_EXPORT const unsigned char kMacintoshToAnsi[128];

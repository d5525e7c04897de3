#pragma once
// transfermod's texts: its English string table (the module "transfer"), with its
// language library libtransferlang.so looked up first once the library entry ran.
#include <QString>
#include <cstdint>
#include "transfermod/transfermod_core_export.h"

namespace platform {
class ResourceModule;
}

enum TransferStringId : uint32_t {
  // Labels of the expense fields.
  IDS_FIELD_AMOUNT = 440,
  IDS_FIELD_EXPENSE_TYPE = 441,
  IDS_FIELD_PAYMENT = 442,
  IDS_FIELD_VENDOR = 443,
  IDS_FIELD_CITY = 444,
  IDS_FIELD_ATTENDEES = 445,
  IDS_FIELD_DATE = 446,
  IDS_FIELD_CURRENCY = 447,
  // File dialog filters: "description|patterns|".
  IDS_FILTER_CSV_IMPORT = 4001,
  IDS_FILTER_TSV_IMPORT = 4002,
  IDS_FILTER_DBF = 4003,
  IDS_FILTER_TEXT = 4004,
  IDS_FILTER_TSV_EXPORT = 4005,
  IDS_FILTER_ADDRESS_ARCHIVE = 4006,
  IDS_FILTER_MEMO_ARCHIVE = 4007,
  IDS_FILTER_CALENDAR_ARCHIVE = 4008,
  IDS_FILTER_TODO_ARCHIVE = 4009,
  IDS_TABLE_FULL = 4010,
  IDS_EXPORT_COMPLETE = 4011,
  IDS_EXPORT_OPEN_ERROR = 4012,
  IDS_IMPORT_ORDER = 4013,  // the name part of the saved import order value
  IDS_FILTER_CSV_EXPORT = 4014,
  IDS_MEMO_SPLIT = 4015,    // %d: the number of memos
  IDS_EXPORT_ERROR = 4016,  // "Export error: " and the reason
  IDS_LABEL_TRUNCATED = 4017,
  IDS_FILTER_EXPENSE_ARCHIVE = 4038,
  // Messages about bad input and failed writes.
  IDS_ERROR_AT_LINE = 4040,  // %1 file, %2 line, %3 reason
  IDS_CANNOT_READ = 4041,    // %1 file, %2 reason
  IDS_CANNOT_WRITE = 4042,   // %1 file, %2 reason
  IDS_UNCLOSED_QUOTE = 4043,
  IDS_NUL_BYTE = 4044,
  IDS_BAD_ROW_NUMBER = 4045,       // %1 the text
  IDS_NOT_IMPORTABLE = 4046,       // %1 file
  IDS_EMPTY_MEMOS_SKIPPED = 4047,  // %1 the lines
  IDS_FIRST_NOT_IMPORTED = 4048,   // %1 the line
  IDS_TARGET_IS_FOLDER = 4049,
  IDS_TARGET_READ_ONLY = 4050,
  IDS_FOLDER_MISSING = 4051,
  IDS_FOLDER_READ_ONLY = 4052,
  IDS_NO_FILE_NAME = 4053,
  IDS_MORE_LINES = 4054,      // %1 how many more
  IDS_SOURCE_CHANGED = 4055,  // %1 file
  // Dialogs and controls.
  IDS_BUTTON_OK = 4100,
  IDS_BUTTON_CANCEL = 4101,
  IDS_BUTTON_HELP = 4102,
  IDS_TIP = 4103,
  IDS_EXPORT_FIELDS_CAPTION = 4104,  // dialog 4015
  IDS_EXPORT_FIELDS_TIP = 4105,
  IDS_IMPORT_FIELDS_CAPTION = 4106,  // dialog 4016
  IDS_ORVO_FIELDS = 4107,
  IDS_DATA_IN = 4108,
  IDS_SCAN_RECORDS = 4109,
  IDS_SOURCE_CHARSET = 4110,
  IDS_CHARSET_ANSI = 4111,
  IDS_CHARSET_DOS = 4112,
  IDS_CHARSET_MACINTOSH = 4113,
  IDS_IMPORT_TIP_ORDER = 4114,
  IDS_IMPORT_TIP_CATEGORY = 4115,
  IDS_IMPORT_TIP_UNMATCHED = 4116,
  IDS_RESET_BUTTON = 4117,
  IDS_IMPORT_CAPTION = 4118,  // dialog 4017
  IDS_IMPORTING_RECORD = 4119,
  IDS_NON_PRIVATE_CAPTION = 4120,  // dialog 4018
  IDS_NON_PRIVATE_TEXT = 4121,
  IDS_EXPORT_BUTTON = 4122,
  IDS_EXPORT_TO_FILE_CAPTION = 4123,  // dialog 4028
  IDS_EXPORT_AS = 4124,
  IDS_RANGE = 4125,
  IDS_RANGE_ALL = 4126,
  IDS_RANGE_SELECTED = 4127,
  IDS_EXPORT_ACCEPT = 4128,
  IDS_PREV_RECORD = 4129,
  IDS_NEXT_RECORD = 4130,
};

// The library's resource module; made on first use.
TRANSFERMOD_CORE_EXPORT platform::ResourceModule& TransferResources();

// A text by id: transfermod's own (its language library first), else the shared desktop
// library's (the field labels and "Unfiled" are its), else any other module of the
// program; a null string when none has it.
TRANSFERMOD_CORE_EXPORT QString TransferString(uint32_t id);

// The library entry, once per caller that uses the library: the first call loads the
// language library "transferlang" into the module. Calls are counted; the module is
// returned every time.
TRANSFERMOD_CORE_EXPORT platform::ResourceModule* InitImpExp5DLL();
// The matching exit: the last one frees the language library.
TRANSFERMOD_CORE_EXPORT void TermImpExp5DLL();

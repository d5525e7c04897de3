#pragma once
// The calendar module's texts: its English string table (the resource module "calbook"),
// with its language library libcalbooklang.so looked up first once the module is
// attached. Ids the module shares with its neighbours keep their numbers; the texts the
// module adds for itself (menu items, and messages of its own) are 7000-7099.
#include <QString>
#include <QStringList>
#include <cstdint>

namespace platform {
class ResourceModule;
}

namespace calbook {

enum StringId : uint32_t {
  IDS_REVERT_QUESTION = 300,
  IDS_IMPORT_TITLE = 354,
  IDS_READING_FILE = 360,
  IDS_NOT_AN_ARCHIVE = 366,
  IDS_IMPORT_RESULT = 388,
  IDS_SHORT_NAME = 6501,
  IDS_MODULE_NAME = 6502,
  IDS_TAB_DAY = 6504,
  IDS_TAB_WEEK = 6505,
  IDS_TAB_MONTH = 6506,
  IDS_WEEK_WORD = 6518,
  IDS_DELETE_CAPTION = 6530,
  IDS_DELETE_QUESTION = 6531,
  IDS_DELETE_ARCHIVE_CHECK = 6532,
  IDS_ASK_DELETE_NOTE = 6545,
  IDS_ASK_ATTACH_NOTE = 6546,
  IDS_ASK_APPLY_CHANGES = 6547,
  IDS_ASK_CHANGE_ALARM = 6549,
  IDS_ASK_CHANGE_NOTE = 6551,
  IDS_NO_MEMORY_FOR_EVENT = 6552,
  IDS_FILENAME_INVALID = 6558,
  IDS_ARCHIVE_EXTENSION = 6638,
  IDS_ARCHIVE_FILTER = 6640,
  IDS_OPEN_ARCHIVE_TITLE = 6641,
  IDS_SELECT_EVENT_FIRST = 6642,
  IDS_TIME_NONE = 6645,
  IDS_WEEK_NUMBER = 6718,
  IDS_UNNAMED = 6724,
  IDS_PURGE_ONE_WEEK = 6728,
  IDS_PURGE_TWO_WEEKS = 6729,
  IDS_PURGE_THREE_WEEKS = 6730,
  IDS_PURGE_ONE_MONTH = 6731,
  // Menu 5150 (merged into the main window's menus).
  IDS_MENU_IMPORT = 7000,
  IDS_MENU_EXPORT = 7001,
  IDS_MENU_NEW_EVENT = 7002,
  IDS_MENU_EDIT_EVENT = 7003,
  IDS_MENU_DELETE_EVENT = 7004,
  IDS_MENU_PURGE_EVENTS = 7005,
  // Menu 6500, "Event Properties".
  IDS_POPUP_DELETE = 7010,
  IDS_POPUP_NOTE = 7011,
  IDS_POPUP_ALARM = 7012,
  IDS_POPUP_EDIT = 7013,
  // Menu 6678, the in-place editor's "EditPopup".
  IDS_EDITOR_UNDO = 7020,
  IDS_EDITOR_CUT = 7021,
  IDS_EDITOR_COPY = 7022,
  IDS_EDITOR_PASTE = 7023,
  IDS_EDITOR_DELETE = 7024,
  IDS_EDITOR_SELECT_ALL = 7025,
  IDS_EDITOR_EDIT = 7026,
  // The Day pane (template 5300) and its to-do list's menus 6750 "Priority" and 6751
  // "DateMenu".
  IDS_DAYPANE_TODAY = 7060,
  IDS_DAYPANE_EDIT = 7061,
  IDS_DAYPANE_NEW = 7062,
  IDS_DAYPANE_LOOKUP = 7063,
  IDS_PRIORITY_1 = 7064,
  IDS_PRIORITY_2 = 7065,
  IDS_PRIORITY_3 = 7066,
  IDS_PRIORITY_4 = 7067,
  IDS_PRIORITY_5 = 7068,
  IDS_DUE_TODAY = 7069,
  IDS_DUE_TOMORROW = 7070,
  IDS_DUE_WEEK_LATER = 7071,
  IDS_DUE_NO_DATE = 7072,
  IDS_DUE_CHOOSE = 7073,
  // Messages of the module's own.
  IDS_TABLE_FULL_EVENT = 7040,
  IDS_CANNOT_IMPORT_FORMAT = 7041,
  IDS_OPEN_FAILED = 7042,
  IDS_EXPORT_FAILED = 7043,
};

// The module's resources (its table, and its language library once attached).
platform::ResourceModule& Resources();
// The text of an id: the module's language library, its own table, then the program's
// other modules (for the import and export module's 4010 and 4011, say).
QString Text(uint32_t id);
// The text with %1 .. %9 filled in.
QString Text(uint32_t id, const QStringList& args);

}  // namespace calbook

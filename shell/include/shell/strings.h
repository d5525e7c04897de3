#pragma once
// The desktop program's texts: its English string table under the Parts' ids (and its
// own block 21000-21199 for texts the Parts give no id), with the language library
// "shelllang" looked up first when one is installed.
#include <QString>
#include <QStringList>
#include <cstdint>

#include "shell/shell_export.h"

namespace platform {
class ResourceModule;
}

namespace shell {

enum ShellStringId : uint32_t {
  IDS_CLOCK_REFUSED = 2,
  IDS_CLOCK_INVALID = 3,
  IDS_APP_START_FAILED = 7,
  IDS_TOOLBAR_USER = 20004,
  IDS_UNNAMED_MODULE = 20065,
  IDS_MODULE_LOAD_FAILED = 20066,
  IDS_MODULE_INIT_FAILED = 20067,
  IDS_MODULE_NOT_FOUND = 20068,
  IDS_OPEN_CURRENT = 20084,
  IDS_ARCHIVE_TITLE = 20085,
  IDS_CLOSE_ARCHIVE_MODULES = 20086,
  IDS_CLOSE_ARCHIVE_USERS = 20087,
  IDS_PASSWORD_WRONG = 20107,
  IDS_INVALID_CONFIGURATION = 20117,
  IDS_OPEN_FAILED = 20118,
  IDS_SAVE_FAILED = 20119,
  IDS_HIDE_PRIVATE = 20121,
  IDS_CLOSE_DURING_SYNC = 20122,
  IDS_SWITCH_DURING_SYNC = 20123,
  IDS_SYNC_WHILE_EDITING = 20124,
  IDS_START_DURING_SYNC = 20125,
  IDS_USERS_DURING_SYNC = 20127,
  IDS_SYNC_WHILE_ARCHIVE = 20128,
  IDS_APP_CAPTION = 20129,
  IDS_NO_QUICK_TOUR = 20137,
  IDS_SAVE_FAILED_EXIT = 20138,
  IDS_EDIT_USERS = 20139,
  IDS_PROFILE_SUFFIX = 20160,
  IDS_SELECTS = 20164,
  IDS_SYNC_WHILE_TRANSFER = 20165,
  IDS_ARCHIVE_PANE = 20166,
  IDS_NO_BROWSER = 20168,
  IDS_BROWSER_FAILED = 20169,
  IDS_PAGE_PANE = 32927,
  IDS_PROGRAM_TITLE = 57344,
  IDS_READY = 57345,
  IDS_ENTER_PASSWORD = 61205,
  IDS_NO_ACCESS = 61207,
  IDS_LOADING = 61208,
  IDS_SAVING = 61209,

  // Texts of the program's own (21000-21199).
  IDS_REGISTRY_TOO_OLD = 21000,
  IDS_CANNOT_START = 21001,
  IDS_USERS_DAMAGED = 21002,
  IDS_USERS_KEPT_AS = 21003,
  IDS_USERS_RELOAD_FAILED = 21004,
  IDS_UNNAMED_ENTRY = 21005,
  IDS_PASSWORD_CAPTION = 21006,
  IDS_PASSWORD_USER = 21007,
  IDS_PASSWORD_LABEL = 21008,
  IDS_CLOSE_ARCHIVE_CAPTION = 21009,
  IDS_SAVE_AND_CLOSE = 21010,
  IDS_BUTTON_OK = 21011,
  IDS_BUTTON_CANCEL = 21012,
  IDS_BUTTON_HELP = 21013,
  IDS_LAUNCHER_TITLE = 21014,
  IDS_TOOLBAR_TITLE = 21015,
  IDS_SWITCH_SAVE_FAILED = 21016,
  IDS_USERS_SAVE_FAILED = 21017,
  IDS_ABOUT_CAPTION = 21018,
  IDS_ABOUT_VERSION = 21019,

  // Menus (21100-21199).
  IDS_MENU_FILE = 21100,
  IDS_MENU_EDIT,
  IDS_MENU_VIEW,
  IDS_MENU_TOOLS,
  IDS_MENU_VEXLINK,
  IDS_MENU_HELP,
  IDS_ITEM_OPEN_ARCHIVE,
  IDS_ITEM_SAVE_ALL,
  IDS_ITEM_REVERT,
  IDS_ITEM_PAGE_SETUP,
  IDS_ITEM_PRINT,
  IDS_ITEM_EXIT,
  IDS_ITEM_UNDO,
  IDS_ITEM_CUT,
  IDS_ITEM_COPY,
  IDS_ITEM_PASTE,
  IDS_ITEM_DELETE,
  IDS_ITEM_SELECT_ALL,
  IDS_ITEM_FIND,
  IDS_ITEM_SHOW_PRIVATE,
  IDS_ITEM_HIDE_PRIVATE,
  IDS_ITEM_CATEGORIES,
  IDS_ITEM_USERS,
  IDS_ITEM_OPTIONS,
  IDS_ITEM_CUSTOM,
  IDS_ITEM_FILE_LINK,
  IDS_ITEM_VIEW_LOG,
  IDS_ITEM_SETUP,
  IDS_ITEM_HELP,
  IDS_ITEM_QUICK_TOUR,
  IDS_ITEM_ABOUT,
};

// The program's resource module (made on first use).
SHELL_EXPORT platform::ResourceModule& ShellResources();
// A text of the table (the language library first); a null string when unknown.
SHELL_EXPORT QString ShellString(uint32_t id);
// The text with %1 .. %9 filled in.
SHELL_EXPORT QString ShellFormat(uint32_t id, const QStringList& args);

// Loads the language library through the common library (start-up step 2) and keeps the
// language code it reports; FreeShellLanguage lets it go again (false when it stayed).
SHELL_EXPORT void LoadShellLanguage();
SHELL_EXPORT bool FreeShellLanguage();
// The language code reported when the language library was loaded (16 asks for shorter
// captions); 0 before.
SHELL_EXPORT int ShellLanguageCode();

}  // namespace shell

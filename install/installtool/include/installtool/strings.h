#pragma once
// The Install Tool's texts: its string table by id (English), looked up through the
// program's resource module, in which the language library "installtoollang" is looked
// up first when one is installed.
#include <QString>
#include <QStringList>
#include <cstdint>

#include "installtool/installtool_ui_export.h"

namespace platform {
class ResourceModule;
}

namespace installtool {

enum StringId : uint32_t {
  IDS_ABOUTBOX = 101,  // the context menu's "&About..."
  IDS_APP_TITLE = 57344,
  IDS_NO_USERS_FILE = 59142,
  IDS_REMOVE_QUESTION = 61233,
  IDS_DONE_CAPTION = 61241,
  IDS_DONE_QUESTION = 61242,
  IDS_COLUMN_NAME = 61243,
  IDS_COLUMN_SIZE = 61244,
  IDS_DEFAULT_FILTER = 61245,
  IDS_ERROR_CAPTION = 61247,
  IDS_WINDOW_TITLE = 61253,
  IDS_UNKNOWN_ERROR = 61255,
  IDS_FILE_MISSING = 61256,
  IDS_ALREADY_QUEUED = 61257,
  IDS_ADDON_FOLDER = 61258,
  IDS_ALL_TYPES_FILTER = 61259,
  IDS_PICKER_OPEN = 61262,
  IDS_TIPS = 61263,
  IDS_UNSUPPORTED_TYPE = 61265,
  IDS_TOO_MANY_FILES = 61266,  // the file dialog has no name buffer: never shown
  IDS_PROFILE_SUFFIX = 61267,
  IDS_NO_USER_FOLDER = 61268,
  IDS_NO_USER_INFO = 61269,
  IDS_INVALID_FILE_NAME = 61270,
  IDS_USER_INFO_UNREADABLE = 61271,
  IDS_CANNOT_COPY = 61272,
  IDS_INVALID_USER = 61273,
  IDS_REGISTRY = 61274,
  IDS_REMOVE_NOTHING = 61275,
  // Dialog texts, 62000-62049.
  IDS_ABOUT_CAPTION = 62000,
  IDS_ABOUT_NAME = 62001,
  IDS_ABOUT_RIGHTS = 62002,
  IDS_OK = 62003,
  IDS_CANCEL = 62004,
  IDS_PICKER_CAPTION = 62005,
  IDS_PICKER_USER_LABEL = 62006,
  IDS_PICKER_PROMPT = 62007,
  IDS_MAIN_USER_LABEL = 62008,
  IDS_MAIN_LIST_CAPTION = 62009,
  IDS_ADD = 62010,
  IDS_REMOVE = 62011,
  IDS_DONE = 62012,
  IDS_TIPS_GROUP = 62013,
  IDS_WEB_LINE = 62014,
};

// The program's resource module (made on first use).
INSTALLTOOL_UI_EXPORT platform::ResourceModule& resources();
// A text of the table; %1 .. %9 filled in order.
INSTALLTOOL_UI_EXPORT QString text(uint32_t id);
INSTALLTOOL_UI_EXPORT QString format(uint32_t id, const QStringList& arguments);

}  // namespace installtool

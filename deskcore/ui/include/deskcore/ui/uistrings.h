#pragma once
// Ids of the texts of the shared library's controls and dialogs. They are the user
// interface's own string table, with deskcore's language library (libdeskcorelang.so)
// looked up first, as for the core's texts (deskcore/strings.h): one language library
// serves both halves, so the ids of both share one numbering.
#include <QString>
#include <cstdint>

namespace deskcore::ui {

enum StringId : uint32_t {
  IDS_ADDRESS = 201,
  IDS_TEXT_NOT_FOUND = 280,
  IDS_NO_MORE_OCCURRENCES = 282,
  IDS_INVALID_DATE = 283,
  IDS_PASTE_TRUNCATE = 317,
  IDS_TIP_CUT = 339,
  IDS_TIP_COPY = 340,
  IDS_TIP_PASTE = 341,
  IDS_TIP_UNDO = 342,
  IDS_TODO = 435,
  IDS_HELP_BUTTON = 436,
  IDS_OK_BUTTON = 437,
  // The texts of the library's dialog templates (29000-29099).
  IDS_CANCEL_BUTTON = 29000,
  IDS_DAYPICKER_CAPTION = 29001,
  IDS_TODAY_BUTTON = 29002,
  IDS_DIRDLG_CAPTION = 29003,
  IDS_FIND_CAPTION = 29004,
  IDS_FIND_WHAT = 29005,
  IDS_FIND_WHOLE_WORD = 29006,
  IDS_FIND_MATCH_CASE = 29007,
  IDS_FIND_DIRECTION = 29008,
  IDS_FIND_UP = 29009,
  IDS_FIND_DOWN = 29010,
  IDS_FIND_NEXT = 29011,
  IDS_NOTE_EDITOR = 29012,
  IDS_NO_HELP = 29013,
};

// The text of an id: deskcore's language library first, then this table, then the
// program's other modules.
QString LoadUiString(uint32_t id);

}  // namespace deskcore::ui

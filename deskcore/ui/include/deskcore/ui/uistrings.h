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
};

// The text of an id: deskcore's language library first, then this table, then the
// program's other modules.
QString LoadUiString(uint32_t id);

}  // namespace deskcore::ui

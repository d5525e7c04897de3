#pragma once
// Texts of the shared library's user-interface pieces, by the ids of its string table.
// The table is one resource module of the program (platform/resources.h), so that a
// language library can replace the texts.
#include <QString>
#include <cstdint>

namespace platform {
class ResourceModule;
}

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

// The module holding the table (made on first use).
platform::ResourceModule& uiResources();
// The text of an id: deskcore's language library first, then the library's tables,
// then the program's other modules.
QString LoadUiString(uint32_t id);

}  // namespace deskcore::ui

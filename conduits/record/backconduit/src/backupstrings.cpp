/*
 * Supplies the backup conduit's message texts as one shared resource module, built on first use
 * from its own lines combined with the record conduits' log texts.
 */
#include "backupstrings.h"

#include <vector>

#include "conduitmonitor/loglines.h"
#include "platform/resources.h"

namespace backconduit {

// The module is given a pointer into the table, so the table is static too; declared first, it is
// also destroyed last. Numbered placeholders take arguments by position, while the plain %s ones
// take them in order.
platform::ResourceModule& backupResources() {
  // clang-format off
  static const std::vector<platform::StringEntry> table = conduitmonitor::withLogStrings({
      {text::kUnableToSave, "   -- Unable to save database %1s to file %2s."},
      {text::kOtherName, "   -- Possible database overwrite problem. Backing up database %1s to file %2s. The file contained database %3s data. "},
      {text::kOtherCreator, "   -- Possible database overwrite problem. Backing up database with Creator ID 0x%1s to file %2s. The file contained database with Creator ID 0x%3s data. "},
      {text::kBackingUp, "   -- Backing up db %s to file %s"},
      {text::kMovedToArchive, "   -- The database for %s was deleted on the handheld. Moving the backup to the Archive folder."},
  });
  // clang-format on
  static platform::ResourceModule module(QStringLiteral("backconduit"), table.data(), table.size());
  return module;
}

}  // namespace backconduit

// The English log texts of the record conduits.
#include <algorithm>

#include "conduitmonitor/loglines.h"

namespace conduitmonitor {

// Made on first use, so that a conduit may build its table while its library is being
// loaded (before this file's statics would be).
const std::vector<platform::StringEntry>& logStrings() {
  // clang-format off
  static const std::vector<platform::StringEntry> kLogStrings = {
    {3311, "     Please check your connections and try again."},
    {3312, "     The memory in your handheld may be full.  To check the available memory, select Memory from the handheld's Application Launcher."},
    {3313, "     Your disk on your PC may be full.  Check the disk space and perform a Vexlink operation again."},
    {3314, "Desktop"},
    {3315, "   - Could not copy the following record to the handheld:"},
    {3316, "   - Could not purge the deleted records on the handheld."},
    {3317, "   - Could not delete the following record on the handheld:"},
    {3318, "   - Could not modify the following record on the handheld:"},
    {3319, "   - Could not copy the following record to the Desktop:"},
    {3322, "   - Could not read the next handheld record."},
    {3323, "   - Only 15 categories are allowed.  All records in category"},
    {3324, "     were changed to 'Unfiled'."},
    {3345, "   - Records may not be sorted correctly on the Desktop."},
    {3346, "   - Some or all of your deleted records were not archived."},
    {3347, "   - Could not save the Desktop file."},
    {3349, "Install"},
    {3350, "System"},
    {3351, "   - Installed file: "},
    {3352, "   - Invalid handheld file deleted: "},
    {3353, "Restore"},
    {3354, "   - Install failed: "},
    {3355, "   - Already exists: "},
    {3368, "     The memory in your handheld may be full. To check the available memory, select Menu/Info from the handheld's Application Launcher."},
    {3369, "sync configured to Do Nothing"},
    {3372, "   - Could not move the records in category '%1s' to 'Unfiled'."},
    {3373, "   - %1s category '%2s' has been deleted."},
    {3374, "   - The following record was modified on both the Orvo Desktop and the handheld:\n%1s\n       Both versions of this record were copied to the Orvo Desktop and the handheld. Delete the unwanted record and perform a Vexlink operation again."},
    {3375, "   - The following record was modified on both the Orvo Desktop and the handheld:\n%1s\n       Both versions of this record were copied to the Orvo Desktop and the handheld. The record marked to be archived was not archived.  Delete the unwanted record and perform a Vexlink operation again."},
    {3376, "   - The following record was modified on one platform and deleted on the other:\n%1s\n       The modified version will appear on both platforms."},
    {3378, "   - Some handheld records were not copied to your PC. Your computer may be full or you may have reached the maximum allowed records on the desktop. To correct this situation, delete some records and perform a Vexlink operation again."},
    {3379, "   - Some PC records were not copied to the handheld. Your handheld may be full. To correct this situation, delete some records and perform a Vexlink operation again."},
    {3382, "Expense"},
    {3385, "   - A custom currency was modified on the Orvo Desktop and the handheld.  The handheld"},
    {3386, "     label '%s' was overwritten by the Desktop label '%s'"},
    {3387, "   - The Orvo Desktop does not support Expense items before 1970. The following Expense item was moved to 1970:\n%1s"},
    {3390, "   - Some Orvo organizer records were not copied to the Desktop. Attempting to restore from the organizer."},
    {3391, "   - Some Desktop records were not copied to the Orvo organizer. Attempting to restore from the desktop."},
    {3400, "   - The last Vexlink operation did not finish: every record is compared again."},
    {3401, "   - The last Vexlink operation did not finish copying the records: the copy is made again."},
    {3402, "   - The custom currency '%1s' has no place in the handheld's expense settings: it was not copied to the handheld."},
  };
  // clang-format on
  return kLogStrings;
}

// Builds a conduit's full string table: its own entries first, in the order given, then the shared
// log texts whose ids it has not used. An own entry therefore replaces the shared text with the
// same id. With own entries 3382 and 5000, for example, the result starts with those two and
// continues with the shared texts except 3382. An empty list gives a plain copy of the shared
// table.
std::vector<platform::StringEntry> withLogStrings(std::initializer_list<platform::StringEntry> own) {
  // The own entries go in before the loop because the look-up below searches this vector; added
  // afterwards, they would stand beside the shared entries of the same id instead of replacing
  // them. Ids repeated within the own list are not filtered here, so both entries stay.
  std::vector<platform::StringEntry> table(own.begin(), own.end());
  for (const auto& e : logStrings()) {
    // Only the id decides, never the text. The search covers the whole table built so far,
    // including shared entries already added, so an id repeated in the shared list would also go
    // in just once. It is a linear search for each shared entry, which suits a list of a few dozen
    // texts.
    const bool taken = std::any_of(table.begin(), table.end(), [&](const auto& o) { return o.id == e.id; });
    // Growing the vector here may move its elements, which does no harm: the loop walks the shared
    // list, and the look-up takes fresh iterators on each turn.
    if (!taken) table.push_back(e);
  }
  // The caller gets a vector of its own; changing it leaves the shared static table as it was for
  // other callers.
  return table;
}

}  // namespace conduitmonitor

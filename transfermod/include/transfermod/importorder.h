#pragma once
// The order in which a user matched fields to source columns, kept per user and
// application ("<user id>_ImportOrder" in the application's settings section) and
// handed to file links as text: one "position,excluded" pair per field, in field order,
// joined by "|".
#include <QString>
#include "transfermod/transfermod_core_export.h"

#include "transfermod/importengine.h"

namespace transfermod {

// The order text of the engine's fields.
TRANSFERMOD_CORE_EXPORT QString FormatFieldOrder(const CGetImportFields& fields);

// Applies an order text to the first fields (a text with fewer pairs leaves the others
// alone). The whole text is refused (false, nothing changed) unless every pair reads
// "<position>,<excluded>" with a position from 0 to the larger of the field count and the
// widest loaded record's column count less one and an excluded flag of 0 or 1, no two
// fields share a position, and there are at most as many pairs as fields. An empty text
// changes nothing and gives true.
TRANSFERMOD_CORE_EXPORT bool ApplyFieldOrder(CGetImportFields& fields, const QString& order);

// The settings section of an application ("Address Book", "Memo List", "Expense").
TRANSFERMOD_CORE_EXPORT QString ImportOrderSection(AppID app);
// The value name of a user ("12345_ImportOrder").
TRANSFERMOD_CORE_EXPORT QString ImportOrderValueName(int userId);

// Reads and writes the stored order of the current user (DeskGetCurrentUserId); a user id
// of 0 reads nothing and writes nothing. Reading applies the stored order when it passes
// ApplyFieldOrder's checks.
TRANSFERMOD_CORE_EXPORT void LoadStoredFieldOrder(CGetImportFields& fields);
TRANSFERMOD_CORE_EXPORT void SaveStoredFieldOrder(const CGetImportFields& fields);

}  // namespace transfermod

#pragma once
// What the test link conduit's parts share: its texts, the memo table's categories as
// links need them, and the names of its files.
#include <QString>
#include <QStringList>
#include <cstdint>

#include "platform/resources.h"

namespace rectables {
class CMemoTable;
}

namespace linkconduit {

// Texts of the sync log (with the record conduits' own log texts in the same table).
enum : uint32_t {
  kTextImported = 100,         // %1 records, %2 the file, %3 the category
  kTextNotImported = 101,      // %1 the file, %2 the category, %3 why
  kTextNoCategory = 102,       // %1 the category
  kTextOrderIgnored = 103,     // %1 the category
  kTextLinksUnreadable = 104,  // %1 why
  kTextNotSaved = 105,         // %1 why
};

const platform::ResourceModule& resources();
QString text(uint32_t id, const QStringList& args = {});

// The import's fields leave the category out: a link's records go into its category.
inline constexpr int kLinkCategoryField = 0;

// The slot of the category in the table, made when there is none; -1 when all slots are
// taken.
int ensureCategory(rectables::CMemoTable& table, const QString& name);

bool isCommaSeparated(const QString& path);

// A record log name that no link of the list and no file in the folder has yet.
QString freeLogName(const QString& folder);

}  // namespace linkconduit

#pragma once
// The entry points the File Link wizard calls, behind the conduit's exports.
#include <cstdint>

class CSubInfo;

namespace linkconduit {

// The filter and the memo table's categories into the buffer; 1 when the table cannot be
// read.
int32_t configureSubscription(char* buffer);
// Categories made, renamed and removed as the links say, removed links forgotten.
int32_t updateTables(char* buffer);
// The field order of the link's file, chosen in the import fields dialog.
int32_t importData(CSubInfo* link);

}  // namespace linkconduit

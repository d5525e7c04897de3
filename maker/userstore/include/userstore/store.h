#pragma once
// The settings store behind a userstore id, for C++ callers that change several values
// of a user's sync.ini at once: SettingsStore::edit writes them in one batch, so the file
// holds all of them or none (the mail conduit's save of its seven values).
#include <cstdint>

#include "userstore/userstore_export.h"

namespace platform {
class SettingsStore;
}

namespace userstore {

// The store named by an id as the UserStore* calls take it (kUserStoreLastOpened
// included); null when the id names no store. The store lives as long as the library.
USERSTORE_EXPORT platform::SettingsStore* storeFor(uint32_t id);

}  // namespace userstore

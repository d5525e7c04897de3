#pragma once
// Where the engine keeps a loaded source: every record's bytes in one block, and where
// each field ends.
#include <QtGlobal>
#include <vector>

#include "platform/largememory.h"

namespace transfermod {

struct ImportStore {
  // A large file's store runs to tens of megabytes.
  template <typename T>
  using Large = std::vector<T, platform::LargeAllocator<T>>;
  Large<char> bytes;
  Large<qsizetype> ends;  // the end of every field of every record, in order
};

}  // namespace transfermod

#pragma once
// The English string table, shared with the language library.
#include <cstddef>

#include "platform/resources.h"

namespace installtool {

extern const platform::StringEntry kStringTable[];
extern const std::size_t kStringTableSize;

}  // namespace installtool

#pragma once
// The manager's English string table, compiled into the engine and into the language
// library vexlinklang.
#include <cstddef>

#include "platform/resources.h"

namespace vexlink {

extern const platform::StringEntry kStringTable[];
extern const std::size_t kStringTableSize;

}  // namespace vexlink

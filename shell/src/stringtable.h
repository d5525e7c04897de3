#pragma once
// The desktop program's English texts, shared by the program and its language library.
#include <cstddef>

#include "platform/resources.h"

namespace shell {

extern const platform::StringEntry kStringTable[];
extern const std::size_t kStringTableSize;

}  // namespace shell

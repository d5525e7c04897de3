#pragma once
// Command ids the frame's files share: one command per component (module or application
// entry), by its index, from a menu, an accelerator, a launcher button or a posted message.
#include <cstdint>

#include "platform/commands.h"

namespace shell {

inline constexpr uint32_t kFirstComponent = platform::AFX_IDW_PANE_FIRST;
inline constexpr uint32_t kLastComponent = platform::AFX_IDW_PANE_FIRST + 0xFF;

}  // namespace shell

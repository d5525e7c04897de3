#pragma once
// Message numbers shared by the IPC tests and their peer program.
#include "platform/messages.h"

namespace ipcpeer {
inline constexpr uint32_t kPresence = 0xBEC5;              // answers 0xBEC5 to wParam 0
inline constexpr uint32_t kEcho = platform::WM_APP + 1;    // answers wParam + lParam
inline constexpr uint32_t kRecord = platform::WM_APP + 2;  // prints "posted <w> <l>"
inline constexpr uint32_t kSlow = platform::WM_APP + 3;    // sleeps wParam ms, answers 7
inline constexpr uint32_t kQuit = platform::WM_APP + 4;    // ends the program
inline constexpr uint32_t kNotAccepted = platform::WM_APP + 9;
}  // namespace ipcpeer

#pragma once
// Message numbers of the shared controls (to their parents) and of the desktop main
// window that the controls and dialogs talk to. Fixed numbers, kept as they are.
#include <cstdint>

namespace deskcore::ui {

// Date picker: double click (wParam 0, lParam 0) and selection (wParam year, lParam
// month << 16 | day), both posted.
inline constexpr uint32_t WM_DATEPICKER_DBLCLK = 0x1D68;
inline constexpr uint32_t WM_DATEPICKER_SELECT = 0x1D69;
// Sent to the date picker while an event is dragged over it; lParam a screen point
// (x low word, y high word).
inline constexpr uint32_t WM_DATEPICKER_DRAGOVER = 0x1D70;
inline constexpr uint32_t WM_DATEPICKER_DRAGEND = 0x1D71;
inline constexpr uint32_t WM_DATEPICKER_DROP = 0x1D72;

// Activity picker, posted: the new current activity counted from 0; a double click with
// the indicated activity counted from 1.
inline constexpr uint32_t WM_ACTIVITY_SWITCH = 0x1D80;
inline constexpr uint32_t WM_ACTIVITY_DBLCLK = 0x1D81;

// Custom check box focus changes, sent with wParam = its id.
inline constexpr uint32_t WM_CUSTOMCHECK_SETFOCUS = 0xBAE;
inline constexpr uint32_t WM_CUSTOMCHECK_KILLFOCUS = 0xBAF;

// Date edit, sent: the date read on leaving the field (lParam: time value at 00:00, -1
// no valid date, 0 unreadable); key down and up offered to the parent (wParam the key;
// an answer equal to the message number claims the key).
inline constexpr uint32_t WM_EDITDATE_CHANGED = 0x4A6;
inline constexpr uint32_t WM_EDITDATE_KEYDOWN = 0xA0E;
inline constexpr uint32_t WM_EDITDATE_KEYUP = 0xA0F;

// The messages to the desktop main window (WM_DESK_*) are in deskcore/deskmessages.h.

}  // namespace deskcore::ui

#pragma once
// The sync-action dialogs live in a library of their own, libsyncactiondlg.so, beside the
// conduit libraries: the dialogs need the widgets, which a conduit (Qt Core only) loads
// only when it is asked to show one. Its one export, shared by the loader and the library.
#include <cstdint>

namespace conduitui {

inline constexpr char kDialogLibrary[] = "libsyncactiondlg.so";
inline constexpr char kDialogExport[] = "ShowSyncActionDialog";

}  // namespace conduitui

extern "C" {
// Runs dialog `dialog` (conduitui::ActionDialog as a number) modally for the conduit
// named `conduitName` (UTF-8), opened on *radio and *makeDefault; on OK writes the
// chosen radio (-1: none) and the box's state back and returns 1, on Cancel returns 0.
typedef int32_t (*ShowSyncActionDialogFn)(int32_t dialog, const char* conduitName, int32_t* radio,
                                          int32_t* makeDefault);
}

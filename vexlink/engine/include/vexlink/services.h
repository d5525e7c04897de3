#pragma once
// Small services of the manager: the start mode with its autostart entry (the desktop's
// stand-in for a Startup-folder shortcut).
#include <QString>

#include "vexlink/vexlink_engine_export.h"

namespace vexlink {

// Activity: 0 always available (started with the desktop session), 1 started and closed
// by the desktop program, 2 started by hand.
VEXLINK_ENGINE_EXPORT int ReadStartMode();
VEXLINK_ENGINE_EXPORT void WriteStartMode(int mode);
// "$XDG_CONFIG_HOME/autostart/Vexlink Manager.desktop" (~/.config when unset).
VEXLINK_ENGINE_EXPORT QString StartupShortcutPath();
// Made only when Core\VexlinkPath names an existing program; false otherwise.
VEXLINK_ENGINE_EXPORT bool CreateStartupShortcut();
VEXLINK_ENGINE_EXPORT void RemoveStartupShortcut();
// Writes the new mode; mode 0 gets the shortcut, leaving mode 0 removes it.
VEXLINK_ENGINE_EXPORT void SetStartMode(int mode);

}  // namespace vexlink

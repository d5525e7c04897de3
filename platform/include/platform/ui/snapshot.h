#pragma once
// ORVO_SNAPSHOT=<file.png>: a program renders its main window into that file at the
// window's first paint and then ends as its user would end it, so demos and tests without
// a display get a picture of what the program shows.
//
// ORVO_SNAPSHOT_TIMING=1 as well: as soon as that first paint is done, before the picture
// is taken, the program prints "first paint after N us of processor time" on standard
// output (N: the process's user and system time so far), so that start-up can be timed to
// what its user sees, without the picture's encoding.
#include <QString>
#include <functional>

#include "platform/ui/platform_ui_export.h"

class QWidget;

namespace platform {

// The file ORVO_SNAPSHOT names, or empty when no picture is asked for.
PLATFORM_UI_EXPORT QString snapshotFile();

// When ORVO_SNAPSHOT names a file: once `window` has painted for the first time, renders
// it into that file and prints `savedLine` with %1 replaced by the file on standard
// output (or, when the file cannot be written, a line naming it and the reason on
// standard error), then calls `done` with whether the picture was saved. Returns false,
// and does nothing, when no picture is asked for.
PLATFORM_UI_EXPORT bool snapshotAtFirstPaint(QWidget* window, const QString& savedLine,
                                             std::function<void(bool saved)> done);

}  // namespace platform

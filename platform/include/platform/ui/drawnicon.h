#pragma once
// A program's icon drawn in code: the drawing works on a 32-unit square and is made at
// the sizes window systems ask for (16, 32 and 48 pixels), antialiased.
#include <QIcon>
#include <QPainter>

#include <functional>

#include "platform/ui/platform_ui_export.h"

namespace platform {

PLATFORM_UI_EXPORT QIcon drawnIcon(const std::function<void(QPainter&)>& draw);

}  // namespace platform

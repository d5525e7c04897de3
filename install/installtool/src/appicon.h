#pragma once
// The Install Tool's icon (resource 128): a handheld with an arrow into it, drawn at the
// sizes the window system asks for.
#include <QIcon>

namespace installtool {

QIcon appIcon();

}  // namespace installtool

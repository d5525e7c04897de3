#pragma once
// The settings program's icon (resource 129): a handheld beside a gear of settings.
#include <QIcon>

namespace condsettings {

QIcon appIcon();

}  // namespace condsettings

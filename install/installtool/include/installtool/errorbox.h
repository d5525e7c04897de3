#pragma once
// The Install Tool's error box: the text of an install queue refusal, under the caption
// "Install Tool Error".
#include <QString>

#include "installtool/installtool_ui_export.h"

class QWidget;

namespace installtool {

// The text for a refusal code, with the file's path and the user's name where it names
// them (-512 names only the file's last path part).
INSTALLTOOL_UI_EXPORT QString errorText(int code, const QString& path, const QString& user);
// Shows the box with `style` (MB_ buttons and icon) and gives the button pressed.
INSTALLTOOL_UI_EXPORT int InstallErrorBox(QWidget* owner, int code, unsigned style, const QString& path,
                                          const QString& user);

}  // namespace installtool

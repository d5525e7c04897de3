#pragma once
// The desktop's users and profiles as the Install Tool lists them: each entry's name,
// followed by " (Profile)" for a profile, sorted as a sorted combo box sorts (without
// case).
#include <QString>
#include <QStringList>

#include "installtool/installtool_ui_export.h"

class QComboBox;
class QWidget;

namespace installtool {

// Fills the combo from the install queue. With no users (or a refusal) shows the error
// box (for none: -500) with OK and an exclamation mark, owned by `owner`, and gives false.
INSTALLTOOL_UI_EXPORT bool fillUserCombo(QComboBox* combo, QWidget* owner);
// The name to hand to the install queue: the shown text without the profile suffix.
INSTALLTOOL_UI_EXPORT QString userName(const QString& shown);
// Selects the entry equal to `name` (whole text, case ignored), else the first entry.
INSTALLTOOL_UI_EXPORT void selectUser(QComboBox* combo, const QString& name);

}  // namespace installtool

#pragma once
// How the wizard's dialogs and pages lay out: texts that wrap, and a dialog's fields with
// the OK, Cancel and Help buttons in a column at their right.
#include <QLabel>
#include <QLayout>

#include "deskcore/ui/basedialog.h"

namespace filelinker::wizard {

QLabel* wrapped(const QString& text, QWidget* parent);
void placeBesideButtons(CBaseDialog* dialog, QLayout* fields);

}  // namespace filelinker::wizard

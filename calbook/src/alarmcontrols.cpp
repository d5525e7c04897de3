/*
 * Builds the alarm row's controls and keeps their visibility, unit list and values in step with
 * the check box. The form is the Qt parent and so owns the controls.
 */
#include "alarmcontrols.h"

#include <QCheckBox>

#include "calbookstrings.h"
#include "deskcore/ui/orvocombo.h"
#include "numericedit.h"
#include "platform/ui/dialog.h"

namespace calbook {

AlarmControls::AlarmControls(QWidget* form, uint32_t checkText, const QRect& checkRect,
                             const QRect& advanceRect, const QRect& unitRect)
    : check(new QCheckBox(Text(checkText), form)),
      advance(new CNumericEdit(form)),
      spin(new CUpDown(form)),
      unitBox(new COrvoComboBox(form)) {
  platform::setControlId(check, kCheckId);
  platform::setControlId(advance, kAdvanceId);
  platform::setControlId(spin, kSpinId);
  platform::setControlId(unitBox, kUnitId);
  check->setGeometry(checkRect);
  advance->setGeometry(advanceRect);
  // Two digits are enough for the spin range of 1 to 99.
  advance->setMaxLength(2);
  spin->SetBuddy(advance);
  spin->SetRange(1, 99);
  unitBox->setGeometry(unitRect);
}

void AlarmControls::Update(int& unit) {
  const bool on = check->isChecked();
  advance->setVisible(on);
  spin->setVisible(on);
  spin->SetRange(1, 99);
  if (on && unitBox->count() == 0)
    for (uint32_t id : {IDS_MINUTES_BEFORE, IDS_HOURS_BEFORE, IDS_DAYS_BEFORE}) unitBox->addItem(Text(id));
  unitBox->setVisible(on);
  // The corrected unit goes back to the caller through the reference, even while the row is
  // hidden.
  if (unit < 0 || unit > 2) unit = 0;
  if (unitBox->count() > 0) unitBox->setCurrentIndex(unit);
}

void AlarmControls::Show(int alarm, int value, int unit) {
  check->setChecked(alarm != 0);
  advance->setText(QString::number(value));
  // Until Update has run with the box checked there are no units to select, so a caller that needs
  // the unit shown calls Update first.
  if (unitBox->count() > 0) unitBox->setCurrentIndex(unit >= 0 && unit <= 2 ? unit : 0);
}

}  // namespace calbook

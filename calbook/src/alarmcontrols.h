#pragma once
// The alarm row that the Options page and Alarm Settings share: the check box 6022, the
// advance 6002 with its up-down 6005 (1..99) shown while the box is checked, and the
// unit box 6033 ("Minutes before", "Hours before", "Days before").
#include <QRect>

class COrvoComboBox;
class CNumericEdit;
class CUpDown;
class QCheckBox;
class QWidget;

namespace calbook {

struct AlarmControls {
  static constexpr int kCheckId = 6022;
  static constexpr int kAdvanceId = 6002;
  static constexpr int kSpinId = 6005;
  static constexpr int kUnitId = 6033;

  // Makes the controls on the form at their template places (in pixels).
  AlarmControls(QWidget* form, uint32_t checkText, const QRect& check, const QRect& advance,
                const QRect& unit);

  // The advance and its up-down show while the box is checked; then the unit box is
  // filled (when it is empty) and shown, its index kept within 0..2.
  void Update(int& unit);
  // The controls show the values.
  void Show(int alarm, int advance, int unit);

  QCheckBox* check;
  CNumericEdit* advance;
  CUpDown* spin;
  COrvoComboBox* unitBox;
};

}  // namespace calbook

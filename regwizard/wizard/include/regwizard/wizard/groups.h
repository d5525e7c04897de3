#pragma once
// Containers of controls: a plain group (BASICGROUP), a radio group whose value is its
// checked button's (GROUP) and a group of independent buttons whose value is theirs run
// together (MULTIGROUP). Controls inside are placed relative to the group.
#include <QByteArray>
#include <QFrame>

#include <regwizard/engine/wzwind.h>
#include <regwizard/enginecore/script.h>

#include "regwizard/wizard/regwizard_wizard_export.h"

namespace regwizard::wizard {

class REGWIZARD_WIZARD_EXPORT WzBasicGroup : public QFrame, public engine::WzWind {
 public:
  WzBasicGroup(QWidget* parent, const engine::StatementArguments& arguments);

  QByteArray value() const override { return {}; }
  void setValue(QByteArrayView) override {}
};

class REGWIZARD_WIZARD_EXPORT WzGroupWindow : public WzBasicGroup {
 public:
  WzGroupWindow(QWidget* parent, const engine::StatementArguments& arguments);

  // The checked button, or null.
  engine::WzWind* checkedButton() const;
  // The checked button's value, or empty.
  QByteArray value() const override;
  // Checks the first button whose text is the value (the caption, not a "^" value).
  void setValue(QByteArrayView value) override;
  // 1001 from a button being checked unchecks the one before and tells 1003; 1004 and
  // 1005 move the focus to the control that takes Tab before or after the group.
  void command(engine::WzWind& sender, int command, const engine::CommandArg& argument) override;
  // With flag 0x1 the first button is checked.
  void endGroup() override;

 protected:
  // Tab into the group lands on its checked button, or passes on.
  void focusInEvent(QFocusEvent* event) override;

 private:
  engine::WzWind* checked_ = nullptr;
};

class REGWIZARD_WIZARD_EXPORT WzMultiGroup : public WzBasicGroup {
 public:
  // Framed unless flag 0x2000.
  WzMultiGroup(QWidget* parent, const engine::StatementArguments& arguments);

  QByteArray value() const override;
  // Checks, in turn, each button whose value stands at the start of what is left.
  void setValue(QByteArrayView value) override;
};

// Moves the focus from a window to the control that takes Tab after it (forward) or
// before it, passing over the window's own children.
REGWIZARD_WIZARD_EXPORT void focusPastWindow(QWidget* window, bool forward);

}  // namespace regwizard::wizard

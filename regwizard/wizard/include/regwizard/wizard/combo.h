#pragma once
// A drop-down list filled from a string list (COMBO): editable with flag 0x1; its first
// entry is the placeholder that a required list must not keep (unless flag 0x2).
#include <QByteArray>
#include <QComboBox>

#include <regwizard/engine/wzwind.h>
#include <regwizard/enginecore/script.h>

#include "regwizard/wizard/regwizard_wizard_export.h"

namespace regwizard::engine {
class WzStringList;
}

namespace regwizard::wizard {

class REGWIZARD_WIZARD_EXPORT WzCombo : public QComboBox, public engine::WzControl {
 public:
  // The flags are the statement's and the default flags; the list may be missing (an
  // empty list). The rectangle's height is the room of the dropped-down list.
  WzCombo(QWidget* parent, const engine::StatementArguments& arguments, uint32_t defaultFlags,
          const engine::WzStringList* list);

  // Empties the list and takes the entries; the first is selected.
  void fill(const engine::WzStringList& list);
  const QByteArray& placeholder() const { return placeholder_; }

  // The selected entry, or the typed text of an editable list.
  QByteArray windowText() const override;
  // The window text whatever the flags: a list's first entry is a value like any other
  // (flag 0x2 only says it is no placeholder).
  QByteArray value() const override { return windowText(); }
  // Selects the first entry equal to the text without regard to case; otherwise an
  // editable list takes it as typed text.
  void setValue(QByteArrayView value) override;
  void setWindowText(QByteArrayView text) override { setValue(text); }
  // Selects entry n (clamped to the list).
  void setState(int n) override;
  int state() const override { return currentIndex(); }
  // Only a required list is checked: the placeholder or nothing is not a choice.
  bool validate(const engine::WizardContext& context) override;

 private:
  QByteArray placeholder_;
};

}  // namespace regwizard::wizard

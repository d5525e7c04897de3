#pragma once
// The wizard's language: its two-letter code, its index in "ENFRxxDEITxxXXXXES" (EN 0,
// FR 1, DE 3, IT 4, ES 8) and the offset (index × 200) added to the ids of the wizard's
// own dialogs.
#include <QByteArray>
#include <QByteArrayView>

#include "regwizard/wizard/regwizard_wizard_export.h"

namespace regwizard::wizard {

class REGWIZARD_WIZARD_EXPORT LanguageSetter {
 public:
  static constexpr char kCodes[] = "ENFRxxDEITxxXXXXES";
  static constexpr int kOffsetStep = 200;

  // A known code becomes current (true); another leaves the language as it was.
  bool set(QByteArrayView code);
  const QByteArray& code() const { return code_; }
  int index() const { return index_; }
  int offset() const { return index_ * kOffsetStep; }

  // The index of a code, or -1.
  static int indexOf(QByteArrayView code);
  // The code of a dialog id made of a base and a language's offset ("DE" for 2700 with
  // base 2100), or empty.
  static QByteArray codeOfDialog(int dialogId, int base);

 private:
  QByteArray code_ = "EN";
  int index_ = 0;
};

}  // namespace regwizard::wizard

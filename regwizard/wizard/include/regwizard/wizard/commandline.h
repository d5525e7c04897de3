#pragma once
// The wizard's command line: each parameter, a leading "/" or "-" removed and at most
// 255 characters looked at, is "language=<code>" (the two characters after "="),
// "FLAGS=<text>" ("R" marks a start by the reminder scheduler) or a field pair
// "TTTT=value" (the fifth character "="); other words are passed over.
#include <QByteArray>
#include <QStringList>

#include <regwizard/engine/fields.h>

#include "regwizard/wizard/regwizard_wizard_export.h"

namespace regwizard::wizard {

class REGWIZARD_WIZARD_EXPORT WzCommandLineInfo {
 public:
  static constexpr qsizetype kMaxParameter = 255;

  // The parameters without the program's name.
  void parse(const QStringList& parameters);
  void parseParameter(QByteArray parameter);

  const QByteArray& flags() const { return flags_; }
  const QByteArray& languageCode() const { return languageCode_; }
  const engine::FieldList& fields() const { return fields_; }

 private:
  QByteArray flags_;
  QByteArray languageCode_;
  engine::FieldList fields_;
};

}  // namespace regwizard::wizard

#pragma once
// The identifier of the registered unit (one maker per wizard window), configured by the
// header fields "snCR" (kind), "snPR" and "snSF" (prefix and suffix) and "snFL" (the
// settings path of kind "R"):
//   "A" the creation time and the seconds since, "C" the creation time and a random
//   number, "R" a value of the settings store, "M"/"m" given by the script's author.
#include <QByteArray>
#include <QByteArrayView>

#include <platform/localtime.h>

#include "regwizard/wizard/regwizard_wizard_export.h"

namespace regwizard::data {
class Clock;
}

namespace regwizard::wizard {

class REGWIZARD_WIZARD_EXPORT SerialMaker {
 public:
  static constexpr qsizetype kMaxAffix = 39;
  static constexpr qsizetype kMaxIdentifier = 49;
  static constexpr qsizetype kMaxPath = 127;
  static constexpr qsizetype kMaxSettingValue = 255;

  // The creation time is the clock's now.
  explicit SerialMaker(data::Clock& clock);

  // "A", "C", "M", "R" and "m"; any other letter is "A".
  void setKind(char letter);
  char kind() const { return kind_; }
  void setAffixes(QByteArrayView prefix, QByteArrayView suffix);
  // Keys separated by "\", the last part the value's name.
  void setSettingsPath(QByteArrayView path);
  // Takes a given identifier (cut to 49).
  void adopt(QByteArrayView identifier);
  // Makes the identifier when there is none yet.
  QByteArray identifier();
  bool made() const { return made_; }
  // True when no kind is set or an identifier was made; a kind "M"/"m" maker that made
  // nothing shows the developer's box.
  bool mayGoOn() const;

  // The time the identifiers count from: 1998-01-01 00:00 local time.
  static platform::TimeValue referenceTime();

 private:
  void make();

  data::Clock& clock_;
  platform::TimeValue start_;
  char kind_ = 0;
  bool made_ = false;
  QByteArray prefix_;
  QByteArray suffix_;
  QByteArray identifier_;
  QByteArray path_;
};

}  // namespace regwizard::wizard

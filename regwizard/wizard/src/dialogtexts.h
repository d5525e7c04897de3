#pragma once
// The texts of the wizard's own dialogs (cancel and status), one table per language.
#include <QByteArrayView>

namespace regwizard::wizard {

struct CancelTexts {
  const char* title;
  const char* question;
  const char* registerNow;
  const char* remind;
  const char* exit;
};

struct StatusTexts {
  const char* title;
};

// The texts of a language code; English for a code without its own.
const CancelTexts& cancelTexts(QByteArrayView languageCode);
const StatusTexts& statusTexts(QByteArrayView languageCode);

}  // namespace regwizard::wizard

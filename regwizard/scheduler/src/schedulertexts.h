#pragma once
// The reminder dialog's texts, one table per language.
#include <QByteArrayView>

namespace regwizard::scheduler {

struct ReminderTexts {
  const char* code;
  int templateId;
  const char* title;
  const char* registerNow;
  const char* remind;
  const char* never;
  const char* message;
  const char* prompt;
  const char* extraText;  // control 1004: how the wizard is told the language
};

// The texts of a language code; English for a code without its own.
const ReminderTexts& reminderTexts(QByteArrayView languageCode);

}  // namespace regwizard::scheduler

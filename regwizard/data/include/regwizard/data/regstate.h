#pragma once
// Where the wizard keeps its state in the settings store (the registry's
// HKEY_CURRENT_USER\Software\QuillonTech\Enrolmaster), and the registration state of a
// product: a letter and the local time, "L 2403151230".
#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <optional>

#include <platform/localtime.h>

#include "regwizard/data/regwizard_data_export.h"

namespace regwizard::data {

class Clock;

namespace places {
inline constexpr char kRegStatusKey[] = "Software\\QuillonTech\\Enrolmaster\\RegStatus";
inline constexpr char kRemindersKey[] = "Software\\QuillonTech\\Enrolmaster\\RegReminders";
inline constexpr char kSchedules[] = "Schedules";  // binary: the reminder records
inline constexpr char kTestVals[] = "TestVals";    // "minutes passes interval"
}  // namespace places

// The letters of the registration state.
namespace stateLetter {
inline constexpr char kModem = 'M';
inline constexpr char kEmail = 'E';
inline constexpr char kPrinted = 'B';
inline constexpr char kInternet = 'T';
inline constexpr char kFailed = 'F';
inline constexpr char kDeclined = 'P';
inline constexpr char kRemindLater = 'L';
inline constexpr char kExited = 'N';
inline constexpr char kNever = 'K';
}  // namespace stateLetter

// The local time as "YYMMDDhhmm" (year modulo 100).
REGWIZARD_DATA_EXPORT QByteArray stampText(platform::TimeValue t);

// The state value: the letter, a blank and stampText of the time.
REGWIZARD_DATA_EXPORT QByteArray stateText(char letter, platform::TimeValue t);

// Writes the state of a product (the value named by its code under RegStatus), at the
// given time or the clock's current time. False when the store refused the write.
REGWIZARD_DATA_EXPORT bool recordState(QByteArrayView productCode, char letter, const Clock& clock,
                                       std::optional<platform::TimeValue> time = std::nullopt);

}  // namespace regwizard::data

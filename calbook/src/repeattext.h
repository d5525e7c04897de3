#pragma once
// A repeat rule in words, as the Change Repeat dialog shows it under its buttons: the
// ordinals ("1st", "22nd"), the expansion of the description templates 6700-6716 and the
// description of each repeat kind, with the unit label of the interval field.
#include <QString>
#include <cstdint>

#include "platform/localtime.h"

namespace calbook {

// "0th" .. "13th" from the table; above 13, n / 10 followed by the ordinal of n mod 10.
QString FormatOrdinal(int n);

// Replaces, in place, every "%EVERY%" (every as a number) and "%EVERY.O%" (its ordinal),
// then every "%DAY%" (day number), "%DAY.O%" (its ordinal) and "%DAY.S%" (day text).
// A text that begins like a placeholder but is none (a language library's typo) is
// copied as it stands and the scan goes on after it.
void FormatRepeatText(QString& text, int every, int dayNumber, const QString& dayText);

// The week of a monthly-by-weekday rule for a date: 0..2 for its weekday's 1st..3rd
// occurrence in the month, 4 (last) for the 5th, 3 for the 4th; *fourthIsLast tells
// whether that 4th occurrence is also the month's last (the user is then asked).
int MonthlyWeekOf(platform::TimeValue date, bool* fourthIsLast);

// The description of a rule on the event's start date: kind 0 none .. 5 yearly; the
// weekday mask of a weekly rule (bit 0 Sunday); the week 0..4 of a monthly-by-weekday
// rule; weekStart 0 for a week that starts on Sunday, any other for Monday.
QString DescribeRepeat(int kind, int interval, uint8_t weekdayMask, int monthlyWeek,
                       platform::TimeValue startDate, int weekStart);

// The interval's unit: "Day"/"Days", "Week"/"Weeks", "Month"/"Months", "Year"/"Years";
// the singular for an interval of 1 or less; empty for kind 0.
QString RepeatUnitLabel(int kind, int interval);

}  // namespace calbook

#pragma once
// The calendar's own date rules and text helpers: the week settings, weekday columns and
// bits, same-day comparison, a weekday's occurrence in its month, the week number, month
// lengths, the clamp to the desktop's years, the screen font and the fitting of the date
// header's text.
#include <QFont>
#include <QString>
#include <cstdint>

#include "platform/localtime.h"

class CIntlTime;
class QFontMetrics;

namespace calbook {

using platform::TimeValue;

// Reads the desktop options' work-week start and work-day start (through the desktop
// host); both stay as they are when the host has no options.
void GetWeekSettings(int& weekStart, int& dayStart);
// GetWeekSettings into the module's two settings.
void ReadWeekSettings();

// 1..7: the place of the date's weekday in the week that begins on the module's week
// start (a Sunday is 1 with a Sunday start and 7 with a Monday start).
int WeekdayColumn(TimeValue t);
// 0 on the same local day; otherwise -1 when a < b, else 1.
int CompareDays(TimeValue a, TimeValue b);
// Sunday 0x01 .. Saturday 0x40.
void WeekdayBit(uint8_t& bit, TimeValue t);
// Which occurrence (1..5) of its weekday in its month the date is.
void WeekOfMonth(int& n, TimeValue t);
// The week number the date header shows (kept as the desktop has always counted it:
// day of the year / 7, with the Friday and Saturday rules for 1 January).
int WeekOfYear(const CIntlTime& date);
// 28 or 29 for February by (year - 1904) % 4.
int DaysInMonth(int month, int year);
// 1 for a year in 1970..2031 (nothing changes); else the nearest end of that range and 0.
int ClampDate(int& year, int& month, int& day);
// A non-zero value becomes 00:00 local of its day; 0 stays 0.
void TruncateToDay(TimeValue& t);
// The local day of `date` at hour:minute (second 0).
TimeValue AtTime(TimeValue date, int hour, int minute);

// A font described as the window system's logical fonts are: a positive height is the
// cell height in pixels, a negative one the character height; the family is a request
// that the font system may substitute.
QFont MakeLogFont(const QString& family, int height, int weight);
// The grid font: "Small Fonts" of height -9 on screens narrower than 800 pixels, else
// "Arial" of height 15, normal weight. Returns 1.
int GetScreenLogFont(QFont& font);
// True when the primary screen is narrower than `width` pixels.
bool ScreenNarrowerThan(int width);

// The width of the whole text in the font.
int TextExtentWidth(const QString& text, const QFontMetrics& metrics);
// Fits the date header's text into `width` pixels: a text that fits stays; otherwise
// "..." and the text from the word "Week" on are kept at its end, with as much of the
// text before that word as fits; a width of 0 or less empties it.
void FitHeaderText(QString& text, const QFontMetrics& metrics, int width);

}  // namespace calbook

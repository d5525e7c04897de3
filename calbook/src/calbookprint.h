#pragma once
// The parts of the calendar's printing that stand alone: the entries of a range, the
// time text of a day box and the fitting of one line into it.
#include <QString>
#include <vector>

#include "deskcore/rect.h"
#include "printrange.h"

class QFont;
class QPainter;

namespace rectables {
class CCalBkTable;
}

namespace calbook {

// The occurrences from start to end (both within one walk of the days, exceptions left
// out day by day), archived events and, when hidden, private ones left out; sorted by
// start with an untimed event before a timed one of the same start, otherwise in the
// walk's order.
std::vector<PrintEntry> CollectPrintEntries(rectables::CCalBkTable* table, platform::TimeValue start,
                                            platform::TimeValue end, bool hidePrivate);

// "*" for an event without a time; otherwise start "-" end: the locale's times on a
// 24-hour clock, else "9:05-10:30" followed by "a " or "p " for the end's half of the
// day. brief drops ":00" from whole hours.
QString EventTimeText(const rectables::CCalBkRecord& record, bool brief);

// Prints one line of a day box and leaves the rest of the text (without leading blanks)
// in text. On an event's first line its time part (up to and including the first blank)
// goes first in the bold font; the rest, in the normal font, gives up its last words
// until it fits, and a word wider than the line is cut with "...".
void PrintCellLine(QPainter* dc, const CRect& line, QString& text, bool first, const QFont& normal,
                   const QFont& bold);

}  // namespace calbook

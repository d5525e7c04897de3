#pragma once
// How the expense list shows and orders its records, shared by the list, the clipboard's
// text form and find: the list's date forms, the currency an amount is shown in, the
// first line of a type name, and the list's record order.
#include <QString>

#include "expbook/expbook_export.h"
#include "platform/localtime.h"

namespace rectables {
class CCurInfo;
class CExpenseRecord;
class CExpenseTable;
}  // namespace rectables

namespace expbook {

// The list's date: empty for the no-date value (maxDate()); full, the locale's short
// date; otherwise only its month and day ("M/d" from "M/d/yy", "dd.MM" from "dd.MM.yyyy").
EXPBOOK_EXPORT QString FormatListDate(platform::TimeValue time, bool full);
// The month-and-day picture made from the locale's short date picture.
EXPBOOK_EXPORT QString MonthDayPicture(const QString& shortDatePicture, const QString& separator);

// The currency an expense's amount is shown in: its own, or the distance pseudo-currency
// for a distance expense.
EXPBOOK_EXPORT int AmountCurrency(const rectables::CExpenseRecord& record);
EXPBOOK_EXPORT rectables::CCurInfo AmountCurrencyInfo(const rectables::CExpenseRecord& record,
                                                      const rectables::CExpenseTable& table);

// A type name up to its first line break or tab, without leading blanks and breaks.
EXPBOOK_EXPORT QString FirstLineOf(const QString& text);

// -1, 0 or 1: where a sorts against b in the list's order (listBy 0: day, type rank,
// placement; 1: type rank, day, placement). A null record sorts after every record. The
// table (null: none) gives the type ranks.
EXPBOOK_EXPORT int CompareRecords(const rectables::CExpenseRecord* a, const rectables::CExpenseRecord* b,
                                  const rectables::CExpenseTable* table, int listBy);

}  // namespace expbook

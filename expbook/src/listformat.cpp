/*
 * Works out the display text and the sort order of expense records. Dates shrink to month and day
 * unless the full form is asked for, and an amount's currency comes from AmountCurrency, which
 * overrides the stored one for distance expenses. CompareRecords gives a three-way result from
 * day, type rank and placement position, with listBy deciding which key leads. Nothing here keeps
 * state between calls.
 */
#include "expbook/listformat.h"

#include "deskcore/intltime.h"
#include "rectables/expense.h"

namespace expbook {

// The separator goes in only where the letter changes: "M/d/yyyy" with "/" gives "M/d", and
// "dd.MM.yyyy" with "." gives "dd.MM".
QString MonthDayPicture(const QString& shortDatePicture, const QString& separator) {
  QString picture;
  QChar last;
  for (const QChar c : shortDatePicture) {
    const QChar upper = c.toUpper();
    if (upper != u'M' && upper != u'D') continue;
    if (!last.isNull() && last != upper) picture += separator;
    picture += c;
    last = upper;
  }
  return picture;
}

QString FormatListDate(platform::TimeValue time, bool full) {
  if (time == rectables::maxDate()) return {};
  CIntlTime date(time);
  if (full) return date.FormatDate(SHORT_DATE);
  const QString picture = MonthDayPicture(date.GetDateFormatA(SHORT_DATE), date.GetDateSeperator());
  return date.FormatDate(picture);
}

int AmountCurrency(const rectables::CExpenseRecord& record) {
  return record.GetExpenseType() == rectables::kDistanceType ? rectables::kDistanceCurrency
                                                             : record.GetCurrency();
}

rectables::CCurInfo AmountCurrencyInfo(const rectables::CExpenseRecord& record,
                                       const rectables::CExpenseTable& table) {
  rectables::CCurInfo info;
  if (table.GetCurrencyInfo(AmountCurrency(record), info) != rectables::RT_OK)
    table.GetCurrencyInfo(table.GetDefaultCurrency(), info);
  return info;
}

// A tab ends the text just as a line break does, so "  Taxi\tairport" gives "Taxi"; blank text
// gives an empty string.
QString FirstLineOf(const QString& text) {
  qsizetype start = 0;
  while (start < text.size() &&
         (text[start] == u' ' || text[start] == u'\t' || text[start] == u'\r' || text[start] == u'\n'))
    ++start;
  qsizetype end = start;
  while (end < text.size() && text[end] != u'\r' && text[end] != u'\t' && text[end] != u'\n') ++end;
  return text.mid(start, end - start);
}

namespace {

int compareDays(platform::TimeValue a, platform::TimeValue b) {
  if (a == b) return 0;
  const int days = platform::daysBetween(b, a);
  return days < 0 ? -1 : days > 0 ? 1 : 0;
}

int typeRank(const rectables::CExpenseTable& table, int type) {
  // The low 16 bits are read as signed, so an entry of 0xFFFF ranks as -1, ahead of 0.
  return static_cast<int16_t>(table.m_expenseTypeSortTable[type & 0xFF] & 0xFFFF);
}

}  // namespace

// A null record sorts after a real one. With listBy 0 the order is day, type, position; with 1 it
// is type, day, position.
int CompareRecords(const rectables::CExpenseRecord* a, const rectables::CExpenseRecord* b,
                   const rectables::CExpenseTable* table, int listBy) {
  if (!a) return b ? 1 : 0;
  if (!b) return -1;
  const platform::TimeValue da = a->GetDate(), db = b->GetDate();
  if (listBy == 0) {
    if (db == -1) return da >= 0 ? 1 : da == -1 ? 0 : -1;
    if (const int c = compareDays(da, db)) return c;
  }
  if (table) {
    const int ra = typeRank(*table, a->GetExpenseType()), rb = typeRank(*table, b->GetExpenseType());
    if (ra != rb) return ra < rb ? -1 : 1;
  }
  if (listBy == 1) {
    if (const int c = compareDays(da, db)) return c;
  }
  const long pa = a->GetPlacementPos(), pb = b->GetPlacementPos();
  return pa < pb ? -1 : pa > pb ? 1 : 0;
}

}  // namespace expbook

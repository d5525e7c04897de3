/*
 * Decides when a link is due and words the date of its next update. isPendingAt judges a link
 * against a given time, while nextUpdate computes the moment from the last update alone; the
 * weekly case of both rests on weeklySpan, so they agree on the boundary. The exported pending
 * walk runs over the active links of the store and uses the caller's record as its cursor.
 */
#include "schedule.h"

#include <QDate>
#include <QFileInfo>
#include <QLocale>

#include "filelinker/filelinker.h"
#include "orvocmn/orvocmn.h"
#include "texts.h"

namespace filelinker {

namespace {

constexpr int64_t kDay = 86400;

// The file was modified after the link's last update (a file that cannot be read is not).
bool fileChanged(const CSubInfo& link) {
  if (link.m_strFilePath.isEmpty()) return false;
  const QFileInfo file(link.m_strFilePath);
  // Both times are whole seconds, so a change within the same second as the last update does not
  // count.
  return file.exists() && file.lastModified().toSecsSinceEpoch() > link.m_timeLastUpdate;
}

}  // namespace

int32_t weekStart() {
  int32_t days = 0;
  // A setting that cannot be read counts as 0, which adds no days to the weekly span.
  if (CmnReadSettingInt("Calbook", "WorkWeekBegins", &days, 0) != kCmnOk) days = 0;
  return days;
}

int64_t weeklySpan(platform::TimeValue lastUpdate, int32_t weekStartDays) {
  const platform::LocalParts last = platform::splitLocal(lastUpdate);
  // Seconds since the local week began. An update on weekday 3 at 10:00 gives 295200; with a week
  // start of 1 the span is 604800 - 295200 + 86400 = 396000, or 4 days and 14 hours, which ends at
  // midnight as weekday 1 begins.
  const int64_t intoWeek = last.weekday * kDay + last.hour * 3600 + last.minute * 60 + last.second;
  return 7 * kDay - intoWeek + int64_t(weekStartDays) * kDay;
}

bool isPendingAt(const CSubInfo& link, platform::TimeValue now) {
  // The order matters: a disabled link is not due even when forced, and a force overrides the
  // frequency.
  if (link.m_bDisabled == 1) return false;
  if (link.m_bForceUpdate == 1) return true;
  const platform::LocalParts current = platform::splitLocal(now);
  const platform::LocalParts last = platform::splitLocal(link.m_timeLastUpdate);
  switch (link.m_nFrequency) {
    case SubFreqAutomatic:
      return fileChanged(link);
    case SubFreqDaily:
      // Each comparison on its own: a clock put back to an earlier month with a later
      // day of the month still makes the link due.
      return current.year > last.year || current.month > last.month || current.day > last.day;
    case SubFreqWeekly:
      return now - link.m_timeLastUpdate > weeklySpan(link.m_timeLastUpdate, weekStart());
    case SubFreqMonthly:
      return current.year > last.year || current.month > last.month;
    default:
      return false;
  }
}

std::optional<platform::TimeValue> nextUpdate(const CSubInfo& link) {
  switch (link.m_nFrequency) {
    case SubFreqDaily:
      // A full day later, whereas isPendingAt goes by the calendar day; nextUpdateText shows only
      // the date.
      return link.m_timeLastUpdate + kDay;
    case SubFreqWeekly:
      return link.m_timeLastUpdate + weeklySpan(link.m_timeLastUpdate, weekStart());
    case SubFreqMonthly: {
      // The first instant of the next month's first day, also where clocks skip its
      // midnight.
      const platform::LocalParts last = platform::splitLocal(link.m_timeLastUpdate);
      // In December this passes month 13 and relies on makeLocal to carry it into January.
      return platform::makeLocal(last.year, last.month + 1, 1);
    }
    default:
      return std::nullopt;
  }
}

QString nextUpdateText(const CSubInfo& link) {
  // Has to come first, as nextUpdate has no moment for this frequency and the link would be shown
  // as disabled.
  if (link.m_nFrequency == SubFreqAutomatic) return text(kTextWhenModified);
  const std::optional<platform::TimeValue> next = nextUpdate(link);
  if (!next) return text(kTextLinkDisabled);
  const platform::LocalParts date = platform::splitLocal(*next);
  return QLocale::system().toString(QDate(date.year, date.month, date.day), text(kTextDatePicture));
}

}  // namespace filelinker

extern "C" {

int SubIsPending(CSubInfo* link) {
  return link && filelinker::isPendingAt(*link, platform::currentTime()) ? 1 : 0;
}

int SubGetFirstPending(CSubInfo* record) {
  if (!record) return 2;
  for (int found = SubGetFirstSubscription(record, 0); found == 0; found = SubGetNextSubscription(record, 0))
    if (SubIsPending(record)) return 0;
  return 2;
}

int SubGetNextPending(CSubInfo* record) {
  if (!record) return 2;
  // Continues behind record->m_nIndex, so the caller must hand back the record of the previous
  // call with that field unchanged.
  for (int found = SubGetNextSubscription(record, 0); found == 0; found = SubGetNextSubscription(record, 0))
    if (SubIsPending(record)) return 0;
  return 2;
}

void SubGetNextUpdate(CSubInfo* link, QString& text) {
  text = link ? filelinker::nextUpdateText(*link) : QString();
}

}  // extern "C"

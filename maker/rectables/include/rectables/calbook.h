#pragma once
// The calendar table (DATE.DAT and calendar archives, which begin with 00 01 42 44).
#include "rectables/basetable.h"
#include "rectables/rectables_export.h"
#include "rectables/repeat.h"

namespace rectables {

constexpr uint32_t kCalendarFileMagic = 0x44420100;  // bytes 00 01 42 44

class RECTABLES_EXPORT CCalBkTable : public CBaseTable {
 public:
  CCalBkTable();
  ~CCalBkTable() override;

 protected:
  detail::Kind TableKind() const override;
  std::shared_ptr<detail::RowBase> NewRow() const override;
  uint32_t FileMagic() const override { return kCalendarFileMagic; }
  QByteArray FileKindName() const override { return "Calendar"; }

 private:
  friend class CCalBkIterator;
  friend class CRepeateEventIterator;
  // The start-time order of the rows and the days each series spans, made when first
  // asked for and again once the table's generation has moved on, so that a walk from a
  // time or over a range costs what it finds, not the size of the table.
  struct TimeIndex;
  std::shared_ptr<const TimeIndex> Index() const;
  // For a walk over a range: the index when it is current, or made now once the walks
  // since the last change have cost what making it costs; null while a pass over the
  // rows is the cheaper answer (the first look at a table just loaded or changed).
  std::shared_ptr<const TimeIndex> IndexForRange() const;
  // The rows that start from `from` to `to`, in start order and ties in table order, by
  // a pass over the rows.
  RowList ScanStartingBetween(TimeValue from, TimeValue to) const;
  // The repeating rows whose days meet [fromDay, toDay], in table order, by a pass.
  RowList ScanSeriesMeeting(int32_t fromDay, int32_t toDay) const;
  mutable std::shared_ptr<const TimeIndex> m_index;
  mutable uint64_t m_scanGeneration = 0;
  mutable int m_scans = 0;
};

// Alarm advance units.
enum eAlarmUnit : int { eAlarmMinutes = 0, eAlarmHours = 1, eAlarmDays = 2 };

class RECTABLES_EXPORT CCalBkRecord : public CBaseRecord {
 public:
  CCalBkRecord(CCalBkTable* table, int flag = 1);
  CCalBkRecord(CCalBkTable& table, int flag = 1) : CCalBkRecord(&table, flag) {}

  // Start and end of the event (of a repeating event: of its first occurrence).
  TimeValue GetStartTime() const;
  long GetStartTime(TimeValue& out) const {
    out = GetStartTime();
    return RT_OK;
  }
  void SetStartTime(TimeValue t);
  TimeValue GetEndTime() const;
  long GetEndTime(TimeValue& out) const {
    out = GetEndTime();
    return RT_OK;
  }
  void SetEndTime(TimeValue t);
  int IsUnTimed() const;
  void SetUnTimed(int untimed);

  QString GetDescription() const;
  void GetDescription(QString& out) const { out = GetDescription(); }
  void SetDescription(QString text);
  QString GetNote() const;
  void GetNote(QString& out) const { out = GetNote(); }
  void SetNote(QString text);
  int IsNote() const;

  int IsAlarm() const;
  void SetAlarm(int on);
  // -1 when no advance was set.
  int GetAlarmAdvance() const;
  void SetAlarmAdvance(int advance);
  int GetAlarmUnit() const;  // eAlarmUnit
  void SetAlarmUnit(int unit);

  // Repeat rule. The setters copy the rule; 0, or RT_ERR_BAD_ARGUMENT for a rule with a
  // field out of range (the record is then left as it was).
  int IsRepeatingEvt() const;
  long GetRepeateInfo(const CRepeateDayInfo*& rule) const;
  long SetRepDaily(const CDayName& rule);
  long SetRepWeekly(const CWeekly& rule);
  long SetRepMonthlyByDay(const CDayOfMonth& rule);
  long SetRepMonthlyByDate(const CDateOfMonth& rule);
  long SetRepYearlyByDate(const CDateOfYear& rule);
  // Makes the event a single event (the exceptions go with the rule).
  void StopRepeatingEvt();

  // Exceptions: days on which the series has no occurrence.
  int IsException(TimeValue date) const;
  long AddException(TimeValue date);
  long RemoveException(TimeValue date);
  // 0 and the earliest exception date (00:00), or RT_NOT_FOUND.
  long FindFirstException(TimeValue& date) const;
  int GetExceptionCount() const;

  // 0 and the next occurrence (00:00 of its day) on or after the day of from, up to the
  // series' end day and 2031-12-31; exceptions are included. RT_NOT_FOUND when none is
  // left; RT_ERR_NOT_REPEATING for a single event.
  long CalcNextOccurrance(TimeValue from, TimeValue& next) const;

  void Assign(const CBaseRecord& other) override;

 protected:
  detail::Kind RecordKind() const override;

 private:
  long SetRule(const CRepeateDayInfo& rule);
  detail::CalRow& cal() const;
};

class RECTABLES_EXPORT CCalBkIterator : public CBaseIterator {
 public:
  explicit CCalBkIterator(CCalBkTable* table) : CBaseIterator(table) {}
  explicit CCalBkIterator(CCalBkTable& table) : CBaseIterator(&table) {}
  // Start time, then table order. 0, or RT_SORT_EMPTY for an empty table.
  long SortByStartDate();
  // Loads the first record (of any kind, in start-time order, ties in table order) that
  // starts at or after from; FindNext goes on in that order. 0, or RT_NOT_FOUND when
  // none starts that late. skipDeleted as for FindFirst.
  long FindFirstFrom(CCalBkRecord& record, TimeValue from, int skipDeleted = 1);
  // The same walk over the records that start from `from` to `to` only: FindNext ends
  // after the last that starts by `to`. A range of days on screen is found without
  // ordering the whole table. 0, or RT_NOT_FOUND when none starts in the range.
  long FindFirstBetween(CCalBkRecord& record, TimeValue from, TimeValue to, int skipDeleted = 1);
};

// Walks the repeating records that have an occurrence in a range.
class RECTABLES_EXPORT CRepeateEventIterator : public CCalBkIterator {
 public:
  explicit CRepeateEventIterator(CCalBkTable* table) : CCalBkIterator(table) {}
  explicit CRepeateEventIterator(CCalBkTable& table) : CCalBkIterator(&table) {}

  // Loads the next repeating record that has an occurrence, not an exception, on a day
  // from the day of from to the day of to, and gives that first occurrence (00:00 of
  // its day). 0 while one was found, RT_NOT_FOUND at the end. skipDeleted as for
  // FindFirst. Only series whose days (first day to end day) meet the range are looked
  // at; they come in table order, or in the order a Sort call chose.
  long FindFirstRepEvent(CCalBkRecord& record, TimeValue from, TimeValue to, TimeValue& occurrence,
                         int skipDeleted = 1);
  long FindNextRepEvent(CCalBkRecord& record, TimeValue from, TimeValue to, TimeValue& occurrence,
                        int skipDeleted = 1);
};

}  // namespace rectables

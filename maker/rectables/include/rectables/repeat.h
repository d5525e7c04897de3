#pragma once
// Repeat rules of calendar records. A rule is anchored on the day its record starts
// and yields occurrence days on or after that day, up to its end day (inclusive).
// Rules count calendar days, so daylight-saving changes never move an occurrence.
#include <cstdint>

#include "rectables/rectables_export.h"
#include "rectables/rtypes.h"

namespace rectables {

enum eRepeateBrand : int {
  eRepNone = 0,
  eRepDaily = 1,
  eRepWeekly = 2,
  eRepMonthlyByDay = 3,
  eRepMonthlyByDate = 4,
  eRepYearly = 5,
};

enum eWeekIndex : int { eFirstWeek = 0, eSecondWeek = 1, eThirdWeek = 2, eFourthWeek = 3, eLastWeek = 4 };

class RECTABLES_EXPORT CRepeateDayInfo {
 public:
  virtual ~CRepeateDayInfo();
  int GetMyBrand() const { return m_nBrand; }
  int GetInterval() const { return m_nInterval; }
  void SetInterval(int interval) { m_nInterval = interval; }
  // 00:00 of the last day of the series, or maxDate() for none.
  TimeValue GetEndDate() const;
  // A date on or after 2031-12-31, and maxDate(), mean no end date.
  void SetEndDate(TimeValue date);
  int GetWeekStart() const { return m_nWeekStart; }
  bool HasEndDate() const;

  virtual CRepeateDayInfo* Clone() const = 0;
  // Every field in its range (interval 1..99, and the rule's own fields).
  virtual bool IsValid() const;
  virtual bool operator==(const CRepeateDayInfo& other) const;

  // Library use: the first day number on or after fromDay (>= anchorDay) that the rule
  // yields, ignoring the end day; -1 when there is none before 2100.
  virtual int32_t NextDay(int32_t anchorDay, int32_t fromDay) const = 0;
  int32_t EndDay() const { return m_nEndDay; }
  void SetEndDay(int32_t day) { m_nEndDay = day; }

 protected:
  CRepeateDayInfo(int brand, int interval, TimeValue endDay, int weekStart);
  int m_nBrand;
  int m_nInterval;
  int32_t m_nEndDay;  // day number; INT32_MAX for none
  int m_nWeekStart;   // 0 Sunday, 1 Monday, ...
};

// Every interval days. weekday (0 Sunday .. 6 Saturday) is the start's, kept as given.
class RECTABLES_EXPORT CDayName : public CRepeateDayInfo {
 public:
  CDayName(int weekday, int interval, TimeValue endDay, int weekStart);
  int GetDayIndex() const { return m_nWeekday; }
  CRepeateDayInfo* Clone() const override { return new CDayName(*this); }
  bool IsValid() const override;
  bool operator==(const CRepeateDayInfo& other) const override;
  int32_t NextDay(int32_t anchorDay, int32_t fromDay) const override;

 private:
  int m_nWeekday;
};

// The weekdays of dayMask (bit 0 Sunday .. bit 6 Saturday) of every interval-th week;
// weeks begin on weekStart and are counted from the week of the anchor day.
class RECTABLES_EXPORT CWeekly : public CRepeateDayInfo {
 public:
  CWeekly(uint8_t dayMask, int interval, TimeValue endDay, int weekStart);
  uint8_t GetWeekDays() const { return m_nMask; }
  CRepeateDayInfo* Clone() const override { return new CWeekly(*this); }
  bool IsValid() const override;
  bool operator==(const CRepeateDayInfo& other) const override;
  int32_t NextDay(int32_t anchorDay, int32_t fromDay) const override;

 private:
  uint8_t m_nMask;
};

// The first .. fourth, or last (4), weekday of every interval-th month.
class RECTABLES_EXPORT CDayOfMonth : public CRepeateDayInfo {
 public:
  CDayOfMonth(int weekIndex, int weekday, int interval, TimeValue endDay, int weekStart);
  int GetWeekNum() const { return m_nWeekIndex; }
  int GetDayIndex() const { return m_nWeekday; }
  CRepeateDayInfo* Clone() const override { return new CDayOfMonth(*this); }
  bool IsValid() const override;
  bool operator==(const CRepeateDayInfo& other) const override;
  int32_t NextDay(int32_t anchorDay, int32_t fromDay) const override;

 private:
  int m_nWeekIndex;
  int m_nWeekday;
};

// Day dayOfMonth (1..31) of every interval-th month; months without that day have no
// occurrence.
class RECTABLES_EXPORT CDateOfMonth : public CRepeateDayInfo {
 public:
  CDateOfMonth(int dayOfMonth, int interval, TimeValue endDay, int weekStart);
  int GetDayOfMonth() const { return m_nDay; }
  CRepeateDayInfo* Clone() const override { return new CDateOfMonth(*this); }
  bool IsValid() const override;
  bool operator==(const CRepeateDayInfo& other) const override;
  int32_t NextDay(int32_t anchorDay, int32_t fromDay) const override;

 private:
  int m_nDay;
};

// Day dayOfMonth of month (0 January .. 11 December) of every interval-th year; 29
// February occurs in leap years only.
class RECTABLES_EXPORT CDateOfYear : public CRepeateDayInfo {
 public:
  CDateOfYear(int month, int dayOfMonth, int interval, TimeValue endDay, int weekStart);
  int GetMonth() const { return m_nMonth; }
  int GetDayOfMonth() const { return m_nDay; }
  CRepeateDayInfo* Clone() const override { return new CDateOfYear(*this); }
  bool IsValid() const override;
  bool operator==(const CRepeateDayInfo& other) const override;
  int32_t NextDay(int32_t anchorDay, int32_t fromDay) const override;

 private:
  int m_nMonth;
  int m_nDay;
};

}  // namespace rectables

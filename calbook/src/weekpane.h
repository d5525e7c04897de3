#pragma once
// The Week pane (template 5301, tab 101): the navigation row over the week grid. It
// decides which week is on show (the view's current date keeps its weekday when the
// week changes), pages by week, lets the user pick a week in Select Week, and carries the
// grid's new-event requests.
#include "pagedpane.h"

class CWeekWnd;

inline constexpr int kWeekGridId = 6013;

class CWeekPane : public CPagedPane {
 public:
  CWeekPane(QWidget* folder, CCalbookView* view);
  ~CWeekPane() override;

  CWeekWnd* WeekGrid() const { return m_pWeekGrid; }

  void EndGridEdit() override;
  void RefreshPane(int reloadDate, int reloadSideList, int noUpdate) override;
  void ReloadPaneEvents() override;
  void GoToDate(int year, int month, int day, int reserved, int noUpdate) override;
  // From the view's current date (its time of day kept) back to the first day of its
  // week, to the last second of the week's seventh day; stepped in calendar days.
  void GetDateRange(platform::TimeValue& first, platform::TimeValue& last) override;
  void NewEvent() override;
  void TypeNewEvent(QChar ch) override;

  // Moves the pane date by a week back (-1) or forward (1); false (a beep) before the
  // first day of 1970 or past the latest date the tables keep.
  bool StepWeek(int direction);

  void OnPrevious() override;
  void OnNext() override;
  void OnGoto() override;

 protected:
  void FitGrid() override;
  void OnDatePicked(int year, int month, int day) override;

 private:
  void Page(int direction);

  CWeekWnd* m_pWeekGrid = nullptr;
};

#pragma once
// The Month pane (template 5302, tab 102): the navigation row over the month grid. It
// keeps the month on show in step with the view's current date, pages by month, lets the
// user pick a month in Select Month, and takes the commands of the grid's menu.
#include "pagedpane.h"

class CMonthWnd;

inline constexpr int kMonthGridId = 6031;

class CMonthPane : public CPagedPane {
 public:
  CMonthPane(QWidget* folder, CCalbookView* view);
  ~CMonthPane() override;

  CMonthWnd* MonthGrid() const { return m_pMonthGrid; }

  void RefreshPane(int reloadDate, int reloadSideList, int noUpdate) override;
  void ReloadPaneEvents() override;
  // Selects the day in the month on show (callers bring the pane to its month first).
  void GoToDate(int year, int month, int day, int reserved, int noUpdate) override;
  void GetDateRange(platform::TimeValue& first, platform::TimeValue& last) override;
  // Shows the month of the date with today's day selected (the view calls it for Today).
  void ShowMonthOf(int year, int month, int day) override;
  // The grid moved to another month by itself.
  void OnDateChanged(platform::TimeValue date);

  void OnPrevious() override;
  void OnNext() override;
  void OnGoto() override;
  platform::LRESULT OnMessage(uint32_t msg, platform::WPARAM wParam, platform::LPARAM lParam) override;

 protected:
  void FitGrid() override;
  // The month of the message; the day is today's for 0xFFFF, else the view's day of the
  // month (a day past the month's end runs on into the next month).
  void OnDatePicked(int year, int month, int day) override;

 private:
  void Page(int direction);

  CMonthWnd* m_pMonthGrid = nullptr;
};

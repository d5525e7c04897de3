#pragma once
// The Month pane's grid (control 6031, window class "MonthWnd"): a band of weekday names
// over six rows of seven day cells, each listing the events of its day. Selecting a day
// makes it the view's current date; a double click (or Day View / Week View in its menu
// 6512) shows that day in the Day or Week pane. Keys move by day and week and page into
// the neighbouring months; a typed character starts a new event on the selected day.
#include <QWidget>
#include <memory>
#include <vector>

#include "deskcore/calendar.h"
#include "deskcore/rect.h"
#include "platform/localtime.h"
#include "platform/messages.h"

class CCalbookPane;
class CCalbookView;
class CMonthPane;
class QMenu;

namespace rectables {
class CCalBkRecord;
class CCalBkTable;
}  // namespace rectables

// Commands of menu 6512.
inline constexpr uint32_t ID_MONTH_DAY_VIEW = 6701;
inline constexpr uint32_t ID_MONTH_WEEK_VIEW = 6686;

// One line of a cell: an event on that day. A series' entries share its record; the
// first one of the month's walk owns it.
class CMonthEvent {
 public:
  CMonthEvent(std::shared_ptr<rectables::CCalBkRecord> record, int borrowed);
  // Hour × 100 + minute of the record's start in local time (9:30 gives 930).
  int GetSortKey() const;
  bool IsUntimed() const;
  // The line as the cell shows it: "* " and the description for an untimed event, else
  // the start time (24-hour, or "9:05a") and the description.
  QString LineText(bool twentyFourHour) const;

  int m_bBorrowed;
  std::shared_ptr<rectables::CCalBkRecord> m_pRecord;
};

class CMonthCell {
 public:
  // With sorted 0 the entry is appended; otherwise by its sort key: untimed events go to
  // the front (so they stand in the reverse order of their adding), a timed one at 00:00
  // after all present, others before the first entry with a key as large (after it when
  // that entry is the last one and equal).
  void AddEvent(std::unique_ptr<CMonthEvent> event, int sorted);
  void RemoveAll();
  // Draws the cell: its background, its day number and its event lines.
  void Draw(QPainter& painter, const QWidget* grid, bool focusMark) const;
  void DrawEvents(QPainter& painter) const;
  // True when the lines run past the cell's bottom (the overflow arrow shows).
  bool Overflows() const;

  CRect m_rect;
  int m_nMonth = 1;       // the month of the cell's day
  int m_nShownMonth = 1;  // the month the grid shows
  int m_nDay = 1;
  int m_nYear = 1970;
  int m_bSelected = 0;
  std::vector<std::unique_ptr<CMonthEvent>> m_events;
};

class CMonthWnd : public QWidget, public platform::MessageTarget {
 public:
  static constexpr int kCells = 42;
  static constexpr int kHeaderHeight = 20;

  CMonthWnd(QWidget* parent, CCalbookView* view, CMonthPane* pane);
  ~CMonthWnd() override;

  // Registers the window class "MonthWnd"; true when it is registered afterwards.
  static bool RegisterThisClass();

  // The creation steps at the rectangle in the pane: the margins to the pane's edges are
  // kept for FitToParent.
  void Create(const QRect& rect);

  // Shows the month of the date with that day selected; the view's current date follows.
  void SetDate(int year, int month, int day);
  // Reads the shown month again.
  void Refresh();
  void SelectCell(int index);
  // The cell of that day of the shown month's grid (the year is not consulted).
  void SelectDay(int month, int day);
  // Cell 0 at 00:00:00 to cell 41 at 23:59:59, each within the desktop's years.
  void GetDateRange(platform::TimeValue& first, platform::TimeValue& last) const;
  void FitToParent();
  void LayoutEvents();
  // Day View and Week View of menu 6512: the selected day in the Day or Week pane.
  void OnDayView();
  void OnWeekView();

  platform::LRESULT OnMessage(uint32_t msg, platform::WPARAM wParam, platform::LPARAM lParam) override;

  // What the pane and the tests read.
  const CMonthCell& Cell(int index) const { return m_cells[static_cast<size_t>(index)]; }
  int SelectedIndex() const { return m_nSelected; }
  platform::TimeValue CurrentDate() const { return m_timeCurrent; }
  int CellWidth() const { return m_nCellWidth; }
  int CellHeight() const { return m_nCellHeight; }
  const CRect& GridRect() const { return m_rectGrid; }
  const CCalendar& Calendar() const { return m_calendar; }
  // The cell under a point, -1 for none.
  int CellAt(QPoint point) const;
  // The context menu 6512 while it is shown (tests close it).
  QMenu* ShownPopup() const { return m_pPopup; }

 protected:
  void paintEvent(QPaintEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void mouseDoubleClickEvent(QMouseEvent* event) override;
  void focusInEvent(QFocusEvent* event) override;
  void focusOutEvent(QFocusEvent* event) override;
  bool focusNextPrevChild(bool next) override;

 private:
  rectables::CCalBkTable* Table() const;
  bool HidePrivate() const;
  platform::TimeValue CellDate(int index) const;
  CRect CellRect(int index) const;
  void UpdateCell(int index);
  // A move by days that leaves the grid shows the month of the day it lands on.
  void ShowDay(platform::TimeValue date);
  void ShowPopup(QPoint point);
  // The view shows the selected day in a pane (100 Day, 101 Week).
  void ShowSelectedIn(int paneId);

  CRect m_rectClient;
  CRect m_rectGrid;
  CCalendar m_calendar;
  std::vector<CMonthCell> m_cells;
  platform::TimeValue m_timeCurrent = 0;
  int m_nHMargin = 0;
  int m_nVMargin = 0;
  int m_nGridWidth = 0;
  int m_nGridHeight = 0;
  int m_nDay = 1;
  int m_nMonth = 1;
  int m_nYear = 1970;
  int m_nCellWidth = 0;
  int m_nCellHeight = 0;
  int m_nSelected = -1;

  CCalbookView* m_pView;
  CMonthPane* m_pPane;
  QMenu* m_pPopup = nullptr;
};

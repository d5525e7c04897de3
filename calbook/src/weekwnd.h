#pragma once
// The Week pane's time grid (control 6013, window class "WeekWnd"): seven day columns
// with headings, one per day of the week that holds the view's current date. A click on
// a heading makes that day current, a double click opens it in the Day pane, Left and
// Right move the current day (into the next or previous week at the ends), and events
// are dragged between the days.
#include "eventgrid.h"

class CWeekWnd : public CEventGrid {
 public:
  static constexpr int kColumnCount = 7;

  // Made by the class "WeekWnd" as a child of its pane; Create runs the creation steps.
  CWeekWnd(QWidget* parent, CCalbookView* view, CCalbookPane* pane);
  ~CWeekWnd() override;

  // Registers the window class "WeekWnd"; true when it is registered afterwards.
  static bool RegisterThisClass();

  // Takes the rectangle in the pane, then shows the week of the view's current date.
  void Create(const QRect& rect);

  void RecalcLayout() override;
  void Refresh() override;
  void ReloadEvents() override;
  void SetDate(int year, int month, int day, int initial) override;
  void GetDragArea(CRect& area) override;
  int OnDragTrack(CEventItem* item, QPoint* point, CRect* box, CRect* start, uint32_t message) override;
  void PlaceEventOnDate(CEventItem* item, int year, int month, int day) override;
  void MoveEventToColumn(CEventItem* item, CRect* rect) override;
  TimeValue GetDateAt(CRect* rect) override;
  int CanDropAt(CRect* rect) override;
  void OnKeyLeft() override;
  void OnKeyRight() override;
  void OnTabKey() override;
  void OnShiftTabKey() override;

  // The first day of the shown week (00:00), which may lie before 1970 (its column then
  // shows 1 January 1970, disabled).
  TimeValue FirstDay() const { return m_timeFirst; }
  // The index of the column under the middle of a rectangle, -1 for none.
  int ColumnIndexAt(const CRect& rect) const;
  CDayColumn* Column(int index) const;

 protected:
  void Paint(QPainter& painter, const QRect& update) override;
  void OnLButtonDown(QPoint point, Qt::KeyboardModifiers modifiers) override;
  void OnLButtonDblClk(QPoint point) override;

 private:
  void PlaceColumns();
  // The enabled column before or after the current one becomes current; at the ends the
  // pane goes to the day before or after and its last or first column becomes current.
  void StepColumn(int step);

  int m_nYear = 1970, m_nMonth = 1, m_nDay = 1;
  TimeValue m_timeFirst = 0;
};

namespace calbook {
// The first day (00:00) of the week that holds the date, with the module's first day of
// the week; the day before 1970 stays as it is (the caller clamps what it shows).
platform::TimeValue FirstDayOfWeek(platform::TimeValue date);
}  // namespace calbook

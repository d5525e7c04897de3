#pragma once
// The Day pane's time grid ("DayWnd", control 6015): one day in a single column without a
// heading. The arrows move through the days (a day left and right, a week up and down),
// and records dragged from the side lists become events on it.
#include "eventgrid.h"

class CDayPane;

// The registered messages of the side-list drop, as the day grid answers them.
inline constexpr const char* kQueryDropMessage = "QUERYDROP";
inline constexpr const char* kDoDropMessage = "DODROP";
inline constexpr const char* kDrawEventTrackMessage = "DRAWEVENTTRACK";

class CDayWnd : public CEventGrid {
 public:
  static constexpr int kControlId = 6015;
  static constexpr int kPaneTemplate = 5300;

  // Made on the view's current date as a child of the pane, at its place in the pane
  // (the grid keeps the margins it was made with when the pane is resized).
  CDayWnd(QWidget* parent, CCalbookView* view, CCalbookPane* pane, const QRect& geometry = QRect());
  ~CDayWnd() override;

  void RecalcLayout() override;
  void Refresh() override;
  void ReloadEvents() override;
  void SetDate(int year, int month, int day, int initial) override;
  void GetDragArea(CRect& area) override;
  void OnSelectionChanged(bool selected) override;
  int OnDragTrack(CEventItem* item, QPoint* point, CRect* box, CRect* start, uint32_t message) override;
  void PlaceEventOnDate(CEventItem* item, int year, int month, int day) override;
  void MoveEventToColumn(CEventItem* item, CRect* rect) override;
  TimeValue GetDateAt(CRect* rect) override;
  int CanDropAt(CRect* rect) override;
  void OnKeyLeft() override { StepDays(-1); }
  void OnKeyRight() override { StepDays(1); }
  void OnKeyUp() override { StepDays(-7); }
  void OnKeyDown() override { StepDays(7); }
  void OnTabKey() override;
  void OnShiftTabKey() override;

  // Makes an unselected event titled `text` at a client point (the drop of a record).
  void CreateDroppedEvent(QPoint point, const QString& text);
  // "QUERYDROP", "DODROP" and "DRAWEVENTTRACK".
  int OnQueryDrop(int source);
  int OnDoDrop(const QPoint* screenPoint, void* item);
  int OnDrawEventTrack(Qt::KeyboardModifiers flags, const QPoint* screenPoint);
  platform::LRESULT OnMessage(uint32_t msg, platform::WPARAM wParam, platform::LPARAM lParam) override;

  CDayColumn* DayColumn() const { return m_pColumn; }
  int DropSource() const { return m_nDropSource; }
  int ColumnAreaWidth() const { return m_nColumnAreaWidth; }

  // Registers the class "DayWnd" (a grid made by name gets its view and pane from its
  // parent, the Day pane).
  static bool RegisterDayWndClass();

 protected:
  void Paint(QPainter& painter, const QRect& update) override;
  void focusInEvent(QFocusEvent* event) override;
  void TrackFinished(CEventItem* item, int result) override;

 private:
  void StepDays(int days);
  CRect ColumnRect() const;
  CDayPane* DayPane() const;

  int m_nDay = 1;
  int m_nColumnAreaWidth = 0;
  int m_nYear = 1970;
  int m_nMonth = 1;
  int m_nDropSource = 0;
  CDayColumn* m_pColumn = nullptr;
};

// The message numbers of the drop messages.
uint32_t QueryDropMessage();
uint32_t DoDropMessage();
uint32_t DrawEventTrackMessage();
uint32_t BeginDragDropMessage();

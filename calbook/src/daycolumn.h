#pragma once
// One day of a time grid: its rectangle, its date and the event boxes that fall on it.
// It sorts the boxes, gives each its rectangle from its times (untimed events stacked in
// the untimed band, timed ones by hour and minute, overlapping ones cascaded side by
// side), converts between y and times of day, and draws its heading, its border and its
// boxes. The boxes belong to the grid; the column only refers to them.
#include <vector>

#include "deskcore/rect.h"
#include "platform/localtime.h"

class CEventGrid;
class CEventItem;
class QPainter;

class CDayColumn {
 public:
  using TimeValue = platform::TimeValue;

  CDayColumn(CEventGrid* owner, bool enabled, TimeValue date, const CRect& rect, int headingHeight,
             int slotHeight, int lineHeight, const std::vector<CEventItem*>& events);
  virtual ~CDayColumn();

  // Takes the events anew and lays them out; true when the untimed band may need another
  // line count (the number of untimed boxes changed and either number is at least 2).
  bool Relayout(const std::vector<CEventItem*>& events);
  void Layout(int* untimedCount = nullptr);
  int AddEvent(CEventItem* item);
  int RemoveEvent(CEventItem* item);
  void SetCurrentEvent(CEventItem* item);
  CEventItem* NextEvent();
  CEventItem* PrevEvent();
  void TimeFromY(int y, int& hour, int& minute) const;
  void YFromTime(int hour, int minute, int& y) const;
  void PlaceEventOnDate(CEventItem* item, int year, int month, int day);
  void Invalidate(bool relayout);
  void SetSelected(bool selected);
  // -1 outside, 0 the heading strip, 1 the body.
  int HitTest(int x, int y) const;
  void Draw(QPainter& painter, int origin, int flag);

  const CRect& Rect() const { return m_rect; }
  void SetRect(const CRect& rect) { m_rect = rect; }
  TimeValue Date() const { return m_date; }
  bool IsEnabled() const { return m_bEnabled; }
  bool IsSelected() const { return m_bSelected; }
  CEventGrid* Owner() const { return m_pOwner; }
  const std::vector<CEventItem*>& Events() const { return m_events; }
  int UntimedCount() const { return m_nUntimedCount; }
  void AdjustUntimedCount(int change) { m_nUntimedCount += change; }
  int HeadingHeight() const { return m_nHeadingHeight; }
  int SlotHeight() const { return m_nSlotHeight; }
  int LineHeight() const { return m_nLineHeight; }
  int DrawingOrigin() const { return m_nOrigin; }
  void SetDrawingOrigin(int origin) { m_nOrigin = origin; }

 private:
  void TakeEvents(const std::vector<CEventItem*>& events);
  void Sort();
  void PlaceSideBySide();

  CRect m_rect;
  std::vector<CEventItem*> m_events;
  int m_nHeadingHeight;
  int m_nOrigin = 0;
  int m_nSlotHeight;
  int m_nLineHeight;
  int m_nUntimedDrawn = 0;
  TimeValue m_date;
  CEventGrid* m_pOwner;
  bool m_bSelected = false;
  int m_nUntimedCount = 0;
  int m_nCurrent = -1;  // index into m_events, -1 for none
  bool m_bEnabled;
};

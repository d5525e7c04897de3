/*
 * Turns the events of one day into boxes and paints them. Events come in through the constructor,
 * Relayout or AddEvent; Layout then sorts them, sets each box from its times and has overlapping
 * boxes placed side by side, writing the results into the event items themselves. Draw uses those
 * boxes and leaves two values behind: the scroll origin, which the conversions between y and time
 * need, and the number of untimed events painted, which Relayout compares with the new number.
 */
#include "daycolumn.h"

#include <QApplication>
#include <QPainter>
#include <QRegion>
#include <algorithm>
#include <cmath>

#include "datehelpers.h"
#include "deskcore/intltime.h"
#include "deskcore/ui/rect3d.h"
#include "eventgrid.h"
#include "eventitem.h"
#include "module.h"

namespace {

// Edges that only touch do not count as an overlap: spans 10..20 and 20..30 are apart.
bool Overlap(const CRect& a, const CRect& b) {
  return std::max(a.left, b.left) < std::min(a.right, b.right) &&
         std::max(a.top, b.top) < std::min(a.bottom, b.bottom);
}

// An empty rectangle is left out, as its coordinates would otherwise stretch the union.
CRect Unite(const CRect& a, const CRect& b) {
  if (a.IsRectEmpty()) return b;
  if (b.IsRectEmpty()) return a;
  return CRect(std::min(a.left, b.left), std::min(a.top, b.top), std::max(a.right, b.right),
               std::max(a.bottom, b.bottom));
}

}  // namespace

// The events are taken here but not laid out; their boxes are set only when Layout or Relayout
// runs.
CDayColumn::CDayColumn(CEventGrid* owner, bool enabled, TimeValue date, const CRect& rect, int headingHeight,
                       int slotHeight, int lineHeight, const std::vector<CEventItem*>& events)
    : m_rect(rect),
      m_nHeadingHeight(headingHeight),
      m_nSlotHeight(slotHeight),
      m_nLineHeight(lineHeight),
      m_date(date),
      m_pOwner(owner),
      m_bEnabled(enabled) {
  TakeEvents(events);
}

// The back pointer is cleared only where it still names this column, since another column may have
// taken the item since. The items are read here, so they must outlive the column.
CDayColumn::~CDayColumn() {
  for (CEventItem* item : m_events)
    if (item->m_pColumn == this) item->m_pColumn = nullptr;
}

// Appends to the list and to the untimed count without clearing either, which is why Relayout
// empties both first. A disabled column takes no events. An event that starts on another day is
// moved to this one.
void CDayColumn::TakeEvents(const std::vector<CEventItem*>& events) {
  if (!m_bEnabled) return;
  const platform::LocalParts day = platform::splitLocal(m_date);
  for (CEventItem* item : events) {
    item->m_pColumn = this;
    // An event already on this day keeps its record as it is.
    if (calbook::CompareDays(item->m_timeStart, m_date) != 0) item->ShiftToDate(day.year, day.month, day.day);
    m_events.push_back(item);
    if (item->IsUntimed()) ++m_nUntimedCount;
  }
}

bool CDayColumn::Relayout(const std::vector<CEventItem*>& events) {
  m_events.clear();
  m_bSelected = false;
  m_nCurrent = -1;
  m_nUntimedCount = 0;
  TakeEvents(events);
  int untimed = 0;
  Layout(&untimed);
  // The comparison is with the number painted last, not the number held before. Going from 1 to 2
  // or from 3 to 1 returns true; going from 0 to 1 does not.
  return untimed != m_nUntimedDrawn && (untimed >= 2 || m_nUntimedDrawn >= 2);
}

// Inserts each event before the first one it must precede; events that tie keep their order. The
// tests are not a strict ordering (a timed event at 8:00 and an untimed one starting at 9:00 would
// each go before the other), so they must not be handed to std::sort.
void CDayColumn::Sort() {
  std::vector<CEventItem*> sorted;
  sorted.reserve(m_events.size());
  for (CEventItem* e : m_events) {
    const bool eUntimed = e->IsUntimed();
    const TimeValue eStart = e->m_timeStart;
    const TimeValue eLength = e->m_timeEnd - e->m_timeStart;
    auto before = std::find_if(sorted.begin(), sorted.end(), [&](const CEventItem* f) {
      const bool fTimed = !f->IsUntimed();
      if (eStart < f->m_timeStart) return true;
      // Of two events with the same start the longer goes first: 9:00 to 11:00 comes before 9:00
      // to 10:00. PlaceSideBySide moves later boxes to the right, so the longer one stays on the
      // left.
      if (eStart == f->m_timeStart && eLength > f->m_timeEnd - f->m_timeStart && fTimed) return true;
      return eUntimed && fTimed;
    });
    sorted.insert(before, e);
  }
  m_events = std::move(sorted);
  // Sorting makes the old index meaningless, so it is found again from the selection flags. With
  // several selected events the last one wins, with none it is -1.
  m_nCurrent = -1;
  for (size_t i = 0; i < m_events.size(); ++i)
    if (m_events[i]->m_bSelected) m_nCurrent = static_cast<int>(i);
}

void CDayColumn::Layout(int* untimedCount) {
  Sort();
  const int left = m_rect.left + 2, right = m_rect.right - 2;
  const float slot = static_cast<float>(m_nSlotHeight);
  int untimed = 0;
  for (CEventItem* item : m_events) {
    // PlaceSideBySide only counts these up, so a second layout would add to the old values without
    // this reset.
    item->m_nDepth = 0;
    item->m_nShift = 0;
    CRect box(left, 0, right, 0);
    if (item->IsUntimed()) {
      box.top = m_nHeadingHeight + untimed * m_nLineHeight + 1;
      box.bottom = m_nHeadingHeight + (untimed + 1) * m_nLineHeight - 1;
      ++untimed;
    } else {
      const platform::LocalParts start = platform::splitLocal(item->m_timeStart);
      const platform::LocalParts end = platform::splitLocal(item->m_timeEnd);
      const int o = item->m_nYOrigin;
      if (start.hour * 100 + start.minute <= 2330) {
        // With slots of 30, a heading of 20 and no scroll, 9:15 gives 7 + 270 + 20 + 1 = 298 and
        // an end at 10:00 gives 300 + 20 - 1 = 319. The pixel kept free at each end stops events
        // that follow one another from counting as overlapping.
        box.top = static_cast<int>(std::trunc(start.minute * (1.0 / 60) * slot)) +
                  start.hour * m_nSlotHeight + m_nHeadingHeight + o + 1;
        box.bottom = static_cast<int>(std::trunc(end.minute * (1.0 / 60) * slot)) + end.hour * m_nSlotHeight +
                     m_nHeadingHeight + o - 1;
      } else {
        // After 23:30 the box takes the last half hour.
        box.top = 23 * m_nSlotHeight + m_nHeadingHeight + m_nSlotHeight / 2 + o + 1;
        box.bottom = box.top + m_nSlotHeight / 2 - 1;
      }
      // Gives short events a box of about half an hour. From 9:00 to 9:00 with slots of 30 the top
      // is 291 and the bottom 289, which becomes 304, still above the 306 where a 9:30 box begins.
      if (box.bottom - box.top < m_nSlotHeight / 2 - 2) box.bottom = box.top + m_nSlotHeight / 2 - 2;
      // The grid is told the extents without the scroll offset, so they do not depend on the
      // scroll position.
      if (m_pOwner) m_pOwner->NoteBoxExtents(box.bottom - o, box.top - o);
    }
    item->m_rect = box;
    item->m_rectSaved = box;
  }
  PlaceSideBySide();
  if (untimedCount) *untimedCount = untimed;
}

// Works through the boxes in sorted order, and each box depends on those before it having been
// placed. Sort must have run and all boxes must have their full width first. Untimed events are
// passed over.
void CDayColumn::PlaceSideBySide() {
  // Boxes are compared reaching the column's right edge less 2, so that two boxes meet
  // when their times do, however narrow the cascade made them.
  const int fullRight = m_rect.right - 2;
  auto full = [&](const CRect& r) { return CRect(r.left, r.top, fullRight, r.bottom); };
  auto meets = [&](const CRect& a, const CRect& b) { return Overlap(full(a), full(b)); };
  for (size_t x = 0; x < m_events.size(); ++x) {
    CEventItem* X = m_events[x];
    if (X->IsUntimed()) continue;
    // 1. The group of boxes that overlap X, directly or through others.
    CRect group = full(X->m_rect);
    // The group grows during this one backward pass, and the forward walk below keeps growing the
    // same rectangle.
    for (size_t i = m_events.size(); i-- > 0;) {
      const CEventItem* R = m_events[i];
      if (R != X && !R->IsUntimed() && meets(R->m_rect, group)) group = Unite(group, full(R->m_rect));
    }
    // 2. Depth: how many boxes of the group overlap in a chain.
    const CEventItem* P = nullptr;
    // P is the timed box looked at last. A box of the group adds to the depth only when it is the
    // first or meets P, so boxes that follow one another in time share a place. For 9 to 12, 9 to
    // 10 and 10 to 11, the first box gets depth 1, not 2.
    for (CEventItem* Y : m_events) {
      if (Y == X) {
        if (P) {
          // X stands between boxes that were counted as a chain; if it does not meet the one
          // before it, one is taken back, but never below 0.
          if (!meets(P->m_rect, X->m_rect)) X->m_nDepth = std::max(0, X->m_nDepth - 1);
          P = X;
        }
        continue;
      }
      if (Y->IsUntimed()) continue;
      if (meets(Y->m_rect, group)) {
        group = Unite(group, full(Y->m_rect));
        if (!P || meets(P->m_rect, Y->m_rect)) ++X->m_nDepth;
        P = Y;
      } else if (P) {
        P = Y;
      }
    }
    // 3. Shift: start right of the box X overlaps, narrowing that one to its share.
    if (x == 0) continue;
    for (size_t i = x; i-- > 0;) {
      CEventItem* Q = m_events[i];
      if (Q->IsUntimed()) continue;
      if (meets(Q->m_rect, X->m_rect)) {
        int edge = fullRight;
        if (Q->m_nDepth != 0) {
          // The width is shared by depth + 1 boxes, less the 2-pixel gaps between them and the
          // margins. In a column from 0 to 106 with depth 1 the left box gets (106 - 6) / 2 = 50
          // pixels, from 2 to 52, and X runs from 54 to 104.
          Q->m_rect.right =
              Q->m_rect.left + (m_rect.right - (2 * Q->m_nDepth + 4) - m_rect.left) / (Q->m_nDepth + 1);
          Q->m_rectSaved.right = Q->m_rect.right;
          edge = Q->m_rect.right;
        }
        X->m_rect.left = edge + 2;
        X->m_rect.right = fullRight;
        X->m_rectSaved.left = X->m_rect.left;
        X->m_rectSaved.right = X->m_rect.right;
        ++X->m_nShift;
        break;
      }
      // A box that does not meet X and was not shifted starts at the left edge, so the search
      // ends. Past a shifted one it goes on: an event from 10 to 11 skips the one from 9 to 10,
      // meets the one from 9 to 12 and takes the place under the skipped one.
      if (Q->m_nShift == 0) break;
    }
  }
}

// Returns 0 for a null item or a disabled column. The item must not be in the column already, as
// nothing here looks for a duplicate. The current event is set after Layout because Sort resets
// the index.
int CDayColumn::AddEvent(CEventItem* item) {
  if (!item || !m_bEnabled) return 0;
  if (calbook::CompareDays(item->m_timeStart, m_date) != 0) {
    const platform::LocalParts day = platform::splitLocal(m_date);
    item->ShiftToDate(day.year, day.month, day.day);
  }
  item->m_pColumn = this;
  m_events.push_back(item);
  if (item->IsUntimed()) {
    ++m_nUntimedCount;
    if (m_pOwner) m_pOwner->AddUntimedLine();
  }
  Layout();
  SetCurrentEvent(item);
  return 1;
}

// Takes the item out of the column without deleting it. An unknown item returns 0, but the layout
// is still redone. The untimed count goes down by the item's state now, not by its state when it
// was added.
int CDayColumn::RemoveEvent(CEventItem* item) {
  const auto it = std::find(m_events.begin(), m_events.end(), item);
  if (it == m_events.end()) {
    Layout();
    return 0;
  }
  m_events.erase(it);
  m_nCurrent = -1;
  if (item->m_pColumn == this) item->m_pColumn = nullptr;
  if (item->IsUntimed()) {
    --m_nUntimedCount;
    if (m_pOwner) m_pOwner->RemoveUntimedLine();
  }
  Layout();
  return 1;
}

void CDayColumn::SetCurrentEvent(CEventItem* item) {
  const auto it = std::find(m_events.begin(), m_events.end(), item);
  m_nCurrent = it == m_events.end() ? -1 : static_cast<int>(it - m_events.begin());
}

// Steps from none to the first event and on; past the last it returns null once and resets, so the
// next call starts again at the first. PrevEvent does the same backwards from the last.
CEventItem* CDayColumn::NextEvent() {
  if (m_events.empty()) return nullptr;
  ++m_nCurrent;
  if (m_nCurrent >= static_cast<int>(m_events.size())) {
    m_nCurrent = -1;
    return nullptr;
  }
  return m_events[static_cast<size_t>(m_nCurrent)];
}

CEventItem* CDayColumn::PrevEvent() {
  if (m_events.empty()) return nullptr;
  m_nCurrent = m_nCurrent < 0 ? static_cast<int>(m_events.size()) - 1 : m_nCurrent - 1;
  if (m_nCurrent < 0) return nullptr;
  return m_events[static_cast<size_t>(m_nCurrent)];
}

void CDayColumn::TimeFromY(int y, int& hour, int& minute) const {
  if (m_nSlotHeight <= 0) {
    hour = minute = 0;
    return;
  }
  hour = (y - m_nOrigin - m_nHeadingHeight) / m_nSlotHeight;
  // Adding 2 pixels makes the end of each step read as the next one. With slots of 30, a heading
  // of 20 and no scroll, y 306 gives hour 9 and r = 18, so 9:30, while y 318 gives r = 30 and
  // becomes 10:00.
  const int r = y - hour * m_nSlotHeight - m_nHeadingHeight - m_nOrigin + 2;
  // A quarter of a slot in tenths of a pixel, so that slots not divisible by 4 keep their
  // fraction: 30 gives 75, that is 7.5 pixels.
  const int q = m_nSlotHeight * 10 / 4;
  if (10 * r < q)
    minute = 0;
  else if (10 * r < 2 * q)
    minute = 15;
  else if (10 * r < 3 * q)
    minute = 30;
  else if (10 * r < 4 * q)
    minute = 45;
  else {
    ++hour;
    minute = 0;
  }
  // A y well above the first slot gives a negative hour and is held at 0:00.
  if (hour < 0) {
    hour = 0;
    minute = 0;
  } else if (hour > 23) {
    // The end of the 23:00 slot stays on this day.
    hour = 23;
    minute = 45;
  }
}

// Snaps to half hours, so it is not the exact inverse of TimeFromY. With slots of 30, a heading of
// 20 and no scroll, 9:15 gives 290, 9:20 gives 305 and 9:45 gives 320, the line of 10:00.
void CDayColumn::YFromTime(int hour, int minute, int& y) const {
  int offset = 0;
  if (minute >= 45)
    ++hour;
  else if (minute > 15)
    offset = m_nSlotHeight / 2;
  y = m_nSlotHeight * hour + m_nOrigin + m_nHeadingHeight + offset;
}

void CDayColumn::PlaceEventOnDate(CEventItem* item, int year, int month, int day) {
  if (m_pOwner) m_pOwner->PlaceEventOnDate(item, year, month, day);
}

void CDayColumn::Invalidate(bool relayout) {
  if (relayout) Layout();
  if (m_pOwner)
    m_pOwner->update(QRect(m_rect.left + 1, m_rect.top + 1, m_rect.Width() - 2, m_rect.Height() - 2));
}

void CDayColumn::SetSelected(bool selected) {
  if (selected == m_bSelected) return;
  m_bSelected = selected;
  // Only the heading shows the selection, so only that strip is repainted, one pixel wider on each
  // side.
  if (m_pOwner) m_pOwner->update(QRect(m_rect.left - 1, m_rect.top, m_rect.Width() + 2, m_nHeadingHeight));
}

int CDayColumn::HitTest(int x, int y) const {
  if (x < m_rect.left || x >= m_rect.right || y < m_rect.top || y >= m_rect.bottom) return -1;
  return y < m_nHeadingHeight ? 0 : 1;
}

void CDayColumn::Draw(QPainter& painter, int origin, int) {
  // TimeFromY and YFromTime use this origin until the next Draw or SetDrawingOrigin, so they match
  // what is on screen.
  m_nOrigin = origin;
  painter.save();
  const QPalette palette = QApplication::palette();
  if (m_nHeadingHeight >= 1) {
    const QRect heading(m_rect.left, 0, m_rect.Width() + 1, m_nHeadingHeight);
    painter.setPen(Qt::black);
    if (!m_bEnabled) {
      painter.setBrush(QBrush(QColor(255, 0, 0), Qt::FDiagPattern));
      painter.drawRect(QRectF(heading).adjusted(0.5, 0.5, -0.5, -0.5));
    } else {
      QColor text = Qt::black;
      if (m_bSelected) {
        painter.setBrush(palette.color(QPalette::Highlight));
        painter.drawRect(QRectF(heading).adjusted(0.5, 0.5, -0.5, -0.5));
        text = palette.color(QPalette::HighlightedText);
        gdi::FocusRect(painter, heading.adjusted(1, 1, -1, -1));
      }
      const bool today = calbook::CompareDays(m_date, platform::currentTime()) == 0;
      // Today's red is set after the selection colour and so wins over it.
      if (today) text = QColor(255, 0, 0);
      painter.setFont(calbook::ViewFont(today ? 2 : 1));
      painter.setPen(text);
      CIntlTime date(m_date);
      const QString label = date.GetDayName(platform::splitLocal(m_date).weekday + 1, 1) + QLatin1Char(' ') +
                            QString::number(date.GetDay());
      painter.drawText(heading.translated(0, 1), Qt::AlignCenter | Qt::TextSingleLine, label);
    }
  }
  painter.setFont(calbook::ViewFont(0));
  painter.setPen(QPen(Qt::black, 1));
  gdi::LineThrough(painter, m_rect.right, m_nHeadingHeight, m_rect.right, m_rect.bottom - 1);
  const QRect body(m_rect.left, m_nHeadingHeight, m_rect.Width(), m_rect.bottom - m_nHeadingHeight);
  const QRegion clip =
      painter.hasClipping() ? painter.clipRegion() : QRegion(body.adjusted(0, -m_nHeadingHeight, 1, 0));
  // When only the heading needs painting the boxes are skipped, and the count of painted untimed
  // events keeps its last value.
  if (clip.intersects(body)) {
    m_nUntimedDrawn = 0;
    const int bandBottom = m_nHeadingHeight + (m_pOwner ? m_pOwner->UntimedHeight() : 0);
    // Timed boxes move with scrolling and could slide over the heading and the untimed band, so
    // both are cut out of their clip.
    const QRegion timedClip = clip.subtracted(QRegion(m_rect.left, 0, m_rect.Width(), bandBottom));
    for (CEventItem* item : m_events) {
      if (item->IsUntimed()) {
        painter.setClipRegion(clip);
        ++m_nUntimedDrawn;
      } else {
        painter.setClipRegion(timedClip);
      }
      // A pending event is not drawn, but an untimed one has already been counted above.
      if (!item->m_bPending) item->Draw(painter, origin);
    }
  }
  painter.restore();
}

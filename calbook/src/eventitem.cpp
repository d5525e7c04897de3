/*
 * Keeps one event's box in step with its record in the table: it reads and writes the event's
 * fields, draws the box, places the in-place editor over it and runs its drag. Without a record,
 * the times, the untimed mark and the alarm live in the item's own members, and the first
 * description written creates the record from them. A drag goes from OnButtonDown through
 * TrackStep for each pointer move to EndTrack, which reports to the grid whether the box changed.
 * Drawing also has a lasting effect: it shifts the stored box to the current scroll origin and
 * records where the icons lie, and the hit test reads both.
 */
#include "eventitem.h"

#include <QApplication>
#include <QCursor>
#include <QHash>
#include <QPainter>
#include <QRegularExpression>

#include "datehelpers.h"
#include "daycolumn.h"
#include "deskcore/deskmessages.h"
#include "deskcore/intltime.h"
#include "deskcore/options.h"
#include "eventedit.h"
#include "eventgrid.h"
#include "module.h"

using calbook::AtTime;
using platform::TimeValue;
using rectables::CCalBkRecord;
using rectables::CCalBkTable;
using rectables::CRepeateDayInfo;

namespace {

const QString kModule = QStringLiteral("calbook");

// Bitmap ids of the boxes, for screens of 800 pixels and wider, and for narrower ones.
struct IconIds {
  // The two selected variants are drawn while the box is being edited; their white is then mapped
  // to the window colour, so that they blend with the plain background of the edited box.
  unsigned alarmSelected, alarm, note, repeatSelected, repeat;
};
constexpr IconIds kWideIcons{5163, 5160, 5134, 5162, 5154};
constexpr IconIds kNarrowIcons{5166, 5167, 5170, 5168, 5169};
constexpr unsigned kPatternBitmap = 5130;
constexpr unsigned kPrivateBitmap = 6655;
constexpr unsigned kCopyCursor = 5141;
// The tracker's handles, outside the box.
constexpr int kHandleSize = 4;

const IconIds& Icons() { return calbook::ScreenNarrowerThan(800) ? kNarrowIcons : kWideIcons; }

QPixmap Bitmap(unsigned id) { return calbook::ModuleBitmap(id); }
QPixmap Mapped(unsigned id, QRgb from, QRgb to) { return calbook::ModuleMappedBitmap(id, from, to); }

// Image 0 of the image list made from 6655: 16 pixels wide, red shown transparent.
QPixmap PrivateIcon() {
  const QPixmap strip = Mapped(kPrivateBitmap, qRgb(255, 0, 0), qRgba(0, 0, 0, 0));
  return strip.isNull() ? strip : strip.copy(0, 0, std::min(16, strip.width()), strip.height());
}

// The right and bottom edges lie outside, so a box from 10 to 20 holds 10 and 19 but not 20. An
// empty rectangle therefore holds no point, which is how clearing an icon's rectangle takes it out
// of the hit test.
bool Contains(const CRect& r, QPoint p) {
  return p.x() >= r.left && p.x() < r.right && p.y() >= r.top && p.y() < r.bottom;
}

QColor WindowColour() { return QApplication::palette().color(QPalette::Base); }
QColor HighlightColour() { return QApplication::palette().color(QPalette::Highlight); }

}  // namespace

// ------------------------------------------------------------------ construction

CEventItem::CEventItem(CCalBkTable* table, std::shared_ptr<CCalBkRecord> record)
    : m_pRecord(std::move(record)), m_pTable(table) {
  // The item has no grid of its own yet, so the latest grid gives the height. Half a slot is the
  // unit by which drawing and editor placement decide whether a box has room for a separate icon
  // row.
  if (const CEventGrid* grid = calbook::LatestGrid()) m_nMinHeight = grid->SlotHeight() / 2;
  // The alarm defaults go into the members, which count while there is no record; with a record
  // the alarm getters read that instead.
  if (const CDesktopOptions* options = DeskGetOptions(); options && options->IsAlarmSet()) {
    m_bAlarm = 1;
    m_nAlarmAdv = options->GetAlarmAdvance();
    m_nAlarmUnit = options->GetAlarmAdvUnit();
  }
  if (m_pRecord) {
    m_timeStart = m_pRecord->GetStartTime();
    m_timeEnd = m_pRecord->GetEndTime();
  }
}

CEventItem::~CEventItem() {
  // The grid holds a plain pointer to the item being dragged. It must be cleared here, or it would
  // dangle once the item is gone.
  if (m_pGrid && m_pGrid->m_pTracking == this) m_pGrid->m_pTracking = nullptr;
}

// ------------------------------------------------------------------ properties

QString CEventItem::GetDescription() const { return m_pRecord ? m_pRecord->GetDescription() : QString(); }

std::shared_ptr<CCalBkRecord> CEventItem::NewAppendedRecord() {
  auto record = std::make_shared<CCalBkRecord>(m_pTable, 1);
  if (!m_pTable || m_pTable->AppendBlankRecord(*record) != rectables::RT_OK) return nullptr;
  return record;
}

// Answers -1 when the table refuses a new record (the text is then not stored), 32 when the event
// repeats, and 1 otherwise. Callers use the value as result bits, so these numbers must stay
// distinct.
int CEventItem::SetDescription(const QString& text) {
  if (!m_pRecord) {
    // A record the table refuses is not kept: an event shown without a record in the
    // table would be lost at the next reload without a word.
    auto record = NewAppendedRecord();
    if (!record) return -1;
    // The record has to be in place before the alarm is written: WriteAlarm works through setters
    // that choose between record and members by testing m_pRecord. Set later, the alarm would land
    // in the members and be missing from the record.
    m_pRecord = record;
    m_pRecord->SetPrivate(0);
    m_pRecord->SetStartTime(m_timeStart);
    m_pRecord->SetEndTime(m_timeEnd);
    m_pRecord->SetUnTimed(m_bUntimed);
    if (m_bAlarm) WriteAlarm(m_bAlarm, m_nAlarmUnit, m_nAlarmAdv);
  }
  m_pRecord->SetDescription(text);
  return m_pRecord->IsRepeatingEvt() ? 32 : 1;
}

QString CEventItem::GetNote() const { return m_pRecord ? m_pRecord->GetNote() : QString(); }

int CEventItem::SetNote(const QString& text) {
  if (m_pRecord) m_pRecord->SetNote(text);
  // Without a note no icon is drawn, so the old rectangle must not go on answering clicks until
  // the next paint.
  if (text.isEmpty()) m_rectNote = CRect();
  return 1;
}

// The record's times win over the members. For a repeating event the two can differ: ShiftToDate
// moves the members to the day shown and leaves the record's start alone.
TimeValue CEventItem::GetStartTime() const { return m_pRecord ? m_pRecord->GetStartTime() : m_timeStart; }
TimeValue CEventItem::GetEndTime() const { return m_pRecord ? m_pRecord->GetEndTime() : m_timeEnd; }

int CEventItem::SetTimes(TimeValue start, TimeValue end) {
  if (m_pRecord) {
    m_pRecord->SetStartTime(start);
    m_pRecord->SetEndTime(end);
  }
  m_timeStart = start;
  m_timeEnd = end;
  return 1;
}

int CEventItem::IsUntimed() const { return m_pRecord ? m_pRecord->IsUnTimed() : m_bUntimed; }

// With a record, an untimed event is cut to whole days in both the members and the record, and the
// cut starts from the members' times. Turning the mark off does not bring the old hours back.
void CEventItem::SetUntimed(int untimed) {
  m_bUntimed = untimed != 0;
  if (m_bUntimed && m_pRecord) {
    calbook::TruncateToDay(m_timeStart);
    calbook::TruncateToDay(m_timeEnd);
    m_pRecord->SetStartTime(m_timeStart);
    m_pRecord->SetEndTime(m_timeEnd);
  }
  if (m_pRecord) m_pRecord->SetUnTimed(m_bUntimed);
}

int CEventItem::IsAlarmSet() const { return m_pRecord ? m_pRecord->IsAlarm() : m_bAlarm; }

void CEventItem::SetAlarmFlag(int on) {
  if (m_pRecord)
    m_pRecord->SetAlarm(on);
  else
    m_bAlarm = on != 0;
  if (!on) m_rectAlarm = CRect();
}

int CEventItem::GetAlarmAdvTime() const {
  const int advance = m_pRecord ? m_pRecord->GetAlarmAdvance() : m_nAlarmAdv;
  // WriteAlarm stores -1 when the alarm is off, so a negative advance is read as 1. Callers thus
  // get a usable number even for an event whose alarm was switched off.
  return advance < 0 ? 1 : advance;
}

void CEventItem::SetAlarmAdvTime(int advance) {
  if (m_pRecord)
    m_pRecord->SetAlarmAdvance(advance);
  else
    m_nAlarmAdv = advance;
}

int CEventItem::GetAlarmAdvUnit() const {
  if (!m_pRecord) return m_nAlarmUnit;
  const int unit = m_pRecord->GetAlarmUnit();
  // A unit outside the range from minutes to days is read as days, so a bad stored value never
  // reaches the caller. This check covers the record's value; the member is answered as it is.
  return unit >= rectables::eAlarmMinutes && unit <= rectables::eAlarmDays ? unit : rectables::eAlarmDays;
}

void CEventItem::SetAlarmAdvUnit(int unit) {
  if (m_pRecord)
    m_pRecord->SetAlarmUnit(unit);
  else
    m_nAlarmUnit = unit;
}

void CEventItem::WriteAlarm(int on, int unit, int advance) {
  SetAlarmFlag(on);
  SetAlarmAdvUnit(on ? unit : 0);
  SetAlarmAdvTime(on ? advance : -1);
}

int CEventItem::IsPrivate() const { return m_pRecord ? m_pRecord->IsPrivate() : 0; }

void CEventItem::SetPrivate(int on) {
  if (m_pRecord) m_pRecord->SetPrivate(on);
}

int CEventItem::IsRepeating() const { return m_pRecord && m_pRecord->IsRepeatingEvt(); }

int CEventItem::GetRepeatKind() const {
  const CRepeateDayInfo* rule = nullptr;
  return GetRepeatInfo(rule) == rectables::RT_OK && rule ? rule->GetMyBrand() : 0;
}

long CEventItem::GetRepeatInfo(const CRepeateDayInfo*& rule) const {
  rule = nullptr;
  if (!m_pRecord) return -1;
  return m_pRecord->GetRepeateInfo(rule);
}

int CEventItem::GetRepeatWeekIndex() const {
  const CRepeateDayInfo* rule = nullptr;
  // The kind must be checked before the cast below, since the week number exists just in the
  // monthly-by-day rule. Other kinds, and events without a rule, give 0.
  if (GetRepeatInfo(rule) != rectables::RT_OK || !rule || rule->GetMyBrand() != rectables::eRepMonthlyByDay)
    return 0;
  return static_cast<const rectables::CDayOfMonth*>(rule)->GetWeekNum();
}

TimeValue CEventItem::GetRepeatEndDate() const {
  const CRepeateDayInfo* rule = nullptr;
  if (GetRepeatInfo(rule) != rectables::RT_OK || !rule) return rectables::maxDate();
  return rule->GetEndDate();
}

void CEventItem::SetRepeatEndDate(TimeValue date) {
  const CRepeateDayInfo* rule = nullptr;
  if (GetRepeatInfo(rule) != rectables::RT_OK || !rule) return;
  // The rule handed out by the record is const, so the new end date goes into a copy, which is
  // then stored through the setter for its kind. Each cast relies on GetMyBrand naming the real
  // class of the rule; a new kind needs its own case, or its end date is dropped without notice.
  std::unique_ptr<CRepeateDayInfo> changed(rule->Clone());
  changed->SetEndDate(date);
  switch (changed->GetMyBrand()) {
    case rectables::eRepDaily:
      m_pRecord->SetRepDaily(static_cast<const rectables::CDayName&>(*changed));
      break;
    case rectables::eRepWeekly:
      m_pRecord->SetRepWeekly(static_cast<const rectables::CWeekly&>(*changed));
      break;
    case rectables::eRepMonthlyByDay:
      m_pRecord->SetRepMonthlyByDay(static_cast<const rectables::CDayOfMonth&>(*changed));
      break;
    case rectables::eRepMonthlyByDate:
      m_pRecord->SetRepMonthlyByDate(static_cast<const rectables::CDateOfMonth&>(*changed));
      break;
    case rectables::eRepYearly:
      m_pRecord->SetRepYearlyByDate(static_cast<const rectables::CDateOfYear&>(*changed));
      break;
    default:
      break;
  }
}

void CEventItem::MarkDeleted() {
  if (m_pRecord) m_pRecord->SetStatus(rectables::RS_DELETED);
}

void CEventItem::MarkArchived() {
  if (m_pRecord) m_pRecord->SetArchiveBit(1);
}

void CEventItem::ExcludeOccurrence() {
  // The member is used rather than GetStartTime: for a repeating event it holds the day of this
  // occurrence, while the record answers with the start of the series.
  if (m_pRecord) m_pRecord->AddException(m_timeStart);
}

void CEventItem::RemoveAllExceptions() {
  if (!m_pRecord) return;
  // Each pass asks again for the first exception, so nothing is held across a removal. The loop
  // ends when none is found and so depends on RemoveException really taking out the date it is
  // given.
  TimeValue date = 0;
  while (m_pRecord->FindFirstException(date) == rectables::RT_OK) m_pRecord->RemoveException(date);
}

// ------------------------------------------------------------------ moving in time

void CEventItem::ShiftToDate(int year, int month, int day) {
  // Moves the event to a date and keeps its hours and minutes; seconds become 0. An event from
  // 22:00 on the 3rd to 01:00 on the 4th has a span of 1, so moved to the 10th it ends at 01:00 on
  // the 11th. Near the end of a month day + span can pass the last day, and makeLocal is left to
  // carry it over.
  const platform::LocalParts start = platform::splitLocal(m_timeStart);
  const platform::LocalParts end = platform::splitLocal(m_timeEnd);
  // An event that ends on a later day than it starts keeps that many days.
  const int span = platform::daysBetween(m_timeStart, m_timeEnd);
  m_timeStart = platform::makeLocal(year, month, day, start.hour, start.minute, 0);
  m_timeEnd = platform::makeLocal(year, month, day + span, end.hour, end.minute, 0);
  // For a repeating event just the members move: writing the day shown into the record would shift
  // the whole series. Unchanged times are not written back.
  if (m_pRecord && !m_pRecord->IsRepeatingEvt() &&
      (m_pRecord->GetStartTime() != m_timeStart || m_pRecord->GetEndTime() != m_timeEnd)) {
    m_pRecord->SetStartTime(m_timeStart);
    m_pRecord->SetEndTime(m_timeEnd);
  }
}

void CEventItem::PlaceOnDate(int year, int month, int day) {
  if (m_pColumn) m_pColumn->PlaceEventOnDate(this, year, month, day);
  ShiftToDate(year, month, day);
}

void CEventItem::SetTimeOfDay(int startHour, int startMinute, int endHour, int endMinute) {
  if (m_pColumn) {
    m_pColumn->YFromTime(startHour, startMinute, m_rect.top);
    m_pColumn->YFromTime(endHour, endMinute, m_rect.bottom);
  }
  const TimeValue start = AtTime(GetStartTime(), startHour, startMinute);
  const TimeValue end = AtTime(GetEndTime(), endHour, endMinute);
  SetTimes(start, end);
  if (!IsRepeating() && m_pColumn) m_pColumn->Invalidate(true);
}

// ------------------------------------------------------------------ in-place editor

CEventEdit* CEventItem::Editor() const { return m_pGrid ? m_pGrid->Editor() : calbook::CurrentEditor(); }

bool CEventItem::EditorActive() const {
  const CEventEdit* editor = Editor();
  return editor && editor->IsActive();
}

void CEventItem::ShowEditor(bool show) {
  CEventEdit* editor = Editor();
  if (!editor) return;
  // Placing comes before the text is loaded and the editor switched on. Hiding, in the other
  // branch, does not save what was typed; EndEdit and OnButtonDown read the text before they
  // switch the editor off.
  if (show) {
    PlaceEditor();
    editor->SetWindowText(GetDescription());
    editor->SelectAll();
    editor->SetActive(1);
  } else if (editor->IsActive()) {
    editor->SetActive(0);
  }
}

void CEventItem::PlaceEditor() {
  CEventEdit* editor = Editor();
  if (!editor) return;
  CRect r(m_rect.left + 2, m_rect.top + 1, m_rect.right - BarWidth(), m_rect.bottom - 1);
  bool moved = false;
  // Moves the editor's left edge past an icon, unless the icon would leave no room. With r.left
  // 12, r.right 100 and an alarm 10 wide, the edge goes to 12 + 10 + 1 = 23. The order follows
  // DrawIcons, so that the editor starts after the icons drawn.
  auto passIcon = [&](bool has, int width, int step) {
    if (!has || r.left + width >= r.right) return;
    r.left += width + step;
    moved = true;
  };
  const IconIds& icons = Icons();
  passIcon(IsAlarmSet(), Bitmap(icons.alarm).width(), 1);
  passIcon(IsRepeating(), Bitmap(icons.repeat).width(), 2);
  passIcon(IsPrivate(), Bitmap(kPrivateBitmap).width(), 2);
  passIcon(!GetNote().isEmpty(), Bitmap(icons.note).width(), 2);
  // A box with room for two rows gives the icons the first one and the editor the full width
  // below. With m_nMinHeight 20 the limit is 35: a box 40 high with its top at 100 gets an editor
  // starting at 101 + 19 = 120. Draw uses the same limit for the text, so change both together.
  if (moved && m_rect.Height() >= 2 * m_nMinHeight - 5) {
    r.top += m_nMinHeight - 1;
    r.left = m_rect.left + 2;
  }
  const bool wasActive = editor->IsActive();
  if (wasActive) editor->SetActive(0);
  bool above = false;
  if (!IsUntimed() && m_pGrid) {
    // The editor of a timed event must not cover the headings or the untimed band, so its top is
    // held at their lower edge. If the box has scrolled wholly behind them, an editor that was
    // active is not switched on again.
    const int timedTop = m_pGrid->HeadingHeight() + m_pGrid->UntimedHeight();
    if (r.top < timedTop) {
      r.top = timedTop;
      above = r.bottom <= timedTop;
    }
  }
  editor->setGeometry(r.ToQRect());
  editor->setFocus(Qt::OtherFocusReason);
  if (wasActive && !above) editor->SetActive(1);
}

// Deselecting also stores the typed text. An answer of 8 means that neither text nor note is left;
// the old description is then still in the record, and an event that never had a record does not
// get one. Otherwise the answer is 1 or the result of SetDescription, which may be -1.
int CEventItem::EndEdit(bool select) {
  m_bSelected = select ? 1 : 0;
  CEventEdit* editor = Editor();
  if (select || !editor || !editor->IsActive()) return 1;
  const QString text = editor->GetWindowText();
  editor->SetActive(0);
  if (!text.isEmpty()) return text != GetDescription() ? SetDescription(text) : 1;
  if (GetNote().isEmpty()) return 8;
  if (!GetDescription().isEmpty()) SetDescription(QString());
  return 1;
}

// ------------------------------------------------------------------ hit test and cursor

int CEventItem::HitTestPart(QPoint point) const {
  // Answers 1 for the alarm icon, 2 for the note, 3 for the repeat icon, 5 for the bar at the
  // right, 0 for the rest of the box, 4 for the strip below a selected timed box and -1 for a
  // miss. The box is tested first: with a bottom of 200, y 199 belongs to the box and y 200 to 204
  // to the strip. The private icon has no rectangle and so no code of its own.
  const int bar = BarWidth();
  bool found = Contains(m_rect, point);
  if (!found && (m_nStyle & kStyleResizeOutside)) {
    // The right and bottom handles, outside the box.
    const int cx = (m_rect.left + m_rect.right) / 2, cy = (m_rect.top + m_rect.bottom) / 2;
    found =
        Contains(CRect(m_rect.right, cy - kHandleSize / 2, m_rect.right + kHandleSize, cy + kHandleSize / 2),
                 point) ||
        Contains(
            CRect(cx - kHandleSize / 2, m_rect.bottom, cx + kHandleSize / 2, m_rect.bottom + kHandleSize),
            point);
  }
  if (found) {
    if (Contains(m_rectAlarm, point)) return 1;
    if (Contains(m_rectNote, point)) return 2;
    if (Contains(m_rectRepeat, point)) return 3;
    if (Contains(CRect(m_rect.right - bar, m_rect.top, m_rect.right, m_rect.bottom), point)) return 5;
    return 0;
  }
  if (!IsUntimed() && m_bSelected &&
      Contains(CRect(m_rect.left, m_rect.bottom - 1, m_rect.right, m_rect.bottom + 5), point))
    return 4;
  return -1;
}

// True means that a cursor was set; on false the grid's cursor is left as it was. The position
// comes from the real pointer, not from the caller's point.
bool CEventItem::UpdateCursor(CEventGrid* grid, int hitCode) {
  if (hitCode != 1 || !grid) return false;
  const QPoint p = grid->mapFromGlobal(QCursor::pos());
  if (!IsUntimed() && m_bSelected &&
      Contains(CRect(m_rect.left, m_rect.bottom - 1, m_rect.right, m_rect.bottom + 4), p)) {
    grid->setCursor(Qt::SizeVerCursor);
    return true;
  }
  if (Contains(CRect(m_rect.right - BarWidth(), m_rect.top, m_rect.right, m_rect.bottom), p)) {
    if (QApplication::keyboardModifiers() & Qt::ControlModifier) {
      const QPixmap copy = Bitmap(kCopyCursor);
      grid->setCursor(copy.isNull() ? QCursor(Qt::DragCopyCursor) : QCursor(copy, 0, 0));
    } else {
      grid->setCursor(Qt::SizeAllCursor);
    }
    return true;
  }
  return false;
}

// ------------------------------------------------------------------ drawing

void CEventItem::DrawIcons(QPainter& painter, const CRect& box, int& x) {
  // Draws the icons from left to right and moves x past each one drawn. One that would reach the
  // bar is left out and its rectangle stays empty, but a narrower one after it may still fit.
  const IconIds& icons = Icons();
  const int textEnd = box.right - BarWidth() - 1;
  const bool edited = m_bSelected && EditorActive();
  const QRgb window = WindowColour().rgb();
  const QRgb white = qRgb(255, 255, 255);
  const int iconTop = box.top + (calbook::ScreenNarrowerThan(641) ? 1 : 2);
  if (IsAlarmSet()) {
    const QPixmap icon = edited ? Mapped(icons.alarmSelected, white, window) : Bitmap(icons.alarm);
    if (x + icon.width() < textEnd) {
      painter.drawPixmap(x, box.top + 1, icon);
      m_rectAlarm = CRect(x, box.top + 1, x + icon.width(), box.top + 1 + icon.height());
      x += icon.width() + 1;
    }
  }
  if (IsRepeating()) {
    const QPixmap icon = edited ? Mapped(icons.repeatSelected, white, window) : Bitmap(icons.repeat);
    if (x + 1 + icon.width() < textEnd) {
      painter.drawPixmap(x + 1, iconTop, icon);
      m_rectRepeat = CRect(x + 1, iconTop, x + 1 + icon.width(), iconTop + icon.height());
      x += 1 + icon.width() + 1;
    }
  }
  if (IsPrivate()) {
    const QPixmap icon = PrivateIcon();
    if (x + 1 + icon.width() < textEnd) {
      painter.drawPixmap(x + 1, box.top, icon);
      x += 1 + icon.width();
    }
  }
  if (!GetNote().isEmpty()) {
    const QPixmap icon = Mapped(icons.note, qRgb(255, 0, 0), window);
    if (x + 1 + icon.width() < textEnd) {
      painter.drawPixmap(x + 1, iconTop, icon);
      m_rectNote = CRect(x + 1, iconTop, x + 1 + icon.width(), iconTop + icon.height());
      x += 1 + icon.width() + 1;
    }
  }
}

void CEventItem::Draw(QPainter& painter, int yOrigin) {
  // The stored box is in grid coordinates for the origin at which it was last drawn. If the origin
  // goes from 0 to -60, a box from 100 to 140 becomes 40 to 80. The saved box moves along, so that
  // a drag during scrolling still compares with and returns to the right place. Untimed boxes do
  // not scroll. This comes before the early returns, so a box outside the clip is shifted too.
  if (yOrigin != m_nYOrigin && !IsUntimed()) {
    const int dy = yOrigin - m_nYOrigin;
    m_rect.top += dy;
    m_rect.bottom += dy;
    m_rectSaved.top += dy;
    m_rectSaved.bottom += dy;
    m_nYOrigin = yOrigin;
  }
  const CRect box = DrawnRect();
  if (box.IsRectEmpty()) return;
  if (painter.hasClipping() && !box.ToQRect().intersects(painter.clipBoundingRect().toAlignedRect())) return;
  const bool edited = m_bSelected && EditorActive();
  const int bar = BarWidth();
  painter.save();
  painter.setPen(Qt::black);
  // Fills and outlines as the window system's Rectangle does: the outline inside the box.
  const QRectF outline(box.left + 0.5, box.top + 0.5, box.Width() - 1, box.Height() - 1);
  if (edited) {
    painter.setBrush(WindowColour());
  } else {
    QBrush pattern(Bitmap(kPatternBitmap));
    if (pattern.texture().isNull()) pattern = QBrush(QColor(255, 255, 192));
    painter.setBrush(pattern);
  }
  painter.drawRect(outline);
  painter.setBrush(m_bSelected ? QColor(128, 128, 128) : QColor(192, 192, 192));
  painter.drawRect(QRectF(box.right - bar + 0.5, box.top + 0.5, bar - 1, box.Height() - 1));
  // DrawIcons fills these again for the icons it draws; without the reset, an icon that has gone
  // could still be hit.
  m_rectAlarm = m_rectRepeat = m_rectNote = CRect();
  int x = box.left + 2;
  const int iconsFrom = x;
  DrawIcons(painter, box, x);
  CRect text(x + 2, box.top + 1, box.right - bar - 1, box.bottom - 1);
  if (x != iconsFrom) {
    if (box.Height() >= 2 * m_nMinHeight - 5) {
      text.top += m_nMinHeight - 1;
      text.left = box.left + 3;
    }
  } else {
    text.left = box.left + 2;
  }
  QString description = GetDescription();
  description.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
  painter.setPen(QApplication::palette().color(QPalette::Text));
  painter.drawText(text.ToQRect(), Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap | Qt::TextExpandTabs,
                   description);
  if (m_bSelected && !IsUntimed()) {
    // The strip reaches from the last row of the box to 4 pixels below its bottom edge, so a
    // repaint of a selected box must cover more than m_rect.
    painter.fillRect(QRect(box.left, box.bottom - 1, box.Width(), 5), HighlightColour());
  } else {
    m_nStyle &= ~kStyleResizeOutside;
  }
  painter.restore();
}

QString CEventItem::GetNoteTitle() const {
  QString first = GetDescription();
  const qsizetype cut = first.indexOf(QRegularExpression(QStringLiteral("[\r\n]")));
  // Just the first line goes into the title: "Dentist\r\nbring card" gives "Dentist", followed by
  // the date and, for a timed event, the time.
  if (cut >= 0) first.truncate(cut);
  CIntlTime start(GetStartTime());
  QString title = first + QLatin1Char(' ') + start.FormatDate(SHORT_DATE);
  if (!IsUntimed()) title += QLatin1Char(' ') + start.FormatTime();
  return title;
}

// ------------------------------------------------------------------ the drag

bool CEventItem::OnButtonDown(CEventGrid* grid, QPoint point, bool allowInvert) {
  // The strip at the bottom is tested before the box, so its overlapping last row resizes instead
  // of moving. True means that the drag has begun and the grid must pass on the pointer moves.
  m_bEditorWasActive = 0;
  int handle = 0;
  if (!IsUntimed() && m_bSelected &&
      Contains(CRect(m_rect.left, m_rect.bottom - 1, m_rect.right, m_rect.bottom + 5), point))
    handle = kHandleBottom;
  else if (Contains(m_rect, point))
    handle = kHandleMiddle;
  if (handle == 0 || !grid) return false;
  // The drag does not start while another window holds the mouse.
  if (QWidget* grabber = QWidget::mouseGrabber(); grabber && grabber != grid) return false;
  // The grid is set before the editor is looked up, because Editor() falls back to the module's
  // current editor while the item has no grid.
  m_pGrid = grid;
  UpdateCursor(grid, 1);
  if (CEventEdit* editor = Editor(); editor && editor->IsActive()) {
    m_bEditorWasActive = 1;
    // Typed text is stored before the editor is switched off for the drag; the flag lets EndTrack
    // open it again if nothing changed.
    const QString text = editor->GetWindowText();
    if (text != GetDescription()) SetDescription(text);
    editor->SetActive(0);
  }
  m_bAllowInvert = allowInvert;
  m_bTracking = 1;
  m_rectSaved = m_rect;
  m_nHandle = handle;
  m_rectStart = m_rect;
  m_rectLast = CRect();
  m_bPointerInside = true;
  m_bMovedDuringTrack = false;
  // The pointer stays in the grid below its headings (and below the untimed band for a
  // timed event).
  m_rectStayIn = CRect(0, grid->HeadingHeight() + (IsUntimed() ? 0 : grid->UntimedHeight()), grid->width(),
                       grid->height());
  // The offset keeps the grabbed spot under the pointer. Pressed at (30, 120) in a box whose
  // corner is (10, 100), it is (20, 20), so a pointer at (50, 150) puts the corner at (30, 130).
  m_ptOffset = handle == kHandleMiddle ? QPoint(point.x() - m_rect.left, point.y() - m_rect.top)
                                       : QPoint(0, point.y() - m_rect.bottom);
  grid->m_pTracking = this;
  grid->update();
  return true;
}

void CEventItem::AdjustRect(int handle, CRect& rect) const {
  if (m_pColumn) {
    int hour = 0, minute = 0, y = 0;
    if (handle == kHandleBottom) {
      m_pColumn->TimeFromY(rect.bottom, hour, minute);
      m_pColumn->YFromTime(hour, minute, y);
      rect.bottom = y;
    } else if (handle == kHandleMiddle && m_pGrid &&
               (!IsUntimed() || rect.top >= m_pGrid->HeadingHeight() + m_pGrid->UntimedHeight())) {
      m_pColumn->TimeFromY(rect.top, hour, minute);
      m_pColumn->YFromTime(hour, minute, y);
      rect.top = y;
      rect.bottom = y + m_rectSaved.Height();
    }
  }
  if (!m_pGrid) return;
  CRect area;
  m_pGrid->GetDragArea(area);
  const int width = rect.Width();
  if (rect.left <= area.left) {
    rect.left = area.left + 1;
    rect.right = rect.left + width;
  } else if (rect.right > area.right - 1) {
    rect.right = area.right - 1;
    rect.left = rect.right - width;
  }
}

// One step of the drag. The grid is asked even while the pointer is outside the allowed area, and
// its answer steers the rest: 0 hides the frame, 1 shows it, 2 ends the drag after snapping, 3 and
// 5 end it at once, and 4 ends it with the box put back. A release outside the area also puts the
// box back.
void CEventItem::TrackStep(QPoint point, bool buttonUp) {
  if (!m_bTracking || !m_pGrid) return;
  CEventGrid* grid = m_pGrid;
  if (buttonUp) m_bPending = 0;
  // The handle's side(s) follow the pointer.
  CRect rect = m_rect;
  if (m_nHandle == kHandleMiddle) {
    const int w = rect.Width(), h = rect.Height();
    rect.left = point.x() - m_ptOffset.x();
    rect.top = point.y() - m_ptOffset.y();
    rect.right = rect.left + w;
    rect.bottom = rect.top + h;
  } else {
    rect.bottom = point.y() - m_ptOffset.y();
  }
  m_rect = rect;
  const bool inside = m_rectStayIn.IsRectEmpty() || Contains(m_rectStayIn, point);
  if (!inside && m_bPointerInside) {
    grid->update(m_rectLast.ToQRect().adjusted(-1, -1, 1, 1));
    m_rectLast = CRect();
    m_bPointerInside = false;
  } else if (inside && !m_bPointerInside) {
    m_bPointerInside = true;
  }
  QPoint p = point;
  const int result =
      grid->OnDragTrack(this, &p, &m_rect, &m_rectSaved, buttonUp ? WM_LBUTTONUP_TRACK : WM_MOUSEMOVE_TRACK);
  if (result == 3 || result == 5) {
    EndTrack(result);
    return;
  }
  if (result == 4) {
    m_rect = m_rectSaved;
    EndTrack(result);
    return;
  }
  if (m_bPointerInside) {
    AdjustRect(m_nHandle, m_rect);
    const CRect old = m_rectLast;
    // m_rectLast starts out empty, so even the first step inside counts as movement here. Whether
    // the event really changed is decided by the tolerance in EndTrack.
    if (!(m_rect == old)) {
      m_bMovedDuringTrack = true;
      grid->update(old.ToQRect().adjusted(-1, -1, 1, 1));
    }
    if (result == 1) {
      m_rectLast = m_rect;
      grid->update(m_rectLast.ToQRect().adjusted(-1, -1, 1, 1));
    } else if (result == 0) {
      m_rectLast = CRect();
    }
    if (result == 2 || buttonUp) {
      EndTrack(result);
      return;
    }
  } else if (buttonUp) {
    m_rect = m_rectSaved;
    EndTrack(result);
  }
}

void CEventItem::TrackCancel() {
  if (!m_bTracking) return;
  m_rect = m_rectSaved;
  EndTrack(0);
}

// Turns the grid's answer into changed (1) or unchanged (0). An answer of 4 counts as changed
// although the box was put back, and 5 as unchanged with the editor left closed. Otherwise the box
// counts as changed if its centre has left the column or if an edge moved at least 2 pixels.
void CEventItem::EndTrack(int gridResult) {
  CEventGrid* grid = m_pGrid;
  if (grid) {
    grid->update(m_rectLast.ToQRect().adjusted(-1, -1, 1, 1));
    grid->StopAutoScroll();
  }
  m_rectLast = CRect();
  if (!m_bMovedDuringTrack && gridResult != 4) m_rect = m_rectStart;
  int result = 0;
  if (gridResult == 4) {
    result = 1;
  } else if (gridResult == 5) {
    result = 0;
    m_bEditorWasActive = 0;
  } else {
    bool leftColumn = false;
    if (m_pColumn) {
      const int centre = (m_rect.left + m_rect.right) / 2;
      leftColumn = centre < m_pColumn->Rect().left || centre >= m_pColumn->Rect().right;
    }
    if (leftColumn) {
      result = 1;
    } else {
      if (grid) grid->UpdateMoreArrows(false);
      // A top going from 100 to 101 and a bottom from 140 to 141 is taken as a click, and the box
      // goes back exactly; a shift to 102 counts as a move.
      if (std::abs(m_rect.top - m_rectSaved.top) >= 2 || std::abs(m_rect.bottom - m_rectSaved.bottom) >= 2) {
        result = 1;
      } else {
        m_rect = m_rectSaved;
        result = 0;
      }
    }
  }
  if (result) {
    if (grid) grid->SetMovedFlag(true);
  } else if (m_bEditorWasActive) {
    PlaceEditor();
    if (CEventEdit* editor = Editor()) {
      editor->SetActive(1);
      editor->setFocus(Qt::OtherFocusReason);
    }
    m_bEditorWasActive = 0;
  }
  m_bTracking = 0;
  if (grid) {
    // The tracking state is cleared before the report, and the report comes last: handling a
    // changed box may destroy this item, so no member may be touched after OnTrackEnded.
    grid->m_pTracking = nullptr;
    grid->update();
    grid->OnTrackEnded(this, result);
  }
}

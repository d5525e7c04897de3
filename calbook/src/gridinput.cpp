// The time grid's mouse and keyboard: selecting events and editing them in place, new
// events by a click, dragging, resizing and copying boxes, the event menu, keys and
// typing.
#include <QApplication>
#include <QKeyEvent>
#include <QMenu>
#include <QMouseEvent>

#include "calbookpane.h"
#include "calbookstrings.h"
#include "calbookview.h"
#include "datehelpers.h"
#include "daycolumn.h"
#include "deskcore/deskmessages.h"
#include "deskcore/options.h"
#include "eventclip.h"
#include "eventedit.h"
#include "eventgrid.h"
#include "eventitem.h"
#include "module.h"
#include "platform/messagebox.h"
#include "timecolumnbutton.h"

using calbook::AtTime;
using calbook::Beep;
using platform::TimeValue;

// ------------------------------------------------------------------ selection

void CEventGrid::MakeCurrentColumn(CDayColumn* column) {
  if (!column) return;
  // The old column is deselected before the new one is marked, so two columns don't show as
  // selected. Passing the column that is already current just marks it again and resets the dates.
  if (m_pCurrentColumn && m_pCurrentColumn != column) m_pCurrentColumn->SetSelected(false);
  column->SetSelected(true);
  m_pCurrentColumn = column;
  m_timeCurrent = column->Date();
  SetViewDate(column->Date());
}

// Takes the first column, in the order of m_columns, whose HitTest is not negative, or null when
// the point is outside them all. The pointer is borrowed from m_columns, so callers must not
// delete it.
CDayColumn* CEventGrid::ColumnAt(QPoint point) const {
  for (const auto& column : m_columns)
    if (column->HitTest(point.x(), point.y()) >= 0) return column.get();
  return nullptr;
}

// Works in three ways. With an item and kEndEdit it closes that item's editor, with an item alone
// it makes that item the selection, and with null it ends the present selection. EndEdit's result
// steers the first and last: 8 means the event is to be deleted, -1 that it could not be stored
// and is dropped, 32 that the whole grid must be repainted.
void CEventGrid::SelectEvent(CEventItem* item, int flags) {
  if (item && (flags & kEndEdit)) {
    const int result = item->EndEdit(false);
    if (result == 8) {
      DeleteEvent(item, false);
      return;
    }
    if (result == -1) {
      DropUnsavedEvent(item);
      return;
    }
    if (result == 32) {
      update();
      return;
    }
    // When the edit ends normally the box stays marked. This branch leaves m_pSelected alone and
    // does not call OnSelectionChanged, so the event is still the selected one with its editor
    // closed.
    item->m_bSelected = 1;
    if (flags & kRepaint) update(BoxArea(item->m_rect));
    return;
  }
  if (item) {
    // The former selection is closed through the null path first, so its edit is settled, and its
    // event possibly deleted, before the new item is marked.
    if (m_pSelected && m_pSelected != item) SelectEvent(nullptr, kRepaint);
    if (flags & (kSelect | kCurrentOnly)) item->m_bSelected = 1;
    if (item->m_pColumn && item->m_pColumn != m_pCurrentColumn) MakeCurrentColumn(item->m_pColumn);
    if (item->m_pColumn) item->m_pColumn->SetCurrentEvent(item);
    // kCurrentOnly stops here: the box is marked and its column made current, but no editor
    // changes, m_pSelected stays as it was and no selection change is reported.
    if (flags & kCurrentOnly) return;
    // kStartEdit wins over kKeepEditState. With neither flag the editor is hidden, so a caller
    // that wants an open editor left as it is must pass kKeepEditState.
    if (flags & kStartEdit)
      item->ShowEditor(true);
    else if (!(flags & kKeepEditState))
      item->ShowEditor(false);
    if (item->m_bSelected && item->m_pColumn) item->m_pColumn->SetSelected(true);
    if (flags & kRepaint) update(BoxArea(item->m_rect));
    m_pSelected = item;
    OnSelectionChanged(true);
    return;
  }
  m_pPressed = nullptr;
  if (CEventItem* selected = m_pSelected) {
    // The box is copied before EndEdit because the item may be gone by the time its area is
    // repainted.
    const CRect box = selected->m_rect;
    const int result = selected->EndEdit(false);
    if (result == 8) {
      // The member is cleared before the deletion, so code called from there does not find a
      // selection that is being removed.
      m_pSelected = nullptr;
      DeleteEvent(selected, false);
      update(BoxArea(box));
    } else if (result == -1) {
      m_pSelected = nullptr;
      DropUnsavedEvent(selected);
    } else if (result == 32) {
      update();
    } else if (flags & kRepaint) {
      update(BoxArea(box));
    }
  }
  m_pSelected = nullptr;
  OnSelectionChanged(false);
}

void CEventGrid::DropUnsavedEvent(CEventItem* item) {
  // The table holds the most records it can: the event is not shown as if it were kept.
  const QRect box = BoxArea(item->m_rect);
  // The editor is shut down while the item still exists, and the message comes last, when the grid
  // is consistent again: a modal box runs its own event loop and can let the grid repaint. The
  // item pointer must not be used after this call.
  if (m_pEdit && m_pEdit->IsActive()) m_pEdit->SetActive(0);
  DestroyItem(item);
  update(box);
  UpdateExtents();
  platform::AfxMessageBox(calbook::Text(calbook::IDS_TABLE_FULL_EVENT),
                          platform::MB_OK | platform::MB_ICONEXCLAMATION);
}

// With force the result is 1 whatever happens. Without it, 1 means that nothing was selected or
// that the selected event went away, and 0 that a selection was ended and its event kept.
// OnLButtonDown reads 0 as a click already used up.
int CEventGrid::CommitEdit(bool force) {
  if (force) {
    if (m_pEdit && m_pEdit->IsActive() && m_pSelected) {
      CEventItem* selected = m_pSelected;
      const int result = selected->EndEdit(false);
      if (result == 8) {
        m_pSelected = nullptr;
        DeleteEvent(selected, false);
      } else if (result == -1) {
        m_pSelected = nullptr;
        DropUnsavedEvent(selected);
      }
    }
    // Still set when the event survived EndEdit or no editor was open; after a deletion or a drop
    // the pointer is null and this is skipped.
    if (m_pSelected) SelectEvent(nullptr, kRepaint);
    if (m_pEdit && m_pEdit->IsActive()) m_pEdit->SetActive(0);
    return 1;
  }
  if (!m_pSelected) return 1;
  int result = 0;
  CEventItem* selected = m_pSelected;
  if (selected->m_bSelected) {
    const CRect box = selected->m_rect;
    switch (selected->EndEdit(false)) {
      case 8:
        m_pSelected = nullptr;
        DeleteEvent(selected, false);
        result = 1;
        break;
      case -1:
        m_pSelected = nullptr;
        DropUnsavedEvent(selected);
        result = 1;
        break;
      case 32:
        update();
        break;
      default:
        if (m_pEdit) m_pEdit->SetActive(0);
        update(BoxArea(box));
        break;
    }
  }
  // The deleting cases above have already nulled m_pSelected, so this touches an item that still
  // exists.
  if (m_pSelected) m_pSelected->m_bSelected = 0;
  m_pSelected = nullptr;
  m_pPressed = nullptr;
  OnSelectionChanged(false);
  return result;
}

// With text in the editor, keepText decides whether the event stays selected: true closes the
// editor and leaves the selection, false clears both. Either way the edit ends through
// EndEdit(false). Without an open editor the selection is simply cleared.
void CEventGrid::CancelEdit(bool keepText) {
  CEventItem* selected = m_pSelected;
  if (selected && m_pEdit && m_pEdit->IsActive()) {
    if (!m_pEdit->GetWindowText().isEmpty()) {
      if (keepText)
        SelectEvent(selected, kRepaint | kEndEdit);
      else
        SelectEvent(nullptr, kRepaint);
      return;
    }
    // An emptied editor: the event goes when it has no note either.
    SelectEvent(nullptr, kRepaint);
    return;
  }
  if (selected) SelectEvent(nullptr, kRepaint);
}

void CEventGrid::SelectRecordBox(const rectables::CCalBkRecord& record, TimeValue date) {
  for (const auto& item : m_items) {
    // Items without a record are passed over. When no item matches, the present selection is left
    // untouched.
    if (!item->Record() || !(*item->Record() == record)) continue;
    // A series has a box on each of its days: the one on the date.
    if (record.IsRepeatingEvt() && platform::daysBetween(item->m_timeStart, date) != 0) continue;
    SelectEvent(nullptr, kRepaint);
    if (!item->IsUntimed()) ScrollIntoView(&item->m_rect, false);
    SelectEvent(item.get(), kSelect | kRepaint);
    return;
  }
}

// ------------------------------------------------------------------ making events

int CEventGrid::PointToTimes(CDayColumn* column, int, int y, TimeValue& start, TimeValue& end,
                             bool wholeHour) {
  // Turns a height in the column into times and returns 1 for an untimed event, 0 for a timed one.
  // A point at 14:40 gives 14:00 to 15:00 with wholeHour, and 14:40 to 15:40 without it.
  const TimeValue date = column->Date();
  if (y >= 0 && y < m_nHeadingHeight + m_nUntimedHeight) {
    // An untimed event carries the column's date as both its start and its end.
    start = end = date;
    return 1;
  }
  int hour = 0, minute = 0;
  column->TimeFromY(y, hour, minute);
  if (wholeHour) minute = 0;
  start = AtTime(date, hour, minute);
  // The last hour has no following hour on the same date, so an event starting at 23:00 or 23:30
  // ends at 23:55.
  end = hour == 23 ? AtTime(date, 23, 55) : AtTime(date, hour + 1, minute);
  return 0;
}

int CEventGrid::DropToTimes(CDayColumn* column, const CRect& box, TimeValue& start, TimeValue& end,
                            TimeValue duration) {
  // Like PointToTimes, but the height comes from the top of the dropped box and the given length
  // is kept instead of one hour. It too returns 1 for the untimed band.
  const TimeValue date = column->Date();
  if (box.top >= 0 && box.top < m_nHeadingHeight + m_nUntimedHeight) {
    start = end = date;
    return 1;
  }
  int hour = 0, minute = 0;
  column->TimeFromY(box.top, hour, minute);
  start = AtTime(date, hour, minute);
  end = start + duration;
  // The length is in seconds. Two hours dropped at 20:30 give 20 + 2 = 22, so the end stays 22:30;
  // dropped at 22:00 they give 24, and the end is cut to 23:55.
  if (hour + duration / 3600 >= 24) end = AtTime(date, 23, 55);
  return 0;
}

CEventItem* CEventGrid::CreateEventAt(CDayColumn* column, int x, int y, bool edit, bool repaint) {
  if (!column) return nullptr;
  TimeValue start = 0, end = 0;
  // The minutes are dropped, so a click anywhere within an hour makes an event that starts on that
  // hour.
  const int untimed = PointToTimes(column, x, y, start, end, true);
  return CreateEvent(column, untimed != 0, start, end, edit, repaint);
}

// Makes the item with its times, closes the former selection, hands the item to the grid and its
// column, and with edit set opens the editor on it. The returned pointer is borrowed, and null
// comes back when there is no column.
CEventItem* CEventGrid::CreateEvent(CDayColumn* column, bool untimed, TimeValue start, TimeValue end,
                                    bool edit, bool repaint) {
  if (!column) return nullptr;
  auto made = std::make_unique<CEventItem>(Table(), nullptr);
  made->m_nYOrigin = m_nYOrigin;
  made->m_bUntimed = untimed ? 1 : 0;
  made->m_timeStart = start;
  made->m_timeEnd = end;
  // This must come before m_pSelected is overwritten below, or the edit in progress on the former
  // event would not be ended.
  SelectEvent(nullptr, kRepaint);
  // Ownership passes to the grid here; from now on the item is reached through the plain pointer.
  CEventItem* item = AddEventItem(std::move(made));
  m_pSelected = item;
  column->AddEvent(item);
  if (column != m_pCurrentColumn) MakeCurrentColumn(column);
  UpdateExtents();
  if (edit) {
    if (!untimed) ScrollIntoView(&item->m_rect, false);
    item->m_bSelected = 1;
    OnSelectionChanged(true);
    item->ShowEditor(true);
    if (untimed) {
      // Only a timed event takes the alarm preset.
      item->m_bAlarm = item->m_nAlarmAdv = item->m_nAlarmUnit = 0;
    } else {
      AskAlarmDefaults(item);
    }
    column->Invalidate(false);
  } else if (repaint) {
    update(BoxArea(item->m_rect));
  }
  return item;
}

// Asks the user nothing: it copies the alarm settings of the desktop options to the item. Without
// options, or with the alarm preset off, the item is unchanged and 0 is returned.
int CEventGrid::AskAlarmDefaults(CEventItem* item) {
  if (const CDesktopOptions* options = DeskGetOptions(); options && options->IsAlarmSet()) {
    item->SetAlarmFlag(1);
    item->SetAlarmAdvTime(options->GetAlarmAdvance());
    item->SetAlarmAdvUnit(options->GetAlarmAdvUnit());
    return 1;
  }
  return 0;
}

// ------------------------------------------------------------------ dragging

void CEventGrid::TrackEvent(CEventItem* item, Qt::KeyboardModifiers flags, QPoint point) {
  // A target of -1 means that the drop stays within the grid. It is reset for each drag, so a date
  // left by an earlier one cannot be applied again.
  m_timeDropTarget = -1;
  const int zone = item->HitTestPart(point);
  // The modifiers are kept from the start of the drag, and FinishTrackEvent reads Ctrl from here
  // to tell a copy from a move.
  m_trackFlags = flags;
  // Zones 0, 4 and 5 can start a drag. For another zone, or when the item declines, the drag is
  // finished at once with result 0, which just selects the event.
  if ((zone == 0 || zone == 4 || zone == 5) && item->OnButtonDown(this, point, true)) return;
  FinishTrackEvent(item, 0);
  TrackFinished(item, 0);
}

void CEventGrid::OnTrackEnded(CEventItem* item, int result) {
  FinishTrackEvent(item, result);
  TrackFinished(item, result);
}

// Settles a drag by m_timeDropTarget: 0 reloads the events and clears the selection, -1 applies
// the box where it lies in the grid, and another value is the date the event goes to. A result of
// 0 means nothing was dragged, so the item is selected and its editor left as it is.
void CEventGrid::FinishTrackEvent(CEventItem* item, int result) {
  if (!result) {
    SelectEvent(item, kSelect | kRepaint | kKeepEditState);
    return;
  }
  // Stays set until the next left press. While it is set, OnLButtonUp refreshes the extents and
  // arrows instead of treating a release as a click.
  m_bMoved = true;
  const bool copy = m_trackFlags & Qt::ControlModifier;
  if (m_timeDropTarget == 0) {
    ReloadEvents();
    SelectEvent(nullptr, 0);
    return;
  }
  if (m_timeDropTarget != -1) {
    const TimeValue target = m_timeDropTarget;
    const platform::LocalParts day = platform::splitLocal(target);
    if (copy) {
      CEventItem* made = nullptr;
      if (item->CopyToNewEvent(made) && made) {
        if (made->IsUntimed()) {
          made->SetTimes(target, target);
        } else {
          const platform::LocalParts s = platform::splitLocal(made->m_timeStart);
          const platform::LocalParts e = platform::splitLocal(made->m_timeEnd);
          // The copy keeps its clock times and takes the new date: 9:00 to 10:30 is still 9:00 to
          // 10:30 on the target day.
          made->SetTimes(AtTime(target, s.hour, s.minute), AtTime(target, e.hour, e.minute));
        }
      }
    } else {
      // The box from before the drag is passed, so the place where the pointer left the grid does
      // not alter the time of day; the date is what changes.
      const int applied = item->ApplyTrack(item->m_rectSaved, target);
      if (applied == CEventItem::kApplyNothing) {
        // Nothing was applied, so the view goes back to the date the event still has.
        SetViewDate(item->GetStartTime());
        if (m_pPane) m_pPane->RefreshPane(1, 0, 0);
        return;
      }
      if (applied != 1) item->PlaceOnDate(day.year, day.month, day.day);
    }
    SelectEvent(nullptr, 0);
    // The grid follows the event, moved or copied, to its new date.
    SetDate(day.year, day.month, day.day, 0);
    update();
    return;
  }
  if (!copy) {
    // Read before ApplyTrack and the reload below, after which the item may no longer be there to
    // ask.
    const bool untimedRepeating = item->IsUntimed() && item->IsRepeating();
    const int applied = item->ApplyTrack(item->m_rect, -1);
    if (applied == 1) {
      SelectEvent(item, kSelect | kRepaint | kKeepEditState);
      UpdateExtents();
      UpdateMoreArrows(false);
    } else if (applied == CEventItem::kApplyNothing) {
      SetViewDate(item->GetStartTime());
      if (m_pPane) m_pPane->RefreshPane(1, 0, 1);
    } else if (applied == 2) {
      ReloadEvents();
      if (untimedRepeating) UpdateUntimedLines(0);
      return;
    }
    unsetCursor();
    return;
  }
  // A copy within the day: the box goes back, the copy goes where it was dropped.
  item->EndEdit(false);
  // The dropped box is saved before m_rect is put back, since the repaint, the column search and
  // the new times all need it.
  const CRect dropped = item->m_rect;
  // The column is found from the middle of the top edge: a box from 100 to 200 across with its top
  // at 50 is tested at (150, 50). A box lying over two columns therefore goes to the one holding
  // its centre.
  const QPoint at((dropped.left + dropped.right) / 2, dropped.top);
  item->m_rect = item->m_rectSaved;
  update(BoxArea(item->m_rect));
  update(BoxArea(dropped));
  CDayColumn* column = nullptr;
  for (const auto& c : m_columns)
    if (c->HitTest(at.x(), at.y()) == 1) column = c.get();
  if (column && !column->IsEnabled()) {
    // A disabled day takes no copy; the original is already back in its place.
    Beep();
  } else if (column) {
    CEventItem* made = nullptr;
    if (item->CopyToNewEvent(made) && made) {
      TimeValue start = 0, end = 0;
      // The length is taken from the copy's own times before SetTimes replaces them, so a one-hour
      // event dropped at 14:30 becomes 14:30 to 15:30.
      const int untimed = DropToTimes(column, dropped, start, end, made->m_timeEnd - made->m_timeStart);
      made->SetUntimed(untimed);
      made->SetTimes(start, end);
      column->AddEvent(made);
      column->Invalidate(false);
      SelectEvent(made, kSelect | kRepaint);
      UpdateExtents();
    }
  }
  unsetCursor();
}

// ------------------------------------------------------------------ mouse

void CEventGrid::mousePressEvent(QMouseEvent* event) {
  const QPoint point = event->position().toPoint();
  if (m_pTracking) {
    // A right button press ends a drag and puts the box back.
    if (event->button() == Qt::RightButton) m_pTracking->TrackCancel();
    return;
  }
  if (event->button() == Qt::LeftButton) {
    OnLButtonDown(point, event->modifiers());
  } else if (event->button() == Qt::RightButton) {
    // The press just arms the button and takes the focus; the menu opens on release, in
    // OnRButtonUp.
    m_bButtonDown = true;
    setFocus(Qt::MouseFocusReason);
  }
}

// A press on a box is only noted in m_pPressed; the following move may turn it into a drag, or the
// release into a click. A press elsewhere first ends the present edit and then, if that did not
// use up the click, starts a label press or makes an event in the empty slot.
void CEventGrid::OnLButtonDown(QPoint point, Qt::KeyboardModifiers) {
  m_bMoved = false;
  m_bButtonDown = true;
  m_bWasEditing = false;
  setFocus(Qt::MouseFocusReason);
  m_pPressed = nullptr;
  bool onlyEnded = false;
  if (CEventItem* selected = m_pSelected) {
    // A press inside the selected box leaves its editor open.
    if (selected->HitTestPart(point) >= 0) {
      m_pPressed = selected;
      return;
    }
    // Taken before EndEdit, which can close the editor. OnMouseMoveWithButton uses it so that the
    // press that ended an edit does not also start a drag.
    m_bWasEditing = m_pEdit && m_pEdit->IsActive();
    switch (selected->EndEdit(false)) {
      case 1:
        SelectEvent(nullptr, kRepaint);
        // The click that ended this edit may still pick another box below, but it makes no new
        // event in an empty slot.
        onlyEnded = true;
        break;
      case 8:
        m_pSelected = nullptr;
        DeleteEvent(selected, false);
        SelectEvent(nullptr, 0);
        return;
      case -1:
        m_pSelected = nullptr;
        DropUnsavedEvent(selected);
        return;
      case 32:
        update();
        m_pSelected = nullptr;
        break;
      default:
        break;
    }
  }
  const bool inBand = point.y() < m_nHeadingHeight + m_nUntimedHeight;
  for (const auto& item : m_items) {
    // A timed box can be scrolled up under the heading and the untimed band, so in that area only
    // untimed events are tested.
    if (inBand && !item->IsUntimed()) continue;
    if (!item->m_pColumn) continue;
    const int zone = item->HitTestPart(point);
    if (zone >= 0 && zone <= 5) {
      m_pPressed = item.get();
      return;
    }
  }
  if (onlyEnded) return;
  // A 0 from CommitEdit means that this click has just ended a selection, so nothing is created.
  if (!CommitEdit(false) || !m_pCurrentColumn) return;
  if (point.x() < kLabelWidth) {
    for (const auto& label : m_labels) {
      if (label->HitTest(point.x(), point.y())) {
        // The label is now followed by the move and release handlers, and the event is made when
        // the button comes up over it.
        m_pTrackingLabel = label.get();
        label->SetDown();
        update(label->Rect().ToQRect());
        return;
      }
    }
    return;
  }
  if (CDayColumn* column = ColumnAt(point)) {
    if (column->IsEnabled())
      CreateEventAt(column, point.x(), point.y(), true, true);
    else
      Beep();
  }
}

void CEventGrid::FinishLabelTrack(CTimeColumnButton* label, bool released) {
  m_pTrackingLabel = nullptr;
  update(label->Rect().ToQRect());
  if (!released || !m_pCurrentColumn) return;
  const CRect r = label->Rect();
  // The event goes to the current column at the label's height. The middle of the label is used so
  // the point falls inside its hour: a label from 200 to 240 gives 220. A label with a negative
  // hour uses its top edge.
  CreateEventAt(m_pCurrentColumn, r.left, label->Hour() < 0 ? r.top : (r.top + r.bottom) / 2, true, true);
}

void CEventGrid::mouseMoveEvent(QMouseEvent* event) {
  const QPoint point = event->position().toPoint();
  if (m_pTracking) {
    m_pTracking->TrackStep(point, false);
    return;
  }
  if (m_pTrackingLabel) {
    const bool was = m_pTrackingLabel->IsPressed();
    m_pTrackingLabel->TrackMove(point.x(), point.y());
    // Repainted when the pressed look changes, not on each mouse move.
    if (was != m_pTrackingLabel->IsPressed()) update(m_pTrackingLabel->Rect().ToQRect());
    return;
  }
  if (event->buttons() & Qt::LeftButton)
    OnMouseMoveWithButton(point, event->modifiers());
  else
    UpdateCursorAt(point);
}

void CEventGrid::UpdateCursorAt(QPoint point) {
  // The first item under the pointer that accepts the cursor settles it; with none, the grid's own
  // cursor returns.
  for (const auto& item : m_items)
    if (item->m_pColumn && item->HitTestPart(point) != -1 && item->UpdateCursor(this, 1)) return;
  unsetCursor();
}

void CEventGrid::OnMouseMoveWithButton(QPoint point, Qt::KeyboardModifiers modifiers) {
  if (!m_pPressed || m_bWasEditing) return;
  CEventItem* item = m_pPressed;
  // Cleared on the first move, so one press gives at most one attempt to drag.
  m_pPressed = nullptr;
  const int zone = item->HitTestPart(point);
  // Zone 4 drags timed events but not untimed ones; zones 1 to 3 respond to a click instead.
  if (!(zone == 0 || zone == 5 || (zone == 4 && !item->IsUntimed()))) return;
  // When another event is selected, the move closes that selection and no drag begins.
  if (m_pSelected && m_pSelected != item) {
    SelectEvent(nullptr, kRepaint);
    return;
  }
  TrackEvent(item, modifiers, point);
}

void CEventGrid::mouseReleaseEvent(QMouseEvent* event) {
  const QPoint point = event->position().toPoint();
  if (event->button() == Qt::LeftButton) {
    if (m_pTracking) {
      // The flag is set just for the last tracking step, so code called from it can tell a release
      // from a move.
      m_bReleasing = true;
      m_pTracking->TrackStep(point, true);
      m_bReleasing = false;
      return;
    }
    if (CTimeColumnButton* label = m_pTrackingLabel) {
      FinishLabelTrack(label, label->TrackRelease(point.x(), point.y()) == 1);
      return;
    }
    OnLButtonUp(point);
  } else if (event->button() == Qt::RightButton) {
    OnRButtonUp(point);
  }
}

// Carries out the click on a box. The zone decides: 1 changes the alarm, 2 edits the note, 3 opens
// the event for editing, and the rest select it or start typing in it.
void CEventGrid::OnLButtonUp(QPoint point) {
  if (!m_bButtonDown) return;
  m_bButtonDown = false;
  // A press that made an event has already opened its editor; without this return the release
  // would select the same box again and hide it.
  if (m_pSelected && m_pEdit && m_pEdit->IsActive()) return;
  if (m_bMoved) {
    UpdateExtents();
    UpdateMoreArrows(false);
    return;
  }
  const bool inBand = point.y() < m_nHeadingHeight + m_nUntimedHeight;
  for (const auto& owned : m_items) {
    CEventItem* item = owned.get();
    if (!item->m_pColumn || (inBand && !item->IsUntimed())) continue;
    const int zone = item->HitTestPart(point);
    if (zone < 0) continue;
    // Noted before SelectEvent changes it. The first click on a box selects it and a second opens
    // the editor, except in zone 5, where it stays selected.
    const bool wasSelected = m_pSelected == item;
    switch (zone) {
      case 1:
        SelectEvent(item, kSelect | kRepaint);
        AfterDialogResult(item, item->ChangeAlarm(), true);
        return;
      case 2: {
        SelectEvent(item, kSelect | kRepaint);
        const int result = item->EditNote(this);
        // Checked after the note dialog has closed: an event left with neither a description nor a
        // note is deleted.
        if (item->GetDescription().isEmpty() && item->GetNote().isEmpty()) {
          DeleteEvent(item, false);
          SelectEvent(nullptr, 0);
          return;
        }
        AfterDialogResult(item, result, false);
        return;
      }
      case 3:
        SelectEvent(item, kSelect | kRepaint);
        EditSelectedEvent();
        return;
      default:
        if (!item->IsUntimed()) ScrollIntoView(&item->m_rect, wasSelected);
        SelectEvent(item, wasSelected && zone != 5 ? kSelect | kRepaint | kStartEdit : kSelect | kRepaint);
        return;
    }
  }
}

// Brings the grid up to date after a dialog: 1 repaints the box, 2 reloads the events and clears
// the selection, 3 repaints the grid and, if asked, refreshes the pane. Other results change
// nothing. After 2 the caller should not use its item again.
void CEventGrid::AfterDialogResult(CEventItem* item, int result, bool refreshPane) {
  switch (result) {
    case 1:
      update(BoxArea(item->m_rect));
      break;
    case 2:
      ReloadEvents();
      SelectEvent(nullptr, 0);
      break;
    case 3:
      update();
      if (refreshPane && m_pPane) m_pPane->RefreshPane(0, 0, 0);
      break;
    default:
      break;
  }
}

void CEventGrid::mouseDoubleClickEvent(QMouseEvent* event) {
  if (event->button() == Qt::LeftButton) OnLButtonDblClk(event->position().toPoint());
}

void CEventGrid::OnLButtonDblClk(QPoint point) {
  m_bWasEditing = false;
  if (m_pSelected) {
    // Qt sends a double click in place of the second press, so m_bButtonDown has to be set here
    // for the release to count. In zone 5 it stays clear, so the release after the dialog is
    // ignored.
    if (m_pSelected->HitTestPart(point) == 5)
      EditSelectedEvent();
    else
      m_bButtonDown = true;
    return;
  }
  m_bButtonDown = true;
  if (CDayColumn* column = ColumnAt(point)) {
    if (column->IsEnabled())
      CreateEventAt(column, point.x(), point.y(), true, true);
    else
      Beep();
  }
}

void CEventGrid::OnRButtonUp(QPoint point) {
  m_bButtonDown = false;
  m_pPressed = nullptr;
  if (m_pSelected && m_pEdit && m_pEdit->IsActive()) return;
  // A selection away from the pointer is closed first, so the menu commands don't act on an event
  // the user did not point at.
  if (m_pSelected && m_pSelected->HitTestPart(point) < 0) SelectEvent(nullptr, kRepaint);
  const bool inBand = point.y() < m_nHeadingHeight + m_nUntimedHeight;
  for (const auto& owned : m_items) {
    CEventItem* item = owned.get();
    // Stricter than the left button: untimed events answer inside the band and timed ones below
    // it.
    if (!item->m_pColumn || item->IsUntimed() != inBand) continue;
    if (item->HitTestPart(point) < 0) continue;
    m_pPressed = item;
    SelectEvent(item, kSelect | kRepaint);
    ShowEventPopup(point + QPoint(2, 2));
    return;
  }
  if (point.x() < kLabelWidth || point.y() < m_nHeadingHeight) return;
  CDayColumn* column = ColumnAt(point);
  if (column && !column->IsEnabled()) {
    Beep();
    return;
  }
  // The click itself is kept, without the two-pixel offset that moves the menu away from the
  // pointer.
  m_ptContext = point;
  if (column) ShowSlotPopup(point + QPoint(2, 2));
}

void CEventGrid::ShowSlotPopup(QPoint point) {
  // Built on first use and then kept; as a child of the grid it is freed with it.
  if (!m_pSlotPopup) {
    m_pSlotPopup = new QMenu(this);
    const struct {
      uint32_t text;
      uint32_t id;
    } items[] = {{calbook::IDS_MENU_NEW_EVENT_PLAIN, ID_NEW_EVENT},
                 {calbook::IDS_MENU_PASTE_EVENT, ID_PASTE_EVENT}};
    // The order matters: the paste entry is found by its index, 1, when it is enabled below.
    for (const auto& entry : items) {
      QAction* action = m_pSlotPopup->addAction(calbook::Text(entry.text));
      action->setData(entry.id);
      // Copied by value, because the loop's entry no longer exists when the action is triggered.
      const uint32_t id = entry.id;
      QObject::connect(action, &QAction::triggered, this, [this, id] { OnCommand(id); });
    }
  }
  // Paste Event waits for a block of the calendar's format.
  m_pSlotPopup->actions().at(1)->setEnabled(calbook::ClipboardHasEventBlock());
  m_pSlotPopup->popup(mapToGlobal(point));
}

void CEventGrid::ShowEventPopup(QPoint point) {
  if (!m_pPopup) {
    m_pPopup = new QMenu(this);
    const struct {
      uint32_t text;
      uint32_t id;
    } items[] = {{calbook::IDS_POPUP_DELETE, ID_EDIT_DELETE},
                 {calbook::IDS_POPUP_NOTE, ID_EVENT_NOTE},
                 {calbook::IDS_POPUP_ALARM, ID_EVENT_ALARM},
                 {calbook::IDS_POPUP_EDIT, ID_EVENT_EDIT}};
    for (const auto& entry : items) {
      QAction* action = m_pPopup->addAction(calbook::Text(entry.text));
      action->setData(entry.id);
      const uint32_t id = entry.id;
      QObject::connect(action, &QAction::triggered, this, [this, id] { OnCommand(id); });
    }
  }
  // popup returns at once; the choice arrives later through OnCommand, which is why SelectEvent
  // has to run before this menu is shown.
  m_pPopup->popup(mapToGlobal(point));
}

// ------------------------------------------------------------------ keyboard

bool CEventGrid::focusNextPrevChild(bool) { return false; }

// Called for keys in the grid and, through eventFilter, for keys in the editor. It returns true
// when it has used the key, and false when no event is selected.
bool CEventGrid::HandleShiftDelete(QKeyEvent* event) {
  if (event->key() != Qt::Key_Delete || !(event->modifiers() & Qt::ShiftModifier) || !m_pSelected)
    return false;
  // The flag covers the one deletion it starts.
  m_bNoConfirm = true;
  OnEditDelete();
  m_bNoConfirm = false;
  return true;
}

bool CEventGrid::eventFilter(QObject* watched, QEvent* event) {
  if (watched == m_pEdit) {
    // Returning true keeps the key from the editor, so the event is deleted rather than text in
    // it.
    if (event->type() == QEvent::KeyPress && HandleShiftDelete(static_cast<QKeyEvent*>(event))) return true;
    if (event->type() == QEvent::FocusIn) calbook::SetCurrentEditor(m_pEdit);
  }
  return QWidget::eventFilter(watched, event);
}

void CEventGrid::focusInEvent(QFocusEvent* event) {
  QWidget::focusInEvent(event);
  calbook::SetCurrentEditor(m_pEdit);
  // With an editor open the focus is passed on to it, so that keys go to the text and not to the
  // grid.
  if (m_pEdit && m_pEdit->IsActive()) m_pEdit->setFocus(Qt::OtherFocusReason);
}

void CEventGrid::keyPressEvent(QKeyEvent* event) {
  if (HandleShiftDelete(event)) return;
  if (m_pTracking) {
    // During a drag the other keys are swallowed, so the selection and the view can't change under
    // the box being moved.
    if (event->key() == Qt::Key_Escape) m_pTracking->TrackCancel();
    return;
  }
  const Qt::KeyboardModifiers mods = event->modifiers();
  // Handled before the switch and ended with a return, so Alt with an arrow changes the period
  // shown and does not also act as a plain arrow key.
  if (mods & Qt::AltModifier) {
    if (event->key() == Qt::Key_Left && m_pPane) m_pPane->GoPrevious();
    if (event->key() == Qt::Key_Right && m_pPane) m_pPane->GoNext();
    QWidget::keyPressEvent(event);
    return;
  }
  switch (event->key()) {
    // Tab gets here because focusNextPrevChild returns false; otherwise Qt would use it to move
    // the focus to another widget.
    case Qt::Key_Tab:
      OnTabKey();
      return;
    case Qt::Key_Backtab:
      OnShiftTabKey();
      return;
    case Qt::Key_Escape:
      // With true, Escape in an editor with text closes the editor but leaves the event selected;
      // a second Escape then clears the selection.
      CancelEdit(true);
      return;
    case Qt::Key_PageUp:
      OnVScroll(SB_PAGEUP);
      return;
    case Qt::Key_PageDown:
      OnVScroll(SB_PAGEDOWN);
      return;
    case Qt::Key_Left:
      OnKeyLeft();
      return;
    case Qt::Key_Up:
      OnKeyUp();
      return;
    case Qt::Key_Right:
      OnKeyRight();
      return;
    case Qt::Key_Down:
      OnKeyDown();
      return;
    default:
      break;
  }
  const QString text = event->text();
  // With nothing selected, a typed letter, digit or punctuation mark goes to the view. A space, a
  // Ctrl combination or a key without text goes on to QWidget.
  if (!m_pSelected && !(mods & Qt::ControlModifier) && !text.isEmpty() && m_pView) {
    const QChar ch = text.front();
    if (ch.isLetterOrNumber() || ch.isPunct()) {
      m_pView->TypeCharacter(ch);
      return;
    }
  }
  QWidget::keyPressEvent(event);
}

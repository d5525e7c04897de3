// The time grid's commands: new events through the Edit Event dialog, editing the
// selected event, the clipboard, deleting with or without the question, alarm and note.
#include <QApplication>
#include <QClipboard>
#include <QMimeData>

#include "calbookdialogs.h"
#include "calbookdoc.h"
#include "calbookpane.h"
#include "calbookstrings.h"
#include "calbookview.h"
#include "datehelpers.h"
#include "daycolumn.h"
#include "deskcore/deskmessages.h"
#include "deskcore/options.h"
#include "deskcore/ui/purgedlg.h"
#include "eventclip.h"
#include "eventedit.h"
#include "eventgrid.h"
#include "eventitem.h"
#include "module.h"
#include "platform/commands.h"
#include "platform/messagebox.h"

using calbook::AtTime;
using calbook::Beep;
using platform::TimeValue;

// ------------------------------------------------------------------ new events

int CEventGrid::NewEventDialog(TimeValue date, TimeValue rangeStart, TimeValue rangeEnd) {
  return NewEventFlow(nullptr, date, rangeStart, rangeEnd);
}

int CEventGrid::NewEventFromChar(QChar ch, TimeValue date, TimeValue rangeStart, TimeValue rangeEnd) {
  return NewEventFlow(&ch, date, rangeStart, rangeEnd);
}

// Returns 1 only when the new event fell outside the given range and the view was moved to its
// day; an event added to the shown columns gives 0, just as a cancelled dialog does. A null
// character marks the plain menu-style call.
int CEventGrid::NewEventFlow(const QChar* ch, TimeValue date, TimeValue rangeStart, TimeValue rangeEnd) {
  if (!m_pCurrentColumn) {
    Beep();
    return 0;
  }
  CommitEdit(false);
  calbook::CalbookDialogs* dialogs = calbook::Dialogs();
  if (!dialogs) {
    Beep();
    return 0;
  }
  // The item starts without a record and is held by the unique_ptr, so an early return destroys it
  // and leaves nothing in the grid.
  std::unique_ptr<CEventItem> item(calbook::MakeEventItem(Table(), nullptr));
  if (!item) {
    platform::AfxMessageBox(calbook::Text(calbook::IDS_NO_MEMORY_FOR_EVENT),
                            platform::MB_OK | platform::MB_ICONEXCLAMATION);
    return 0;
  }
  item->m_bUntimed = 1;
  item->m_timeStart = item->m_timeEnd = platform::localMidnight(date);
  // The typed character only opens the dialog: nothing is stored before OK.
  calbook::EventDialogRequest request;
  request.item = item.get();
  request.existing = 0;
  request.date = date;
  request.keepSelection = ch == nullptr;
  request.description = ch ? QString(*ch) : QString();
  calbook::EventDialogResult res;
  if (!dialogs->EditEvent(request, res)) return 0;
  if (res.description.isEmpty() && res.note.isEmpty()) return 0;
  item->m_nYOrigin = m_nYOrigin;
  item->m_timeStart = res.start;
  item->m_timeEnd = res.end;
  item->m_bUntimed = res.noTime ? 1 : 0;
  // The first setter to run after OK. On -1 the user is told and the item is dropped before times,
  // alarm or privacy are written.
  if (item->SetDescription(res.description) == -1) {
    platform::AfxMessageBox(calbook::Text(calbook::IDS_TABLE_FULL_EVENT),
                            platform::MB_OK | platform::MB_ICONEXCLAMATION);
    return 0;
  }
  item->SetTimes(res.start, res.end);
  item->SetUntimed(res.noTime);
  item->WriteAlarm(res.alarm, res.alarmUnit, res.alarmAdvance);
  item->SetPrivate(res.isPrivate);
  SelectEvent(nullptr, kRepaint);
  // RuleEnds compares the end date with the item's start, so the times must be set before the
  // rule: an end on the start day leaves a plain event.
  if (res.repeatKind != 0)
    item->SetRepeatKind(res.repeatKind, res.start, res.interval, res.repeatEnd, res.dayMask, res.weekIndex,
                        calbook::WeekStart());
  if (!res.note.isEmpty()) item->SetNote(res.note);
  // Ownership passes to the grid here; the item pointer is empty from now on and the rest works
  // with the returned box.
  CEventItem* made = AddEventItem(std::move(item));
  const TimeValue start = made->m_timeStart;
  if (start < rangeStart || start > rangeEnd) {
    SetViewDate(platform::localMidnight(start));
    return 1;
  }
  CDayColumn* column = m_pCurrentColumn;
  // Looks for an enabled column showing the start's day. If there is none, the event goes to the
  // current column.
  for (const auto& c : m_columns)
    if (c->IsEnabled() && platform::daysBetween(c->Date(), start) == 0) column = c.get();
  if (column != m_pCurrentColumn) MakeCurrentColumn(column);
  column->AddEvent(made);
  column->Invalidate(false);
  SelectEvent(made, kSelect | kRepaint);
  if (!made->IsUntimed()) ScrollIntoView(&made->m_rect, false);
  if (made->IsRepeating()) {
    // The record is held across ReloadEvents and the box looked up anew, as the reload may replace
    // the boxes and made must not be used after it.
    const auto record = made->SharedRecord();
    ReloadEvents();
    if (CEventItem* found = RefindBox(record.get(), record->GetOffset())) {
      if (!found->IsUntimed()) ScrollIntoView(&found->m_rect, false);
      SelectEvent(found, kSelect | kRepaint);
    }
  }
  UpdateExtents();
  if (res.noTime) UpdateUntimedLines(0);
  return 0;
}

// Finds the box that stands for a record after a reload. Matching is by record content, not by
// pointer, against what the table now holds at that position. A negative position or a failed read
// gives null, so callers must cope with no box.
CEventItem* CEventGrid::RefindBox(const rectables::CCalBkRecord* record, long position) {
  rectables::CCalBkTable* table = Table();
  if (!record || !table) return nullptr;
  // The record read again at its position in the table.
  rectables::CCalBkRecord again(table);
  rectables::CCalBkIterator it(table);
  if (position < 0 || it.GetAt(again, position) != rectables::RT_OK) return nullptr;
  const TimeValue viewDate = m_pView ? m_pView->CurrentDate() : m_timeCurrent;
  for (const auto& item : m_items) {
    if (!item->Record() || !(*item->Record() == again) || !item->m_pColumn) continue;
    // The occurrences of a series have equal records, so for a repeating event the box on the
    // viewed day is chosen.
    if (again.IsRepeatingEvt() && platform::daysBetween(item->m_timeStart, viewDate) != 0) continue;
    return item.get();
  }
  return nullptr;
}

void CEventGrid::EditSelectedEvent() {
  if (!m_pSelected) {
    platform::AfxMessageBox(calbook::Text(calbook::IDS_SELECT_EVENT_FIRST),
                            platform::MB_OK | platform::MB_ICONEXCLAMATION);
    return;
  }
  CEventItem* item = m_pSelected;
  // State and rectangle are taken before the dialog, because after an edit and a reload the item
  // can no longer be asked.
  const bool wasTimed = !item->IsUntimed();
  const bool wasUntimedRepeating = item->IsUntimed() && item->IsRepeating();
  CRect before = item->m_rect;
  const int bits = item->EditEvent();
  // Tested before the flags, since -1 has every bit set and would match them all. The selection is
  // cleared first so that it doesn't point at a dropped box.
  if (bits == -1) {
    m_pSelected = nullptr;
    DropUnsavedEvent(item);
    return;
  }
  if (bits <= 0) return;
  if (bits & CEventItem::kEditDeleteEmpty) {
    m_pSelected = nullptr;
    DeleteEvent(item, false);
    return;
  }
  if (bits & CEventItem::kEditDateMoved) {
    const TimeValue date = item->GetStartTime();
    TimeValue first = 0, last = 0;
    if (m_pPane) m_pPane->GetDateRange(first, last);
    // An event moved out of the pane's range is followed there, and the method ends at once: the
    // item is not touched after GoToDate.
    if (m_pPane && (date <= first || date >= last)) {
      const platform::LocalParts d = platform::splitLocal(date);
      m_pPane->GoToDate(d.year, d.month, d.day, 0, 1);
      return;
    }
    if (item->m_pColumn) item->m_pColumn->SetCurrentEvent(item);
  }
  if (bits & (1 | CEventItem::kEditChangedInPlace)) {
    update(BoxArea(item->m_rect));
    UpdateExtents();
    if (!item->IsUntimed()) ScrollIntoView(&item->m_rect, false);
  }
  if (bits & CEventItem::kEditReload) {
    const auto record = item->SharedRecord();
    // With no record the position is -1, which RefindBox answers with null, so nothing is selected
    // again.
    const long position = record ? record->GetOffset() : -1;
    ReloadEvents();
    if (CEventItem* found = RefindBox(record.get(), position)) {
      if (!found->IsUntimed()) ScrollIntoView(&found->m_rect, false);
      SelectEvent(found, kSelect | kRepaint);
    }
    if (wasTimed) ScrollIntoView(&before, false);
    if (wasUntimedRepeating) UpdateUntimedLines(0);
  }
}

// ------------------------------------------------------------------ deleting

int CEventGrid::DeleteEvent(CEventItem* item, bool confirm) {
  // Returns 1 when a single event or one occurrence was removed. Deleting a whole series gives 0,
  // as cancelling does, so callers can't read 0 as "nothing changed".
  if (!item) return 0;
  const CDesktopOptions* options = DeskGetOptions();
  // The confirmation needs the caller's wish, the grid's own setting and the user's option
  // together; without options nothing is asked.
  const bool ask = confirm && !m_bNoConfirm && options && options->IsConfirmOnDelete();
  const bool archiveShown = m_pView && m_pView->GetDocument() && m_pView->GetDocument()->IsArchive();
  // Events deleted while an archive is shown are never archived.
  int archive = options && !archiveShown ? options->IsAutoArchive() : 0;
  // Besides the yes or no, the dialog can change the archive choice, which the lambda writes back
  // to the local above. While an archive is shown the check box is hidden and the choice stays 0.
  auto question = [&]() {
    CPurgeDlg dialog(calbook::Text(calbook::IDS_DELETE_CAPTION), calbook::Text(calbook::IDS_DELETE_QUESTION),
                     calbook::Text(calbook::IDS_DELETE_ARCHIVE_CHECK), this);
    dialog.m_bArchive = archive;
    dialog.m_bHideArchive = archiveShown ? 1 : 0;
    if (dialog.DoModal() != platform::IDOK) return false;
    if (!archiveShown) archive = dialog.m_bArchive;
    return true;
  };
  auto emptyEditor = [&]() {
    if (m_pEdit && m_pEdit->IsActive()) m_pEdit->Clear();
    item->ShowEditor(false);
  };
  // For a single event the order matters: the editor is closed and the column lets go of the box,
  // then the record is marked, the selection cleared and the box destroyed last, so no pointer to
  // it is left in use.
  if (!item->IsRepeating()) {
    if (ask && !question()) return 0;
    emptyEditor();
    if (CDayColumn* column = item->m_pColumn) {
      column->RemoveEvent(item);
      column->Invalidate(false);
    }
    if (archive)
      item->MarkArchived();
    else
      item->MarkDeleted();
    if (m_pSelected == item) m_pSelected = nullptr;
    SelectEvent(nullptr, 0);
    DestroyItem(item);
    UpdateExtents();
    return 1;
  }
  calbook::CalbookDialogs* dialogs = calbook::Dialogs();
  if (!dialogs) {
    Beep();
    return 0;
  }
  // Asked even when confirm is false, because a cut must also know whether one occurrence or the
  // series is meant. Any other answer leaves everything as it was.
  const int answer = dialogs->RepeatChoice(calbook::IDS_ASK_APPLY_CHANGES, false);
  if (answer != calbook::ID_REPEAT_ALL && answer != calbook::ID_REPEAT_CURRENT) return 0;
  // Read now, since the item may be gone after ReloadEvents.
  const bool untimed = item->IsUntimed();
  int result = 0;
  if (answer == calbook::ID_REPEAT_ALL) {
    if (!ask || question()) {
      emptyEditor();
      // The series is marked through the box that owns its record.
      CEventItem* owner = item;
      // Boxes of one series share a record; if no unshared box is found, the chosen item itself is
      // used.
      for (const auto& other : m_items)
        if (other->SharedRecord() == item->SharedRecord() && !other->m_bShared) {
          owner = other.get();
          break;
        }
      if (archive)
        owner->MarkArchived();
      else
        owner->MarkDeleted();
    }
  } else {
    // One occurrence is only excluded from the series: the record is not marked as deleted or
    // archived, and the delete question is not shown.
    item->ExcludeOccurrence();
    result = 1;
  }
  ReloadEvents();
  if (untimed) {
    UpdateUntimedLines(0);
    UpdateMoreArrows(true);
  }
  UpdateExtents();
  return result;
}

void CEventGrid::OnEditDelete() {
  // While text is being edited, Delete belongs to the editor: it removes the selected text or the
  // next character, not the event.
  if (m_pEdit && m_pEdit->IsActive()) {
    if (m_pEdit->HasSelection())
      m_pEdit->Clear();
    else
      m_pEdit->DeleteNext();
    return;
  }
  if (m_pSelected) DeleteEvent(m_pSelected, true);
}

void CEventGrid::OnDeleteEvent() {
  if (!m_pSelected) return;
  if (DeleteEvent(m_pSelected, true)) SelectEvent(nullptr, 0);
}

// ------------------------------------------------------------------ clipboard

void CEventGrid::OnEditCopy() {
  if (m_pEdit && m_pEdit->IsActive()) {
    m_pEdit->copy();
    return;
  }
  if (m_pSelected) calbook::CopyEventToClipboard(*m_pSelected);
}

void CEventGrid::OnEditCut() {
  if (m_pEdit && m_pEdit->IsActive()) {
    m_pEdit->cut();
    return;
  }
  if (!m_pSelected) return;
  // Copied before the deletion, which may destroy the box. No confirmation is asked, but a
  // repeating event still brings up the current-or-all question; cancelling that keeps the event
  // and leaves the copy on the clipboard.
  calbook::CopyEventToClipboard(*m_pSelected);
  DeleteEvent(m_pSelected, false);
  SelectEvent(nullptr, 0);
}

// Creates the box first and fills it from the record afterwards. If the record can't be read, the
// half-made box is dropped and null returned, so the callers never lay out an incomplete event.
CEventItem* CEventGrid::PasteRecordAt(CDayColumn* column, bool untimed, TimeValue start, TimeValue end,
                                      const calbook::EventClipRecord& record) {
  CEventItem* item = CreateEvent(column, untimed, start, end, false, true);
  if (!item) {
    Beep();
    return nullptr;
  }
  if (!calbook::ReadEventClipRecord(record, *item)) {
    m_pSelected = nullptr;
    DropUnsavedEvent(item);
    return nullptr;
  }
  return item;
}

void CEventGrid::OnEditPaste() {
  if (m_pEdit && m_pEdit->IsActive()) {
    m_pEdit->Paste();
    return;
  }
  if (!m_pCurrentColumn) {
    Beep();
    return;
  }
  // No event on the clipboard is passed over silently; a block that fails to read beeps.
  if (!calbook::ClipboardHasEventBlock()) return;
  calbook::EventClipRecord record;
  // A block another program wrote that does not read soundly makes nothing.
  if (!calbook::ClipboardEventRecord(record)) {
    Beep();
    return;
  }
  CDayColumn* column = m_pCurrentColumn;
  const TimeValue date = column->Date();
  int hour = -1, minute = -1;
  calbook::GetClipStart(record, hour, minute);
  TimeValue start = date, end = date;
  // An hour of -1 means the copied event had no time. Otherwise the times of day are kept and the
  // date comes from the current column: 14:30 to 15:15 copied on Monday lands at 14:30 to 15:15 on
  // the chosen day.
  if (hour != -1) {
    int endHour = 0, endMinute = 0;
    calbook::GetClipEnd(record, endHour, endMinute);
    start = AtTime(date, hour, minute);
    end = AtTime(date, endHour, endMinute);
  }
  CEventItem* item = PasteRecordAt(column, hour == -1, start, end, record);
  if (!item) return;
  column->Layout();
  column->Invalidate(false);
  SelectEvent(item, kSelect | kRepaint);
  UpdateExtents();
  if (item->IsUntimed()) UpdateUntimedLines(0);
}

void CEventGrid::OnPasteEvent() {
  CDayColumn* column = ColumnAt(m_ptContext);
  if (!column || !column->IsEnabled()) return;
  calbook::EventClipRecord record;
  if (!calbook::ClipboardHasEventBlock()) return;
  if (!calbook::ClipboardEventRecord(record)) {
    Beep();
    return;
  }
  TimeValue start = 0, end = 0;
  // Unlike OnEditPaste, the place clicked decides the times and whether the event is untimed, not
  // the copied hours.
  const bool untimed = PointToTimes(column, m_ptContext.x(), m_ptContext.y(), start, end, true) != 0;
  CEventItem* item = PasteRecordAt(column, untimed, start, end, record);
  if (!item) return;
  // Done after the record was read into the item: an untimed event starts and ends at midnight of
  // its day.
  if (untimed) {
    const TimeValue day = platform::localMidnight(item->m_timeStart);
    item->SetTimes(day, day);
  }
  column->Layout();
  column->Invalidate(false);
  SelectEvent(item, kSelect | kRepaint);
  column->SetCurrentEvent(item);
  UpdateExtents();
  if (untimed) UpdateUntimedLines(0);
}

// ------------------------------------------------------------------ alarm, note, new

void CEventGrid::OnEventAlarm() {
  CEventItem* item = m_pSelected;
  if (!item) return;
  AfterDialogResult(item, item->ChangeAlarm(), true);
}

void CEventGrid::OnEventNote() {
  CEventItem* item = m_pSelected;
  if (!item) return;
  const int result = item->EditNote(this);
  // An event left with neither description nor note is removed without confirmation. The selection
  // is cleared beforehand, and the item is not used after DeleteEvent.
  if (item->GetDescription().isEmpty() && item->GetNote().isEmpty()) {
    m_pSelected = nullptr;
    DeleteEvent(item, false);
    SelectEvent(nullptr, 0);
    return;
  }
  AfterDialogResult(item, result, false);
}

void CEventGrid::OnNewEventAtContext() {
  if (CDayColumn* column = ColumnAt(m_ptContext); column && column->IsEnabled())
    CreateEventAt(column, m_ptContext.x(), m_ptContext.y(), true, true);
}

// True says that the id belongs to the grid, even if the handler found nothing to act on; false
// leaves the command to the caller.
bool CEventGrid::OnCommand(uint32_t id) {
  switch (id) {
    case ID_EVENT_EDIT:
      EditSelectedEvent();
      return true;
    case ID_NEW_EVENT:
      OnNewEventAtContext();
      return true;
    case platform::ID_EDIT_PASTE:
      OnEditPaste();
      return true;
    case ID_PASTE_EVENT:
      OnPasteEvent();
      return true;
    case platform::ID_EDIT_COPY:
      OnEditCopy();
      return true;
    case platform::ID_EDIT_CUT:
      OnEditCut();
      return true;
    case ID_EDIT_DELETE:
      OnEditDelete();
      return true;
    case ID_DELETE_EVENT:
      OnDeleteEvent();
      return true;
    case ID_EVENT_ALARM:
      OnEventAlarm();
      return true;
    case ID_EVENT_NOTE:
      OnEventNote();
      return true;
    default:
      return false;
  }
}

#pragma once
// One event as a time grid shows it: one box on one day column for one calendar record
// or, for a repeating record, for one occurrence of it. Every property of the event is
// read and written through the item, which forwards to its record and keeps the values
// itself while the event has no record yet. The item draws its box, answers hit tests
// and cursor requests, places the grid's in-place editor over itself, and is the box's
// drag tracker. The repeating-event rules and the event dialogs it runs have files of
// their own: eventsplit.cpp (the current-or-all question, copies and splits),
// eventrules.cpp (writing repeat rules, moving a series), eventeditflow.cpp (Edit Event),
// eventnotealarm.cpp (the note and alarm dialogs) and eventdrop.cpp (a finished drag).
#include <QPoint>
#include <QString>
#include <memory>

#include "deskcore/rect.h"
#include "platform/localtime.h"
#include "rectables/calbook.h"

class CDayColumn;
class CEventEdit;
class CEventGrid;
class QPainter;
class QWidget;

class CEventItem {
 public:
  using TimeValue = platform::TimeValue;

  // Tracker handles.
  static constexpr int kHandleBottom = 6;
  static constexpr int kHandleMiddle = 8;
  // Tracker style: solid line, resize outside.
  static constexpr int kStyleSolidLine = 1;
  static constexpr int kStyleResizeOutside = 16;
  // Results of ApplyTrack and the drag steps of the grid.
  static constexpr int kApplyNothing = 64;
  // Results of EditEvent (bits).
  static constexpr int kEditReload = 2;
  static constexpr int kEditDateMoved = 4;
  static constexpr int kEditDeleteEmpty = 8;
  static constexpr int kEditChangedInPlace = 16;
  // Answers of AskCurrentOrAll.
  static constexpr int kAskedNot = 0;
  static constexpr int kAskedCurrent = 2;
  static constexpr int kAskedAll = 3;
  static constexpr int kAskedCancel = 4;

  // record may be null: a new event, which gets its record with its first description.
  CEventItem(rectables::CCalBkTable* table, std::shared_ptr<rectables::CCalBkRecord> record);
  virtual ~CEventItem();
  CEventItem(const CEventItem&) = delete;
  CEventItem& operator=(const CEventItem&) = delete;

  // --- properties ----------------------------------------------------------------------
  QString GetDescription() const;
  // 1, or 32 when the event repeats; -1 when no record could be made for a new event
  // (the table holds the most records it can): the item then stays without one.
  int SetDescription(const QString& text);
  QString GetNote() const;
  int SetNote(const QString& text);
  // The record's start (a series' first occurrence), else the occurrence start.
  TimeValue GetStartTime() const;
  TimeValue GetEndTime() const;
  // 1, or 2 when the change went to a split copy of a repeating event's occurrence.
  int SetStartTime(TimeValue t, bool ask);
  int SetEndTime(TimeValue t, bool ask);
  int SetTimes(TimeValue start, TimeValue end);
  int IsUntimed() const;
  void SetUntimed(int untimed);
  int IsAlarmSet() const;
  void SetAlarmFlag(int on);
  int GetAlarmAdvTime() const;  // a negative advance reads as 1
  void SetAlarmAdvTime(int advance);
  int GetAlarmAdvUnit() const;  // 2 when the record gives none
  void SetAlarmAdvUnit(int unit);
  // The alarm as the dialogs write it: the flag, then unit and advance when on, else 0
  // and -1.
  void WriteAlarm(int on, int unit, int advance);
  int IsPrivate() const;
  void SetPrivate(int on);
  int IsRepeating() const;
  int GetRepeatKind() const;
  long GetRepeatInfo(const rectables::CRepeateDayInfo*& rule) const;
  int GetRepeatWeekIndex() const;
  TimeValue GetRepeatEndDate() const;
  void SetRepeatEndDate(TimeValue date);
  void MarkDeleted();
  void MarkArchived();
  void ExcludeOccurrence();
  void RemoveAllExceptions();
  rectables::CCalBkRecord* Record() const { return m_pRecord.get(); }
  const std::shared_ptr<rectables::CCalBkRecord>& SharedRecord() const { return m_pRecord; }
  rectables::CCalBkTable* Table() const { return m_pTable; }

  // --- moving in time ------------------------------------------------------------------
  // The occurrence takes the date, keeping its times of day (and the days its end lies
  // after its start); a record that does not repeat follows.
  void ShiftToDate(int year, int month, int day);
  void PlaceOnDate(int year, int month, int day);
  void SetTimeOfDay(int startHour, int startMinute, int endHour, int endMinute);

  // --- the in-place editor -------------------------------------------------------------
  CEventEdit* Editor() const;
  bool EditorActive() const;
  void ShowEditor(bool show);
  void PlaceEditor();
  // 1, 8 (empty event without a note: the grid deletes it), 32 or -1 (SetDescription's).
  int EndEdit(bool select);

  // --- mouse and drawing ---------------------------------------------------------------
  int BarWidth() const { return m_nDepth > 0 ? 8 : 10; }
  // -1 outside; 0 body, 1 alarm icon, 2 note icon, 3 repeat icon, 4 the resize strip
  // below a selected timed box, 5 the right-hand bar.
  int HitTestPart(QPoint point) const;
  // The cursor over the box (hit code 1 only): true when it chose one.
  bool UpdateCursor(CEventGrid* grid, int hitCode);
  // Starts the drag of the box from a press at point; false (nothing started) for a
  // point outside the box or while another drag runs. The grid feeds the drag its mouse
  // and key events (TrackStep, TrackCancel) and hears its end (CEventGrid::OnTrackEnded).
  bool OnButtonDown(CEventGrid* grid, QPoint point, bool allowInvert);
  bool IsTracking() const { return m_bTracking != 0; }
  void TrackStep(QPoint point, bool buttonUp);
  void TrackCancel();
  // Snaps a tracked rectangle to the column's times and keeps it in the drag area.
  void AdjustRect(int handle, CRect& rect) const;
  // The drag frame: where it was last drawn (empty when hidden).
  const CRect& TrackerFrame() const { return m_rectLast; }
  // Draws the box at the grid's y origin.
  virtual void Draw(QPainter& painter, int yOrigin);
  // The note dialog's title: the description's first line, the short start date and,
  // for a timed event, the start time.
  QString GetNoteTitle() const;
  // The rectangle the box is drawn at now (the saved one while tracked or asked).
  const CRect& DrawnRect() const { return (m_bTracking || m_bAsked) ? m_rectSaved : m_rect; }

  // --- repeating events and the event dialogs -----------------------------------------
  int AskCurrentOrAll(int repeatKind, bool disableAll);
  CEventItem* SplitOff();
  bool CopyToNewEvent(CEventItem*& out);
  void StopRepeating();
  void SetRepeatDaily(int weekday, int interval, TimeValue endDate, int weekStart);
  void SetRepeatWeekly(uint8_t dayMask, int interval, TimeValue endDate, int weekStart);
  void SetRepeatMonthlyByDay(int weekIndex, int weekday, int interval, TimeValue endDate, int weekStart);
  void SetRepeatMonthlyByDate(int dayOfMonth, int interval, TimeValue endDate, int weekStart);
  void SetRepeatYearlyByDate(int month, int dayOfMonth, int interval, TimeValue endDate, int weekStart);
  // The rule of a repeat kind (0 stops the repeat), its weekday, day of month and month
  // taken from the date `on`; a weekly rule takes the day mask, a monthly-by-weekday rule
  // the week index.
  void SetRepeatKind(int kind, TimeValue on, int interval, TimeValue endDate, uint8_t dayMask, int weekIndex,
                     int weekStart);
  void MoveToDate(int year, int month, int day);
  int EditEvent();
  int EditNote(QWidget* parent);
  int ChangeAlarm();
  int ApplyTrack(CRect box, TimeValue targetDate);

  // --- fields the columns, the grid and the repeat rules share ------------------------
  std::shared_ptr<rectables::CCalBkRecord> m_pRecord;
  CRect m_rect;       // the box (the tracker's rectangle)
  CRect m_rectSaved;  // where the last drag started; a drag undone returns here
  rectables::CCalBkTable* m_pTable;
  CDayColumn* m_pColumn = nullptr;
  CEventGrid* m_pGrid = nullptr;
  CRect m_rectNote, m_rectAlarm, m_rectRepeat;
  TimeValue m_timeStart = 0;  // the occurrence
  TimeValue m_timeEnd = 0;
  int m_nYOrigin = 0;
  int m_nDepth = 0;
  int m_nShift = 0;
  int m_bShared = 0;  // an earlier box of the same series does the marking of the record
  int m_bUntimed = 0;
  int m_bTracking = 0;
  int m_bAsked = 0;
  int m_bEditorWasActive = 0;
  int m_bSelected = 0;
  int m_bAlarm = 0;
  int m_nAlarmAdv = 0;
  int m_nAlarmUnit = 0;
  int m_bPending = 0;
  // Of the tracker.
  int m_nStyle = kStyleSolidLine | kStyleResizeOutside;
  int m_nMinHeight = 0;
  bool m_bAllowInvert = false;

 private:
  friend class CEventGrid;
  // A new record for the item, appended to the table; null when the table refused it.
  std::shared_ptr<rectables::CCalBkRecord> NewAppendedRecord();
  void DrawIcons(QPainter& painter, const CRect& box, int& textLeft);
  void EndTrack(int gridResult);
  // The forward split of a series from this occurrence (forwardsplit.h).
  struct ForwardSplit;
  int SplitForward(const ForwardSplit& split, CEventItem** made);
  // Edit Event's steps.
  struct EditState;
  int EditEventSteps(EditState& s);

  // The drag in progress.
  int m_nHandle = 0;
  QPoint m_ptOffset;   // from the pointer to the handle's edge
  CRect m_rectStart;   // the rectangle when the drag began
  CRect m_rectStayIn;  // the pointer must stay inside; empty: anywhere
  bool m_bPointerInside = true;
  bool m_bMovedDuringTrack = false;
  CRect m_rectLast;  // where the frame was last drawn
};

namespace calbook {
// Moves a weekly rule's day from the weekday of `from` to that of `to`, unless the rule
// has that day already (then `from`'s day stays too).
void MoveWeekday(uint8_t* dayMask, platform::TimeValue from, platform::TimeValue to);
// The week index (0 first .. 3 fourth, 4 last) of a date for a monthly-by-weekday rule;
// a fourth weekday that is also the last asks the Monthly Repeat question.
int GetMonthlyWeekIndex(platform::TimeValue date);
}  // namespace calbook

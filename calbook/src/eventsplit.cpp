// How one occurrence of a repeating event leaves its series: the current-or-all
// question, a copy of the occurrence as an event of its own, splitting the occurrence
// off, the forward split (the series ends before the occurrence and a new one goes on
// from it), and the start and end times that ask before they change.
#include "calbookdialogs.h"
#include "calbookstrings.h"
#include "datehelpers.h"
#include "eventgrid.h"
#include "eventitem.h"
#include "forwardsplit.h"
#include "module.h"
#include "platform/messagebox.h"

using calbook::AtTime;
using calbook::Beep;
using calbook::Dialogs;
using platform::TimeValue;

// ------------------------------------------------------------------ the question

int CEventItem::AskCurrentOrAll(int repeatKind, bool disableAll) {
  if (!IsRepeating() || repeatKind == 0) return kAskedNot;
  m_bAsked = 1;
  calbook::CalbookDialogs* dialogs = Dialogs();
  int answer = platform::IDCANCEL;
  if (dialogs)
    answer = dialogs->RepeatChoice(calbook::IDS_ASK_APPLY_CHANGES, disableAll);
  else
    Beep();
  if (answer == platform::IDCANCEL) return kAskedCancel;
  if (answer == calbook::ID_REPEAT_ALL) return kAskedAll;
  if (answer == calbook::ID_REPEAT_CURRENT) return kAskedCurrent;
  m_bAsked = 0;
  return kAskedNot;
}

// ------------------------------------------------------------------ copies and splits

bool CEventItem::CopyToNewEvent(CEventItem*& out) {
  // The grid holds the copy: without one there is nowhere for it to live.
  if (!m_pGrid) return false;
  auto record = NewAppendedRecord();
  if (!record) return false;
  std::unique_ptr<CEventItem> copy = calbook::MakeEventItem(m_pTable, record);
  if (!copy) {
    m_pTable->DiscardRecordsFrom(record->GetOffset());
    return false;
  }
  copy->SetDescription(GetDescription());
  copy->m_nYOrigin = m_nYOrigin;
  copy->SetPrivate(IsPrivate());
  copy->SetAlarmFlag(IsAlarmSet());
  copy->SetAlarmAdvUnit(GetAlarmAdvUnit());
  copy->SetAlarmAdvTime(m_pRecord ? m_pRecord->GetAlarmAdvance() : m_nAlarmAdv);
  copy->SetTimes(m_timeStart, m_timeEnd);
  copy->SetUntimed(IsUntimed());
  copy->SetNote(GetNote());
  copy->m_pColumn = m_pColumn;
  out = m_pGrid->AddEventItem(std::move(copy));
  return true;
}

CEventItem* CEventItem::SplitOff() {
  if (!m_pRecord) return nullptr;
  CEventItem* copy = nullptr;
  if (CopyToNewEvent(copy)) ExcludeOccurrence();
  return copy;
}

int CEventItem::SplitForward(const ForwardSplit& s, CEventItem** made) {
  if (!m_pGrid) return 0;  // the grid holds the new series' box
  CEventItem* item = nullptr;
  if (s.fromCopy) {
    if (!CopyToNewEvent(item) || !item) return 0;
    item->WriteAlarm(s.alarm, s.alarmUnit, s.alarmAdvance);
  } else {
    auto record = NewAppendedRecord();
    if (!record) return 0;
    std::unique_ptr<CEventItem> box = calbook::MakeEventItem(m_pTable, record);
    if (!box) {
      // Nothing may stay of the split: the blank record goes again.
      m_pTable->DiscardRecordsFrom(record->GetOffset());
      return 2;
    }
    box->SetDescription(s.description);
    box->m_nYOrigin = m_nYOrigin;
    box->SetPrivate(s.isPrivate);
    box->WriteAlarm(s.alarm, s.alarmUnit, s.alarmAdvance);
    box->SetUntimed(s.untimed);
    box->SetNote(s.note);
    box->m_pColumn = m_pColumn;
    item = m_pGrid->AddEventItem(std::move(box));
  }
  item->SetTimes(s.start, s.end);
  item->SetRepeatKind(s.kind, s.ruleDate, s.interval, s.repeatEnd, s.mask, s.weekIndex, calbook::WeekStart());
  SetRepeatEndDate(s.oldSeriesEnd);
  if (s.markOldModified && m_pRecord) m_pRecord->SetStatus(rectables::RS_MODIFIED);
  if (EditorActive()) PlaceEditor();
  if (made) *made = item;
  return 1;
}

// ------------------------------------------------------------------ times with the question

int CEventItem::SetStartTime(TimeValue t, bool ask) {
  if (!ask || !m_pRecord) {
    if (m_pRecord) m_pRecord->SetStartTime(t);
    m_timeStart = t;
    return 1;
  }
  const int r = AskCurrentOrAll(GetRepeatKind(), false);
  if (r == kAskedCancel) return kAskedCancel;  // the occurrence keeps its times
  if (r == kAskedCurrent) {
    if (CEventItem* copy = SplitOff()) {
      const platform::LocalParts p = platform::splitLocal(t);
      copy->SetStartTime(AtTime(copy->m_timeStart, p.hour, p.minute), false);
    }
    return 2;
  }
  m_pRecord->SetStartTime(t);
  m_timeStart = t;
  return 1;
}

int CEventItem::SetEndTime(TimeValue t, bool ask) {
  if (!ask || !m_pRecord) {
    if (m_pRecord) m_pRecord->SetEndTime(t);
    m_timeEnd = t;
    return 1;
  }
  const int r = AskCurrentOrAll(GetRepeatKind(), false);
  if (r == kAskedCancel) return kAskedCancel;
  if (r == kAskedCurrent) {
    if (CEventItem* copy = SplitOff()) {
      const platform::LocalParts p = platform::splitLocal(t);
      copy->SetEndTime(AtTime(copy->m_timeEnd, p.hour, p.minute), false);
    }
    return 2;
  }
  m_pRecord->SetEndTime(t);
  m_timeEnd = t;
  return 1;
}

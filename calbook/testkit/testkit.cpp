/*
 * Runs the real calendar view and week pane under test, with the dialogs answered from a script.
 * CalendarFixture builds the window, document and view and switches to the week pane, which the
 * factory makes as a TestWeekPane; that pane logs calls and passes them on to CWeekPane unchanged.
 * ScriptedDialogs takes answers from queues in the order the dialogs open, and an empty queue
 * fails the test but still returns a cancelling or zero answer. A DialogScope installs the script
 * and removes it at its end.
 */
#include "testkit.h"

#include <gtest/gtest.h>

#include <QApplication>

#include "calbookdoc.h"
#include "calbookview.h"
#include "eventitem.h"
#include "module.h"
#include "platform/messagebox.h"
#include "rectables/calbook.h"
#include "windowclasses.h"

// The module's bitmaps: a test program links the module's code from a library, where the
// resources are not pulled in by themselves.
static void InitCalbookResources() { Q_INIT_RESOURCE(calbook); }

namespace calbook::testkit {

using platform::TimeValue;

// ------------------------------------------------------------------ week pane

TestWeekPane::Busy::Busy(TestWeekPane* pane, const QString& call) : m_pPane(pane) {
  // Only the outermost call is logged: RefreshPane(1,0,0) reaches GoToDate through its override,
  // yet adds one entry.
  if (m_pPane->m_nDepth++ == 0) m_pPane->calls.push_back(call);
}

TestWeekPane::TestWeekPane(QWidget* folder, CCalbookView* view) : CWeekPane(folder, view) {}

void TestWeekPane::RefreshPane(int reloadDate, int reloadSideList, int noUpdate) {
  Busy busy(this, QStringLiteral("RefreshPane(%1,%2,%3)").arg(reloadDate).arg(reloadSideList).arg(noUpdate));
  CWeekPane::RefreshPane(reloadDate, reloadSideList, noUpdate);
}

void TestWeekPane::ReloadPaneEvents() {
  Busy busy(this, QStringLiteral("ReloadPaneEvents"));
  CWeekPane::ReloadPaneEvents();
}

void TestWeekPane::GoToDate(int year, int month, int day, int reserved, int noUpdate) {
  Busy busy(this, QStringLiteral("GoToDate(%1-%2-%3)").arg(year).arg(month).arg(day));
  CWeekPane::GoToDate(year, month, day, reserved, noUpdate);
}

void TestWeekPane::NewEvent() {
  Busy busy(this, QStringLiteral("NewEvent"));
  CWeekPane::NewEvent();
}

void TestWeekPane::GoPrevious() {
  Busy busy(this, QStringLiteral("GoPrevious"));
  CWeekPane::GoPrevious();
}

void TestWeekPane::GoNext() {
  Busy busy(this, QStringLiteral("GoNext"));
  CWeekPane::GoNext();
}

void TestWeekPane::TypeNewEvent(QChar ch) {
  Busy busy(this, QStringLiteral("TypeNewEvent(%1)").arg(ch));
  CWeekPane::TypeNewEvent(ch);
}

platform::LRESULT TestWeekPane::OnMessage(uint32_t msg, platform::WPARAM wParam, platform::LPARAM lParam) {
  QString call;
  if (msg == WM_PANE_NEXTCTL) call = QStringLiteral("NextControl");
  if (msg == WM_PANE_PREVCTL) call = QStringLiteral("PrevControl");
  if (msg == 0x1D69)  // the date picker's selection, as the view passes a clock change on
    call = QStringLiteral("DateSelected(%1-%2-%3)").arg(wParam).arg(lParam >> 16).arg(lParam & 0xFFFF);
  // A message not named above is passed on without raising the depth, so the calls it leads to can
  // be logged themselves. The test works because a default QString is null and an assigned literal
  // is not.
  if (call.isNull()) return CWeekPane::OnMessage(msg, wParam, lParam);
  Busy busy(this, call);
  return CWeekPane::OnMessage(msg, wParam, lParam);
}

void RegisterTestWeekPane() {
  RegisterPaneFactory(kWeekPaneId, [](QWidget* folder, CCalbookView* view) -> std::unique_ptr<CCalbookPane> {
    return std::make_unique<TestWeekPane>(folder, view);
  });
}

// ------------------------------------------------------------------ dialogs

int ScriptedDialogs::RepeatChoice(uint32_t messageId, bool) {
  // Recorded before the script is looked at, so a question without an answer is listed too.
  // ADD_FAILURE marks the test as failed but does not leave the function, hence the return value.
  asked.push_back(messageId);
  if (repeatAnswers.empty()) {
    ADD_FAILURE() << "Repeating Event question " << messageId << " without an answer in the script";
    return platform::IDCANCEL;
  }
  const int answer = repeatAnswers.front();
  repeatAnswers.pop_front();
  return answer;
}

int ScriptedDialogs::MonthlyRepeatLastWeek() {
  ++monthlyAsked;
  if (monthlyAnswers.empty()) {
    ADD_FAILURE() << "Monthly Repeat question without an answer in the script";
    return 0;
  }
  const int answer = monthlyAnswers.front();
  monthlyAnswers.pop_front();
  return answer;
}

bool ScriptedDialogs::EditEvent(const EventDialogRequest& request, EventDialogResult& result) {
  ++editsOpened;
  editRequests.push_back(request);
  if (editAnswers.empty()) {
    ADD_FAILURE() << "Edit Event dialog without an answer in the script";
    return false;
  }
  // Taken out of the queue before it is called, so an answer that opens another dialog gets the
  // next entry and not itself.
  auto answer = std::move(editAnswers.front());
  editAnswers.pop_front();
  return answer(request, result);
}

bool ScriptedDialogs::AlarmSettings(CEventItem* item, AlarmDialogResult& result) {
  if (alarmAnswers.empty()) {
    ADD_FAILURE() << "Alarm Settings dialog without an answer in the script";
    return false;
  }
  auto answer = std::move(alarmAnswers.front());
  alarmAnswers.pop_front();
  return answer(item, result);
}

bool ScriptedDialogs::PurgeEvents(int archive, int archiveOpen, PurgeDialogResult& result) {
  if (purgeAnswers.empty()) {
    ADD_FAILURE() << "Purge Events dialog without an answer in the script";
    return false;
  }
  auto answer = std::move(purgeAnswers.front());
  purgeAnswers.pop_front();
  return answer(archive, archiveOpen, result);
}

CalbookFindDialog* ScriptedDialogs::OpenFind(CCalbookView*) {
  ++findsOpened;
  // A new find dialog replaces and destroys the earlier one, so pointers handed out before no
  // longer hold. The script object keeps ownership.
  find = std::make_unique<RecordingFindDialog>();
  return find.get();
}

RecordingFindDialog::RecordingFindDialog() : m_pWindow(std::make_unique<QWidget>()) {}

void RecordingFindDialog::SetEventTime(platform::TimeValue first, platform::TimeValue last) {
  start = first;
  second = last;
}

void RecordingFindDialog::Close(CCalbookView* view) {
  FindRequest closing;
  closing.closing = true;
  view->OnFindRequest(closing);
  m_pWindow.reset();
}

DialogScope::DialogScope() {
  auto dialogs = std::make_unique<ScriptedDialogs>();
  // The plain pointer is taken before the move, which empties the unique_ptr; it is usable only
  // while these dialogs stay installed.
  m_pDialogs = dialogs.get();
  SetDialogs(std::move(dialogs));
}

DialogScope::~DialogScope() { SetDialogs(nullptr); }

// Gives the answer of a user who changes nothing, for a script to alter where needed. The request
// must carry an item, which is read without a test.
EventDialogResult ResultFrom(const EventDialogRequest& request) {
  EventDialogResult r;
  CEventItem* item = request.item;
  r.description = request.description;
  r.note = item->GetNote();
  r.start = item->m_timeStart;
  r.end = item->m_timeEnd;
  r.noTime = item->IsUntimed();
  r.alarm = item->IsAlarmSet();
  r.alarmAdvance = item->GetAlarmAdvTime();
  r.alarmUnit = item->GetAlarmAdvUnit();
  r.isPrivate = item->IsPrivate();
  r.repeatKind = item->GetRepeatKind();
  const rectables::CRepeateDayInfo* rule = nullptr;
  if (item->GetRepeatInfo(rule) == rectables::RT_OK && rule) {
    r.interval = rule->GetInterval();
    // The brand is checked first because the static_cast to CWeekly checks nothing itself. Other
    // rules leave dayMask at its initial value.
    if (rule->GetMyBrand() == rectables::eRepWeekly)
      r.dayMask = static_cast<const rectables::CWeekly*>(rule)->GetWeekDays();
  }
  r.repeatEnd = item->GetRepeatEndDate();
  r.weekIndex = item->GetRepeatWeekIndex();
  const platform::LocalParts d = platform::splitLocal(request.date);
  r.year = d.year;
  r.month = d.month;
  r.day = d.day;
  return r;
}

// ------------------------------------------------------------------ fixture

void PinModuleFonts() {
  // Called through a function outside the namespace, since Q_INIT_RESOURCE cannot be used inside
  // one.
  InitCalbookResources();
  for (const char* family : {"Arial", "MS Sans Serif", "MS San Serif", "Small Fonts"})
    QFont::insertSubstitution(QString::fromLatin1(family), QStringLiteral("DejaVu Sans"));
  ReleaseViewFonts();
}

CalendarFixture::CalendarFixture(QSize viewSize) : m_pWindow(std::make_unique<QWidget>()) {
  PinModuleFonts();
  RegisterWindowClasses();
  // Has to follow RegisterWindowClasses, which registers the plain CWeekPane under the same id;
  // pane() would give null for that type.
  RegisterTestWeekPane();
  m_pDoc = std::make_unique<CCalbookDoc>();
  m_pDoc->OpenTable(QString());
  m_pView = new CCalbookView(m_pWindow.get());
  m_pDoc->AddView(m_pView);
  m_pWindow->resize(viewSize);
  m_pView->setGeometry(0, 0, viewSize.width(), viewSize.height());
  m_pView->OnInitialUpdate();
  m_pView->SwitchPane(kWeekPaneId);
}

CalendarFixture::~CalendarFixture() {
  // The view leaves the document before the window, its parent, deletes it; the document goes
  // last.
  if (m_pView) m_pDoc->RemoveView(m_pView);
  m_pWindow.reset();
  m_pDoc.reset();
}

TestWeekPane* CalendarFixture::pane() const { return dynamic_cast<TestWeekPane*>(m_pView->CurrentPane()); }

CWeekWnd* CalendarFixture::grid() const { return pane() ? pane()->Grid() : nullptr; }

void CalendarFixture::ShowWeek(int year, int month, int day) {
  // GoToDate keeps the view's weekday, so with the view on a Wednesday, asking for a Friday would
  // leave Wednesday current. Setting the date first makes the asked day current. The week pane
  // must be on show, as pane() is used without a test.
  m_pView->SetCurrentDate(platform::makeLocal(year, month, day));
  pane()->GoToDate(year, month, day, 0, 0);
}

}  // namespace calbook::testkit

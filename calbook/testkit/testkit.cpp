#include "testkit.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QPaintEvent>
#include <QPainter>
#include <QScrollBar>

#include "calbookdoc.h"
#include "calbookview.h"
#include "calendarevents.h"
#include "datehelpers.h"
#include "daycolumn.h"
#include "deskcore/textutil.h"
#include "deskcore/ui/rect3d.h"
#include "deskcore/ui/windowclass.h"
#include "eventarrow.h"
#include "eventitem.h"
#include "module.h"
#include "platform/messagebox.h"
#include "rectables/calbook.h"

// The module's bitmaps: a test program links the module's code from a library, where the
// resources are not pulled in by themselves.
static void InitCalbookResources() { Q_INIT_RESOURCE(calbook); }

namespace calbook::testkit {

using platform::TimeValue;

// ------------------------------------------------------------------ folder

TestFolder::TestFolder(QWidget* parent) : QWidget(parent) {}

void TestFolder::SelectPane(int id) {
  for (const Tab& tab : m_tabs) {
    if (tab.id != id) continue;
    m_nSelected = id;
    if (auto* view = dynamic_cast<platform::MessageTarget*>(parentWidget()))
      platform::SendMessage(view, WM_FOLDER_SELECT, static_cast<platform::WPARAM>(id), 0);
    return;
  }
}

void TestFolder::Resize(int, int cx, int cy) { setGeometry(0, 0, cx, cy); }

CRect TestFolder::PaneRect() const { return CRect(4, 24, width() - 4, height() - 4); }

void RegisterTestFolder() {
  deskcore::ui::RegisterWindowClass(QStringLiteral("FolderControl"),
                                    [](QWidget* parent) { return new TestFolder(parent); });
}

// ------------------------------------------------------------------ week grid

TestWeekGrid::TestWeekGrid(QWidget* parent, CCalbookView* view, CCalbookPane* pane)
    : CEventGrid(parent, view, pane, 5301, true) {
  CreateGrid();
  const platform::LocalParts d = platform::splitLocal(view ? view->CurrentDate() : platform::currentTime());
  SetDate(d.year, d.month, d.day, 1);
  update();
}

TestWeekGrid::~TestWeekGrid() {
  m_columns.clear();
  DestroyAllItems();
}

void TestWeekGrid::PlaceColumns() {
  for (size_t i = 0; i < m_columns.size(); ++i) {
    const int left = m_nColumnWidth * static_cast<int>(i) + kLabelWidth;
    int right = m_nColumnWidth * static_cast<int>(i + 1) + kLabelWidth;
    if (i == 6 && m_nPlatformId != 0) right -= 1;
    m_columns[i]->SetRect(CRect(left, m_rectClient.top, right, m_rectClient.bottom));
    m_columns[i]->Layout();
  }
  if (ScrollBar())
    ScrollBar()->setGeometry(m_rectClient.right - ScrollBarWidth(), TimedTop(), ScrollBarWidth(),
                             std::max(0, m_rectClient.bottom - TimedTop()));
}

void TestWeekGrid::RecalcLayout() {
  const int parentWidth = parentWidget() ? parentWidget()->width() : width();
  m_nColumnWidth = std::max(0, (parentWidth - m_nHMargin - ScrollBarWidth() - kLabelWidth) / 7);
  m_nWidth = 7 * m_nColumnWidth + ScrollBarWidth() + kLabelWidth;
  CEventGrid::RecalcLayout();
  PlaceColumns();
  UpdateExtents();
  UpdateMoreArrows(true);
}

void TestWeekGrid::Refresh() {
  m_pPressed = nullptr;
  SetDate(m_nYear, m_nMonth, m_nDay, 0);
  update();
}

void TestWeekGrid::ReloadEvents() {
  CommitEdit(true);
  DestroyAllItems();
  auto lists = CalendarEvents::Collect(Table(), m_timeFirst, 7, HidePrivate());
  for (size_t i = 0; i < lists.size() && i < m_columns.size(); ++i) {
    std::vector<CEventItem*> events;
    for (const auto& item : lists[i]) events.push_back(item.get());
    AdoptItems(std::move(lists[i]));
    if (m_columns[i]->Relayout(events)) {
      Refresh();
      return;
    }
  }
  UpdateExtents();
  if (UpArrow()) UpArrow()->Enable(0);
  if (DownArrow()) DownArrow()->Enable(0);
  UpdateMoreArrows(false);
  update();
}

void TestWeekGrid::SetDate(int year, int month, int day, int initial) {
  m_nYear = year;
  m_nMonth = month;
  m_nDay = day;
  CommitEdit(true);
  const TimeValue date = platform::makeLocal(year, month, day);
  const int offset = (platform::splitLocal(date).weekday - WeekStart() + 7) % 7;
  m_timeFirst = platform::addDays(date, -offset);
  SetViewDate(date);
  m_columns.clear();
  DestroyAllItems();
  m_pCurrentColumn = nullptr;
  auto lists = CalendarEvents::Collect(Table(), m_timeFirst, 7, HidePrivate());
  for (int i = 0; i < 7; ++i) {
    TimeValue day = platform::addDays(m_timeFirst, i);
    platform::LocalParts p = platform::splitLocal(day);
    const bool enabled = ClampDate(p.year, p.month, p.day) != 0;
    if (!enabled) day = platform::makeLocal(p.year, p.month, p.day);
    std::vector<CEventItem*> events;
    for (const auto& item : lists[static_cast<size_t>(i)]) events.push_back(item.get());
    if (enabled) AdoptItems(std::move(lists[static_cast<size_t>(i)]));
    m_columns.push_back(std::make_unique<CDayColumn>(this, enabled, day, CRect(), m_nHeadingHeight,
                                                     m_nSlotHeight, m_nLineHeight, events));
    if (enabled && CompareDays(day, date) == 0) MakeCurrentColumn(m_columns.back().get());
  }
  UpdateUntimedLines(initial);
  for (const auto& item : m_items) item->m_nYOrigin = m_nYOrigin;
  for (const auto& column : m_columns) column->SetDrawingOrigin(m_nYOrigin);
  PlaceColumns();
  UpdateExtents();
  UpdateMoreArrows(true);
}

void TestWeekGrid::GetDragArea(CRect& area) {
  area = CRect(kLabelWidth, m_rectClient.top, m_rectClient.right - 4 - ScrollBarWidth(), m_rectClient.bottom);
}

int TestWeekGrid::OnDragTrack(CEventItem* item, QPoint* point, CRect* box, CRect* start, uint32_t) {
  m_timeDropTarget = -1;
  if (!item || item->IsUntimed()) return 1;
  return AutoScroll(point, box, start);
}

int TestWeekGrid::ColumnIndexAt(const CRect& rect) const {
  if (m_nColumnWidth <= 0) return -1;
  const int centre = (rect.left + rect.right) / 2 - kLabelWidth;
  if (centre < 0) return -1;
  const int index = centre / m_nColumnWidth;
  return index < static_cast<int>(m_columns.size()) ? index : -1;
}

CDayColumn* TestWeekGrid::Column(int index) const {
  return index >= 0 && index < static_cast<int>(m_columns.size())
             ? m_columns[static_cast<size_t>(index)].get()
             : nullptr;
}

void TestWeekGrid::PlaceEventOnDate(CEventItem* item, int year, int month, int day) {
  if (item->m_pColumn) item->m_pColumn->RemoveEvent(item);
  const int index = platform::daysBetween(m_timeFirst, platform::makeLocal(year, month, day));
  if (CDayColumn* column = Column(index)) column->AddEvent(item);
  update();
}

void TestWeekGrid::MoveEventToColumn(CEventItem* item, CRect* rect) {
  CDayColumn* target = Column(ColumnIndexAt(*rect));
  if (item->m_pColumn && target) {
    item->m_pColumn->RemoveEvent(item);
    target->AddEvent(item);
    update();
  }
  UpdateExtents();
  UpdateMoreArrows(false);
}

CEventGrid::TimeValue TestWeekGrid::GetDateAt(CRect* rect) {
  const CDayColumn* column = Column(ColumnIndexAt(*rect));
  return column ? column->Date() : -1;
}

int TestWeekGrid::CanDropAt(CRect* rect) {
  const CDayColumn* column = Column(ColumnIndexAt(*rect));
  if (!column || column->IsEnabled()) return 1;
  platform::MessageBeep(0xFFFFFFFF);
  return 0;
}

void TestWeekGrid::OnKeyLeft() {
  for (size_t i = 0; i < m_columns.size(); ++i) {
    if (m_columns[i].get() != m_pCurrentColumn) continue;
    if (i > 0) {
      if (m_columns[i - 1]->IsEnabled())
        MakeCurrentColumn(m_columns[i - 1].get());
      else
        platform::MessageBeep(0xFFFFFFFF);
      return;
    }
    TimeValue date = m_pCurrentColumn->Date();
    IncrDate(date, -1);
    const platform::LocalParts p = platform::splitLocal(date);
    if (m_pPane) m_pPane->GoToDate(p.year, p.month, p.day, 0, 0);
    MakeCurrentColumn(m_columns.back().get());
    return;
  }
}

void TestWeekGrid::OnKeyRight() {
  for (size_t i = 0; i < m_columns.size(); ++i) {
    if (m_columns[i].get() != m_pCurrentColumn) continue;
    if (i + 1 < m_columns.size()) {
      if (m_columns[i + 1]->IsEnabled())
        MakeCurrentColumn(m_columns[i + 1].get());
      else
        platform::MessageBeep(0xFFFFFFFF);
      return;
    }
    TimeValue date = m_pCurrentColumn->Date();
    IncrDate(date, 1);
    const platform::LocalParts p = platform::splitLocal(date);
    if (m_pPane) m_pPane->GoToDate(p.year, p.month, p.day, 0, 0);
    MakeCurrentColumn(m_columns.front().get());
    return;
  }
}

void TestWeekGrid::OnTabKey() {
  CancelEdit(false);
  CEventItem* next = m_pCurrentColumn ? m_pCurrentColumn->NextEvent() : nullptr;
  if (!next) {
    if (m_pPane) platform::SendMessage(m_pPane, WM_PANE_NEXTCTL, 0, 0);
    return;
  }
  if (!next->IsUntimed()) ScrollIntoView(&next->m_rect, false);
  SelectEvent(next, kSelect | kRepaint | kStartEdit);
}

void TestWeekGrid::OnShiftTabKey() {
  CancelEdit(false);
  CEventItem* previous = m_pCurrentColumn ? m_pCurrentColumn->PrevEvent() : nullptr;
  if (!previous) return;
  if (!previous->IsUntimed()) ScrollIntoView(&previous->m_rect, false);
  SelectEvent(previous, kSelect | kRepaint | kStartEdit);
}

void TestWeekGrid::OnLButtonDown(QPoint point, Qt::KeyboardModifiers modifiers) {
  if (point.y() < m_nHeadingHeight) {
    for (const auto& column : m_columns) {
      if (column->HitTest(point.x(), point.y()) != 0) continue;
      if (column->IsEnabled())
        MakeCurrentColumn(column.get());
      else
        platform::MessageBeep(0xFFFFFFFF);
      return;
    }
  }
  CEventGrid::OnLButtonDown(point, modifiers);
}

void TestWeekGrid::Paint(QPainter& painter, const QRect& update) {
  ++m_nPaints;
  const QPalette pal = QApplication::palette();
  painter.fillRect(update, gdi::ButtonFace(pal));
  for (const auto& column : m_columns) {
    const CRect r = column->Rect();
    painter.fillRect(QRect(r.left - 1, m_nHeadingHeight, r.Width() + 2, r.bottom - m_nHeadingHeight),
                     gdi::Window(pal));
  }
  DrawTimeLabels(painter, m_nYOrigin);
  for (const auto& column : m_columns) {
    const CRect r = column->Rect();
    if (QRect(r.left - 1, r.top, r.Width() + 2, r.Height()).intersects(update))
      column->Draw(painter, m_nYOrigin, 0);
  }
  DrawFrameLines(painter);
}

// ------------------------------------------------------------------ week pane

TestWeekPane::TestWeekPane(QWidget* folder, CCalbookView* view) : CCalbookPane(folder, view) {
  m_pGrid = new TestWeekGrid(this, view, this);
}

void TestWeekPane::resizeEvent(QResizeEvent* event) {
  CCalbookPane::resizeEvent(event);
  m_pGrid->RecalcLayout();
}

void TestWeekPane::EndGridEdit() { m_pGrid->CommitEdit(true); }

void TestWeekPane::RefreshPane(int reloadDate, int reloadSideList, int noUpdate) {
  calls.push_back(QStringLiteral("RefreshPane(%1,%2,%3)").arg(reloadDate).arg(reloadSideList).arg(noUpdate));
  if (reloadDate && m_pView) {
    const platform::LocalParts d = platform::splitLocal(m_pView->CurrentDate());
    m_pGrid->SetDate(d.year, d.month, d.day, 0);
  } else {
    m_pGrid->Refresh();
  }
  if (!noUpdate) m_pGrid->update();
}

void TestWeekPane::ReloadPaneEvents() {
  calls.push_back(QStringLiteral("ReloadPaneEvents"));
  m_pGrid->ReloadEvents();
}

void TestWeekPane::GoToDate(int year, int month, int day, int, int) {
  calls.push_back(QStringLiteral("GoToDate(%1-%2-%3)").arg(year).arg(month).arg(day));
  if (m_pView) m_pView->SetCurrentDate(platform::makeLocal(year, month, day));
  m_pGrid->SetDate(year, month, day, 0);
}

void TestWeekPane::GetDateRange(platform::TimeValue& first, platform::TimeValue& last) {
  first = m_pGrid->FirstDay();
  last = platform::addDays(first, 7) - 1;
}

void TestWeekPane::NewEvent() {
  platform::TimeValue first = 0, last = 0;
  GetDateRange(first, last);
  if (m_pGrid->NewEventDialog(m_pView->CurrentDate(), first, last)) RefreshPane(1, 0, 0);
}

void TestWeekPane::GoPrevious() {
  calls.push_back(QStringLiteral("GoPrevious"));
  m_pView->SetCurrentDate(platform::addDays(m_pView->CurrentDate(), -7));
  RefreshPane(1, 0, 0);
}

void TestWeekPane::GoNext() {
  calls.push_back(QStringLiteral("GoNext"));
  m_pView->SetCurrentDate(platform::addDays(m_pView->CurrentDate(), 7));
  RefreshPane(1, 0, 0);
}

void TestWeekPane::TypeNewEvent(QChar ch) {
  calls.push_back(QStringLiteral("TypeNewEvent(%1)").arg(ch));
  platform::TimeValue first = 0, last = 0;
  GetDateRange(first, last);
  if (m_pGrid->NewEventFromChar(ch, m_pView->CurrentDate(), first, last)) RefreshPane(1, 0, 0);
}

void TestWeekPane::FocusGrid() { m_pGrid->setFocus(Qt::OtherFocusReason); }

platform::LRESULT TestWeekPane::OnMessage(uint32_t msg, platform::WPARAM wParam, platform::LPARAM lParam) {
  if (msg == WM_PANE_NEXTCTL) {
    calls.push_back(QStringLiteral("NextControl"));
    return 0;
  }
  if (msg == WM_PANE_PREVCTL) {
    calls.push_back(QStringLiteral("PrevControl"));
    return 0;
  }
  if (msg == 0x1D69) {  // the date picker's selection, as the view passes a clock change on
    calls.push_back(
        QStringLiteral("DateSelected(%1-%2-%3)").arg(wParam).arg(lParam >> 16).arg(lParam & 0xFFFF));
    return 0;
  }
  return CCalbookPane::OnMessage(msg, wParam, lParam);
}

void RegisterTestWeekPane() {
  RegisterPaneFactory(kWeekPaneId,
                      [](QWidget* folder, CCalbookView* view) { return new TestWeekPane(folder, view); });
}

// ------------------------------------------------------------------ dialogs

int ScriptedDialogs::RepeatChoice(uint32_t messageId, bool) {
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

DialogScope::DialogScope() {
  auto dialogs = std::make_unique<ScriptedDialogs>();
  m_pDialogs = dialogs.get();
  SetDialogs(std::move(dialogs));
}

DialogScope::~DialogScope() { SetDialogs(nullptr); }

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
  InitCalbookResources();
  for (const char* family : {"Arial", "MS Sans Serif", "MS San Serif", "Small Fonts"})
    QFont::insertSubstitution(QString::fromLatin1(family), QStringLiteral("DejaVu Sans"));
  ReleaseViewFonts();
}

CalendarFixture::CalendarFixture(QSize viewSize) : m_pWindow(std::make_unique<QWidget>()) {
  PinModuleFonts();
  RegisterTestFolder();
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
  if (m_pView) m_pDoc->RemoveView(m_pView);
  m_pWindow.reset();
  m_pDoc.reset();
}

TestWeekPane* CalendarFixture::pane() const { return dynamic_cast<TestWeekPane*>(m_pView->CurrentPane()); }

TestWeekGrid* CalendarFixture::grid() const { return pane() ? pane()->Grid() : nullptr; }

void CalendarFixture::ShowWeek(int year, int month, int day) {
  m_pView->SetCurrentDate(platform::makeLocal(year, month, day));
  pane()->GoToDate(year, month, day, 0, 0);
}

}  // namespace calbook::testkit

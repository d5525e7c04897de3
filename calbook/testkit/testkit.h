#pragma once
// What the calendar's tests and benchmark stand on until the calendar's panes arrive: a
// folder that holds a pane, a week pane with a time grid of seven day columns over the
// event collector, dialogs that answer from a script, and a document with its view.
#include <QString>
#include <QWidget>
#include <deque>
#include <functional>
#include <memory>
#include <vector>

#include "calbookdialogs.h"
#include "calbookpane.h"
#include "eventgrid.h"
#include "platform/localtime.h"

class CCalbookDoc;
class CCalbookView;

namespace calbook::testkit {

// The folder control: tabs by id, a pane area 4 pixels inside; choosing a tab posts
// 0x1D63 to the view as the real one does.
class TestFolder : public QWidget, public CalbookFolder {
 public:
  explicit TestFolder(QWidget* parent);
  QWidget* FolderWidget() override { return this; }
  int IsSetUp() const override { return !m_tabs.empty(); }
  void SetTabLayout(int layout) override { m_nLayout = layout; }
  void SetTabFont(int, int, int, const QString& face) override { m_strFace = face; }
  void AddTab(int id, const QString& text) override { m_tabs.push_back({id, text}); }
  int SelectedTab() const override { return m_nSelected; }
  void SelectPane(int id) override;
  void Resize(int type, int cx, int cy) override;
  CRect PaneRect() const override;

  struct Tab {
    int id;
    QString text;
  };
  const std::vector<Tab>& Tabs() const { return m_tabs; }
  int Layout() const { return m_nLayout; }
  QString Face() const { return m_strFace; }

 private:
  std::vector<Tab> m_tabs;
  int m_nSelected = -1;
  int m_nLayout = 0;
  QString m_strFace;
};

// Registers TestFolder as the window class "FolderControl".
void RegisterTestFolder();

// A time grid of the seven days of the week that holds the view's date.
class TestWeekGrid : public CEventGrid {
 public:
  TestWeekGrid(QWidget* parent, CCalbookView* view, CCalbookPane* pane);
  ~TestWeekGrid() override;

  void RecalcLayout() override;
  void Refresh() override;
  void ReloadEvents() override;
  void SetDate(int year, int month, int day, int initial) override;
  void GetDragArea(CRect& area) override;
  int OnDragTrack(CEventItem* item, QPoint* point, CRect* box, CRect* start, uint32_t message) override;
  void PlaceEventOnDate(CEventItem* item, int year, int month, int day) override;
  void MoveEventToColumn(CEventItem* item, CRect* rect) override;
  TimeValue GetDateAt(CRect* rect) override;
  int CanDropAt(CRect* rect) override;
  void OnKeyLeft() override;
  void OnKeyRight() override;
  void OnTabKey() override;
  void OnShiftTabKey() override;

  TimeValue FirstDay() const { return m_timeFirst; }
  int ColumnIndexAt(const CRect& rect) const;
  CDayColumn* Column(int index) const;
  // How many paints the grid made.
  int Paints() const { return m_nPaints; }

 protected:
  void Paint(QPainter& painter, const QRect& update) override;
  void OnLButtonDown(QPoint point, Qt::KeyboardModifiers modifiers) override;

 private:
  void PlaceColumns();

  int m_nYear = 1970, m_nMonth = 1, m_nDay = 1;
  TimeValue m_timeFirst = 0;
  int m_nPaints = 0;
};

// The Week pane in miniature: the grid fills it; the pane's operations drive the grid.
class TestWeekPane : public CCalbookPane {
 public:
  TestWeekPane(QWidget* folder, CCalbookView* view);
  TestWeekGrid* Grid() const { return m_pGrid; }

  void EndGridEdit() override;
  void RefreshPane(int reloadDate, int reloadSideList, int noUpdate) override;
  void ReloadPaneEvents() override;
  void GoToDate(int year, int month, int day, int reserved, int noUpdate) override;
  void GetDateRange(platform::TimeValue& first, platform::TimeValue& last) override;
  void NewEvent() override;
  void GoPrevious() override;
  void GoNext() override;
  void TypeNewEvent(QChar ch) override;
  void FocusGrid() override;
  platform::LRESULT OnMessage(uint32_t msg, platform::WPARAM wParam, platform::LPARAM lParam) override;

  // What the pane was asked to do (for the tests).
  std::vector<QString> calls;

 protected:
  void resizeEvent(QResizeEvent* event) override;

 private:
  TestWeekGrid* m_pGrid;
};

// Registers TestWeekPane as the factory of pane 101 (the Week pane).
void RegisterTestWeekPane();

// Dialogs that answer from a script: each question takes the next answer of its kind.
// A question without an answer left fails the test that asked it.
class ScriptedDialogs : public CalbookDialogs {
 public:
  std::deque<int> repeatAnswers;   // ID_REPEAT_ALL, ID_REPEAT_CURRENT or IDCANCEL
  std::deque<int> monthlyAnswers;  // 1 "Last week", 0 "4th week"
  // Edit Event: fills the result from what the dialog was opened with; false cancels.
  std::deque<std::function<bool(const EventDialogRequest&, EventDialogResult&)>> editAnswers;
  std::deque<std::function<bool(CEventItem*, AlarmDialogResult&)>> alarmAnswers;
  std::deque<std::function<bool(int archive, int archiveOpen, PurgeDialogResult&)>> purgeAnswers;
  // The questions asked: message ids of RepeatChoice, in order.
  std::vector<uint32_t> asked;
  int monthlyAsked = 0;
  int editsOpened = 0;
  std::vector<EventDialogRequest> editRequests;

  int RepeatChoice(uint32_t messageId, bool disableAll) override;
  int MonthlyRepeatLastWeek() override;
  bool EditEvent(const EventDialogRequest& request, EventDialogResult& result) override;
  bool AlarmSettings(CEventItem* item, AlarmDialogResult& result) override;
  bool PurgeEvents(int archive, int archiveOpen, PurgeDialogResult& result) override;
};

// Installs fresh scripted dialogs into the module for the life of the object.
class DialogScope {
 public:
  DialogScope();
  ~DialogScope();
  ScriptedDialogs& operator*() { return *m_pDialogs; }
  ScriptedDialogs* operator->() { return m_pDialogs; }

 private:
  ScriptedDialogs* m_pDialogs;
};

// An Edit Event answer that starts from the event as the dialog shows it.
EventDialogResult ResultFrom(const EventDialogRequest& request);

// A document over a table in memory with its view, sized like a window, and the week
// pane shown in it (the view's folder, the pane factory and the font substitutions set up
// for the test).
class CalendarFixture {
 public:
  explicit CalendarFixture(QSize viewSize = QSize(920, 740));
  ~CalendarFixture();
  CCalbookDoc* doc() const { return m_pDoc.get(); }
  CCalbookView* view() const { return m_pView; }
  QWidget* window() const { return m_pWindow.get(); }
  TestWeekPane* pane() const;
  TestWeekGrid* grid() const;
  // Shows the week of the date in the pane.
  void ShowWeek(int year, int month, int day);

 private:
  std::unique_ptr<QWidget> m_pWindow;
  std::unique_ptr<CCalbookDoc> m_pDoc;
  CCalbookView* m_pView;
};

// Pins the families the module asks for to one installed font, so pictures and text
// widths do not depend on the machine's substitutions.
void PinModuleFonts();

}  // namespace calbook::testkit

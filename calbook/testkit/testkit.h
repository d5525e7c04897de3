#pragma once
// What the calendar's tests and benchmark stand on: the Week pane with its calls
// recorded, dialogs that answer from a script, and a document with its view in the
// real folder.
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
#include "weekpane.h"
#include "weekwnd.h"

class CCalbookDoc;
class CCalbookView;

namespace calbook::testkit {

// The Week pane as the tests watch it: each call from outside (the view, the grid, a
// test) is recorded by name before the real pane runs it; calls the pane makes to itself
// are not.
class TestWeekPane : public CWeekPane {
 public:
  TestWeekPane(QWidget* folder, CCalbookView* view);
  CWeekWnd* Grid() const { return WeekGrid(); }

  void RefreshPane(int reloadDate, int reloadSideList, int noUpdate) override;
  void ReloadPaneEvents() override;
  void GoToDate(int year, int month, int day, int reserved, int noUpdate) override;
  void NewEvent() override;
  void GoPrevious() override;
  void GoNext() override;
  void TypeNewEvent(QChar ch) override;
  platform::LRESULT OnMessage(uint32_t msg, platform::WPARAM wParam, platform::LPARAM lParam) override;

  // What the pane was asked to do (for the tests).
  std::vector<QString> calls;

 private:
  // Records a call made from outside the pane; the guard it gives marks the pane busy.
  struct Busy {
    explicit Busy(TestWeekPane* pane, const QString& call);
    ~Busy() { --m_pPane->m_nDepth; }
    TestWeekPane* m_pPane;
  };
  int m_nDepth = 0;
};

// Registers TestWeekPane as the factory of pane 101 (the Week pane).
void RegisterTestWeekPane();

// The find dialog as the view drives it, recording what the view shows in it.
class RecordingFindDialog : public CalbookFindDialog {
 public:
  RecordingFindDialog();
  QWidget* Window() override { return m_pWindow.get(); }
  void SetEventTime(platform::TimeValue first, platform::TimeValue second) override;
  void SetDescription(const QString& text) override { description = text; }
  void SetNote(const QString& text) override { note = text; }
  void ShowNotFound(const QString& text) override { notFound.push_back(text); }
  // The user closes the dialog: the view is told, the window goes.
  void Close(CCalbookView* view);

  platform::TimeValue start = -2;  // -2 until the view sets the event line
  platform::TimeValue second = -2;
  QString description;
  QString note;
  std::vector<QString> notFound;

 private:
  std::unique_ptr<QWidget> m_pWindow;
};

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
  CalbookFindDialog* OpenFind(CCalbookView* view) override;

  // The find dialog the view opened last, open or closed.
  std::unique_ptr<RecordingFindDialog> find;
  int findsOpened = 0;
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
// pane shown in it (the module's window classes, the recording pane and the font
// substitutions set up for the test).
class CalendarFixture {
 public:
  explicit CalendarFixture(QSize viewSize = QSize(920, 740));
  ~CalendarFixture();
  CCalbookDoc* doc() const { return m_pDoc.get(); }
  CCalbookView* view() const { return m_pView; }
  QWidget* window() const { return m_pWindow.get(); }
  TestWeekPane* pane() const;
  CWeekWnd* grid() const;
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

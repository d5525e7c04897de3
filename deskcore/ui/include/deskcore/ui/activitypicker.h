#pragma once
// The two-choice activity picker of the calendar's Day pane ("Address" and "To Do"):
// a click or the arrow keys make an activity current (activitySwitched), a double click
// reports the activity under it (activityDoubleClicked). On top of the signals it posts
// the numbered messages to its parent: WM_ACTIVITY_SWITCH with the index from 0 and
// WM_ACTIVITY_DBLCLK with the activity from 1. While the desktop shows an archive,
// single clicks do nothing.
#include <QStringList>
#include <QWidget>

#include "deskcore/deskcore_ui_export.h"
#include "platform/messages.h"

class DESKCORE_UI_EXPORT CActivityPicker : public QWidget, public platform::MessageTarget {
  Q_OBJECT
 public:
  explicit CActivityPicker(QWidget* parent = nullptr);
  ~CActivityPicker() override;

  // Makes the class "ActivityPicker" known by name; non-zero when it is afterwards.
  static int RegisterThisClass();

  // Makes the activity of that index (from 0) current and posts WM_ACTIVITY_SWITCH.
  void PickActivity(int index);
  // The activity (from 1) whose whole name is the character in upper case, searching
  // from `start` (-1 counts as 0) to the end and then from the beginning; -1 for none.
  int FindActivity(QChar character, int start) const;

  int CurrentActivity() const { return m_nCurrent; }
  int IndicatedActivity() const { return m_nIndicated; }
  int FocusState() const { return m_nFocusState; }
  QRect InnerRect() const;
  // The area of activity n (from 1).
  void CalcRect(int activity, QRect* rect) const;

  platform::LRESULT OnMessage(uint32_t msg, platform::WPARAM wParam, platform::LPARAM lParam) override;
  QSize sizeHint() const override;

 signals:
  // Indexes count from 0.
  void activitySwitched(int index);
  void activityDoubleClicked(int index);

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void mouseDoubleClickEvent(QMouseEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void focusInEvent(QFocusEvent* event) override;
  void focusOutEvent(QFocusEvent* event) override;

 private:
  bool archiveMode() const;
  int activityAt(const QPoint& point) const;
  void beginTracking(const QPoint& point);
  void ChangeActivityIndication(const QPoint& point);
  void InvalidateActivities(int activity);

  QStringList m_names;
  int m_nTracking = 0;
  int m_nFocusState = 0;
  int m_nNoted = 1;
  int m_nIndicated = 1;
  int m_nCurrent = 1;
};

#pragma once
// Helpers of transfermod's widget tests: mouse presses, drags and releases on a list, and
// a stand-in for the desktop's main window that tells the current user.
#include <QApplication>
#include <QListWidget>
#include <QMouseEvent>
#include <QTest>

#include "deskcore/deskmessages.h"
#include "platform/messages.h"
#include "transfertest.h"

namespace transfertest {

enum Column { kCheck, kLabel };

// The point of a row's check box or label, in the list's viewport.
inline QPoint rowPoint(QListWidget* list, int row, Column column) {
  const QRect r = list->visualItemRect(list->item(row));
  return QPoint(column == kCheck ? 8 : 60, r.center().y());
}

inline void mouse(QListWidget* list, QEvent::Type type, const QPoint& at) {
  const bool move = type == QEvent::MouseMove;
  const Qt::MouseButtons held = type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton;
  QWidget* viewport = list->viewport();
  QMouseEvent event(type, at, viewport->mapToGlobal(at), move ? Qt::NoButton : Qt::LeftButton, held,
                    Qt::NoModifier);
  QApplication::sendEvent(viewport, &event);
}

// Presses at one point, moves the pointer through the others and releases at the last.
inline void drag(QListWidget* list, std::initializer_list<QPoint> path) {
  const QPoint* p = path.begin();
  mouse(list, QEvent::MouseButtonPress, *p);
  for (const QPoint* q = p + 1; q != path.end(); ++q) mouse(list, QEvent::MouseMove, *q);
  mouse(list, QEvent::MouseButtonRelease, *(path.end() - 1));
}

inline void click(QListWidget* list, int row, Column column) { drag(list, {rowPoint(list, row, column)}); }

// The desktop's main window, as far as the dialogs ask it: the current user's id.
class FakeMainWindow : public platform::MessageTarget {
 public:
  explicit FakeMainWindow(int userId) : userId_(userId) { platform::setMainWindowTarget(this); }
  ~FakeMainWindow() override { platform::setMainWindowTarget(nullptr); }
  platform::LRESULT OnMessage(uint32_t msg, platform::WPARAM wParam, platform::LPARAM lParam) override {
    if (msg == WM_DESK_CURRENTUSER && wParam == 1) *reinterpret_cast<int*>(lParam) = userId_;
    return 0;
  }

 private:
  int userId_;
};

// The texts of a list's rows ("" for an empty one).
inline QStringList rows(QListWidget* list) {
  QStringList out;
  for (int i = 0; i < list->count(); ++i) out << list->item(i)->text();
  return out;
}

}  // namespace transfertest

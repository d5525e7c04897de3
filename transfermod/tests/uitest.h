#pragma once
// Helpers of transfermod's widget tests: mouse presses, drags and releases on a list, and
// a stand-in for the desktop's main window that tells the current user.
#include <QApplication>
#include <QListWidget>
#include <QMouseEvent>
#include <QTest>

#include "deskcore/deskhost.h"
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

// The desktop program, as far as the dialogs ask it: the current user's id.
class FakeDeskHost : public deskcore::DeskHost {
 public:
  explicit FakeDeskHost(int userId) : userId_(userId), previous_(deskcore::setDeskHost(this)) {}
  ~FakeDeskHost() override { deskcore::setDeskHost(previous_); }
  QString currentUserName() override { return QStringLiteral("Tester"); }
  int currentUserId() override { return userId_; }
  CDesktopOptions* desktopOptions() override { return nullptr; }
  const PAGESETUPDLG* pageSetup() override { return nullptr; }
  bool isArchiveMode() override { return false; }
  void enterArchiveMode(const QString&) override {}
  void dialogCountChanged(bool, int) override {}

 private:
  int userId_;
  deskcore::DeskHost* previous_;
};

// The texts of a list's rows ("" for an empty one).
inline QStringList rows(QListWidget* list) {
  QStringList out;
  for (int i = 0; i < list->count(); ++i) out << list->item(i)->text();
  return out;
}

}  // namespace transfertest

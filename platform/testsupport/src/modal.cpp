#include "testsupport/modal.h"

#include <gtest/gtest.h>
#include <QApplication>
#include <QElapsedTimer>
#include <QEvent>
#include <QPointer>
#include <QTimer>
#include <QWidget>

namespace testsupport {
namespace {

// Notes whether a window was hidden since it was watched.
class HideWatcher : public QObject {
 public:
  explicit HideWatcher(QWidget* window) : QObject(window), window_(window) {
    window->installEventFilter(this);
  }
  QWidget* window() const { return window_; }
  bool hidden = false;

 protected:
  bool eventFilter(QObject*, QEvent* event) override {
    if (event->type() == QEvent::Hide) hidden = true;
    return false;
  }

 private:
  QWidget* window_;
};

}  // namespace

void onNextModal(std::function<void(QWidget*)> action, int timeoutMs) {
  auto* timer = new QTimer(qApp);
  auto clock = std::make_shared<QElapsedTimer>();
  clock->start();
  QPointer<QWidget> before = QApplication::activeModalWidget();
  timer->setInterval(10);
  QObject::connect(timer, &QTimer::timeout, timer,
                   [timer, clock, before, action = std::move(action), timeoutMs] {
                     QWidget* modal = QApplication::activeModalWidget();
                     if (modal && modal != before.data() && modal->isVisible()) {
                       timer->stop();
                       timer->deleteLater();
                       auto* watcher = new HideWatcher(modal);
                       // An action that failed half-way (an ASSERT returns early) would leave the window
                       // waiting for a person: close it and say so.
                       QPointer<HideWatcher> watching = watcher;
                       constexpr int kActionLimitMs = 30000;
                       QTimer::singleShot(kActionLimitMs, qApp, [watching] {
                         if (!watching) return;
                         QWidget* window = watching->window();
                         const bool stillOpen = !watching->hidden && window->isVisible();
                         delete watching.data();
                         if (!stillOpen) return;
                         ADD_FAILURE() << "A modal window was still open after the test's action";
                         // Close whatever it opened on top of itself first, then the window.
                         for (int i = 0; i < 10; ++i) {
                           QWidget* top = QApplication::activeModalWidget();
                           if (!top || top == window) break;
                           top->close();
                         }
                         window->close();
                       });
                       // The watch starts first: an action may itself wait in a window it opened.
                       action(modal);
                       return;
                     }
                     if (clock->elapsed() > timeoutMs) {
                       timer->stop();
                       timer->deleteLater();
                       ADD_FAILURE() << "No modal window opened within " << timeoutMs << " ms";
                     }
                   });
  timer->start();
}

}  // namespace testsupport

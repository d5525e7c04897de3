#include "platform/messages.h"

#include <QCoreApplication>
#include <QMetaObject>
#include <QMutex>
#include <QObject>
#include <QPointer>
#include <vector>

namespace platform {

MessageTarget::MessageTarget() : self_(std::make_shared<MessageTarget*>(this)) {}

MessageTarget::~MessageTarget() = default;

LRESULT MessageTarget::OnMessage(uint32_t, WPARAM, LPARAM) { return 0; }

LRESULT SendMessage(MessageTarget* target, uint32_t msg, WPARAM wParam, LPARAM lParam) {
  return target ? target->OnMessage(msg, wParam, lParam) : 0;
}

bool PostMessage(MessageTarget* target, uint32_t msg, WPARAM wParam, LPARAM lParam) {
  return target && PostMessage(target->handle(), msg, wParam, lParam);
}

bool PostMessage(const MessageTargetHandle& target, uint32_t msg, WPARAM wParam, LPARAM lParam) {
  // The application object lives on the main thread: a queued call to it is handed to
  // that thread's event loop whichever thread queues it, and the target is looked at
  // only there.
  QCoreApplication* app = QCoreApplication::instance();
  if (!app || target.self_.expired()) return false;
  return QMetaObject::invokeMethod(
      app,
      [weak = target.self_, msg, wParam, lParam] {
        if (auto alive = weak.lock()) (*alive)->OnMessage(msg, wParam, lParam);
      },
      Qt::QueuedConnection);
}

namespace {
// The main window's handle; a worker thread may read it while the main thread sets it.
struct MainWindowSlot {
  QMutex mutex;
  MessageTargetHandle handle;
};
MainWindowSlot& mainWindowSlot() {
  static MainWindowSlot slot;
  return slot;
}
}  // namespace

MessageTarget* mainWindowTarget() {
  MessageTargetHandle handle = mainWindowHandle();
  return handle.target();
}

MessageTargetHandle mainWindowHandle() {
  MainWindowSlot& slot = mainWindowSlot();
  QMutexLocker lock(&slot.mutex);
  return slot.handle;
}

void setMainWindowTarget(MessageTarget* target) {
  MainWindowSlot& slot = mainWindowSlot();
  QMutexLocker lock(&slot.mutex);
  slot.handle = target ? target->handle() : MessageTargetHandle();
}

MessageTarget* messageTargetOf(QObject* object) { return dynamic_cast<MessageTarget*>(object); }

void SendMessageToDescendants(QObject* parent, uint32_t msg, WPARAM wParam, LPARAM lParam, bool deep) {
  if (!parent) return;
  // A handler may add or remove children: walk a copy and skip the ones that went away.
  const QObjectList children = parent->children();
  std::vector<QPointer<QObject>> guarded(children.begin(), children.end());
  for (const auto& child : guarded) {
    if (!child) continue;
    if (MessageTarget* target = messageTargetOf(child)) target->OnMessage(msg, wParam, lParam);
    if (deep && child) SendMessageToDescendants(child, msg, wParam, lParam, true);
  }
}

}  // namespace platform

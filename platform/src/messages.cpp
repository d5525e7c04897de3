#include "platform/messages.h"

#include <QCoreApplication>
#include <QMetaObject>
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
  QCoreApplication* app = QCoreApplication::instance();
  if (!target || !app) return false;
  std::weak_ptr<MessageTarget*> weak = target->self_;
  return QMetaObject::invokeMethod(
      app,
      [weak, msg, wParam, lParam] {
        if (auto alive = weak.lock()) (*alive)->OnMessage(msg, wParam, lParam);
      },
      Qt::QueuedConnection);
}

namespace {
std::weak_ptr<MessageTarget*>& mainWindowSlot() {
  static std::weak_ptr<MessageTarget*> slot;
  return slot;
}
}  // namespace

MessageTarget* mainWindowTarget() {
  auto alive = mainWindowSlot().lock();
  return alive ? *alive : nullptr;
}

void setMainWindowTarget(MessageTarget* target) {
  mainWindowSlot() = target ? target->self_ : std::weak_ptr<MessageTarget*>();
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

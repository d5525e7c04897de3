#pragma once
// Window messages inside one program. A window (or any object) that answers the suite's
// private messages derives from MessageTarget and implements one OnMessage entry, with
// the numbers kept as they are (0xBEBE..0xBECA, WM_COMMAND, ...). SendMessage calls it at
// once and gives its answer; PostMessage queues the call on the Qt event loop and returns.
// Qt Core only, so data layers can use it; widgets derive from QWidget and MessageTarget.
//
// Threads. Message targets belong to the program's main thread, and OnMessage always runs
// there. SendMessage, SendMessageToDescendants and setMainWindowTarget are for the main
// thread only. PostMessage may be called from any thread: the call is handed to the main
// thread's event loop. From another thread, post through a MessageTargetHandle (taken on
// the main thread, or mainWindowHandle()): it never touches the target itself, so a
// target that goes away meanwhile simply does not get the message. A raw target pointer
// may be posted to from another thread only while that thread knows the target lives.
// Messages posted from one thread arrive in the order that thread posted them.
#include <cstdint>
#include <memory>

#include "platform/platform_core_export.h"

class QObject;

namespace platform {

using WPARAM = std::uintptr_t;
using LPARAM = std::intptr_t;
using LRESULT = std::intptr_t;

// Message numbers of the window system that the suite's programs use.
inline constexpr uint32_t WM_SETTINGCHANGE = 0x001A;
inline constexpr uint32_t WM_TIMECHANGE = 0x001E;
inline constexpr uint32_t WM_COPYDATA = 0x004A;
inline constexpr uint32_t WM_COMMAND = 0x0111;
inline constexpr uint32_t WM_USER = 0x0400;
inline constexpr uint32_t WM_APP = 0x8000;

constexpr uint16_t LOWORD(std::uintptr_t v) { return uint16_t(v & 0xFFFF); }
constexpr uint16_t HIWORD(std::uintptr_t v) { return uint16_t((v >> 16) & 0xFFFF); }
constexpr WPARAM MAKEWPARAM(uint16_t low, uint16_t high) { return WPARAM(low) | (WPARAM(high) << 16); }

// What WM_COPYDATA carries in lParam: a block of bytes that the receiver may read only
// during the call (the sender owns it).
struct CopyDataStruct {
  std::uintptr_t dwData = 0;
  uint32_t cbData = 0;
  const void* lpData = nullptr;
};

class MessageTarget;
class MessageTargetHandle;

// PostMessage through a handle: any thread, even while the target goes away.
PLATFORM_CORE_EXPORT bool PostMessage(const MessageTargetHandle& target, uint32_t msg, WPARAM wParam = 0,
                                      LPARAM lParam = 0);

// A weak handle to a message target, safe to copy and to post through from any thread;
// it does not keep the target alive. Empty (and posting fails) for no target.
class MessageTargetHandle {
 public:
  MessageTargetHandle() = default;
  explicit operator bool() const { return !self_.expired(); }
  // The target while it lives, else null. On the main thread only: elsewhere the target
  // may go away while the pointer is used.
  MessageTarget* target() const {
    const auto alive = self_.lock();
    return alive ? *alive : nullptr;
  }

 private:
  friend class MessageTarget;
  friend bool PostMessage(const MessageTargetHandle&, uint32_t, WPARAM, LPARAM);
  explicit MessageTargetHandle(std::weak_ptr<MessageTarget*> self) : self_(std::move(self)) {}
  std::weak_ptr<MessageTarget*> self_;
};

class PLATFORM_CORE_EXPORT MessageTarget {
 public:
  MessageTarget();
  virtual ~MessageTarget();
  MessageTarget(const MessageTarget&) = delete;
  MessageTarget& operator=(const MessageTarget&) = delete;

  // The one entry for every message sent or posted to this target. The base answers 0
  // (the window system's default for a message nobody handles).
  virtual LRESULT OnMessage(uint32_t msg, WPARAM wParam, LPARAM lParam);

  // A handle for posting to this target from anywhere (take it on the main thread).
  MessageTargetHandle handle() const { return MessageTargetHandle(self_); }

 private:
  // Posted messages hold a weak reference: a target destroyed before its turn comes
  // simply does not get the message.
  std::shared_ptr<MessageTarget*> self_;
};

// Calls target->OnMessage now and gives its answer; 0 for a null target.
PLATFORM_CORE_EXPORT LRESULT SendMessage(MessageTarget* target, uint32_t msg, WPARAM wParam = 0,
                                         LPARAM lParam = 0);
// Queues the call on the event loop of the program's main thread (posted messages arrive
// in the order they were posted). False when there is no target or no application
// object. Any thread; see the thread rule above (and PostMessage through a handle).
PLATFORM_CORE_EXPORT bool PostMessage(MessageTarget* target, uint32_t msg, WPARAM wParam = 0,
                                      LPARAM lParam = 0);

// The program's main window as a message target (what code that only knows "the main
// window" sends its messages to); null until the program sets it. mainWindowHandle may
// be asked from any thread, mainWindowTarget and setMainWindowTarget on the main thread.
PLATFORM_CORE_EXPORT MessageTarget* mainWindowTarget();
PLATFORM_CORE_EXPORT MessageTargetHandle mainWindowHandle();
PLATFORM_CORE_EXPORT void setMainWindowTarget(MessageTarget* target);

// The message target behind a Qt object (a widget that also derives from MessageTarget),
// or null.
PLATFORM_CORE_EXPORT MessageTarget* messageTargetOf(QObject* object);

// Sends the message to the children of `parent` that are message targets, in the order
// the children were made; with deep set, to all their descendants too (each child before
// its own children). The answers are dropped.
PLATFORM_CORE_EXPORT void SendMessageToDescendants(QObject* parent, uint32_t msg, WPARAM wParam = 0,
                                                   LPARAM lParam = 0, bool deep = true);

}  // namespace platform

#pragma once
// Messages between programs of the same user. A program makes its window reachable under
// a window class ("Albatross", "Gull RX-7") and/or a window title ("Install Tool") with a
// WindowEndpoint; another program finds it with FindWindow and sends or posts it
// messages. Each name is a local socket in the user's private runtime folder, and both
// ends check that the other runs as the same user.
//
// Only numbers cross between programs: a message is (number, wParam, lParam) and the
// answer one number. A WM_COPYDATA message carries a copy of a block of bytes (the
// install tool's hand-over of its command line). Since an lParam from another program
// can never be a valid pointer here, an endpoint delivers only the message numbers that
// its owner declared as accepted from outside, and refuses to listen at all when that
// list holds a message whose parameters are pointers (messageCarriesPointer).
#include <QByteArray>
#include <QObject>
#include <QSet>
#include <QString>
#include <memory>
#include <optional>

#include "platform/messages.h"
#include "platform/platform_ipc_export.h"

namespace platform {

inline constexpr int kDefaultSendTimeoutMs = 5000;

// The request a second start posts to the running copy of a program: show the window
// normally and bring it forward (WM_SYSCOMMAND with SC_RESTORE).
inline constexpr uint32_t WM_SYSCOMMAND = 0x0112;
inline constexpr uint32_t SC_RESTORE = 0xF120;

// True for the suite's private messages whose wParam or lParam (or answer) is an address
// in the sender's memory: 0xBEBE, 0xBEC0-0xBEC3, 0xBEC8-0xBECA and the view-state
// queries 0x83F2/0x83F4/0x83F6. They only travel within one program.
PLATFORM_IPC_EXPORT bool messageCarriesPointer(uint32_t msg);

// The address of another program's window, as FindWindow gives it. Null when nothing
// was found.
class PLATFORM_IPC_EXPORT RemoteWindow {
 public:
  RemoteWindow() = default;
  explicit RemoteWindow(const QString& socketPath) : path_(socketPath) {}
  bool isNull() const { return path_.isEmpty(); }
  explicit operator bool() const { return !isNull(); }
  QString socketPath() const { return path_; }

 private:
  QString path_;
};

// Finds the window of a running program by class or, when className is empty, by title.
// A name whose program has ended (a socket left behind) is not found.
PLATFORM_IPC_EXPORT RemoteWindow FindWindow(const QString& className, const QString& windowName = {});

// Sends a message and waits at most timeoutMs for the answer. No value when the window
// is null or gone, does not accept the message, or did not answer in time (a hung
// program); *error then says which.
PLATFORM_IPC_EXPORT std::optional<LRESULT> SendMessage(const RemoteWindow& window, uint32_t msg,
                                                       WPARAM wParam, LPARAM lParam,
                                                       int timeoutMs = kDefaultSendTimeoutMs,
                                                       QString* error = nullptr);
// Sends WM_COPYDATA with a copy of `data`; the receiver sees a CopyDataStruct.
PLATFORM_IPC_EXPORT std::optional<LRESULT> SendCopyData(const RemoteWindow& window, std::uintptr_t dwData,
                                                        const QByteArray& data,
                                                        int timeoutMs = kDefaultSendTimeoutMs,
                                                        QString* error = nullptr);
// Hands the message over without waiting for it to be handled. False when it could not
// be delivered to the program (gone, or not taking connections).
PLATFORM_IPC_EXPORT bool PostMessage(const RemoteWindow& window, uint32_t msg, WPARAM wParam, LPARAM lParam,
                                     QString* error = nullptr);

// A message posted from a fatal-signal handler, where nothing may allocate or lock: the
// window's socket address and the message's bytes are made beforehand (prepare, on the
// main thread), and post() uses only async-signal-safe calls (socket, connect, write,
// close). The window need not exist when it is prepared: its address follows from its
// class name.
class PLATFORM_IPC_EXPORT PreparedPost {
 public:
  PreparedPost();
  // False (and nothing to post) when the runtime folder is not private or the address
  // does not fit a socket address.
  bool prepare(const QString& className, uint32_t msg, WPARAM wParam, LPARAM lParam);
  bool isReady() const { return ready_; }
  // Async-signal-safe. True when the message reached the window's socket; the
  // receiver checks, as for every message, that the sender runs as the same user.
  bool post() const noexcept;

 private:
  bool ready_ = false;
  unsigned char address_[112];  // a sockaddr_un
  unsigned addressLength_ = 0;
  unsigned char message_[64];
  unsigned messageLength_ = 0;
};

// The receiving end: delivers messages from other programs to a MessageTarget, on the
// event loop of this program (so also while a modal dialog runs). Sent messages are
// answered with the target's result; posted ones are delivered and not answered.
class PLATFORM_IPC_EXPORT WindowEndpoint : public QObject {
 public:
  // `accepted` lists the message numbers other programs may send (WM_COPYDATA included
  // when the window takes hand-overs); anything else is refused unanswered.
  WindowEndpoint(MessageTarget* target, QSet<uint32_t> accepted, QObject* parent = nullptr);
  ~WindowEndpoint() override;

  // Makes the window reachable under a class name and/or a title (at least one). Fails
  // when a running program already holds either name, the runtime folder is not
  // private, or the accepted list holds a message that carries a pointer;
  // errorString() says why. A name left behind by a program that ended is taken over.
  bool listen(const QString& className, const QString& windowName = {});
  void close();
  bool isListening() const;
  QString errorString() const { return error_; }

 private:
  struct Impl;
  std::unique_ptr<Impl> d;
  QString error_;
};

}  // namespace platform

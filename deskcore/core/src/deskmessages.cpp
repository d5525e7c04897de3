/*
 * Routes questions about the current user, options, page setup, archive mode and passwords to one
 * DeskHost, which a program installs with setDeskHost. While none is installed, MessageHost turns
 * each call into a numbered message to the main window. answerDeskMessage works the other way: it
 * unpacks such a message and calls a host, so both ends must agree on the type behind each wParam
 * and lParam. The global Desk functions at the end are thin wrappers over deskHost().
 */
#include "deskcore/deskmessages.h"

#include "deskcore/deskhost.h"
#include "platform/messagebox.h"
#include "platform/messages.h"

namespace deskcore {
namespace {

// The host of a program that installed none: the main window is asked by the numbered
// messages, with the out values in lParam as they have always been.
class MessageHost final : public DeskHost {
 public:
  QString currentUserName() override {
    // The starting value is what the caller gets when nobody answers. The address of a local goes
    // out, so the message has to be handled before SendMessage returns.
    QString name;
    ask(WM_DESK_CURRENTUSER, 0, &name);
    return name;
  }
  int currentUserId() override {
    int id = 0;
    ask(WM_DESK_CURRENTUSER, 1, &id);
    return id;
  }
  CDesktopOptions* desktopOptions() override {
    CDesktopOptions* options = nullptr;
    // The receiver gets the address of a pointer and writes a CDesktopOptions* through it, not the
    // options themselves.
    ask(WM_DESK_GETOPTIONS, 0, &options);
    return options;
  }
  const PAGESETUPDLG* pageSetup() override {
    const PAGESETUPDLG* setup = nullptr;
    ask(WM_DESK_PAGESETUP, 0, &setup);
    return setup;
  }
  bool isArchiveMode() override {
    int on = 0;
    // wParam 1 asks and 0 enters the mode. The flag travels as an int, the type that
    // answerDeskMessage writes for it.
    ask(WM_DESK_ARCHIVE, 1, &on);
    return on != 0;
  }
  void enterArchiveMode(const QString& archivePath) override {
    // A null path goes out as lParam 0 and arrives as a null QString again; an empty path that is
    // not null still goes as a pointer.
    ask(WM_DESK_ARCHIVE, 0, archivePath.isNull() ? nullptr : &archivePath);
  }
  void dialogCountChanged(bool opened, int blocking) override {
    // Without a main window nothing is sent, at either end.
    platform::SendMessage(platform::mainWindowTarget(), WM_DESK_DIALOGCOUNT, opened ? 1 : 0,
                          static_cast<platform::LPARAM>(blocking));
  }
  int checkPassword(const QString& userName, const QByteArray& storedPassword) override {
    // Without a main window the answer is 0: refused.
    const DeskPasswordRequest request{userName, storedPassword};
    // The request travels in wParam and the answer is the message's own result, unlike the queries
    // above, which are answered through lParam.
    return static_cast<int>(platform::SendMessage(platform::mainWindowTarget(), WM_DESK_CHECKPASSWORD,
                                                  reinterpret_cast<platform::WPARAM>(&request), 0));
  }

 private:
  static void ask(uint32_t msg, platform::WPARAM wParam, const void* out) {
    platform::SendMessage(platform::mainWindowTarget(), msg, wParam, reinterpret_cast<platform::LPARAM>(out));
  }
};

MessageHost& messageHost() {
  static MessageHost host;
  return host;
}

// Not owned. Null means that messageHost() answers.
DeskHost* g_host = nullptr;

template <typename T>
void put(platform::LPARAM lParam, T value) {
  // T comes from the argument's type and must be exactly the type of the variable whose address
  // the sender passed. An lParam of 0 means there is nowhere to write.
  if (lParam) *reinterpret_cast<T*>(lParam) = value;
}

}  // namespace

DeskHost::~DeskHost() {
  // A host destroyed while installed takes itself out, so deskHost() goes back to messages instead
  // of calling a dead object.
  if (g_host == this) g_host = nullptr;
}

int DeskHost::checkPassword(const QString&, const QByteArray&) { return platform::IDCANCEL; }

DeskHost& deskHost() { return g_host ? *g_host : messageHost(); }

DeskHost* setDeskHost(DeskHost* host) {
  DeskHost* previous = g_host;
  // The message host is stored as null, so "none installed" has one form only, and a caller can
  // hand back the returned pointer, null included, to restore the earlier state.
  g_host = host == &messageHost() ? nullptr : host;
  return previous;
}

bool answerDeskMessage(DeskHost& host, uint32_t msg, platform::WPARAM wParam, platform::LPARAM lParam,
                       platform::LRESULT* result) {
  // The message host would answer by sending the same message to the main window again, which
  // could go round without end.
  if (&host == &messageHost()) return false;
  switch (msg) {
    case WM_DESK_CURRENTUSER:
      if (wParam == 0)
        put(lParam, host.currentUserName());
      else
        put(lParam, host.currentUserId());
      break;
    case WM_DESK_GETOPTIONS:
      put(lParam, host.desktopOptions());
      break;
    case WM_DESK_PAGESETUP:
      put(lParam, host.pageSetup());
      break;
    case WM_DESK_ARCHIVE:
      if (wParam == 1)
        put(lParam, host.isArchiveMode() ? 1 : 0);
      else
        host.enterArchiveMode(lParam ? *reinterpret_cast<const QString*>(lParam) : QString());
      break;
    case WM_DESK_DIALOGCOUNT:
      host.dialogCountChanged(wParam != 0, static_cast<int>(lParam));
      break;
    case WM_DESK_CHECKPASSWORD: {
      const auto* request = reinterpret_cast<const DeskPasswordRequest*>(wParam);
      const int answer = request ? host.checkPassword(request->name, request->storedPassword) : 0;
      if (result) *result = answer;
      return true;
    }
    default:
      // False tells the caller to handle the message elsewhere; result is left untouched.
      return false;
  }
  if (result) *result = 0;
  return true;
}

}  // namespace deskcore

CDesktopOptions* DeskGetOptions() { return deskcore::deskHost().desktopOptions(); }

QString DeskGetCurrentUserName() { return deskcore::deskHost().currentUserName(); }

int DeskGetCurrentUserId() { return deskcore::deskHost().currentUserId(); }

int DeskIsArchiveMode() { return deskcore::deskHost().isArchiveMode() ? 1 : 0; }

void DeskSetArchiveMode(const QString* archivePath) {
  deskcore::deskHost().enterArchiveMode(archivePath ? *archivePath : QString());
}

const PAGESETUPDLG* DeskGetPageSetup() { return deskcore::deskHost().pageSetup(); }

void DeskReportDialog(int opened, int notifyValue) {
  deskcore::deskHost().dialogCountChanged(opened != 0, notifyValue);
}

int DeskCheckPassword(const QString& userName, const QByteArray& storedPassword) {
  return deskcore::deskHost().checkPassword(userName, storedPassword);
}

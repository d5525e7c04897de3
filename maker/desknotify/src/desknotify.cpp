// The notifier library of the desktop program. The synchronisation manager calls
// VX_Notify at each step of a Vexlink operation; the step goes to the desktop's main
// window (class "Gull RX-7") as message 0xBEC4, whose answer -1 refuses:
//   0 may an operation start   -> code 5 (the desktop refuses during a data transfer or
//                                  while a dialog that blocks operations is open)
//   1 it starts, for user id   -> code 1 (the desktop saves and disables its window, or
//                                  refuses while a dialog or archive mode holds the data)
//   2 it ended                 -> code 2 (the desktop reloads and enables its window)
//   3 it ended with a failure  -> code 3
//   4 the user list changed    -> code 6 (always answered -1: nothing to refuse)
// With no desktop running every step is allowed. A desktop that is there but does not
// answer in time refuses a start: it may be in the middle of writing the files the
// conduits would read.
#include <cstdint>

#include "platform/ipc.h"

namespace {

constexpr char kDesktopClass[] = "Gull RX-7";
constexpr uint32_t kSyncNotify = 0xBEC4;
constexpr int kAnswerRefused = -1;
// The desktop saves every module's data before it answers a start.
constexpr int kStartTimeoutMs = 30000;

enum NotifierCode { kMayStart = 0, kStarts = 1, kEnded = 2, kFailed = 3, kUsersChanged = 4 };
enum DesktopCode {
  kDeskStarts = 1,
  kDeskEnded = 2,
  kDeskFailed = 3,
  kDeskMayStart = 5,
  kDeskUsersChanged = 6
};

// Asks the desktop whether the step may happen: 1 yes, 0 no.
int askDesktop(platform::WPARAM code, platform::LPARAM argument, int timeoutMs) {
  const platform::RemoteWindow desktop = platform::FindWindow(QString::fromLatin1(kDesktopClass));
  if (!desktop) return 1;
  const auto answer = platform::SendMessage(desktop, kSyncNotify, code, argument, timeoutMs);
  if (answer) return *answer == kAnswerRefused ? 0 : 1;
  // Gone meanwhile: nothing of it to hold. Still there: it did not answer in time.
  return platform::FindWindow(QString::fromLatin1(kDesktopClass)) ? 0 : 1;
}

// Tells the desktop of a step it cannot refuse.
void tellDesktop(platform::WPARAM code, platform::LPARAM argument) {
  const platform::RemoteWindow desktop = platform::FindWindow(QString::fromLatin1(kDesktopClass));
  if (desktop) platform::SendMessage(desktop, kSyncNotify, code, argument);
}

}  // namespace

extern "C" __attribute__((visibility("default"))) int VX_Notify(int code, int argument) {
  switch (code) {
    case kMayStart:
      return askDesktop(kDeskMayStart, 0, platform::kDefaultSendTimeoutMs);
    case kStarts:
      return askDesktop(kDeskStarts, argument, kStartTimeoutMs);
    case kEnded:
      tellDesktop(kDeskEnded, argument);
      return 1;
    case kFailed:
      tellDesktop(kDeskFailed, argument);
      return 1;
    case kUsersChanged:
      tellDesktop(kDeskUsersChanged, 0);
      return 1;
    default:
      return 0;
  }
}

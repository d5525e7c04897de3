#pragma once
// The lock between the desktop and a Vexlink operation (message 0xBEC4 from the
// synchronisation manager and other programs) and the two counters of open dialogs
// (0xBEC7) that it consults. The lock decides; the desktop program carries out what it
// asks through SyncLockHost.
//
// Codes of 0xBEC4 (wParam): 0 presence (answered 0xBEC4); 5 may an operation start;
// 1 an operation for user lParam starts; 2 it ended; 3 it ended with a failure (the
// manager's crash notice carries user 0); 4 show a text (the main window to itself, by
// the frame); 6 the user list changed (answered -1); anything else -1.
//
// Unlike the plain rules of the desktop's original design:
//  - code 1 records its user only when it accepts, and is refused when the data cannot
//    be saved; the failure is shown afterwards, never while the other program waits;
//  - codes 2 and 3 act for the operation whose code 1 was accepted, whatever user they
//    name: the window is enabled again whenever code 1 disabled it, and the data is read
//    again whenever code 1 saved it (and only then, so no unsaved change is lost);
//  - the user list and the data are read again only while no counted dialog is open (a
//    dialog may hold a user or a record); otherwise when the last one closes.
#include <cstdint>
#include <functional>

#include "platform/messages.h"
#include "shell/shell_export.h"

namespace shell {

inline constexpr uint32_t kSyncPresence = 0;
inline constexpr uint32_t kSyncStarts = 1;
inline constexpr uint32_t kSyncEnded = 2;
inline constexpr uint32_t kSyncFailed = 3;
inline constexpr uint32_t kSyncShowText = 4;
inline constexpr uint32_t kSyncMayStart = 5;
inline constexpr uint32_t kSyncUsersChanged = 6;

class SHELL_EXPORT SyncLockHost {
 public:
  virtual ~SyncLockHost();
  // The user of that id is in the user list and is the current user.
  virtual bool isCurrentUser(int userId) = 0;
  virtual bool isArchiveMode() = 0;
  // The shared library is handing records to another program.
  virtual bool isTransferring() = 0;
  virtual void setMainWindowEnabled(bool enabled) = 0;
  // Saves every module's data without asking anyone now; false when one failed (its
  // message is shown later).
  virtual bool saveAllDataQuietly() = 0;
  virtual void loadAllData() = 0;
  virtual void reloadUsers() = 0;
  // Shows the shell's text `stringId` once the current message is answered (code 4).
  virtual void postText(uint32_t stringId) = 0;
  // Runs `work` once the current message is answered (never while another program waits
  // for the answer); dropped when the program's main window is gone by then.
  virtual void later(std::function<void()> work) = 0;
};

class SHELL_EXPORT CSyncLock {
 public:
  explicit CSyncLock(SyncLockHost& host) : m_host(host) {}
  CSyncLock(const CSyncLock&) = delete;
  CSyncLock& operator=(const CSyncLock&) = delete;

  // 0xBEC4 (code 4 excepted, which the frame shows).
  platform::LRESULT OnSyncNotify(platform::WPARAM code, platform::LPARAM lParam);
  // 0xBEC7: wParam 1 opened, 0 closed; a non-zero lParam counts a dialog that blocks a
  // Vexlink operation. 0, or -1 when the counter is at its limit (or wParam unknown).
  platform::LRESULT OnDialogCount(platform::WPARAM wParam, platform::LPARAM lParam);

  // The user whose Vexlink operation was accepted and has not ended; 0 when none.
  int syncUserId() const { return m_nSyncUserId; }
  unsigned openDialogs() const { return m_nOpenDialogs; }
  unsigned syncBlockingDialogs() const { return m_nSyncBlockingDialogs; }
  // The text a refused code 1 keeps for the end of the operation; 0 when none.
  uint32_t pendingRefusal() const { return m_nPendingRefusal; }
  // Reloads waiting for the last counted dialog to close.
  bool usersReloadPending() const { return m_bUsersReloadPending; }
  bool dataReloadPending() const { return m_bDataReloadPending; }

  // The user list changed (code 6, or after an operation): read again now, or when the
  // last counted dialog closes.
  void requestUsersReload();

 private:
  platform::LRESULT mayStart();
  platform::LRESULT starts(int userId);
  void ended();
  void runWhenNoDialog();
  bool anyDialogOpen() const { return m_nOpenDialogs != 0 || m_nSyncBlockingDialogs != 0; }

  SyncLockHost& m_host;
  int m_nSyncUserId = 0;
  unsigned m_nOpenDialogs = 0;
  unsigned m_nSyncBlockingDialogs = 0;
  uint32_t m_nPendingRefusal = 0;
  // Code 1 disabled the window and saved the current user's data.
  bool m_bWindowDisabled = false;
  bool m_bDataSaved = false;
  bool m_bUsersReloadPending = false;
  bool m_bDataReloadPending = false;
};

}  // namespace shell

/*
 * Decides whether a synchronisation may run and keeps the main window out of its way meanwhile.
 * OnSyncNotify receives the notices: mayStart answers an enquiry, starts saves the data and
 * disables the window, and ended undoes that. OnDialogCount keeps two counts of open dialogs,
 * which can refuse a start or put off reloading until the last dialog has gone. For enquiries and
 * starts, 0 accepts and -1 refuses.
 */
#include "shell/synclock.h"

#include <limits>
#include <utility>

#include "deskcore/deskmessages.h"
#include "shell/strings.h"

namespace shell {

SyncLockHost::~SyncLockHost() = default;

platform::LRESULT CSyncLock::OnSyncNotify(platform::WPARAM code, platform::LPARAM lParam) {
  switch (code) {
    case kSyncPresence:
      return WM_DESK_SYNCNOTIFY;
    case kSyncMayStart:
      return mayStart();
    case kSyncStarts:
      return starts(static_cast<int>(lParam));
    case kSyncEnded:
    case kSyncFailed:
      // The crash notice (code 3, user 0) ends the accepted operation as code 2 does.
      ended();
      return 0;
    case kSyncUsersChanged:
      m_host.later([this] { requestUsersReload(); });
      return -1;
    default:
      return -1;
  }
}

platform::LRESULT CSyncLock::mayStart() {
  if (m_host.isTransferring()) {
    m_host.postText(IDS_SYNC_WHILE_TRANSFER);
    return -1;
  }
  if (m_nSyncBlockingDialogs == 0) return 0;
  m_host.postText(IDS_SYNC_WHILE_EDITING);
  return -1;
}

platform::LRESULT CSyncLock::starts(int userId) {
  // A blocking dialog refuses the start for any user, while the plain dialogs and the archive
  // further down matter just for the current one. The reason is kept, not shown, until ended posts
  // it.
  if (m_nSyncBlockingDialogs != 0) {
    m_nPendingRefusal = IDS_SYNC_WHILE_EDITING;
    return -1;
  }
  if (!m_host.isCurrentUser(userId)) {
    // Another user's files are not open here: nothing to save or to hold.
    m_nSyncUserId = userId;
    return 0;
  }
  if (m_nOpenDialogs != 0) {
    m_nPendingRefusal = IDS_SYNC_WHILE_EDITING;
    return -1;
  }
  if (m_host.isArchiveMode()) {
    m_nPendingRefusal = IDS_SYNC_WHILE_ARCHIVE;
    return -1;
  }
  // Disabled before saving, so that no edit can slip in between the save and the synchronisation.
  m_host.setMainWindowEnabled(false);
  if (!m_host.saveAllDataQuietly()) {
    // The files on disk are not what the user sees: synchronising them would lose edits.
    if (!m_bWindowDisabled) m_host.setMainWindowEnabled(true);
    return -1;
  }
  m_nSyncUserId = userId;
  m_bWindowDisabled = true;
  m_bDataSaved = true;
  return 0;
}

void CSyncLock::ended() {
  // Taken and cleared at once: a repeated end notice finds false, false and 0 and just asks for
  // the users again.
  const bool enable = std::exchange(m_bWindowDisabled, false);
  const bool reload = std::exchange(m_bDataSaved, false);
  const uint32_t refusal = std::exchange(m_nPendingRefusal, 0);
  m_nSyncUserId = 0;
  m_host.later([this, enable, reload, refusal] {
    requestUsersReload();
    if (reload) {
      if (anyDialogOpen())
        m_bDataReloadPending = true;
      else
        m_host.loadAllData();
    }
    if (enable) m_host.setMainWindowEnabled(true);
    if (refusal != 0) m_host.postText(refusal);
  });
}

void CSyncLock::requestUsersReload() {
  if (anyDialogOpen()) {
    m_bUsersReloadPending = true;
    return;
  }
  m_bUsersReloadPending = false;
  m_host.reloadUsers();
}

platform::LRESULT CSyncLock::OnDialogCount(platform::WPARAM wParam, platform::LPARAM lParam) {
  unsigned& counter = lParam != 0 ? m_nSyncBlockingDialogs : m_nOpenDialogs;
  if (wParam == 1) {
    if (counter == std::numeric_limits<unsigned>::max()) return -1;
    ++counter;
    return 0;
  }
  // Closing with a count of 0 would wrap the unsigned counter round to its maximum.
  if (wParam != 0 || counter == 0) return -1;
  --counter;
  // A dialog goes while its object is destroyed: read nothing again in the middle of that.
  if (!anyDialogOpen() && (m_bUsersReloadPending || m_bDataReloadPending))
    m_host.later([this] { runWhenNoDialog(); });
  return 0;
}

void CSyncLock::runWhenNoDialog() {
  // A dialog may have opened since this was queued; the flags then stay set for its closing.
  if (anyDialogOpen()) return;
  if (std::exchange(m_bUsersReloadPending, false)) m_host.reloadUsers();
  if (std::exchange(m_bDataReloadPending, false)) m_host.loadAllData();
}

}  // namespace shell

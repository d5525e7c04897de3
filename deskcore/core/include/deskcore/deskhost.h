#pragma once
// The one typed way for the shared library and the modules to ask the desktop program:
// the current user, the desktop options, the page setup, archive mode, the count of
// open dialogs and a user's password. The desktop program implements DeskHost and installs it; tests install
// a fake. The Desk*() helpers of deskcore/deskmessages.h are its callers.
//
// Without an installed host, deskHost() asks the program's main window by the numbered
// messages WM_DESK_* (a main window that answers only those); answerDeskMessage is the
// other end, for the desktop program's main window to answer plug-ins that send the
// numbers. Either way the answers stay inside the program: nothing here crosses to
// another one.
//
// Thread rule: the host belongs to the program's main (GUI) thread; ask it from there.
#include <QByteArray>
#include <QString>
#include <cstdint>

#include "deskcore/deskcore_core_export.h"
#include "platform/messages.h"

class CDesktopOptions;
struct PAGESETUPDLG;

namespace deskcore {

class DESKCORE_CORE_EXPORT DeskHost {
 public:
  DeskHost() = default;
  virtual ~DeskHost();
  DeskHost(const DeskHost&) = delete;
  DeskHost& operator=(const DeskHost&) = delete;

  // The current user's name (empty when none) and id (0 when none).
  virtual QString currentUserName() = 0;
  virtual int currentUserId() = 0;
  // The program's desktop options object, or null.
  virtual CDesktopOptions* desktopOptions() = 0;
  // The page-setup record, or null until Page Setup was used.
  virtual const PAGESETUPDLG* pageSetup() = 0;
  // True while an archive is shown instead of the user's data.
  virtual bool isArchiveMode() = 0;
  // Enters archive mode showing that archive, or only changes the title when it is on;
  // a null path does not leave it.
  virtual void enterArchiveMode(const QString& archivePath) = 0;
  // A dialog of the shared library came into being (opened) or went. blocking is the
  // dialog's notify value: 1 makes it hold off a Vexlink operation, 0 only counts it.
  virtual void dialogCountChanged(bool opened, int blocking) = 0;
  // Asks the person for the password of the user about to be deleted or renamed, and
  // checks it against the stored (scrambled) bytes: IDOK (1) when it was given
  // correctly, IDCANCEL (2) otherwise. A host that cannot ask refuses (the base).
  virtual int checkPassword(const QString& userName, const QByteArray& storedPassword);
};

// The installed host, or else the one that asks the main window by message; never null.
DESKCORE_CORE_EXPORT DeskHost& deskHost();
// Installs a host (null: back to asking the main window by message); gives the one it
// replaces, null when that was the message host. The caller keeps ownership.
DESKCORE_CORE_EXPORT DeskHost* setDeskHost(DeskHost* host);

// For the main window of the desktop program: answers a WM_DESK_* message that a
// plug-in sent, from the program's own host. False (result untouched) for a number it
// does not know, and when `host` is the message host (which would only ask back).
DESKCORE_CORE_EXPORT bool answerDeskMessage(DeskHost& host, uint32_t msg, platform::WPARAM wParam,
                                            platform::LPARAM lParam, platform::LRESULT* result);

}  // namespace deskcore

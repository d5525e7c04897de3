#pragma once
// Vexlink Manager as the desktop sees it: its window "Albatross", the messages it takes
// (0xBEC5) and starting it. Every message waits at most the platform's time-out, so a
// hung manager costs no more than that.
#include <QString>

#include "shell/shell_export.h"

namespace shell::manager {

inline constexpr char kWindowClass[] = "Albatross";

// Codes of 0xBEC5 (wParam).
inline constexpr unsigned kPresence = 0;
inline constexpr unsigned kClose = 1;
inline constexpr unsigned kBusyQuery = 2;
inline constexpr unsigned kCustomDialog = 4;
inline constexpr unsigned kSetup = 5;
inline constexpr unsigned kViewLog = 6;
inline constexpr unsigned kFileLinkWizard = 7;

// A window of the manager is there.
SHELL_EXPORT bool exists();
// The manager answers the presence query.
SHELL_EXPORT bool answers();
// The manager answers presence and then says that a Vexlink operation runs.
SHELL_EXPORT bool isBusy();
// Asks the manager to close (when there is one).
SHELL_EXPORT void requestClose();
// Posts a dialog request (4-7) for the user; false when there is no manager.
SHELL_EXPORT bool postRequest(unsigned code, int userId);
// Starts the manager from its program file and waits, with the wait cursor, until it
// answers, at most `waitMs`. False when it could not be started or never answered.
SHELL_EXPORT bool start(const QString& program, int waitMs = 10000);

}  // namespace shell::manager

#pragma once
// The private messages between the modules, the shared library and the desktop's main
// window (kept by number), and what some of them carry.
#include <QByteArray>
#include <QString>
#include <cstdint>

#include "deskcore/deskcore_core_export.h"
#include "deskcore/rect.h"
#include "platform/document.h"

// What the numbered messages carry in their parameters is for answerDeskMessage and the
// message host only (deskcore/deskhost.h); code of the suite asks through the Desk*()
// helpers below.
inline constexpr uint32_t WM_DESK_ARCHIVE =
    0xBEC0;  // wParam 1: int* gets the flag; 0: const QString* or null
inline constexpr uint32_t WM_DESK_DATAPATH = 0xBEC1;     // to a module view: its data file
inline constexpr uint32_t WM_DESK_CURRENTUSER = 0xBEC2;  // wParam 0: QString* gets the name; else int* the id
inline constexpr uint32_t WM_DESK_PAGESETUP = 0xBEC3;    // lParam: const PAGESETUPDLG** gets the record
inline constexpr uint32_t WM_DESK_SYNCNOTIFY = 0xBEC4;
inline constexpr uint32_t WM_VEXLINK_CONTROL = 0xBEC5;
inline constexpr uint32_t WM_DESK_OPTIONSCHANGED = 0xBEC6;
inline constexpr uint32_t WM_DESK_DIALOGCOUNT = 0xBEC7;  // wParam 1 opened / 0 closed, lParam notify value
inline constexpr uint32_t WM_DESK_ADDRESSLINK = 0xBEC8;
inline constexpr uint32_t WM_DESK_CHECKPASSWORD = 0xBEC9;  // wParam: const DeskPasswordRequest*
inline constexpr uint32_t WM_DESK_GETOPTIONS = 0xBECA;     // lParam: CDesktopOptions** gets the object

// The view-state messages every component view answers (wParam not used, result 0).
inline constexpr uint32_t WM_SET_ADDR_SWITCH_STATE = 0x83F1;  // lParam: the value
inline constexpr uint32_t WM_GET_ADDR_SWITCH_STATE = 0x83F2;  // lParam: int* gets it
inline constexpr uint32_t WM_SET_TODO_SWITCH_STATE = 0x83F3;
inline constexpr uint32_t WM_GET_TODO_SWITCH_STATE = 0x83F4;
inline constexpr uint32_t WM_SET_TODO_SORTED_STATE = 0x83F5;
inline constexpr uint32_t WM_GET_TODO_SORTED_STATE = 0x83F6;

// The class library's help messages: the help context of the window.
inline constexpr uint32_t WM_COMMANDHELP = 0x0365;
inline constexpr uint32_t WM_HELPHITTEST = 0x0366;

// The shell's page-setup record as 0xBEC3 lends it: what every print job starts from.
struct DESKCORE_CORE_EXPORT PAGESETUPDLG {
  // Thousandths of an inch (left, top, right, bottom).
  CRect rtMargin{250, 250, 250, 250};
  // The printer chosen in Page Setup; empty for the system's default printer.
  QString printerName;
  // The paper, a QPageSize::PageSizeId; -1 for the printer's own.
  int paperSize = -1;
  // 0 the printer's own, 1 portrait, 2 landscape.
  int orientation = 0;
};

// What 0xBEC9 points to: the user about to be deleted or renamed and all of the user's
// stored password bytes (the scrambled form, which may hold zero bytes).
struct DESKCORE_CORE_EXPORT DeskPasswordRequest {
  QString name;
  QByteArray storedPassword;
};

class CDesktopOptions;

// Questions to the desktop program, through its host (deskcore/deskhost.h). Without an
// installed host they go to the main window (platform::mainWindowTarget()) as the
// numbered messages; without a main window, or one that does not answer, each gives its
// "nothing" value.
// The application's options object, or null (0xBECA).
DESKCORE_CORE_EXPORT CDesktopOptions* DeskGetOptions();
// The current user's name, empty when none (0xBEC2, wParam 0).
DESKCORE_CORE_EXPORT QString DeskGetCurrentUserName();
// The current user's id, 0 when none (0xBEC2, wParam 1).
DESKCORE_CORE_EXPORT int DeskGetCurrentUserId();
// Non-zero while archive mode is on (0xBEC0, wParam 1).
DESKCORE_CORE_EXPORT int DeskIsArchiveMode();
// Enters archive mode showing that archive, or only changes the title when it is
// already on; a null path does not leave it (0xBEC0, wParam 0).
DESKCORE_CORE_EXPORT void DeskSetArchiveMode(const QString* archivePath);
// The shell's page-setup record, or null until Page Setup was used (0xBEC3).
DESKCORE_CORE_EXPORT const PAGESETUPDLG* DeskGetPageSetup();
// A dialog came into being (opened non-zero) or went; the notify value 1 makes it hold
// off a Vexlink operation, 0 only counts it (0xBEC7).
DESKCORE_CORE_EXPORT void DeskReportDialog(int opened, int notifyValue);
// Asks for the password of a user about to be deleted or renamed (0xBEC9): IDOK (1) when
// it was given correctly. Any other answer, and no program to ask, refuse the change.
DESKCORE_CORE_EXPORT int DeskCheckPassword(const QString& userName, const QByteArray& storedPassword);

// Update hints that carry a veto: the sender puts 0 in, a view that must not be left
// (104, before a switch of module or user) or must not print now (101) sets it.
inline constexpr int kHintStoreState = 101;
inline constexpr int kHintLeaving = 104;
class DESKCORE_CORE_EXPORT CVetoHint : public platform::HintObject {
 public:
  int m_nVeto = 0;
};

#pragma once
// The texts of the manager's windows by id. They belong to the manager's one table: the
// language library vexlinklang holds them beside the engine's, and a lookup asks the
// manager's resource module (language library, then the engine's table) before this
// table. Texts the windows show without an id of their own take ids from 63000 up.
#include <QString>
#include <cstddef>
#include <cstdint>

#include "platform/resources.h"

namespace vexlink::ui {

enum UiStringId : uint32_t {
  kUiSetup = 322,
  kUiPrompt = 61204,
  kUiPortUnavailable = 61262,  // %1 the port
  kUiInitStringHayes = 61385,
  kUiInitStringBasic = 61386,
  kUiCustom = 61387,
  kUiInitStringSi = 61388,
  kUiFileLinkFailed = 61424,
  kUiFileLinkNotified = 61530,
  kUiAsFastAsPossible = 61531,
  kUiSpeed57600 = 61532,
  kUiSpeed38400 = 61533,
  kUiSpeed28800 = 61534,
  kUiSpeed19200 = 61535,
  kUiSpeed14400 = 61536,
  kUiSpeed9600 = 61537,
  kUiSpeed2400 = 61538,
  kUiNoPrimaryUser = 61540,
  kUiSpeed115200 = 61545,
  kUiModemPortGone = 61547,
  kUiModemPortNotSet = 61548,
  // Window texts.
  kUiProgressCaption = 63000,
  kUiUserLabel = 63001,
  kUiStatusLabel = 63002,
  kUiCancel = 63003,
  kUiOk = 63004,
  kUiProblemCaption = 63005,
  kUiProblemInterrupted = 63006,
  kUiProblemMessages = 63007,
  kUiViewLogButton = 63008,
  kUiLogCaption = 63009,
  kUiExitCaption = 63010,
  kUiExitText = 63011,
  kUiDontAskAgain = 63012,
  kUiYes = 63013,
  kUiNo = 63014,
  kUiAboutCaption = 63015,
  kUiAboutName = 63016,  // %1 the version
  kUiAboutNotice = 63017,
  kUiLibraryMissing = 63018,  // %1 the library, %2 the problem
  // Menus.
  kUiMenuLocal = 63100,
  kUiMenuModem = 63101,
  kUiMenuNetwork = 63102,
  kUiMenuSetup = 63103,
  kUiMenuCustom = 63104,
  kUiMenuFileLink = 63105,
  kUiMenuViewLog = 63106,
  kUiMenuAbout = 63107,
  kUiMenuHelp = 63108,
  kUiMenuExit = 63109,
  kUiMenuOptions = 63110,
  kUiMenuHide = 63111,
  kUiMenuHelpPopup = 63112,
  kUiMenuManagerHelp = 63113,
  kUiMenuAboutManager = 63114,
  // Setup.
  kUiGeneralPage = 63200,
  kUiLocalPage = 63201,
  kUiModemPage = 63202,
  kUiNetworkPage = 63203,
  kUiStartAlways = 63204,
  kUiStartWithDesktop = 63205,
  kUiStartManual = 63206,
  kUiStartGroup = 63207,
  kUiPortLabel = 63208,
  kUiSpeedLabel = 63209,
  kUiModemTypeLabel = 63210,
  kUiSetupStringLabel = 63211,
  kUiNetworkText = 63212,
  kUiTcpIpButton = 63213,
  kUiTcpIpCaption = 63214,
  kUiPrimaryAddress = 63215,
  kUiSubnetMask = 63216,
  kUiPrimaryName = 63217,
  kUiHelp = 63218,
  kUiModemType0 = 63220,  // .. 63226 for types 0 to 6 (7 is kUiCustom)
  // Custom.
  kUiCustomCaption = 63300,
  kUiCustomUser = 63301,
  kUiCustomConduit = 63302,
  kUiCustomAction = 63303,
  kUiCustomChange = 63304,
  kUiCustomDefault = 63305,
  kUiCustomDone = 63306,
};

extern const platform::StringEntry kUiStringTable[];
extern const std::size_t kUiStringTableSize;

// The text of an id: the manager's module (its language library, then the engine's
// table), else this table.
QString UiString(uint32_t id);

}  // namespace vexlink::ui

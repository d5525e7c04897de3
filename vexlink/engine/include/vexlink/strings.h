#pragma once
// The manager's texts by id: one English table (the language library vexlinklang holds
// the same ids), looked up through the manager's resource module.
#include <QString>
#include <cstdint>

#include "vexlink/vexlink_engine_export.h"

namespace platform {
class ResourceModule;
}

namespace vexlink {

// Ids the code names. Texts the Parts number keep their numbers; dialog texts without
// one take ids from 62000 up.
enum StringId : uint32_t {
  kStrAppName = 0xE000,  // "Vexlink Manager"
  kStrComponent = 30001,
  kStrBackupProgram = 61257,
  // The Custom dialog's action labels: preferences 0 to 3 in order, then the others.
  kStrActionSynchronize = 20099,
  kStrActionDesktopOverwrites = 20100,
  kStrActionHandheldOverwrites = 20101,
  kStrActionDoNothing = 20102,
  kStrActionUnknown = 20103,
  kStrActionEnabled = 20115,
  kStrProfileSuffix = 61375,
  kStrUnknownError = 61302,
  kStrErrorVexlink = 61270,
  kStrErrorComms = 61273,
  kStrErrorProtocol = 61274,
  kStrErrorConduit = 61275,
  kStrLastVexlink = 61370,
  kStrNoneYet = 61369,
  kStrLogNotFound = 61268,
  kStrConduitRegistryOld = 61539,
  kStrNotConfigured = 61406,
  kStrExitDialogWarning = 61546,
  kStrCountdownCaption = 61544,
  kStrDuplicateUser1 = 61541,
  kStrDuplicateUser2 = 61542,
  kStrRelayPromptText = 61402,
  kStrRelayPromptButton = 61403,
  kStrHandheldLogTimeoutPeerhop = 61411,
  kStrNoUsers = 61381,
  kStrInvalidPassword = 62000,
  kStrStatusConnecting = 62001,
  kStrStatusComplete = 62002,
  kStrStatusIdentifying = 62003,
  kStrStatusDetermining = 62004,
  kStrStatusInstalling = 62005,
  kStrStatusSynchronizing = 62006,  // "Synchronizing %1"
  kStrStatusRestoring = 62007,
  kStrStatusBackingUp = 62008,
  kStrStatusCanceling = 62009,
  kStrStatusLookingFor = 62010,  // "Looking for <%1>"
  kStrStatusForwarding = 62011,  // "Forwarding to <%1>"
  kStrStatusHandheldCancelled = 62012,
  kStrUsersFileDamaged = 62013,  // users.dat damaged at start-up: %1 the file's problem
  kStrSecondCrash = 62014,
  kStrCannotStart = 62020,  // %1 why (the refused runtime folder, say)
  // Dialog texts.
  kStrPasswordCaption = 62100,
  kStrPasswordPrompt = 62101,
  kStrNetworkVexlinkCaption = 62102,
  kStrCreateAccount = 62103,
  kStrNetworkOptionOff1 = 62104,
  kStrNetworkOptionOff2 = 62105,
  kStrCreateAccountNoNetwork = 62106,
  kStrWarningCaption = 62107,
  kStrProfileWarning1 = 62108,
  kStrProfileWarning2 = 62109,
  kStrProfileQuestion1 = 62110,
  kStrProfileQuestion2 = 62111,
  kStrDontAskAgain = 62112,
  kStrPrimaryPc1 = 62113,
  kStrPrimaryPc2 = 62114,
  kStrPrimaryNotFound1 = 62115,  // %1 the Primary PC's name
  kStrPrimaryNotFound2 = 62116,
  kStrLocalVexlink = 62117,
  kStrRelayPromptFixed = 62118,
  kStrContinue = 62119,
  kStrYes = 62120,
  kStrNo = 62121,
  kStrOk = 62122,
  kStrCancel = 62123,
  kStrConfirmPasswordCaption = 62124,
  kStrConfirmPasswordPrompt = 62125,  // %1 the user's name
  kStrWrongPassword = 62126,
  // Texts the handheld's log gets when an operation did not complete.
  kStrHandheldNotifierRefused = 61412,
  kStrHandheldDiskSpace = 61413,
  kStrHandheldNotifierStartRefused = 62200,
  kStrHandheldPasswordTimeout = 62201,
  kStrHandheldValidateTimeout = 62202,
  kStrHandheldChooseTimeout = 62203,
  kStrHandheldNetworkRefused = 62204,
  kStrHandheldRelayStartFailed = 62205,
  kStrHandheldRelayRefused = 62206,
  kStrHandheldNoHostInfo = 62207,
  kStrHandheldNoLog = 62208,
};

// The manager's resource module (made on first use).
VEXLINK_ENGINE_EXPORT platform::ResourceModule& vexlinkResources();
// The text of an id, from the language library when loaded, else the English table.
VEXLINK_ENGINE_EXPORT QString VexlinkString(uint32_t id);

}  // namespace vexlink

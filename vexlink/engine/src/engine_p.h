/*
 * Keeps what one operation learns as it goes, so that steps in different source files can act on
 * each other's findings. The identification step sets handheldHasUser, duplicate and accountFound,
 * and the account step later branches on them instead of looking again.
 */
#pragma once
// The state of one Vexlink operation, reset when it starts.
#include <QString>
#include <cstdint>

#include "syncapi/syncapi.h"
#include "vexlink/engine.h"

namespace vexlink {

constexpr uint32_t kFlagFlashMode = 0x1;
constexpr uint32_t kFlagFlashRestore = 0x2;

constexpr char kSection[] = "Vexlink Manager";

struct CVexlinkEngine::OperationState {
  bool connectionOpen = false;
  bool errorHappened = false;
  bool logFull = false;
  int16_t presetStatus = -1;  // -1: none
  int decision = 0;           // 1 here, 2 relay, 3 none
  bool questionAnswered = false;
  bool productPassed = false;
  uint32_t flags = 0;
  int linkAuth = kSyncLinkLine;

  // Communication state.
  bool overNetwork = false;
  uint32_t attributes = 0;
  bool networkOn = false;
  bool netSupport = false;
  bool netApp = false;
  bool netAppLooked = false;
  bool peerhop = false;
  bool hostOverride = false;
  bool namesPrimary = false;
  bool isPrimary = false;
  QString primaryText;
  SyncNetSyncInfo net{};

  // The user steps.
  bool handheldHasUser = false;
  bool accountFound = false;
  bool isProfile = false;
  bool duplicate = false;
  QString duplicateName;
  // Ranges from 0 to 2, as ReadPrimaryStatus returns it; noteAccount uses it as an array index.
  int primaryStatus = 2;
};

}  // namespace vexlink

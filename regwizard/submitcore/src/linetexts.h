/*
 * Pairs a table tag and a text number with an English default for each state the phone line can
 * report. The constants are inline, so sources that include the header share one definition. Code
 * passes the constant itself, and the tag and number together identify the text that may replace
 * the default.
 */
#pragma once
// The modem line's status texts with their English defaults (the scripts' string tables
// replace them).
#include <regwizard/enginecore/strings.h>

namespace regwizard::submit {

// Table "CMGR": the telephony line's status texts.
namespace cmgr {
// The numbers below have gaps, so a new text needs a number of its own, not simply the next
// position.
inline constexpr char kTag[] = "CMGR";
inline constexpr engine::WizardText kDialTone{kTag, 2, "Dial Tone"};
inline constexpr engine::WizardText kDialing{kTag, 3, "Dialing Call"};
inline constexpr engine::WizardText kBusy{kTag, 5, "Line is busy"};
inline constexpr engine::WizardText kIdle{kTag, 6, "Line is idle"};
inline constexpr engine::WizardText kRemoteDisconnected{kTag, 8, "Remote Party Disconnected"};
inline constexpr engine::WizardText kDisconnectedUnknown{kTag, 9, "Disconnected: Unknown reason"};
inline constexpr engine::WizardText kNoAnswer{kTag, 14, "Disconnected: No Answer"};
inline constexpr engine::WizardText kNoDialTone{kTag, 20, "Disconnected: No Dial Tone"};
inline constexpr engine::WizardText kAlreadyConnected{kTag, 21, "Already Connected"};
inline constexpr engine::WizardText kConnected{kTag, 22, "Connected"};
// %X is a printf-style placeholder: whoever shows this text has to supply the error number, which
// then appears in hexadecimal.
inline constexpr engine::WizardText kUnknownError{kTag, 26, "An unknown line error has occurred %X"};
inline constexpr engine::WizardText kRingBack{kTag, 27, "RingBack"};
inline constexpr engine::WizardText kNoLine{
    kTag, 29, "There is no line available. Make sure it is not in use or check modem settings"};
inline constexpr engine::WizardText kLineNotOpened{kTag, 30, "A phone line could not be opened"};
inline constexpr engine::WizardText kLineClosed{kTag, 31, "Line was closed"};
}  // namespace cmgr

}  // namespace regwizard::submit

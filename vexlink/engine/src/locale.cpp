// Where the operation runs: the handheld's network state, the Primary PC decision, the
// relay to the Primary PC, and this PC's host information written to the handheld.
#include <cstring>

#include "commlayer/commlayer.h"
#include "deskcore/usermgr.h"
#include "engine_p.h"
#include "orvocmn/orvocmn.h"
#include "platform/resources.h"
#include "synclog/synclog.h"
#include "vexlink/errors.h"
#include "vexlink/handheldtext.h"
#include "vexlink/handhelduser.h"
#include "vexlink/operationview.h"
#include "vexlink/prompts.h"
#include "vexlink/strings.h"
#include "wire/commands.h"

namespace vexlink {

namespace {

// Four-character codes held as numbers with the first letter in the top byte. communicationState
// reads the network feature under kNetl, and findNetworkApplication searches by the type kHtal and
// the creator kHtcp.
constexpr uint32_t kNetl = 0x6E65746C;  // 'netl'
constexpr uint32_t kHtal = 0x6874616C;  // 'htal'
constexpr uint32_t kHtcp = 0x68746370;  // 'htcp'

// Keeps what stands before the first dot, for the prompts: "study.home" becomes "study", and a
// name without a dot comes back whole.
QString cutAtDot(const QString& name) { return name.section(QLatin1Char('.'), 0, 0); }

}  // namespace

// Tells whether the handheld has the network sync application. netAppLooked is set whatever the
// answer, and writeNetworkSettings uses it to decide whether a second search is worth making.
bool CVexlinkEngine::findNetworkApplication() {
  op_->netAppLooked = true;
  const int osMajor = SyncGetHHOSVersion(0) & 0xFFFF;
  if (osMajor < 3) {
    uint8_t handle = 0;
    // Below major version 3 the database is looked for by name: opening it for reading proves that
    // it is there, and the handle is closed at once because nothing is read from it.
    if (SyncOpenRemoteDb("NetSync", 0, &handle, kSyncModeRead) != 0) return false;
    SyncCloseRemoteDb(handle);
    return true;
  }
  SyncFindDbBlock find{};
  find.type = kHtal;
  find.creator = kHtcp;
  find.searchFlags = 0x80;
  return SyncFindDbByTypeCreator(&find) == 0;
}

// Gathers the facts decideLocale works with. The reads are nested: the network information is read
// only when the feature is there, and the Primary PC's name only when that information came. When
// an earlier step fails, the later fields keep the values of a fresh OperationState. A read error
// that stopsOperation does not count as fatal gives 0, so a handheld without network support can
// go on here.
int32_t CVexlinkEngine::communicationState() {
  verbose(QStringLiteral("---Discovering Communication State---"));
  op_->attributes = active_ ? active_->GetAttributes() : 0;
  op_->overNetwork = (op_->attributes & kTransportAttrNetwork) != 0;
  int32_t network = 0;
  // Without networkCapable_ the setting is not read and networkOn becomes false, which keeps
  // decideLocale from choosing a relay.
  if (networkCapable_) CmnReadSettingInt(kSection, "Network", &network, 0);
  op_->networkOn = network != 0;
  op_->netApp = findNetworkApplication();
  uint32_t value = 0;
  int32_t result = SyncReadFeature(kNetl, 0, &value);
  if (result == 0) {
    op_->netSupport = true;
    result = SyncReadNetSyncInfo(&op_->net);
    if (result == 0) {
      op_->peerhop = op_->net.peerhop != 0;
      const QString name = fieldText(op_->net.primaryPcName);
      if (!name.isEmpty()) {
        // A name of "!!" marks host override: the address field then names the Primary PC. If that
        // is empty too, namesPrimary is not set.
        op_->hostOverride = name == QLatin1String("!!");
        op_->primaryText = op_->hostOverride ? fieldText(op_->net.primaryPcAddress) : name;
        if (!op_->primaryText.isEmpty()) {
          op_->namesPrimary = true;
          // isPrimary is worked out only with the network setting on; decideLocale asks for
          // networkOn before it looks at isPrimary. Just the low byte of the host comparison
          // counts.
          if (op_->networkOn)
            op_->isPrimary = (TransIsSameHost(op_->primaryText.toLatin1().constData()) & 0xFF) != 0;
        }
      }
    }
  }
  return stopsOperation(result) ? result : 0;
}

// Sets op_->decision, which steers RunOperation: 1 runs the operation on this PC, 2 relays it to
// the Primary PC, 3 does neither and comes with kErrCancelled. Where there is no prompts_ object,
// a question counts as timed out.
int32_t CVexlinkEngine::decideLocale() {
  verbose(QStringLiteral("---Establishing Sync Locale---"));
  // A relay is considered only when these six conditions hold together. A handheld that came in
  // over the network fails the first one, so it is served here and not forwarded again.
  const bool elsewhere = !op_->overNetwork && op_->networkOn && op_->netSupport && op_->netApp &&
                         op_->namesPrimary && !op_->isPrimary;
  if (!elsewhere) {
    op_->decision = 1;
    return 0;
  }
  const int16_t closedStatus = kEndCancelled;
  // With peerhop on, the relay needs no question when the user has no account here or this PC is
  // marked as not primary (status 0). In the remaining case the person decides, and the answer is
  // stored for later operations.
  if (op_->peerhop) {
    if (!op_->accountFound || op_->primaryStatus == 0) {
      op_->decision = 2;
      return 0;
    }
    const int answer = prompts_ ? prompts_->AskMakePrimary() : kPromptTimedOut;
    if (answer == kPromptOk) {
      // The status is set twice: in op_ for writeNetworkSettings later in this operation, and
      // through WritePrimaryStatus for the user. This branch dereferences currentUser_ untested,
      // so accountFound must go together with a current user.
      op_->primaryStatus = 1;
      WritePrimaryStatus(*currentUser_, 1);
      op_->decision = 1;
      return 0;
    }
    if (answer == kPromptCancel) {
      op_->primaryStatus = 0;
      WritePrimaryStatus(*currentUser_, 0);
      op_->decision = 2;
      return 0;
    }
    // presetStatus overrides the status endOfSync would derive from the result. kErrCancelled
    // alone would tell the handheld kEndCancelled; after a timeout it gets kEndFailed instead.
    op_->decision = 3;
    if (answer == kPromptTimedOut) {
      timedOut_ = true;
      handheldLog(QStringLiteral("\nCould not determine Primary PC status.\n"));
      op_->presetStatus = kEndFailed;
    } else {
      op_->presetStatus = closedStatus;
    }
    return kErrCancelled;
  }
  // With peerhop off, a user who has an account here is served here without a question; the choice
  // below is for a user this PC does not know.
  if (op_->accountFound) {
    op_->decision = 1;
    return 0;
  }
  const int answer = prompts_ ? prompts_->AskRelayOrLocal(cutAtDot(op_->primaryText)) : kPromptTimedOut;
  if (answer == kPromptPeerhop || answer == kPromptLocal) {
    op_->decision = answer == kPromptPeerhop ? 2 : 1;
    op_->questionAnswered = true;
    return 0;
  }
  op_->decision = 3;
  if (answer == kPromptTimedOut) {
    timedOut_ = true;
    handheldLog(VexlinkString(kStrHandheldLogTimeoutPeerhop));
    op_->presetStatus = kEndFailed;
  } else {
    op_->presetStatus = closedStatus;
  }
  return kErrCancelled;
}

// Connects to the Primary PC and carries its commands to the handheld until the sync ends there. A
// return of 0 has two meanings, told apart by op_->decision: still 2 when the Primary PC finished
// the sync, changed to 1 when the person chose to go on locally.
int32_t CVexlinkEngine::relayToPrimary() {
  verbose(QStringLiteral("---Performing Peerhop Relay---"));
  const QString name = fieldText(op_->net.primaryPcName);
  // The || binds tighter than the ?:, so either host override or an empty name selects the
  // address.
  const QString target = op_->hostOverride || name.isEmpty() ? fieldText(op_->net.primaryPcAddress) : name;
  status(platform::FormatString(VexlinkString(kStrStatusLookingFor), {shownText(target)}));
  std::unique_ptr<CTransportBase> relay(makers_.network ? makers_.network() : nullptr);
  if (!relay || relay->RelayStartup() != 0) {
    handheldLog(VexlinkString(kStrHandheldRelayStartFailed));
    return kErrRelayConnect;
  }
  // The relay proves the handheld's stored password form to the Primary PC: the Primary
  // PC must prove the same form back before anything is forwarded.
  const QByteArray stored = handheld_->GetPassword();
  relay->SetRelayUser(handheld_->Block().name, handheld_->UserId(),
                      reinterpret_cast<const uint8_t*>(stored.constData()), uint32_t(stored.size()));
  TransHostInfo host{};
  // Under host override the name field holds the "!!" mark and no host name, so host.name stays
  // empty and the address alone goes to RelayConnect.
  if (!op_->hostOverride)
    setFieldBytes(host.name, 256,
                  QByteArray(op_->net.primaryPcName, qsizetype(strnlen(op_->net.primaryPcName, 255))));
  setFieldBytes(host.address, sizeof host.address,
                QByteArray(op_->net.primaryPcAddress, qsizetype(strnlen(op_->net.primaryPcAddress, 20))));
  setFieldBytes(host.mask, sizeof host.mask,
                QByteArray(op_->net.subnetMask, qsizetype(strnlen(op_->net.subnetMask, 20))));
  const int connected = relay->RelayConnect(&host, active_ == slots_[kSlotLocal].get() ? 1 : 0);
  // Cancel can be pressed while RelayConnect waits. A connection that came up all the same is
  // closed before leaving.
  if (cancelled_) {
    if (connected == 0) relay->Close();
    return kErrCancelled;
  }
  // Tested before the general failure below, so a Primary PC that did not prove the password leads
  // to no offer to sync locally.
  if (connected == kSyncErrNotProven || connected == kSyncErrNotLocal) {
    LogAddFormattedEntry(synclog::kPlain, 0,
                         "The Primary PC %s did not prove the user's password: nothing was relayed.", target);
    handheldLog(VexlinkString(kStrHandheldRelayRefused));
    return kErrPassword;
  }
  if (connected != 0) {
    LogAddFormattedEntry(synclog::kPlain, 0, "The Primary PC %s cannot be reached: %s", target,
                         QString::fromUtf8(relay->GetLastErrorString()));
    // Reading the handheld's clock is a probe: the attempt to connect may have taken long enough
    // for the handheld to go, and then there is nothing to ask the person about.
    SyncDateTime now{};
    const int32_t alive = SyncReadSysDateTime(&now);
    if (alive == kSyncErrConnectionLost) return alive;
    const int answer = prompts_ ? prompts_->AskPrimaryNotFound(cutAtDot(shownText(target))) : kPromptTimedOut;
    if (answer == kPromptLocal || answer == kPromptOk) {
      // RunOperation tests for decision 1 after the relay returns, so this change together with
      // the 0 sends it on to the local passes.
      op_->decision = 1;
      op_->questionAnswered = true;
      return 0;
    }
    if (answer == kPromptTimedOut) {
      timedOut_ = true;
      handheldLog(QStringLiteral("\nUnable to reach Primary PC.\n"));
      return stopsOperation(connected) ? connected : kErrRelayConnect;
    }
    return kErrCancelled;
  }

  picture(kProgressUser);
  picture(kProgressAnimate);
  status(platform::FormatString(VexlinkString(kStrStatusForwarding), {shownText(target)}));
  bool endAnswered = false;
  bool cancelSent = false;
  int32_t failure = 0;
  // The Primary PC leads: one round receives a command from it, passes it to the handheld and
  // sends the handheld's reply back. The loop ends on an error or when the handheld has answered
  // the end-of-sync command.
  for (;;) {
    uint8_t* command = nullptr;
    uint32_t length = 0;
    int32_t r = relay->RelayReceive(&command, &length);
    if (r != 0) {
      failure = r;
      break;
    }
    r = SyncPreSendCmd(command, length);
    // Looked up before TransReturnRcvBuf gives the command's buffer back; the length test keeps an
    // empty command from being read.
    const bool isEnd = length > 0 && command[0] == wire::cmd::kEndOfSync;
    uint8_t* reply = nullptr;
    uint32_t replyLength = 0;
    if (r == 0) r = active_->SendReceive(command, length, &reply, &replyLength);
    // Returned before r is tested, so a failed exchange gives the buffer back too.
    TransReturnRcvBuf(command);
    if (r != 0) {
      failure = r;
      break;
    }
    // The Primary PC is told of the cancel once, and the loop goes on: the current reply is still
    // delivered, and the Primary PC can end the sync with its own commands.
    if (cancelled_ && !cancelSent) {
      relay->RelayCancel();
      cancelSent = true;
    }
    r = relay->RelaySend(reply, replyLength);
    TransReturnRcvBuf(reply);
    // Comes before the test of r: once the handheld has answered the end of sync, a failure to
    // send this last reply back no longer matters.
    if (isEnd) {
      // The handheld answered the Primary PC's end of sync: the operation is over there.
      endAnswered = true;
      break;
    }
    if (r != 0) {
      failure = r;
      break;
    }
  }
  relay->Close();
  relay.reset();
  if (endAnswered) {
    active_->Close();
    // With connectionOpen false, handOverLog and endOfSync return without talking to the handheld.
    op_->connectionOpen = false;
    return 0;
  }
  // The Primary PC went away or the line broke before the operation ended there: the
  // relay failed, and this PC ends the sync on the handheld when it still answers.
  const int32_t result =
      cancelled_ ? kErrCancelled : (stopsOperation(failure) ? failure : kSyncErrConnectionLost);
  LogAddFormattedEntry(synclog::kPlain, 0, "The relay to the Primary PC %s ended before the operation did.",
                       target);
  // Logged here because RunOperation leaves out its own error line while the decision is 2.
  LogErrorResult(result);
  // When the handheld still answers, the operation's end gives it the log and the end of
  // sync with the failure; else the line is closed here.
  SyncDateTime now{};
  if (SyncReadSysDateTime(&now) == kSyncErrConnectionLost) {
    active_->Close();
    op_->connectionOpen = false;
  }
  return result;
}

// Stores this PC's name, address and mask on the handheld so that it can find its Primary PC
// later. The guards return 0, because a handheld or user this does not apply to is no error; a
// failure comes back only from SyncWriteNetSyncInfo.
int32_t CVexlinkEngine::writeNetworkSettings() {
  verbose(QStringLiteral("Preparing to update network Vexlink information on the handheld."));
  if (!op_->networkOn) {
    verbose(QStringLiteral("The network Vexlink setting is disabled. No data has been updated."));
    return 0;
  }
  if (currentUser_ && currentUser_->IsProfile()) {
    verbose(QStringLiteral("The user is already profiled. No data has been updated."));
    return 0;
  }
  if (op_->hostOverride) {
    verbose(QStringLiteral("The handheld has host override. No data has been updated."));
    return 0;
  }
  if (!op_->netSupport) {
    verbose(QStringLiteral("The handheld is NOT net-enabled. No data has been updated."));
    return 0;
  }
  // The assignment inside the condition is meant: when communicationState looked and found
  // nothing, the search is repeated, since the passes that ran in between may have installed the
  // application.
  if (!op_->netApp && !(op_->netAppLooked && (op_->netApp = findNetworkApplication()))) {
    verbose(QStringLiteral(
        "The handheld does not have Network Vexlink functionality.  No information was updated."));
    return 0;
  }
  verbose(QStringLiteral("The handheld is net-enabled and has Network Vexlink capability."));
  // A handheld that names no Primary PC gets this one. The status is set to 1 here, so the next
  // test lets it through.
  if (!op_->namesPrimary) {
    verbose(QStringLiteral("The handheld does NOT have Host Info. Enabling Peerhop and Primary PC."));
    op_->net.peerhop = 1;
    op_->primaryStatus = 1;
    if (currentUser_) WritePrimaryStatus(*currentUser_, 1);
  }
  if (op_->primaryStatus != 1) {
    verbose(QStringLiteral("The PC is not the user's Primary PC. No data has been updated."));
    return 0;
  }
  verbose(QStringLiteral("Getting PC's host info."));
  TransHostInfo host{};
  const int hostInfo = TransGetHostInfo(&host);
  if (hostInfo == kTransHostLoopbackOnly) {
    // The network transport takes only this PC's own connections: the handheld gets no
    // address to relay to, and relaying goes off.
    verbose(QStringLiteral(
        "The PC listens on its loopback address only: no address for the handheld, relaying off."));
    op_->net.peerhop = 0;
    setFieldBytes(op_->net.primaryPcName, 256, QByteArray());
    setFieldBytes(op_->net.primaryPcAddress, 101, QByteArray());
    setFieldBytes(op_->net.subnetMask, 101, QByteArray());
    op_->net.changeMask = 0xF0;
    return SyncWriteNetSyncInfo(&op_->net);
  }
  if (hostInfo != 0) {
    verbose(QStringLiteral("Error getting PC's host info."));
    handheldLog(VexlinkString(kStrHandheldNoHostInfo));
    LogWriteEntry(VexlinkString(kStrHandheldNoHostInfo), synclog::kPlain, 0);
    // Counted so that endDialogs can show the messages notice, while the return of 0 leaves the
    // operation's result alone.
    ++errorTotal_;
    return 0;
  }
  verbose(QStringLiteral("Writing network Vexlink information to the handheld."));
  setFieldBytes(op_->net.primaryPcName, 256, QByteArray(host.name, qsizetype(strnlen(host.name, 255))));
  setFieldBytes(op_->net.primaryPcAddress, 101,
                QByteArray(host.address, qsizetype(strnlen(host.address, 21))));
  setFieldBytes(op_->net.subnetMask, 101, QByteArray(host.mask, qsizetype(strnlen(host.mask, 21))));
  op_->net.changeMask = 0xF0;
  return SyncWriteNetSyncInfo(&op_->net);
}

}  // namespace vexlink

// The Vexlink operation: from the wake-up to the end of the sync.
#include <QDir>
#include <QFile>

#include <cstring>

#include "commlayer/commlayer.h"
#include "deskcore/usermgr.h"
#include "engine_p.h"
#include "orvocmn/orvocmn.h"
#include "platform/codepage.h"
#include "platform/resources.h"
#include "synclog/synclog.h"
#include "vexlink/errors.h"
#include "vexlink/handheldtext.h"
#include "vexlink/handhelduser.h"
#include "vexlink/operationview.h"
#include "vexlink/prompts.h"
#include "vexlink/strings.h"
#include "vexlink/synctask.h"

namespace vexlink {

void CVexlinkEngine::verbose(const QString& text) const {
  if (verboseOrDebug()) LogWriteEntry(text, synclog::kPlain, 0);
}

void CVexlinkEngine::verboseOnlySwitch(const QString& text) const {
  if (verbose_) LogWriteEntry(text, synclog::kPlain, 0);
}

void CVexlinkEngine::debug(const QString& text) const {
  if (debugLines()) LogWriteEntry(text, synclog::kPlain, 1);
}

void CVexlinkEngine::status(const QString& text) {
  if (view_) view_->SetProgressStatus(text);
}

void CVexlinkEngine::picture(int mode) {
  if (view_) view_->SetProgressPicture(mode);
}

// Asks the active transport itself, so it also works before RunOperation has made a new op_.
bool CVexlinkEngine::overNetwork() const {
  return active_ && (active_->GetAttributes() & kTransportAttrNetwork) != 0;
}

// Adds text to the log the handheld shows. While no connection is open the text waits in
// pendingHandheldText_, and RunOperation sends it after SyncInit. Otherwise it goes out as code
// page 1252 bytes in pieces of up to 256: 600 bytes become 256, 256 and 88.
void CVexlinkEngine::handheldLog(const QString& text) {
  if (!op_ || !op_->connectionOpen) {
    pendingHandheldText_ += text;
    return;
  }
  const QByteArray bytes = platform::toCp1252(text);
  for (qsizetype at = 0; at < bytes.size(); at += 256) {
    // The zeroed buffer is longer than a piece, so a full 256 bytes still end in a zero.
    char piece[260] = {};
    std::memcpy(piece, bytes.constData() + at, size_t(std::min<qsizetype>(256, bytes.size() - at)));
    const int32_t r = SyncWriteHandheldLog(piece);
    // A full log is remembered for endOfSync, which then reports kEndLogFull for an operation that
    // otherwise succeeded. The rest of the text is dropped.
    if (r == kSyncErrInsufficientSpace) op_->logFull = true;
    if (r != 0) return;
  }
}

// Sets a flag that the passes and the relay look at between steps; a call already under way is not
// broken off here. An open account choice is closed so that the operation is not left waiting for
// an answer.
void CVexlinkEngine::Cancel() {
  cancelled_ = true;
  status(VexlinkString(kStrStatusCanceling));
  if (choosingAccount_ && prompts_) prompts_->CloseAccountChoice();
  if (verbose_ || ((debugLevel_ & 0x3) != 0 && logOpen_))
    LogWriteEntry("The Vexlink operation was cancelled by the PC", synclog::kPlain, 0);
}

// Writes the line for a nonzero code and returns whether that code stops the operation. A stopping
// code also sets errorHappened, which makes endDialogs prefer the interrupted notice. op_ can
// still be null here.
bool CVexlinkEngine::LogErrorResult(int32_t code) {
  if (code == 0) return false;
  const bool stops = stopsOperation(code);
  if (stops && op_) op_->errorHappened = true;
  LogWriteEntry(ErrorLine(code), synclog::kPlain, 0);
  if (stops && !cancelled_ && !timedOut_ && code == kSyncErrHandheldCancelled) {
    status(VexlinkString(kStrStatusHandheldCancelled));
    picture(kProgressDone);
  }
  return stops;
}

void CVexlinkEngine::OnTimerTick(uint32_t) { OnPollTimer(); }

// One tick runs at most one operation, from the knock to the end of the sync, before it returns.
// Polling is stopped in between, and busy_ turns away ticks that arrive meanwhile.
void CVexlinkEngine::OnPollTimer() {
  CTransportBase* local = slots_[kSlotLocal].get();
  // Stands before the busy_ test, so the local line is tested on each tick. warningShown_ keeps
  // the message about an open dialog or running command from coming up again while the line stays
  // active.
  if (local && local->ActivityTest() && !warningShown_ && (dialogCount_ > 0 || commandRunning_)) {
    warningShown_ = true;
    if (prompts_) {
      ++modalCount_;
      prompts_->ShowMessage(VexlinkString(kStrExitDialogWarning), false);
      --modalCount_;
    }
  }
  if (busy_) return;
  if (dialogCount_ > 0 || commandRunning_) {
    releaseHeldMemory();
    return;
  }
  logRefusedPeers();
  applyHotPlug();
  if (!PollTransports()) {
    releaseHeldMemory();
    return;
  }

  busy_ = true;
  operationRunning_ = true;
  // Text left from an earlier operation must not reach this handheld. The notice that no log could
  // be opened is queued here because the connection is not up yet.
  pendingHandheldText_.clear();
  logOpen_ = LogOpenSession() == 0;
  if (!logOpen_) pendingHandheldText_ = VexlinkString(kStrHandheldNoLog);
  clock_->StartClock("Recvd ping from HH, starting clock..");
  if (verbose_ && logOpen_) active_->SetLogFunc(TransportLogCallback, verbose_ ? 1 : 0);
  if (debugLines()) {
    const char* line = active_ == slots_[kSlotLocal].get()   ? "A Direct serial connection is pending "
                       : active_ == slots_[kSlotModem].get() ? "A modem connection is pending "
                                                             : "A TCP connection is pending";
    LogAddFormattedEntry(synclog::kPlain, 1, "%s", line);
  }
  StopPolling();
  if (view_) view_->OpenProgress();
  status(VexlinkString(kStrStatusConnecting));
  picture(kProgressConnecting);

  int accepted = active_->Accept();
  if (accepted == kTransNeedsPassword) {
    // A network handheld with a password this PC does not hold: the person types it and
    // the handshake proves it; the stored form never crosses the network.
    QString typed;
    if (prompts_) prompts_->SetDismissTime(dismissTimeMs());
    const int answer = prompts_ ? prompts_->AskPassword(&typed) : kPromptTimedOut;
    // accepted takes over the result of the proof, so a correct password continues below just like
    // a connection accepted at once. Closing the prompt or letting it time out gives -1.
    accepted = answer == kPromptOk ? active_->ProvePassword(typed.left(31).toUtf8().constData()) : -1;
    if (accepted != 0) {
      LogWriteEntry(
          QStringLiteral("The network connection was refused: the handheld's password was not given."),
          synclog::kPlain, 0);
      active_->Close();
      lastResult_ = kErrPassword;
    }
  } else if (accepted != 0) {
    // Over the network the handshake refused the peer (it did not prove the user's
    // password, or has none and is not on this PC): nothing was exchanged.
    LogAddFormattedEntry(synclog::kPlain, 0, "The connection with the handheld could not be made: %s",
                         QString::fromUtf8(active_->GetLastErrorString()));
    // A network connection that fails here is recorded as a password refusal, another one as a
    // failed wake-up.
    lastResult_ = overNetwork() ? kErrPassword : kErrWakeUp;
  }
  if (accepted == 0) {
    HoldLibraries(true);
    const int32_t result = RunOperation();
    HoldLibraries(false);
    // Set whatever the result was: a failed operation may have filled the same buffers.
    memoryHeld_ = true;
    if (result == 0) {
      status(VexlinkString(kStrStatusComplete));
      picture(kProgressDone);
    }
  }
  if (view_) view_->CloseProgress();
  if (logOpen_) LogCloseSession();
  logOpen_ = false;
  StartPolling();
  active_ = nullptr;
  operationRunning_ = false;
  // Dropped last, so a tick that arrives during the closing steps above returns before it polls or
  // touches active_.
  busy_ = false;
}

// The records, tables and buffers of a large operation are freed when it ends, but the
// allocator keeps their megabytes: they go back to the system at the first tick with
// nothing to run, while the manager waits, maybe for days, for the next handheld. A
// handheld that knocks at once reuses them instead, and no operation waits for it.
void CVexlinkEngine::releaseHeldMemory() {
  if (!memoryHeld_) return;
  // Cleared first, so the memory is given back once per operation and idle ticks cost nothing.
  memoryHeld_ = false;
  if (releaseMemory_) releaseMemory_();
}

void CVexlinkEngine::BeginOperationForTest(CHandheldUser* handheld, bool network) {
  op_ = std::make_unique<OperationState>();
  op_->connectionOpen = true;
  op_->overNetwork = network;
  // The engine takes ownership of the pointer and deletes it with handheld_.
  handheld_.reset(handheld);
}

// Gives RunOperation a clean state. The task list has to go as well, because planTasks returns at
// once when it finds one.
void CVexlinkEngine::resetOperation() {
  op_ = std::make_unique<OperationState>();
  handheld_.reset();
  tasks_.reset();
  errorTotal_ = 0;
  lastEndStatus_ = -1;
  if (prompts_) prompts_->SetDismissTime(dismissTimeMs());
}

int32_t CVexlinkEngine::reloadUsersForOperation() {
  LoadUsers();
  // The outcome of LoadUsers is read from usersProblem_; an empty text means that the list was
  // read.
  if (!usersProblem_.isEmpty()) {
    LogAddFormattedEntry(synclog::kPlain, 0, "The user list cannot be read, so the operation stops: %s",
                         usersProblem_);
    return kErrUser;
  }
  return 0;
}

// Tells two failures apart: *passed is false only when the handheld's version could not be read or
// is out of range, while the return value can also carry an error from communicationState.
// RunOperation needs this to avoid logging the refusal twice.
int32_t CVexlinkEngine::productCheck(bool* passed) {
  SyncProdCompInfo info{};
  int32_t result = SyncReadProdCompInfo(&info);
  if (result == 0) {
    // Major and minor are packed so that one comparison covers both: 1.0 is 0x10000 and 3.0 is
    // 0x30000, both accepted. 2.5 gives 0x20005 and passes; 3.1 gives 0x30001 and is incompatible.
    const uint32_t version = (uint32_t(info.majorVersion) << 16) | info.minorVersion;
    if (version < 0x10000u || version > 0x30000u) result = kErrIncompatible;
  }
  *passed = result == 0;
  LogErrorResult(result);
  if (result == 0)
    result = communicationState();
  else
    debug(synclog::formatEntry("Failed to set up communications state. return code = %d \n", {result}));
  return result;
}

// Runs one operation over the accepted connection: identify the user, decide where to run, relay
// or run the passes, hand over the log, end the sync. result and op_->decision together choose the
// stages. Once SyncInit has succeeded there is no early return, so the closing steps at the bottom
// run after a failure too.
int32_t CVexlinkEngine::RunOperation() {
  resetOperation();
  int32_t result = SyncInit(active_);
  if (result != 0) {
    active_->Close();
    LogAddFormattedEntry(synclog::kPlain, 0, "Failed to initialize Vexlink Manager. return code = %d \n",
                         result);
    lastResult_ = result;
    return result;
  }
  op_->connectionOpen = true;
  op_->overNetwork = overNetwork();
  SyncReadLinkAuth(&op_->linkAuth);
  if (!pendingHandheldText_.isEmpty()) {
    handheldLog(pendingHandheldText_);
    pendingHandheldText_.clear();
  }

  // In this mode the user name is read and logged and the sync is ended; no pass runs and no user
  // list is loaded.
  if (checkUserOnly_) {
    CHandheldUser handheld(users_.get());
    result = handheld.Read();
    LogAddFormattedEntry(synclog::kPlain, 0, "   User is  %s", handheld.GetHandheldName());
    result = endOfSync(result);
  } else {
    bool logged = false;
    verbose(QStringLiteral("---Initializing User Manager---"));
    result = reloadUsersForOperation();
    handheld_ = std::make_unique<CHandheldUser>(users_.get());
    if (result == 0) {
      result = productCheck(&op_->productPassed);
      // The product check logs its own refusal.
      logged = result != 0 && !op_->productPassed;
    }
    if (result == 0)
      result = identifyUser();
    else
      debug(synclog::formatEntry(" Failed to identify user. return code = %d \n", {result}));
    if (result == 0) {
      showUser();
      result = decideLocale();
    }
    if (op_->decision == 2) {
      if (op_->productPassed) {
        result = relayToPrimary();
      } else {
        result = kErrIncompatible;
        LogErrorResult(result);
      }
    }
    // A separate test and not an else, because relayToPrimary can change the decision from 2 to 1.
    if (op_->decision == 1 && result == 0) {
      if (op_->productPassed) {
        verbose(QStringLiteral("---Vexlink Operation in Progress---"));
        // The time a person takes to answer a prompt should not count as sync time.
        clock_->PauseClock("Validating user, possible UI");
        result = validateUser();
        clock_->ResumeClock("resuming clock...");
        LogErrorResult(result);
        if (result == 0) result = runPasses();
        // A failed write is logged but does not change the result: the passes have succeeded by
        // then.
        if (result == 0 && networkCapable_) LogErrorResult(writeNetworkSettings());
      } else {
        result = kErrIncompatible;
        LogErrorResult(result);
      }
    } else if (result != 0 && op_->decision != 2 && !logged) {
      LogErrorResult(result);
    }
    // Follows the logging above, which still needs the handheld's own code. From here on both
    // kinds of cancel are treated alike: endOfSync reports kEndCancelled and endDialogs stays
    // silent.
    if (result == kSyncErrHandheldCancelled) result = kErrCancelled;
    // Must come before endOfSync, which closes the connection.
    if (logOpen_ && result != kErrIncompatible) handOverLog();
    result = endOfSync(result);
    clock_->EndClock("Vexlink duration");
    LogWriteEntry("Vexlink operation complete", synclog::kPlain, 1);
    active_->SetLogFunc(nullptr, 0);
  }
  if (logOpen_) {
    const QString path = [this] {
      // Needs currentUser_ to find the user's folder, so it runs before the pointer is cleared
      // below.
      selectLogFile();
      return LogGetFile();
    }();
    // 0 means that the operation stopped before a place was decided. After a relay or an abandoned
    // choice no notice is shown.
    if (op_->decision == 0 || op_->decision == 1) endDialogs(result, path);
  }
  handheld_.reset();
  SyncDeInit(0);
  currentUser_ = nullptr;
  // A cancel on this PC outweighs the result, even when the passes had finished.
  lastResult_ = cancelled_ ? kErrCancelled : result;
  return lastResult_;
}

void CVexlinkEngine::handOverLog() {
  // After a relay the Primary PC has ended the sync: the handheld is gone.
  if (!op_->connectionOpen) return;
  // At most 2048 bytes of the session's text go to the handheld, in the same 256-byte pieces as in
  // handheldLog.
  char text[2048] = {};
  if (LogReadHandheldText(text, sizeof text) != 0) return;
  const size_t length = strnlen(text, sizeof text);
  for (size_t at = 0; at < length; at += 256) {
    char piece[260] = {};
    std::memcpy(piece, text + at, std::min<size_t>(256, length - at));
    const int32_t r = SyncWriteHandheldLog(piece);
    if (r == kSyncErrInsufficientSpace) op_->logFull = true;
    if (r != 0) return;
  }
}

// Tells the handheld how the operation ended and closes the line. A presetStatus of 0 or more, set
// by decideLocale, wins; a negative one means that the status is derived from result. A second
// call does nothing, because connectionOpen is false by then.
int32_t CVexlinkEngine::endOfSync(int32_t result) {
  if (!op_->connectionOpen) return result;
  int16_t status = op_->presetStatus;
  if (status < 0) {
    if (result == 0)
      status = op_->logFull ? kEndLogFull : kEndOk;
    else if (result == kErrCancelled)
      status = kEndCancelled;
    else if (result == kErrIncompatible)
      status = kEndIncompatible;
    else
      status = kEndFailed;
  }
  // The end command needs the open line, so it comes before Close.
  const int32_t ended = SyncEndOfSync(status);
  lastEndStatus_ = status;
  active_->Close();
  op_->connectionOpen = false;
  // A handheld that could not keep what the operation changed: the operation failed,
  // whatever went before.
  if (ended != 0 && result == 0) {
    op_->errorHappened = true;
    LogErrorResult(ended);
    return ended;
  }
  return result;
}

// Picks the log's place: the data folder in check-only mode or with a low debug bit set, else the
// current user's folder. Empty means that neither applies, and selectLogFile falls back to the
// default file.
QString CVexlinkEngine::logFilePath() const {
  const QString name = synclog::logFileName();
  if (checkUserOnly_ || (debugLevel_ & 0x3) != 0) return QDir(dataRoot_).filePath(name);
  if (currentUser_ && users_) {
    const QString folder = users_->SafeUserFolderPath(currentUser_->GetDirectory());
    if (!folder.isEmpty()) return QDir(folder).filePath(name);
  }
  return {};
}

void CVexlinkEngine::selectLogFile() {
  QString path = logFilePath();
  if (path.isEmpty()) {
    LogUseDefaultFile();
    path = LogGetFile();
  }
  LogSetFile(path);
}

// The notices wait for the person on their own: they never stop the poll, so a handheld
// that knocks meanwhile is taken.
void CVexlinkEngine::endDialogs(int32_t result, const QString& logPath) {
  if (!view_) return;
  // The interrupted notice comes before the messages notice, and the operation shows at most one
  // of them. Setting "Local" to 0 silences the first kind; it does not bring up the second
  // instead.
  if (op_->errorHappened && !cancelled_ && result != kErrCancelled && !timedOut_) {
    int32_t local = 1;
    CmnReadSettingInt(kSection, "Local", &local, 1);
    if (local != 0 && !logPath.isEmpty()) {
      view_->CloseProgress();
      view_->ShowEndNotice(kNoticeInterrupted, logPath, users_.get(), currentUser_);
    }
    errorTotal_ = 0;
  } else if (errorTotal_ > 0 && result != kErrCancelled && !cancelled_) {
    view_->CloseProgress();
    view_->ShowEndNotice(kNoticeMessages, logPath, users_.get(), currentUser_);
  }
}

}  // namespace vexlink

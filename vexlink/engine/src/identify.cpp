// Who the handheld's user is on this PC: matching, creating or choosing the account,
// the password check, and what is written back at the end.
#include <cstring>

#include "commlayer/commlayer.h"
#include "deskcore/usermgr.h"
#include "engine_p.h"
#include "orvocmn/orvocmn.h"
#include "password/scramble.h"
#include "platform/resources.h"
#include "synclog/synclog.h"
#include "vexlink/errors.h"
#include "vexlink/handheldtext.h"
#include "vexlink/handhelduser.h"
#include "vexlink/operationview.h"
#include "vexlink/prompts.h"
#include "vexlink/strings.h"

namespace vexlink {

namespace {

// A peer address on this PC (the sync path links no network library of its own).
bool isLoopbackText(const QString& address) {
  // Compares the text only: the IPv4 loopback range, the IPv6 loopback, and IPv4 loopback written
  // as IPv6. An empty text does not match.
  return address.startsWith(QLatin1String("127.")) || address == QLatin1String("::1") ||
         address.startsWith(QLatin1String("::ffff:127."));
}

}  // namespace

// Finds another account that holds the handheld's id. Null means the id is free or already belongs
// to user; with a null user, as in createAccount, whichever account holds it is returned.
CUser* CVexlinkEngine::idHolder(const CUser* user) const {
  if (user && user->GetID() == handheld_->UserId()) return nullptr;
  CUser* holder = nullptr;
  users_->FindID(handheld_->UserId(), holder);
  return holder != user ? holder : nullptr;
}

// A result of 0 does not mean that an account was found, only that the operation can go on:
// validateUser later reads handheldHasUser, accountFound and duplicate from op_ to decide what to
// do. Once the block is read and its name accepted, a cancel replaces whatever result was reached.
int32_t CVexlinkEngine::identifyUser() {
  verbose(QStringLiteral("---Identifying handheld user---"));
  currentUser_ = nullptr;
  status(VexlinkString(kStrStatusIdentifying));
  picture(kProgressUser);
  int32_t result = handheld_->Read();
  if (result != 0) return result;
  const QString name = handheld_->GetHandheldName();
  if (handheld_->UserId() != 0) {
    // A name is a folder and a line in the log: an empty one or one with control
    // characters is refused.
    if (name.isEmpty() || hasControlCharacter(name)) {
      LogAddFormattedEntry(
          synclog::kPlain, 0,
          "   The handheld's user name \"%s\" cannot be used: it is empty or holds control characters.",
          name);
      return kErrUser;
    }
    op_->handheldHasUser = true;
    CUser* user = nullptr;
    const int32_t match = handheld_->Match(user, verbose_, dataRoot_);
    if (!user || match != 0) {
      debug(synclog::formatEntry("No account is found for user: %s \n", {name}));
      if (match == kMatchInstalledOtherId) {
        // The name is the same but the id is not, say 7 on the handheld and 3 on an installed
        // account. The result stays 0 here; validateUser reports the duplicate and ends with
        // kErrUser.
        op_->duplicate = true;
        op_->duplicateName = user->GetName();
        result = 0;
      } else {
        result = match;
      }
    } else if (CUser* holder = idHolder(user); holder) {
      // The account would take the handheld's id, which another user holds.
      LogAddFormattedEntry(synclog::kPlain, 0,
                           "   The handheld's user id %u is held by the user \"%s\": \"%s\" cannot take it.",
                           handheld_->UserId(), holder->GetName(), user->GetName());
      currentUser_ = user;
      result = kErrUser;
    } else {
      noteAccount(user);
      debug(synclog::formatEntry("An account is found for user: %s \n", {name}));
      result = 0;
    }
  } else {
    debug(QStringLiteral("No user name/id on the handheld \n"));
    result = 0;
  }
  if (result == 0) result = checkNetworkIdentity();
  return cancelled_ ? kErrCancelled : result;
}

// Over the network the handheld's stored password form never crosses: the link's
// handshake proved it (the account's, or the one the person typed), or neither side
// has one and the peer is this PC.
int32_t CVexlinkEngine::checkNetworkIdentity() {
  if (!op_->overNetwork) return 0;
  // A matched password is enough. With no password on either side, the peer's claim must be
  // readable and give a loopback address; a null active_ or a failed claim counts as not proved.
  bool ok = op_->linkAuth == kSyncLinkPasswordMatched;
  if (op_->linkAuth == kSyncLinkNoPassword) {
    TransPeerClaim claim{};
    ok = active_ && active_->GetPeerClaim(&claim) == 0 && isLoopbackText(fieldText(claim.address));
  }
  if (ok) return 0;
  LogWriteEntry(
      QStringLiteral("   The network connection did not prove the user's password: the handheld is refused."),
      synclog::kPlain, 0);
  handheldLog(VexlinkString(kStrHandheldNetworkRefused));
  return kErrPassword;
}

void CVexlinkEngine::noteAccount(CUser* user) {
  currentUser_ = user;
  op_->accountFound = true;
  op_->isProfile = user->IsProfile();
  op_->primaryStatus = ReadPrimaryStatus(*user);
  if ((debugLevel_ & 0x3) != 0) {
    static const char* const kLines[] = {
        "This is NOT the Primary PC for this user's Vexlink operations. The Primary PC is unknown.\n",
        "This is the Primary PC for this user's Vexlink operations. \n",
        "The primary Vexlink PC for this user is unknown \n"};
    LogWriteEntry(kLines[op_->primaryStatus], synclog::kPlain, 0);
  }
}

void CVexlinkEngine::showUser() {
  if (!view_) return;
  // Before an account is settled, the handheld's own name is shown if it has a user. Names pass
  // through shownText, so control characters appear as question marks.
  if (currentUser_) {
    view_->SetProgressUser(shownText(currentUser_->GetName()) +
                           (currentUser_->IsProfile() ? VexlinkString(kStrProfileSuffix) : QString()));
  } else if (handheld_ && handheld_->UserId() != 0) {
    view_->SetProgressUser(shownText(handheld_->GetHandheldName()));
  }
}

int32_t CVexlinkEngine::CheckHandheldPassword() {
  if (op_ && op_->overNetwork) {
    // The handshake checked the password before the connection was taken.
    return op_->linkAuth == kSyncLinkPasswordMatched || op_->linkAuth == kSyncLinkNoPassword ? 0
                                                                                             : kErrPassword;
  }
  if (!handheld_->HasPassword()) {
    verbose(QStringLiteral("   The handheld is NOT password-protected."));
    return 0;
  }
  verbose(QStringLiteral("   The handheld is password-protected. Prompting."));
  QString typed;
  // Without a user interface this counts as timed out, so a protected handheld ends with
  // kErrPassword.
  const int answer = prompts_ ? prompts_->AskPassword(&typed) : kPromptTimedOut;
  if (answer == kPromptOk) {
    if (password::scrambledEquals(handheld_->GetPassword(), typed.left(32))) {
      verbose(QStringLiteral("   Password verified."));
      return 0;
    }
    verbose(QStringLiteral("   Invalid password."));
    if (prompts_) prompts_->ShowMessage(VexlinkString(kStrInvalidPassword), true);
    return kErrPassword;
  }
  // A wrong password, a cancel and a time-out share kErrPassword; timedOut_ is what marks the
  // last.
  if (answer == kPromptTimedOut) {
    handheldLog(VexlinkString(kStrHandheldPasswordTimeout));
    timedOut_ = true;
  }
  return kErrPassword;
}

int CVexlinkEngine::askAccountQuestion() {
  verbose(QStringLiteral("   No user match on the PC. Prompting."));
  int question = kAskCreateAccount;
  // The network variants of the question need networkOn and overNetwork off and the other three
  // flags set; networkCapable_ then picks between the two.
  if (!op_->networkOn && !op_->overNetwork && op_->netSupport && op_->netApp && op_->namesPrimary)
    question = networkCapable_ ? kAskCreateAccountNetworkOff : kAskCreateAccountNoNetwork;
  const int answer = prompts_ ? prompts_->AskCreateAccount(question) : kPromptTimedOut;
  // Only an OK is remembered, which lets validateUser skip the question when it was asked earlier.
  if (answer == kPromptOk) op_->questionAnswered = true;
  if (answer == kPromptTimedOut) timedOut_ = true;
  return answer;
}

int32_t CVexlinkEngine::createAccount() {
  verbose(QStringLiteral("   Creating user account."));
  // The password comes before any change to the list, so a refused handheld leaves no account
  // behind.
  const int32_t checked = CheckHandheldPassword();
  if (checked != 0) return checked;
  const QString name = handheld_->GetHandheldName();
  if (CUser* holder = idHolder(nullptr)) {
    LogAddFormattedEntry(
        synclog::kPlain, 0,
        "   The handheld's user id %u is held by the user \"%s\": no account is made for \"%s\".",
        handheld_->UserId(), holder->GetName(), name);
    return kErrUser;
  }
  auto user = std::make_unique<CUser>();
  user->SetID(handheld_->UserId());
  user->SetName(name);
  // The id and name are set before the account is added. If AddUser refuses, the unique_ptr frees
  // it; if it succeeds, release leaves it to the list and currentUser_ only points at it.
  if (users_->AddUser(user.get()) != UserErrorNone) {
    verbose(QStringLiteral("   Error creating new user account"));
    return kErrUser;
  }
  currentUser_ = user.release();
  handheld_->SetAccountCreated(true);
  // validateUser saves the list right after this, and the mark makes writeBack save it again at
  // the end.
  handheld_->SetListChanged();
  verbose(QStringLiteral("   Created new user account."));
  return 0;
}

int32_t CVexlinkEngine::chooseAccount() {
  const int32_t checked = CheckHandheldPassword();
  if (checked != 0) return checked;
  char last[261] = {};
  uint32_t size = sizeof last;
  CmnReadSettingString("Preferences", "LastUserName", last, &size, "");
  const QString preselect = QString::fromUtf8(last, qsizetype(strnlen(last, sizeof last)));
  // Asks again when an OK comes without an account from the list, or when the person does not
  // agree to install a chosen profile. Other outcomes leave the loop.
  for (;;) {
    if (!prompts_) return kErrUser;
    CUser* chosen = nullptr;
    choosingAccount_ = true;
    const int answer = prompts_->ChooseAccount(*users_, preselect, &chosen);
    choosingAccount_ = false;
    // cancelled_ is tested first, so a cancel that arrives while the dialog is open wins over an
    // OK.
    if (cancelled_ || answer == kPromptCancel) return kErrCancelled;
    if (answer == kPromptTimedOut) {
      timedOut_ = true;
      return kErrUser;
    }
    if (answer != kPromptOk) return kErrUser;
    if (!chosen || !users_->IsUser(chosen)) continue;
    if (!chosen->IsProfile() || !profileQuestion_) {
      if (chosen->IsInstalled() && handheld_->HasProfileData() && prompts_->WarnProfileData() != kPromptOk)
        return kErrUser;
      currentUser_ = chosen;
      break;
    }
    bool dontAskAgain = false;
    if (prompts_->AskInstallProfile(&dontAskAgain) == kPromptOk) {
      if (dontAskAgain) profileQuestion_ = false;
      currentUser_ = chosen;
      break;
    }
  }
  if (view_) view_->BringProgressToFront();
  return cancelled_ ? kErrCancelled : 0;
}

// Settles the account after identifyUser: a match needs nothing more, a handheld with a user gets
// a matching account, and one without gets the demo user or a chosen one. New and chosen accounts
// then go through noteAccount, which identifyUser has already called for a match.
int32_t CVexlinkEngine::validateUser() {
  verbose(QStringLiteral("   Validating User."));
  if (op_->accountFound) {
    verbose(QStringLiteral("   User match exists."));
    return 0;
  }
  int32_t result = 0;
  if (op_->handheldHasUser) {
    if (op_->duplicate) {
      if (prompts_) prompts_->ShowDuplicateUser(shownText(op_->duplicateName));
      return kErrUser;
    }
    if (!op_->questionAnswered) {
      const int answer = askAccountQuestion();
      if (answer == kPromptTimedOut) {
        verbose(QStringLiteral("   Create matching account prompt auto-dismissed."));
        handheldLog(VexlinkString(kStrHandheldValidateTimeout));
        return kErrUser;
      }
      if (answer != kPromptOk) {
        verbose(QStringLiteral("   Account creation cancelled by user."));
        return kErrCancelled;
      }
    }
    verbose(QStringLiteral("   Creating matching account."));
    result = createAccount();
    if (result == 0) users_->SaveUsers();
  } else {
    verbose(QStringLiteral("   No user name/id on the handheld. Prompting."));
    CUser* demo = nullptr;
    if (!demoUser_.isEmpty()) users_->FindName(demoUser_, demo);
    if (demo) {
      currentUser_ = demo;
    } else {
      result = chooseAccount();
      if (result == 0) users_->SaveUsers();
      if (timedOut_) {
        verbose(QStringLiteral("   Create new account prompt auto-dismissed."));
        handheldLog(VexlinkString(kStrHandheldChooseTimeout));
      }
    }
  }
  if (result != 0) return result;
  verbose(QStringLiteral("   User account established."));
  op_->handheldHasUser = true;
  noteAccount(currentUser_);
  showUser();
  return 0;
}

// Needs a block that was read and a current account, else it returns -1 and changes nothing. It
// gives kErrUser when another account holds the handheld's id, and otherwise the result of writing
// the block.
int32_t CVexlinkEngine::writeBack() {
  if (!handheld_->BlockRead() || !currentUser_) return -1;
  CUser& user = *currentUser_;
  if (!user.IsProfile()) {
    // A handheld with id 0 takes the account's name and id: with account id 5 it becomes 5, and
    // the next test finds them equal. With id 7 on the handheld it goes the other way, and the
    // account takes 7 unless another account holds it.
    if (handheld_->UserId() == 0) {
      handheld_->SetName(user.GetName());
      handheld_->SetUserId(user.GetID());
      verboseOnlySwitch(QStringLiteral("   Set user name on handheld"));
    }
    if (user.GetID() != handheld_->UserId()) {
      if (CUser* holder = idHolder(&user)) {
        LogAddFormattedEntry(synclog::kPlain, 0,
                             "   The handheld's user id %u is held by the user \"%s\": \"%s\" keeps its id.",
                             handheld_->UserId(), holder->GetName(), user.GetName());
        return kErrUser;
      }
      user.SetID(handheld_->UserId());
      handheld_->SetListChanged();
    }
    // The password: the handheld's replaces the desktop's only on a line to this PC, and
    // only when the desktop user has none or the person confirms the current one.
    // Over the network the block carries no password (the handshake proved it).
    if (!op_->overNetwork) {
      const QByteArray block = handheld_->GetPassword();
      const QByteArray desk = user.IsPassword() ? user.GetPassword() : QByteArray();
      const bool blockHas = !block.isEmpty();
      // With a password on the handheld, the two differ if the PC has none or its first 32 bytes
      // are unlike. Without one they differ when the PC has one, so a removed password is carried
      // over too.
      const bool differs = blockHas ? desk.isEmpty() || desk.left(block.size()) != block : !desk.isEmpty();
      if (differs) {
        // No question is asked when the PC has no password. Without prompts an existing one is
        // kept, and the write-back still goes on.
        const bool take = desk.isEmpty() || (prompts_ && prompts_->ConfirmDesktopPassword(
                                                             shownText(user.GetName()), desk) == kPromptOk);
        if (!take) {
          LogWriteEntry("   Desktop password kept: not confirmed on the PC.", synclog::kPlain, 0);
        } else if (blockHas) {
          user.SetPassword(block);
          handheld_->SetListChanged();
          verboseOnlySwitch(
              synclog::formatEntry("   Set user password of length = %d on PC", {int(block.size())}));
        } else {
          user.SetPassword(nullptr, 0);
          handheld_->SetListChanged();
          verboseOnlySwitch(QStringLiteral("   Removed user password on the PC"));
        }
      }
    }
  }
  SyncUserBlock block = handheld_->Block();
  // Profiles get this as well. The PC id, made now if there is none, is what IsSamePc compares
  // with later.
  block.lastPcId = CHandheldUser::AssignPcId();
  handheld_->SetBlock(block);
  handheld_->StampTime();
  if (!user.IsProfile()) {
    verboseOnlySwitch(QStringLiteral("   Set PC ID and last Vexlink operation time on handheld"));
    // The first write-back marks the account installed, which is what later lets Match report a
    // differing id as a duplicate.
    if (!user.IsInstalled()) {
      user.SetInstall(1);
      handheld_->SetListChanged();
    }
  }
  // Covers changes from earlier steps too, such as a rename in Match. The list is saved before the
  // handheld is written, so it stays saved if that write fails.
  if (handheld_->ListChanged()) {
    verboseOnlySwitch(QStringLiteral("   Writing updated user database"));
    users_->SaveUsers();
  }
  return SyncWriteUserBlock(&handheld_->Block());
}

}  // namespace vexlink

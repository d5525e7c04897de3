// The engine's set-up, users, transports and poll.
#include "vexlink/engine.h"

#include <malloc.h>
#include <sys/statvfs.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <cstring>

#include "commlayer/commlayer.h"
#include "conduitreg/conduitreg.h"
#include "deskcore/usermgr.h"
#include "engine_p.h"
#include "orvocmn/orvocmn.h"
#include "platform/largememory.h"
#include "synclog/synclog.h"
#include "vexlink/handheldtext.h"
#include "vexlink/handhelduser.h"
#include "vexlink/operationview.h"
#include "vexlink/prompts.h"
#include "vexlink/strings.h"
#include "vexlink/synctask.h"

namespace vexlink {

OperationView::~OperationView() = default;
OperationPrompts::~OperationPrompts() = default;

TransportMakers defaultTransportMakers() {
  return {[] { return TransMakeLocalPAD(); }, [] { return TransMakeModemPAD(); },
          [] { return TransMakeTCP(); }};
}

// statvfs alone: a QStorageInfo reads the whole mount table first, every operation.
int64_t freeSpaceOf(const QString& folder) {
  struct statvfs volume {};
  // A failed call gives -1, which tells it apart from a full volume's 0. Otherwise the result is
  // the blocks open to ordinary users times the fragment size: 1000 blocks of 4096 bytes give
  // 4096000. Both factors are widened first, so the product is 64-bit.
  if (::statvfs(QFile::encodeName(folder).constData(), &volume) != 0) return -1;
  return int64_t(volume.f_bavail) * int64_t(volume.f_frsize);
}

CVexlinkEngine::CVexlinkEngine()
    : makers_(defaultTransportMakers()),
      freeSpace_(freeSpaceOf),
      releaseMemory_([] {
        // Spares are released first, because malloc_trim hands back only heap memory that is
        // already free.
        platform::releaseSpares();
        malloc_trim(0);
      }),
      clock_(std::make_unique<CProfileClock>()) {}

CVexlinkEngine::~CVexlinkEngine() {
  Stop();
  CloseTransports();
}

void CVexlinkEngine::ReadSettings() {
  int32_t value = 0;
  // Each read passes its own default, and a bad value is mended by its own rule: a negative disk
  // space becomes 0, a poll interval of 0 or less becomes 100, and a negative dismiss time becomes
  // 60 while 0 is kept.
  CmnReadSettingInt(kSection, "RequiredDiskspace", &value, 2097152);
  requiredDiskspace_ = value < 0 ? 0 : value;
  CmnReadSettingInt(kSection, "WakeUpPoll", &value, 100);
  wakeUpPoll_ = value > 0 ? unsigned(value) : 100;
  CmnReadSettingInt(kSection, "DefaultDismissTime", &value, 60);
  dismissSeconds_ = value < 0 ? 60 : value;
}

int CVexlinkEngine::dismissTimeMs() const { return dismissSeconds_ * 1000; }

void CVexlinkEngine::BuildRunLists(QStringList* problems) {
  installers_.BuildInstallHandlers(problems);
  records_.BuildRecordConduits(problems);
  backup_.BuildBackupConduit(problems);
}

namespace {

// The desktop root whose users.dat holds the users (the current folder when none is set).
QString usersRoot() {
  char buffer[261] = {};
  uint32_t size = sizeof buffer;
  QString root;
  // A negative result leaves root empty, and strnlen bounds the read should the buffer hold no
  // terminator. An empty or nonexistent folder falls back to the current one.
  if (CondRegDesktopRoot(buffer, &size) >= 0)
    root = QString::fromUtf8(buffer, qsizetype(strnlen(buffer, sizeof buffer)));
  if (root.isEmpty() || !QFileInfo::exists(root)) root = QDir::currentPath();
  if (!root.endsWith(QLatin1Char('/'))) root += QLatin1Char('/');
  return root;
}

// What this PC holds for the user a network peer claims: the account found by name,
// else by id, and its stored password form, from users.dat as it is now (a password
// cleared or set on the PC counts at the next connection). It runs on the listener's
// thread and touches nothing of the engine.
TransUserKey lookUpClaimedUser(const char* userName, uint32_t userId) {
  TransUserKey key;
  // Each call loads a user list of its own instead of using users_, so it shares nothing with the
  // engine's thread. The accounts belong to this local list, so what is needed is copied into the
  // key before it goes.
  CUserMgr users;
  if (users.SetDirectory(usersRoot()) != UserErrorNone) return key;
  CUser* user = nullptr;
  users.FindName(fieldText(userName, 64), user);
  if (!user && userId != 0) users.FindID(userId, user);
  if (!user) return key;
  key.found = 1;
  const QByteArray stored = user->GetPassword();
  if (user->IsPassword())
    std::memcpy(key.stored, stored.constData(), std::min<size_t>(sizeof key.stored, size_t(stored.size())));
  return key;
}

}  // namespace

// Returns 1 whatever happens; a damaged file is told by usersProblem_ alone.
int CVexlinkEngine::LoadUsers() {
  const QString root = usersRoot();
  dataRoot_ = root;
  if (!users_)
    users_ = std::make_unique<CUserMgr>();
  else
    users_->DeleteAll();
  // The pointer may refer to an account the emptied list no longer holds, so it must not outlive
  // the reload.
  currentUser_ = nullptr;
  usersProblem_.clear();
  const UserError loaded = users_->SetDirectory(root);
  // A damaged users.dat is left as it is for the person to look at: nothing is added to
  // the list and nothing is saved over it.
  if (loaded == UserErrorFile && users_->GetFileState() == CUserMgr::FileState::Damaged) {
    usersProblem_ = users_->errorString();
    if (usersProblem_.isEmpty()) usersProblem_ = QDir(root).filePath(QStringLiteral("users.dat"));
    return 1;
  }
  if (users_->GetCount() == 0) {
    char name[261] = {};
    uint32_t size = sizeof name;
    CmnReadSettingString("Setup", "NewUser", name, &size, "");
    // The section is deleted as soon as it is read, whether or not the name is usable, so a name
    // is offered once and not at each load of an empty list.
    CmnDeleteSection("Setup", 0);
    const QString newUser = QString::fromUtf8(name, qsizetype(strnlen(name, sizeof name)));
    if (!newUser.isEmpty() && !hasControlCharacter(newUser)) {
      auto user = std::make_unique<CUser>();
      user->SetName(newUser);
      if (users_->AddUser(user.get()) == UserErrorNone) {
        // The list owns the account now; had AddUser failed, the unique_ptr would still free it.
        user.release();
        users_->SaveUsers();
        notifiers_.NotifyUsersChanged(verbose_);
      }
    }
  }
  return 1;
}

// ---------------------------------------------------------------- transports

CTransportBase* CVexlinkEngine::Transport(TransportSlot slot) const { return slots_[slot].get(); }

int CVexlinkEngine::CloseTransports() {
  // Refusals are drained while the network transport still exists, and active_, a bare pointer
  // into slots_, is cleared before the slots are destroyed.
  logRefusedPeers();
  active_ = nullptr;
  for (auto& slot : slots_) {
    if (!slot) continue;
    slot->Close();
    slot.reset();
  }
  return 1;
}

int CVexlinkEngine::OpenTransports(bool showErrors) {
  if (busy_) return 0;
  CloseTransports();
  int32_t value = 0;
  CmnReadSettingInt(kSection, "Local", &value, 1);
  switches_[kSlotLocal] = value != 0;
  CmnReadSettingInt(kSection, "Modem", &value, 0);
  switches_[kSlotModem] = value != 0;
  // Cleared because value still holds the modem setting: with Modem at 1 and no network
  // capability, the network switch would otherwise come out on.
  value = 0;
  if (networkCapable_) CmnReadSettingInt(kSection, "Network", &value, 0);
  switches_[kSlotNetwork] = value != 0;
  const int result = OpenMissingTransports(!showErrors);
  // A network transport that failed stays off until the person selects it again.
  if (networkCapable_ && switches_[kSlotNetwork] && (!slots_[kSlotNetwork] || !networkUsable_)) {
    CmnWriteSettingInt(kSection, "Network", 0);
    switches_[kSlotNetwork] = false;
  }
  return result;
}

// Fills only slots that are switched on and empty, so it can be repeated as a retry. A transport
// that fails to open is destroyed with its unique_ptr. The result is 1 when some slot is filled,
// even one opened earlier.
int CVexlinkEngine::OpenMissingTransports(bool quiet) {
  openProblems_.clear();
  const std::function<CTransportBase*()>* makers[2] = {&makers_.local, &makers_.modem};
  for (int i = kSlotLocal; i <= kSlotModem; ++i) {
    if (!switches_[i] || slots_[i] || !*makers[i]) continue;
    std::unique_ptr<CTransportBase> t((*makers[i])());
    if (t && OpenTransport(t.get(), quiet)) slots_[i] = std::move(t);
  }
  if (switches_[kSlotNetwork] && !slots_[kSlotNetwork]) {
    networkUsable_ = false;
    std::unique_ptr<CTransportBase> t(makers_.network ? makers_.network() : nullptr);
    if (t) {
      // The lookup is set before opening, so that it is in place when the first peer connects.
      setKeyLookup(t.get());
      if (OpenTransport(t.get(), quiet)) {
        networkUsable_ = true;
        slots_[kSlotNetwork] = std::move(t);
      }
    }
  }
  for (const auto& slot : slots_)
    if (slot) return 1;
  return 0;
}

int CVexlinkEngine::OpenTransport(CTransportBase* transport, bool quiet) {
  // OpenSecond runs only after OpenFirst gave 0, the success value. A failure without an error
  // text is neither recorded nor shown.
  if (transport->OpenFirst() == 0 && transport->OpenSecond() == 0) return 1;
  const char* error = transport->GetLastErrorString();
  if (!error || !*error) return 0;
  openProblems_ << QString::fromUtf8(error);
  if (!quiet && prompts_) {
    ++modalCount_;
    prompts_->ShowMessage(QString::fromUtf8(error), true);
    --modalCount_;
  }
  return 0;
}

void CVexlinkEngine::setKeyLookup(CTransportBase* transport) { transport->SetKeyLookup(lookUpClaimedUser); }

void CVexlinkEngine::logRefusedPeers() {
  CTransportBase* network = slots_[kSlotNetwork].get();
  if (!network) return;
  char line[1024];
  while (network->TakeRefusal(line, sizeof line) == 0) LogWriteToDefaultFile(QString::fromUtf8(line));
}

// A result of 1 means active_ names a transport that woke up, and later calls repeat it without
// new tests until active_ is cleared. A busy engine or an open dialog gives 0.
int CVexlinkEngine::PollTransports() {
  if (active_) return 1;
  if (busy_ || dialogCount_ > 0) return 0;
  busy_ = true;
  currentUser_ = nullptr;
  active_ = nullptr;
  cancelled_ = false;
  timedOut_ = false;
  // Missing transports are retried now and then: 300 polls count up, and the 301st reopens and
  // starts again at 0. The retry is quiet, so a transport that keeps failing brings up no message
  // each time.
  if (pollCounter_ < 300) {
    ++pollCounter_;
  } else {
    OpenMissingTransports(true);
    pollCounter_ = 0;
  }
  for (int i = kSlotLocal; i <= kSlotNetwork; ++i) {
    if (slots_[i] && slots_[i]->WakeUpTest() == 0) {
      active_ = slots_[i].get();
      if (i == kSlotLocal) warningShown_ = false;
      break;
    }
  }
  busy_ = false;
  return active_ ? 1 : 0;
}

bool CVexlinkEngine::StartPolling() { return Start(wakeUpPoll_) != 0; }

void CVexlinkEngine::StopPolling() { Stop(); }

// Without a progress window (no user interface) a running operation counts as shown.
bool CVexlinkEngine::OperationShowsProgress() const {
  return view_ ? view_->ProgressIsOpen() : operationRunning_;
}

void CVexlinkEngine::TransportLogCallback(const char* text, int level) {
  LogWriteEntry(text, synclog::kPlain, level);
}

// ---------------------------------------------------------------- hot-plug port

void CVexlinkEngine::HotPlugScan(const QStringList& usbPorts) {
  bool found = false;
  for (const QString& port : usbPorts) {
    if (knownPorts_.contains(port)) continue;
    knownPorts_.append(port);
    presentPort_ = port;
    found = true;
  }
  if (found) ++portArrived_;
}

void CVexlinkEngine::HotPlugRemovalCheck(const QStringList& usbPorts) {
  // The list is replaced, not extended, so a port that vanishes and returns counts as new in
  // HotPlugScan. A removal counts only when the vanished port is the one stored as core string 0,
  // letter case aside.
  knownPorts_ = usbPorts;
  if (presentPort_.isEmpty() || usbPorts.contains(presentPort_)) return;
  char stored[256] = {};
  uint32_t size = sizeof stored;
  if (CondRegReadCoreString(0, stored, &size) >= 0 &&
      QString::fromUtf8(stored).compare(presentPort_, Qt::CaseInsensitive) == 0)
    ++portRemoved_;
  presentPort_.clear();
}

void CVexlinkEngine::applyHotPlug() {
  if (portArrived_ == 0 && portRemoved_ == 0) return;
  busy_ = true;
  // The local slot is emptied first because OpenMissingTransports skips filled slots and would
  // leave the transport on its old port. active_ must not keep pointing at it.
  if (slots_[kSlotLocal]) {
    if (active_ == slots_[kSlotLocal].get()) active_ = nullptr;
    slots_[kSlotLocal]->Close();
    slots_[kSlotLocal].reset();
  }
  if (portArrived_ > 0) {
    if (!presentPort_.isEmpty()) CondRegWriteCoreString(0, presentPort_.toUtf8().constData());
    OpenMissingTransports(false);
    portArrived_ = 0;
  }
  if (portRemoved_ > 0) {
    if (!localPortName_.isEmpty()) CondRegWriteCoreString(0, localPortName_.toUtf8().constData());
    OpenMissingTransports(false);
    portRemoved_ = 0;
  }
  if ((debugLevel_ & 0x4) && beep_) beep_();
  busy_ = false;
}

// ---------------------------------------------------------------- services

int CVexlinkEngine::HoldLibraries(bool on) {
  // Switching on gives 1 when the record tables are held and -1 when their file is missing or
  // fails to load; the deskcore libraries do not affect the result. Switching off gives 1 if the
  // tables were held, else 0.
  const QString folder = programLibraryFolder();
  if (on) {
    const char* const deskcore[2] = {"libdeskcore_core.so", "libdeskcore_ui.so"};
    for (int i = 0; i < 2; ++i) {
      const QString path = folder + QLatin1Char('/') + QLatin1String(deskcore[i]);
      if (!heldDeskcore_[i].isLoaded() && QFileInfo::exists(path)) heldDeskcore_[i].load(path);
    }
    if (heldRecordTables_.isLoaded()) return 1;
    const QString tables = folder + QStringLiteral("/liborvo_rectables.so");
    if (!QFileInfo::exists(tables)) return -1;
    return heldRecordTables_.load(tables) ? 1 : -1;
  }
  for (auto& lib : heldDeskcore_) lib.unload();
  const bool held = heldRecordTables_.isLoaded();
  heldRecordTables_.unload();
  return held ? 1 : 0;
}

}  // namespace vexlink

#pragma once
// The synchronisation manager's engine: the run lists, the users, the transports and
// the poll, and the whole Vexlink operation that runs once a transport has woken up.
// Everything runs on the program's one thread; the questions and the progress go
// through OperationPrompts and OperationView.
#include <QString>
#include <QStringList>
#include <cstdint>
#include <functional>
#include <memory>

#include "conduitapi/conduit_api.h"
#include "deskcore/timer.h"
#include "syncapi/syncapi.h"
#include "vexlink/conduitdll.h"
#include "vexlink/notifier.h"
#include "vexlink/vexlink_engine_export.h"

class CTransportBase;
class CUser;
class CUserMgr;

namespace vexlink {

class CHandheldUser;
class CSyncTaskList;
class CConduitDLL;
class CSyncTask;
class OperationPrompts;
class OperationView;

// Where the engine gets its transports (tests give fakes).
struct TransportMakers {
  std::function<CTransportBase*()> local;
  std::function<CTransportBase*()> modem;
  std::function<CTransportBase*()> network;
};
VEXLINK_ENGINE_EXPORT TransportMakers defaultTransportMakers();

// Slots of the three transports.
enum TransportSlot { kSlotLocal = 0, kSlotModem = 1, kSlotNetwork = 2 };

// Free bytes on the drive of a folder; -1 when it cannot be asked.
using FreeSpaceProbe = std::function<int64_t(const QString& folder)>;
VEXLINK_ENGINE_EXPORT int64_t freeSpaceOf(const QString& folder);

// Gives the spare memory of loaded tables and the heap's free pages back to the system
// (platform::releaseSpares, malloc_trim; tests count the calls).
using MemoryRelease = std::function<void()>;

// The end status preset of an operation (SyncEndOfSync).
constexpr int16_t kEndOk = 0;
constexpr int16_t kEndLogFull = 1;
constexpr int16_t kEndCancelled = 2;
constexpr int16_t kEndFailed = 3;
constexpr int16_t kEndIncompatible = 4;

class VEXLINK_ENGINE_EXPORT CVexlinkEngine : public CTimer {
 public:
  CVexlinkEngine();
  ~CVexlinkEngine() override;

  // ------------------------------------------------------------ set-up
  void SetView(OperationView* view) { view_ = view; }
  OperationView* View() const { return view_; }
  void SetPrompts(OperationPrompts* prompts) { prompts_ = prompts; }
  void SetTransportMakers(TransportMakers makers) { makers_ = std::move(makers); }
  void SetFreeSpaceProbe(FreeSpaceProbe probe) { freeSpace_ = std::move(probe); }
  void SetMemoryRelease(MemoryRelease release) { releaseMemory_ = std::move(release); }
  // Called for every beep (debug level bit 4, a close while busy); none by default.
  void SetBeep(std::function<void()> beep) { beep_ = std::move(beep); }

  void SetVerbose(bool on) { verbose_ = on; }
  bool Verbose() const { return verbose_; }
  void SetDebugLevel(int level) { debugLevel_ = level; }
  int DebugLevel() const { return debugLevel_; }
  void SetCheckUserOnly(bool on) { checkUserOnly_ = on; }
  void SetNetworkCapable(bool on) { networkCapable_ = on; }
  bool NetworkCapable() const { return networkCapable_; }
  void SetDemoUser(const QString& name) { demoUser_ = name; }
  // Reads RequiredDiskspace, WakeUpPoll and DefaultDismissTime.
  void ReadSettings();
  unsigned WakeUpPoll() const { return wakeUpPoll_; }

  // Builds the install handlers, the record conduits and the backup conduit; lines for
  // each library left out go to *problems.
  void BuildRunLists(QStringList* problems = nullptr);
  CConduitList& RecordConduits() { return records_; }
  CConduitList& InstallHandlers() { return installers_; }
  CConduitList& BackupConduits() { return backup_; }
  CNotifierList& Notifiers() { return notifiers_; }

  // (Re)loads users.dat. A damaged file is left untouched and its problem kept in
  // UsersProblem(); only a missing or empty list takes Setup\NewUser.
  int LoadUsers();
  CUserMgr* Users() const { return users_.get(); }
  QString UsersProblem() const { return usersProblem_; }
  QString DataRoot() const { return dataRoot_; }
  CUser* CurrentUser() const { return currentUser_; }
  void SetCurrentUser(CUser* user) { currentUser_ = user; }

  // ------------------------------------------------------------ transports and poll
  int OpenTransports(bool showErrors);
  int CloseTransports();
  int OpenMissingTransports(bool quiet);
  int OpenTransport(CTransportBase* transport, bool quiet);
  // What kept a switched-on transport closed at the last opening (one text each, shown
  // or not): a manager started without a person reports them without waiting for one.
  const QStringList& OpenProblems() const { return openProblems_; }
  int PollTransports();
  CTransportBase* Transport(TransportSlot slot) const;
  CTransportBase* ActiveTransport() const { return active_; }
  bool NetworkUsable() const { return networkUsable_; }
  int PollCounter() const { return pollCounter_; }

  // The poll tick (CTimer); runs a whole operation when a transport woke up. A tick
  // that finds nothing to run first gives back what the last operation held.
  void OnTimerTick(uint32_t systemTime) override;
  void OnPollTimer();
  bool StartPolling();
  void StopPolling();

  // The local serial port configured (the conduit registry's port 0 at start-up); a
  // hot-plug port replaces it while present, and it is stored again at exit.
  void SetLocalPortName(const QString& port) { localPortName_ = port; }
  QString LocalPortName() const { return localPortName_; }
  // Hot-plug serial ports (USB ports present now): a port not known before becomes the
  // local transport's port at the next poll; when it goes, the configured port comes back.
  void HotPlugScan(const QStringList& usbPorts);
  void HotPlugRemovalCheck(const QStringList& usbPorts);
  QString HotPlugPort() const { return presentPort_; }

  // ------------------------------------------------------------ the operation
  int32_t RunOperation();
  // Command 101.
  void Cancel();
  bool Cancelled() const { return cancelled_; }
  bool Busy() const { return busy_; }
  void SetBusy(bool busy) { busy_ = busy; }
  // Counts of open message boxes and menu dialogs, and of the View Log and Custom
  // dialogs; a menu command of the main window.
  int& ModalCount() { return modalCount_; }
  int& DialogCount() { return dialogCount_; }
  void SetCommandRunning(bool on) { commandRunning_ = on; }
  bool CommandRunning() const { return commandRunning_; }
  bool OperationShowsProgress() const;

  bool LogErrorResult(int32_t code);
  // The result of the last operation (for tests and the busy answer).
  int32_t LastResult() const { return lastResult_; }
  int16_t LastEndStatus() const { return lastEndStatus_; }
  int ErrorTotal() const { return errorTotal_; }

  // ------------------------------------------------------------ services
  // Holds deskcore's libraries and the record tables loaded while conduits run.
  int HoldLibraries(bool on);
  bool ProfileQuestionOn() const { return profileQuestion_; }

  // Pieces of the operation, public for the tests of each.
  int32_t CheckHandheldPassword();
  CHandheldUser* HandheldUser() const { return handheld_.get(); }
  void BeginOperationForTest(CHandheldUser* handheld, bool overNetwork);

 private:
  struct OperationState;

  bool verboseOrDebug() const { return verbose_ || (debugLevel_ & 0x3) != 0; }
  bool debugLines() const { return (debugLevel_ & 0x0B) != 0; }
  void verbose(const QString& text) const;
  void verboseOnlySwitch(const QString& text) const;
  void debug(const QString& text) const;
  void handheldLog(const QString& text);
  void status(const QString& text);
  void picture(int mode);
  int dismissTimeMs() const;
  bool overNetwork() const;

  // Operation steps.
  void resetOperation();
  int32_t reloadUsersForOperation();
  int32_t productCheck(bool* passed);
  // Another user holding the handheld's user id (null when none, or `user` itself).
  CUser* idHolder(const CUser* user) const;
  int32_t identifyUser();
  int32_t checkNetworkIdentity();
  int32_t validateUser();
  int32_t createAccount();
  int32_t chooseAccount();
  int askAccountQuestion();
  void noteAccount(CUser* user);
  void showUser();
  int32_t writeBack();
  // Ends the sync with the status the result gives; the result, or the handheld's failure to
  // keep the changes when the operation had none of its own.
  int32_t endOfSync(int32_t result);
  void handOverLog();
  QString logFilePath() const;
  void selectLogFile();
  void endDialogs(int32_t result, const QString& logPath);

  // Locale and relay.
  int32_t communicationState();
  int32_t decideLocale();
  int32_t relayToPrimary();
  int32_t writeNetworkSettings();
  bool findNetworkApplication();

  // Passes.
  int32_t runPasses();
  int32_t setUp();
  int32_t checkDiskSpace();
  void fillTemplate();
  int32_t planTasks();
  bool readDatabaseLists(bool flashMode);
  int32_t prePassCheck();
  int32_t restorePass();
  int32_t installPass();
  int32_t syncPass();
  int32_t backupPass();
  void moduleCall();
  int32_t runConduit(CConduitDLL& conduit, CSyncTask* task, const QString& statusText);
  bool fillProperties(CConduitDLL& conduit, CSyncTask* task, SyncProperties& properties);
  void cleanUp(int32_t result);
  QString storeLastSync();

  // Transports.
  void setKeyLookup(CTransportBase* transport);
  // Network peers the listener refused go to the root's log (one line a minute a peer).
  void logRefusedPeers();
  static void TransportLogCallback(const char* text, int level);

  // The pieces of an operation.
  OperationView* view_ = nullptr;
  OperationPrompts* prompts_ = nullptr;
  TransportMakers makers_;
  FreeSpaceProbe freeSpace_;
  MemoryRelease releaseMemory_;
  std::function<void()> beep_;

  CConduitList records_;
  CConduitList installers_;
  CConduitList backup_;
  CNotifierList notifiers_;
  std::unique_ptr<CUserMgr> users_;
  CUser* currentUser_ = nullptr;
  QString usersProblem_;
  QString dataRoot_;

  bool verbose_ = false;
  int debugLevel_ = 0;
  bool checkUserOnly_ = false;
  bool networkCapable_ = true;
  QString demoUser_;
  unsigned wakeUpPoll_ = 100;
  int64_t requiredDiskspace_ = 2097152;
  int dismissSeconds_ = 60;

  std::unique_ptr<CTransportBase> slots_[3];
  CTransportBase* active_ = nullptr;
  bool switches_[3] = {true, false, false};
  bool networkUsable_ = true;
  QStringList openProblems_;
  int pollCounter_ = 0;
  bool warningShown_ = false;
  QString localPortName_;
  QStringList knownPorts_;
  QString presentPort_;
  int portArrived_ = 0;
  int portRemoved_ = 0;
  void applyHotPlug();
  void releaseHeldMemory();

  bool busy_ = false;
  int modalCount_ = 0;
  int dialogCount_ = 0;
  bool commandRunning_ = false;
  bool operationRunning_ = false;
  bool cancelled_ = false;
  bool timedOut_ = false;
  bool profileQuestion_ = true;
  bool choosingAccount_ = false;
  bool memoryHeld_ = false;  // an operation ran since the heap was last given back

  std::unique_ptr<OperationState> op_;
  std::unique_ptr<CHandheldUser> handheld_;
  std::unique_ptr<CSyncTaskList> tasks_;
  SyncProperties template_{};
  int errorTotal_ = 0;
  bool logOpen_ = false;
  QString pendingHandheldText_;  // for the handheld's log once connected
  std::unique_ptr<CProfileClock> clock_;
  int32_t lastResult_ = 0;
  int16_t lastEndStatus_ = -1;

  platform::Library heldDeskcore_[2];
  platform::Library heldRecordTables_;
};

}  // namespace vexlink

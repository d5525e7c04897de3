// The conduit passes of a Vexlink operation: set-up, the task plan, restore, install,
// sync, install again, backup, and the clean-up.
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <cstring>

#include "commlayer/commlayer.h"
#include "deskcore/usermgr.h"
#include "engine_p.h"
#include "instqueue/instqueue.h"
#include "orvocmn/orvocmn.h"
#include "orvocmn/support.h"
#include "platform/byteorder.h"
#include "platform/paths.h"
#include "platform/resources.h"
#include "platform/settings.h"
#include "synclog/synclog.h"
#include "vexlink/conduitdll.h"
#include "vexlink/errors.h"
#include "vexlink/handheldtext.h"
#include "vexlink/handhelduser.h"
#include "vexlink/operationview.h"
#include "vexlink/strings.h"
#include "vexlink/synctask.h"

namespace vexlink {

namespace {

using platform::fourCC;

// Handed to the conduits as their progress callback; the text is ignored and the answer is 0.
int progressCallback(const char*) { return 0; }

// Takes seconds since 1970 and gives the date in this PC's local time.
QString dateText(uint32_t seconds) {
  const QDateTime t = QDateTime::fromSecsSinceEpoch(seconds);
  return t.toString(QStringLiteral("MM/dd/yyyy"));
}

}  // namespace

// Runs the local part of the operation in a fixed order. cleanUp is reached on each path, also
// after a failed setUp, so notifiers that were loaded are told of the end and freed.
int32_t CVexlinkEngine::runPasses() {
  int32_t result = setUp();
  if (result != 0) LogErrorResult(result);
  // In a flash restore the work was done inside setUp, by planTasks and restorePass, so the passes
  // are left out.
  if (result == 0 && !(op_->flags & kFlagFlashRestore)) {
    // Wraps a pass: a stopping result from an earlier one skips it, while a milder error has been
    // logged and is overwritten here. An install error that does not stop the operation therefore
    // still lets the sync and backup passes run.
    const auto pass = [this, &result](int32_t (CVexlinkEngine::*run)()) {
      if (stopsOperation(result)) return;
      result = prePassCheck();
      if (result == 0) result = (this->*run)();
      LogErrorResult(result);
    };
    pass(&CVexlinkEngine::installPass);
    pass(&CVexlinkEngine::syncPass);
    // The second install round picks up files queued since the first one; with nothing waiting it
    // runs no conduit.
    if (!(op_->flags & kFlagFlashMode)) pass(&CVexlinkEngine::installPass);
    pass(&CVexlinkEngine::backupPass);
    // Has to precede cleanUp, because moduleCall reads the state of the backup task.
    if (!stopsOperation(result) && (op_->flags & kFlagFlashMode)) moduleCall();
  }
  if (!stopsOperation(result) && !cancelled_) {
    const int32_t written = writeBack();
    // A -1 from writeBack is passed over without a log line or an effect on the result.
    if (written != 0 && written != -1) {
      LogErrorResult(written);
      if (stopsOperation(written)) result = written;
    }
  }
  cleanUp(result);
  if (cancelled_) return kErrCancelled;
  // Errors that do not stop the operation have been logged by now, so the caller sees success.
  return stopsOperation(result) ? result : 0;
}

// Prepares the passes and ends at the first refusal, putting a matching text in the handheld's log
// for the notifier and disk space cases. The order counts: NotifyMayStart loads the libraries that
// NotifyStarted calls, and fillTemplate must have run before planTasks, whose restore copies the
// template.
int32_t CVexlinkEngine::setUp() {
  LogWriteEntry("Vexlink operation started", synclog::kPlain, 1);
  // Where this operation's entries go, should the program end before the log is closed.
  LogSpoolTarget(logFilePath());
  verbose(QStringLiteral("Setting up local Vexlink environment."));
  errorTotal_ = 0;
  int32_t result = notifiers_.NotifyMayStart(verboseOrDebug());
  if (result != 0) {
    handheldLog(VexlinkString(kStrHandheldNotifierRefused));
    return result;
  }
  result = checkDiskSpace();
  if (result != 0) {
    handheldLog(VexlinkString(kStrHandheldDiskSpace));
    return result;
  }
  fillTemplate();
  // NotifyStarted refuses when there is no user, so the steps after it run with currentUser_ set.
  result = notifiers_.NotifyStarted(currentUser_ ? currentUser_->GetID() : 0, currentUser_ != nullptr,
                                    verboseOrDebug());
  if (result != 0) {
    handheldLog(VexlinkString(kStrHandheldNotifierStartRefused));
    return result;
  }
  status(VexlinkString(kStrStatusDetermining));
  picture(kProgressAnimate);
  result = planTasks();
  if (result == 0 && cancelled_) return kErrCancelled;
  return result;
}

// The free space must exceed requiredDiskspace_: an equal amount is refused. Space that cannot be
// found out counts as a failure too, be it for want of a data folder, of a freeSpace_ function or
// by an error from it.
int32_t CVexlinkEngine::checkDiskSpace() {
  if (dataRoot_.isEmpty()) {
    verbose(QStringLiteral("Could not validate disk space: no directory."));
    return kErrDiskSpace;
  }
  const int64_t free = freeSpace_ ? freeSpace_(dataRoot_) : -1;
  if (free < 0) {
    verbose(synclog::formatEntry("Failure in getting free disk space. Error: (%ld).", {long(errno)}));
    return kErrDiskSpace;
  }
  if (free > requiredDiskspace_) return 0;
  verbose(QStringLiteral("User Directory:   ") + dataRoot_ + QLatin1Char('.'));
  verbose(synclog::formatEntry("TOTAL AVAILABLE SPACE: (%ld).", {(long long)free}));
  verbose(synclog::formatEntry("MINIMUM REQUIRED SPACE: (%ld).", {(long long)requiredDiskspace_}));
  return kErrDiskSpace;
}

// Fills the values that conduits have in common; fillProperties copies them into the properties
// for a conduit and adds its own.
void CVexlinkEngine::fillTemplate() {
  std::memset(&template_, 0, sizeof template_);
  template_.cardNumber = 0;
  template_.databaseType = kDatabaseTypeData;
  template_.connection = op_->overNetwork ? 0 : 1;
  if (currentUser_) {
    const QByteArray name = currentUser_->GetName().toUtf8();
    // A name that does not fit is left out rather than cut, and the field stays empty from the
    // memset.
    if (name.size() < kPathFieldSize) setFieldBytes(template_.userName, sizeof template_.userName, name);
    verbose(synclog::formatEntry("   User is  %s", {currentUser_->GetName()}));
  }
  const bool noUserId = handheld_->UserId() == 0;
  const bool installed = currentUser_ && currentUser_->IsInstalled();
  // A handheld with user ID 0 is new when it has no last PC, or when its user is already installed
  // here. A handheld with an ID whose user is not installed here makes it the desktop's first
  // operation, as does ID 0 with a last PC and no installed user. An ID together with an installed
  // user is an ordinary sync.
  if (noUserId && (handheld_->LastPcId() == 0 || installed))
    template_.firstOperation = kFirstOperationHandheld;
  else if (!installed || noUserId)
    template_.firstOperation = kFirstOperationDesktopUser;
  else
    template_.firstOperation = kFirstOperationNone;
  if (template_.firstOperation == kFirstOperationDesktopUser)
    verbose(QStringLiteral("   The Orvo Desktop is performing its first Vexlink operation"));
  else if (template_.firstOperation == kFirstOperationHandheld)
    verbose(QStringLiteral("   The handheld is performing its first Vexlink operation"));
}

// Fills the task list's records with the handheld's databases: ROM and RAM of cards 0 and 1, or
// just the RAM of card 0 in flash mode. A card that cannot be read is passed over, but a failed
// listing ends the method with false. True means that at least one listing was answered, even if
// it was empty.
bool CVexlinkEngine::readDatabaseLists(bool flashMode) {
  std::vector<SyncDbInfo>& records = tasks_->Records();
  records.clear();
  bool any = false;
  for (uint8_t card = 0; card <= (flashMode ? 0 : 1); ++card) {
    SyncCardInfo info{};
    info.cardNumber = card;
    if (SyncReadSingleCardInfo(&info) != 0) continue;
    for (uint8_t ram = flashMode ? 1 : 0; ram <= 1; ++ram) {
      const uint16_t expected = ram ? info.ramDbCount : info.romDbCount;
      // The extra slot keeps the buffer from being empty: a card that reports 0 databases still
      // gives SyncReadDbList a valid pointer and a count of 1.
      std::vector<SyncDbInfo> list(size_t(expected) + 1);
      uint16_t count = uint16_t(list.size());
      const int32_t r = SyncReadDbList(card, 0, ram, list.data(), &count);
      if (r == kSyncErrNotFound) {
        // Not found is the handheld's answer for an empty listing, so it counts as read.
        any = true;
        continue;
      }
      if (r != 0) return false;
      any = true;
      // Keeps the copy below inside the buffer should the handheld report more entries than it had
      // room for.
      count = std::min<uint16_t>(count, uint16_t(list.size()));
      if (verbose_) {
        LogWriteEntry(ram ? "RAM Listing" : "ROM Listing", synclog::kPlain, 0);
        for (uint16_t i = 0; i < count; ++i) {
          const SyncDbInfo& d = list[i];
          LogAddFormattedEntry(synclog::kPlain, 0, "   %-32s %04X %08X %s %s %04X", fieldText(d.name),
                               unsigned(d.version), unsigned(d.creator), dateText(d.created),
                               dateText(d.modified), unsigned(d.attributes));
        }
      }
      records.insert(records.end(), list.begin(), list.begin() + count);
    }
  }
  tasks_->SetRead(any);
  return any;
}

// Decides which creators get a task and which databases belong to it. Flash mode plans just the
// installer and the backup. Otherwise the restore runs first and the handheld is listed
// afterwards, so restored applications are part of the plan.
int32_t CVexlinkEngine::planTasks() {
  if (tasks_) return 0;
  tasks_ = std::make_unique<CSyncTaskList>();
  int32_t flash = 0;
  CmnReadSettingInt("FlashID", "Entries", &flash, 0);
  if (flash != 0)
    op_->flags |= kFlagFlashMode;
  else
    op_->flags &= ~kFlagFlashMode;
  const auto usable = [](const SyncDbInfo& d) { return d.name[0] != 0 && !(d.miscFlags & kSyncDbNeverSync); };
  if (op_->flags & kFlagFlashMode) {
    if (!readDatabaseLists(true)) return kErrTasks;
    tasks_->Add(kTaskKeyFlashInstaller);
    CSyncTask* backupTask = tasks_->Add(kTaskKeyBackup);
    // In flash mode the backup attribute is not looked at: a named database goes to the backup
    // unless it is marked never to sync.
    for (const SyncDbInfo& d : tasks_->Records())
      if (usable(d)) backupTask->AddDatabase(&d);
    return 0;
  }
  const int32_t restored = restorePass();
  if (restored != 0) LogWriteEntry("Restore application database error", synclog::kPlain, 0);
  // A flash restore needs no further plan, and its result is passed on; after an ordinary restore
  // an error is logged and the planning goes on.
  if (op_->flags & kFlagFlashRestore) return cancelled_ ? kErrCancelled : restored;
  if (!readDatabaseLists(false)) return kErrTasks;
  // One task per application creator; Find keeps a second application with the same creator from
  // adding another.
  for (const SyncDbInfo& d : tasks_->Records()) {
    if (d.type == fourCC("appl") && !(d.miscFlags & kSyncDbNeverSync) && !tasks_->Find(int32_t(d.creator)))
      tasks_->Add(int32_t(d.creator));
  }
  CSyncTask* backupTask = tasks_->Find(kTaskKeyBackup);
  if (!backupTask) backupTask = tasks_->Add(kTaskKeyBackup);
  for (const SyncDbInfo& d : tasks_->Records()) {
    if (!usable(d)) continue;
    // A DATA database goes to the task of its creator. One without such a task, or of another
    // type, goes to the backup if its backup attribute is set, and otherwise to no task. The
    // records are complete before this loop hands out pointers to them.
    CSyncTask* owner = d.type == fourCC("DATA") ? tasks_->Find(int32_t(d.creator)) : nullptr;
    if (owner && owner != backupTask)
      owner->AddDatabase(&d);
    else if (d.attributes & kSyncDbBackup)
      backupTask->AddDatabase(&d);
  }
  for (int i = 0; i < installers_.GetCount(); ++i) {
    // Install and backup conduits get a task even when the handheld has no application with their
    // creator, because the passes look conduits up by task. The cast turns the creator 0xFFFFFFFF
    // into -1.
    const int32_t key = int32_t(installers_.GetAt(i)->Creator());
    if (!tasks_->Find(key)) tasks_->Add(key);
  }
  for (int i = 0; i < backup_.GetCount(); ++i) {
    const int32_t key = int32_t(backup_.GetAt(i)->Creator());
    if (!tasks_->Find(key)) tasks_->Add(key);
  }
  return 0;
}

// Called again before each pass. Its checks are what lets the passes use currentUser_ and tasks_
// untested. The order decides which error is reported when several apply.
int32_t CVexlinkEngine::prePassCheck() {
  if (records_.GetCount() + installers_.GetCount() + backup_.GetCount() == 0) return kErrConfigure;
  if (!users_ || !currentUser_) return kErrUser;
  if (!tasks_ || tasks_->Count() == 0) return kErrTasks;
  if (!logOpen_) return kErrLogFile;
  return 0;
}

// Puts a user's saved databases back on an empty handheld, through the install conduits registered
// with creator 0. It is called from planTasks, before the database lists are read. A user who is a
// profile, or who has no usable folder, is passed over with 0.
int32_t CVexlinkEngine::restorePass() {
  if (!currentUser_ || currentUser_->IsProfile()) return 0;
  const QString userFolder = users_->SafeUserFolderPath(currentUser_->GetDirectory());
  if (userFolder.isEmpty()) return 0;
  const QString flashFolder = userFolder + QLatin1Char('/') + QLatin1String(kFlashBackupFolderName);
  QString folder = flashFolder + QLatin1Char('/');
  // Files in the flash backup folder turn this into a flash restore, which replaces the later
  // passes; otherwise the ordinary backup folder is the source.
  if (!QDir(flashFolder).entryList(QDir::Files).isEmpty())
    op_->flags |= kFlagFlashRestore;
  else
    folder = userFolder + QLatin1Char('/') + QLatin1String(kBackupFolderName) + QLatin1Char('/');
  int32_t result = 0;
  for (int i = 0; i < installers_.GetCount() && !stopsOperation(result); ++i) {
    CConduitDLL& handler = *installers_.GetAt(i);
    if (handler.Creator() != 0) continue;
    // Restores only to a handheld on its first operation or to one that has a last PC but no user
    // ID. For another handheld the flash flag is withdrawn, so that planTasks goes on with a
    // normal plan.
    const bool wanted = template_.firstOperation == kFirstOperationHandheld ||
                        (handheld_->UserId() == 0 && handheld_->LastPcId() != 0);
    if (!wanted) {
      op_->flags &= ~kFlagFlashRestore;
      continue;
    }
    // A task with key 0 and no databases stands in, since the plan does not exist yet;
    // fillProperties takes the creator 0 from it.
    CSyncTask empty(0);
    SyncProperties p{};
    if (!fillProperties(handler, &empty, p)) continue;
    verbose(QStringLiteral("Attempting to restore with conduit: ") + handler.Library());
    const QByteArray path = QFile::encodeName(folder);
    // A path that is too long is not cut: the folder chosen by fillProperties then stays.
    if (path.size() < kPathFieldSize) {
      setFieldBytes(p.localFolder, sizeof p.localFolder, path);
      verbose(QStringLiteral("Path change for Restore"));
      verbose(QStringLiteral("Local path is ") + folder);
    }
    SyncCardInfo card{};
    SyncReadSingleCardInfo(&card);
    std::vector<SyncDbInfo> all;
    for (uint8_t ram : {uint8_t(1), uint8_t(0)}) {
      std::vector<SyncDbInfo> list(size_t(ram ? card.ramDbCount : card.romDbCount) + 1);
      uint16_t count = uint16_t(list.size());
      if (SyncReadDbList(0, 0, ram, list.data(), &count) == 0)
        all.insert(all.end(), list.begin(), list.begin() + std::min<uint16_t>(count, uint16_t(list.size())));
    }
    // Filled once all is complete, since a growing vector moves its elements and would leave these
    // pointers dangling. Both vectors stay in scope until Open has returned.
    std::vector<const SyncDbInfo*> pointers;
    for (const SyncDbInfo& d : all) pointers.push_back(&d);
    p.databaseList = pointers.data();
    p.remoteCount = int32_t(pointers.size());
    // Replaces the sync type that fillProperties chose.
    p.syncType = int32_t(SyncType::InstallRestore);
    if (!handler.Load()) {
      verbose(QStringLiteral("   Failed to load conduit DLL"));
      continue;
    }
    if (!ConduitVersionRuns(handler.GetVersion())) {
      verbose(QStringLiteral("   Invalid conduit version"));
      handler.Free();
      continue;
    }
    status(VexlinkString(kStrStatusRestoring));
    verbose(synclog::formatEntry("   Loading   %s   conduit", {handler.Library()}));
    result = handler.Open(progressCallback, &p);
    handler.Free();
  }
  // rmdir takes away just an empty folder. Images still lying there are kept and lead to a flash
  // restore again.
  if (result == 0 && (op_->flags & kFlagFlashRestore)) QDir().rmdir(flashFolder);
  return result;
}

// Runs the install conduits whose creator has a task. It is called twice in an ordinary operation,
// so it works from the task's state and the files waiting now.
int32_t CVexlinkEngine::installPass() {
  int32_t result = 0;
  const QByteArray user = currentUser_->GetName().toUtf8();
  for (int i = 0; i < installers_.GetCount() && !stopsOperation(result); ++i) {
    // The unchecked cast relies on installers_ holding nothing but CInstallConduitDLL objects.
    auto& handler = static_cast<CInstallConduitDLL&>(*installers_.GetAt(i));
    CSyncTask* task = tasks_->Find(int32_t(handler.Creator()));
    if (!task) continue;
    if (op_->flags & kFlagFlashMode) {
      // In flash mode the flash installer's task alone is set to run, without a look at the
      // waiting files.
      if (int32_t(handler.Creator()) == kTaskKeyFlashInstaller) task->SetState(kTaskRun);
    } else {
      if (InstQFilesWaiting(user.constData(), handler.AreaCode()) <= 0) {
        // With nothing waiting the task counts as done, so syncPass does not later hand it to the
        // backup.
        task->SetState(kTaskDone);
        continue;
      }
      // A task finished in the first round runs again when files are waiting, unless the conduit's
      // last chosen type was 6.
      if (task->State() == kTaskDone && handler.LastChosenType() != 6) task->SetState(kTaskRun);
      verbose(QStringLiteral("   Detected installation request"));
    }
    if (task->State() == kTaskRun) result = runConduit(handler, task, VexlinkString(kStrStatusInstalling));
  }
  return cancelled_ ? kErrCancelled : result;
}

// Runs the registered conduits whose creator has a task, then gives the backup what is left over.
// A conduit without a task is passed over, as neither an application nor an install or backup
// conduit brought its creator into the plan.
int32_t CVexlinkEngine::syncPass() {
  int32_t result = 0;
  for (int i = 0; i < records_.GetCount() && !stopsOperation(result); ++i) {
    CConduitDLL& conduit = *records_.GetAt(i);
    CSyncTask* task = tasks_->Find(int32_t(conduit.Creator()));
    if (!task) continue;
    result = runConduit(
        conduit, task,
        platform::FormatString(VexlinkString(kStrStatusSynchronizing), {conduit.GetDisplayName()}));
  }
  // Databases of applications that no conduit served go to the backup.
  CSyncTask* backupTask = tasks_->Find(kTaskKeyBackup);
  for (int i = 0; i < tasks_->Count(); ++i) {
    CSyncTask* task = tasks_->At(i);
    // runConduit leaves a task done or failed, so kTaskRun here means that no conduit ran for it.
    // Tasks with the keys -1, 0 and 1 keep their state.
    if (task->Key() == -1 || task->Key() == 0 || task->Key() == 1 || task->State() != kTaskRun) continue;
    if (backupTask) {
      for (const SyncDbInfo* d : task->Databases())
        if (d->attributes & kSyncDbBackup) backupTask->AddDatabase(d);
    }
    task->SetState(kTaskHandedToBackup);
  }
  return cancelled_ ? kErrCancelled : (stopsOperation(result) ? result : 0);
}

// Runs one backup conduit for the databases gathered in the backup task. Problems before the
// conduit opens mark the task failed and return 0, so they do not stop the operation; moduleCall
// later reads that state.
int32_t CVexlinkEngine::backupPass() {
  if (currentUser_->IsProfile()) return 0;
  CSyncTask* task = tasks_->Find(kTaskKeyBackup);
  if (!task || task->State() != kTaskRun) return 0;
  CConduitDLL* backup = backup_.Find(0xFFFFFFFFu);
  if (!backup) {
    task->SetState(kTaskFailed);
    return 0;
  }
  verbose(QStringLiteral("Attempting to synchronize with conduit:  ") + backup->Library());
  SyncProperties p{};
  if (!fillProperties(*backup, task, p)) {
    task->SetState(kTaskFailed);
    verbose(QStringLiteral("   Failed to set sync properties"));
    return 0;
  }
  CConduitDLL* runner = backup;
  // Flash mode keeps the images the restore of a flashed handheld reads, in the suite's
  // own form: another registered backup conduit gives way to the suite's for this
  // operation (and runs again at the next ordinary one).
  std::unique_ptr<CBackupConduitDLL> ownBackup;
  if (p.syncType == int32_t(SyncType::InstallRestore)) {
    // When the backup conduit asks for a restore, the installer with creator 0 does it, with the
    // properties filled in for the backup.
    runner = installers_.Find(0);
    if (!runner) {
      task->SetState(kTaskFailed);
      return 0;
    }
  } else if (op_->flags & kFlagFlashMode) {
    const QString folder = users_->SafeUserFolderPath(currentUser_->GetDirectory()) + QLatin1Char('/') +
                           QLatin1String(kFlashBackupFolderName);
    // If the flash folder is not there and cannot be made, the folder set by fillProperties stays.
    if (QFileInfo(folder).isDir() || platform::makePrivateFolder(folder))
      setFieldBytes(p.localFolder, sizeof p.localFolder, QFile::encodeName(folder + QLatin1Char('/')));
    if (QFileInfo(backup->Library()).fileName() != QLatin1String(kOwnBackupLibrary)) {
      CConduitDLL::Entry entry;
      entry.creator = backup->Creator();
      entry.priority = backup->Priority();
      entry.key = backup->Key();
      entry.folder = backup->Folder();
      entry.library = ownBackupLibraryPath();
      entry.programPath = backup->Library();
      // The owner is declared outside this block because runner points to the object until Free at
      // the end of the pass.
      ownBackup = std::make_unique<CBackupConduitDLL>(entry);
      runner = ownBackup.get();
      p.syncType = int32_t(SyncType::Backup);
    }
  }
  if (!runner->Load()) {
    task->SetState(kTaskFailed);
    verbose(QStringLiteral("   Failed to load conduit DLL"));
    return 0;
  }
  if (!ConduitVersionRuns(runner->GetVersion())) {
    task->SetState(kTaskFailed);
    verbose(QStringLiteral("   Invalid conduit version"));
    runner->Free();
    return 0;
  }
  status(VexlinkString(p.syncType == int32_t(SyncType::InstallRestore) ? kStrStatusRestoring
                                                                       : kStrStatusBackingUp));
  verbose(synclog::formatEntry("   Loading   %s   conduit", {runner->Library()}));
  const uint16_t before = LogErrorCount();
  const int32_t result = runner->Open(progressCallback, &p);
  // The log's error count runs on, so the difference belongs to this conduit: 5 before and 7 after
  // adds 2. A total above 0 can bring up the messages notice.
  errorTotal_ += int(LogErrorCount()) - int(before);
  runner->Free();
  // An error that does not stop the operation still leaves the task done.
  task->SetState(stopsOperation(result) ? kTaskFailed : kTaskDone);
  if (cancelled_) return kErrCancelled;
  return stopsOperation(result) ? result : 0;
}

// Closes a flash operation with a call to the "fins" application. Action 1, preceded by the reboot
// request, is used only when the backup task finished; a failed or missing backup gives action 2
// and no reboot request.
void CVexlinkEngine::moduleCall() {
  SyncCallRemoteModuleBlock call{};
  call.creator = fourCC("fins");
  call.type = fourCC("appl");
  const CSyncTask* backupTask = tasks_->Find(kTaskKeyBackup);
  if (backupTask && backupTask->State() == kTaskDone) {
    SyncRebootSystem();
    call.action = 1;
  } else {
    call.action = 2;
  }
  SyncCallRemoteModule(&call);
}

// Loads a conduit, opens it for one task and frees it again. The task ends as done or failed on
// each path. A conduit that cannot be prepared or loaded returns 0, so the others in the pass
// still run.
int32_t CVexlinkEngine::runConduit(CConduitDLL& conduit, CSyncTask* task, const QString& statusText) {
  verbose(QStringLiteral("Attempting to synchronize with conduit:  ") + conduit.Library());
  SyncProperties p{};
  if (!fillProperties(conduit, task, p)) {
    task->SetState(kTaskFailed);
    verbose(QStringLiteral("   Failed to set sync properties"));
    return 0;
  }
  if (!conduit.Load()) {
    task->SetState(kTaskFailed);
    verbose(QStringLiteral("   Failed to load conduit DLL"));
    LogAddFormattedEntry(synclog::kPlain, 0, "Conduit library %s cannot be loaded: %s", conduit.Library(),
                         conduit.LoadError());
    return 0;
  }
  if (!ConduitVersionRuns(conduit.GetVersion())) {
    task->SetState(kTaskFailed);
    verbose(QStringLiteral("   Invalid conduit version"));
    conduit.Free();
    return 0;
  }
  // A conduit set to do nothing is opened all the same, but the status shown to the person does
  // not change for it.
  if (p.syncType != int32_t(SyncType::DoNothing)) status(statusText);
  verbose(synclog::formatEntry("   Loading   %s   conduit", {conduit.Library()}));
  LogWriteEntry("", synclog::kStarted, 0);
  LogWriteEntry("", synclog::kSuccess, 0);
  const uint16_t before = LogErrorCount();
  // Names the conduit to the log while its code runs; the empty name afterwards ends that.
  LogMarkConduit(conduit.GetDisplayName());
  int32_t result = conduit.Open(progressCallback, &p);
  LogMarkConduit(QString());
  errorTotal_ += int(LogErrorCount()) - int(before);
  conduit.Free();
  if (result == 0) {
    task->SetState(kTaskDone);
    verbose(QStringLiteral("   Conduit successful"));
  } else {
    // Matches results whose low 16 bits are all ones: -1 is 0xFFFFFFFF, and 0x1FFFF matches as
    // well. A plain -1 becomes 0 after it is logged, so the pass goes on, though the task is still
    // marked failed.
    if ((uint32_t(result) & 0xFFFF) == 0xFFFF) {
      LogAddFormattedEntry(synclog::kPlain, 0, "Conduit '%s' Error: %s  (%X)", conduit.GetDisplayName(),
                           ErrorText(result), 0xFFFF);
      ++errorTotal_;
      if (result == -1) result = 0;
    } else if (!stopsOperation(result)) {
      // Only errors that do not stop the operation are logged here with the conduit's name. A
      // stopping one is returned, and runPasses logs it.
      LogWriteEntry(QStringLiteral("Conduit '%1': ").arg(conduit.GetDisplayName()) + ErrorLine(result),
                    synclog::kPlain, 0);
    }
    task->SetState(kTaskFailed);
    verbose(QStringLiteral("   Conduit failed"));
  }
  return cancelled_ ? kErrCancelled : result;
}

// Builds the properties for one conduit from the template, the task and the conduit's own entry.
// False means that it should not be opened: no sync type could be chosen, its folder could not be
// set, or the database names could not be filled in. currentUser_ is dereferenced, so callers must
// have checked it.
bool CVexlinkEngine::fillProperties(CConduitDLL& conduit, CSyncTask* task, SyncProperties& p) {
  p = template_;
  p.creator = task ? uint32_t(task->Key()) : conduit.Creator();
  const QByteArray key = conduit.Key().toUtf8();
  // An empty or overlong key leaves the key and its root as the template has them.
  if (!key.isEmpty() && key.size() < kPathFieldSize) {
    setFieldBytes(p.registryKey, sizeof p.registryKey, key);
    p.registryRoot = kRegistryRootCurrentUser;
  }
  verbose(key.isEmpty() ? QStringLiteral("   No Registry Key")
                        : QStringLiteral("   Key is ") + conduit.Key());
  int32_t type = int32_t(SyncType::DoNothing);
  const bool chosen = conduit.ChooseSyncType(*handheld_, *currentUser_, task, type);
  p.syncType = chosen ? type : int32_t(SyncType::DoNothing);
  verbose(QString::fromLatin1(chosen ? syncTypeLogLine(type) : "   Sync type is Do Nothing"));
  // In flash operations the conduit's folder is not created here; backupPass makes the flash
  // backup folder itself.
  const bool makeFolder = !(op_->flags & (kFlagFlashMode | kFlagFlashRestore));
  if (!conduit.FillFolder(*users_, *currentUser_, p, makeFolder)) return false;
  QStringList dropped;
  const bool named = conduit.FillRemoteNames(task, p, &dropped);
  for (const QString& name : dropped)
    LogAddFormattedEntry(
        synclog::kPlain, 0,
        "   Conduit '%s': the handheld database \"%s\" has no name slot (at most 32 names of up to 31 "
        "characters).",
        conduit.GetDisplayName(), name);
  // The field holds the path in the file system's encoding; strnlen bounds the read should the
  // bytes fill it without a closing zero.
  const QString folder =
      QFile::decodeName(QByteArray(p.localFolder, qsizetype(strnlen(p.localFolder, sizeof p.localFolder))));
  verbose(QStringLiteral("Local path is ") + folder);
  verbose(synclog::formatEntry("   Path name: %s", {folder}));
  for (int i = 0; i < p.remoteCount; ++i) {
    const char* name = RemoteNameAt(&p, i);
    if (name) verbose(synclog::formatEntry("   Remote name %i is %s", {i, fieldText(name, 32)}));
  }
  // Decided after the log lines above, so the details are on record for a conduit that is turned
  // down too.
  return chosen && named;
}

// Ends what setUp began: the notifiers hear whether the operation succeeded and are freed, and the
// task list is dropped. The last sync time is stored and shown in the tray tip whatever the result
// was.
void CVexlinkEngine::cleanUp(int32_t result) {
  verbose(QStringLiteral("Cleaning up local Vexlink environment."));
  notifiers_.NotifyEnded(!stopsOperation(result), currentUser_ ? currentUser_->GetID() : 0,
                         currentUser_ != nullptr);
  tasks_.reset();
  const QString lastSync = storeLastSync();
  if (view_) view_->SetTrayTip(VexlinkString(kStrLastVexlink) + lastSync);
}

QString CVexlinkEngine::storeLastSync() {
  // The month name and the day with a comma, directly followed by the time.
  const QDateTime now = QDateTime::currentDateTime();
  const QLocale locale;
  const QString text =
      locale.toString(now, QStringLiteral("MMMM dd,")) + locale.toString(now, QStringLiteral("h:mm AP"));
  // The time and the user's name in one write of the settings.
  const QString user = currentUser_ ? currentUser_->GetName() : QString();
  orvocmn::store().edit([&](platform::SettingsEditor& e) {
    e.writeString(orvocmn::sectionKey(QString::fromLatin1(kSection)), QStringLiteral("LastSync"), text);
    // Without a current user the name stored by an earlier operation stays.
    if (!user.isEmpty())
      e.writeString(orvocmn::sectionKey(QStringLiteral("Preferences")), QStringLiteral("LastUserName"), user);
  });
  return text;
}

}  // namespace vexlink

// The File Link command: the notifiers are asked and told as for an operation of every
// user, then the link store's wizard runs for the chosen user.
#include <QApplication>
#include <QDir>

#include "deskcore/usermgr.h"
#include "platform/library.h"
#include "platform/messagebox.h"
#include "platform/resources.h"
#include "scopes.h"
#include "settingsio.h"
#include "uistrings.h"
#include "vexlink/conduitdll.h"
#include "vexlink/engine.h"
#include "vexlink/strings.h"
#include "vexlink/ui/managerframe.h"

namespace vexlink::ui {

namespace {

extern "C" {
typedef int (*SubConfigOptionsFn)(const char* userName);
}

constexpr char kLinkStoreLibrary[] = "libfilelinker.so";
constexpr char kConfigExport[] = "SubConfigOptions";

// Every user of the list in turn.
template <typename Fn>
bool forEachUser(CUserMgr* users, Fn&& fn) {
  CUser* each = nullptr;
  for (UserError e = users ? users->FindFirst(each) : UserErrorEmpty; e == UserErrorNone && each;
       e = users->FindNext(each))
    if (!fn(each)) return false;
  return true;
}

}  // namespace

bool CManagerFrame::diskSpaceShort() const {
  const int64_t required = std::max(0, readManagerInt("RequiredDiskspace", 2097152));
  return freeSpaceOf(engine_->DataRoot()) <= required;
}

int CManagerFrame::runFileLinkWizard(const QString& userName) {
  const QString path = fileLinkLibrary_.isEmpty() ? QDir(programLibraryFolder()).filePath(kLinkStoreLibrary)
                                                  : fileLinkLibrary_;
  platform::Library library(path);
  const auto configure =
      library.isLoaded() ? library.function<SubConfigOptionsFn>(kConfigExport) : SubConfigOptionsFn(nullptr);
  if (!configure) {
    // The loader's message names the library, or the export it lacks.
    messageBox(platform::FormatString(UiString(kUiLibraryMissing),
                                      {QDir::toNativeSeparators(path), library.errorString()}),
               platform::MB_OK | platform::MB_ICONWARNING);
    return -1;
  }
  // The wizard loads its own texts; the manager's come back afterwards.
  platform::ResourceScope keep(platform::currentResources());
  const QByteArray name = userName.toUtf8();
  return configure(name.constData());
}

void CManagerFrame::onFileLink() {
  Counted modal(engine_->ModalCount());
  CommandRunning running(*engine_);
  QString message;
  {
    WaitCursor wait;
    CUser* user = chooseUser();
    if (!user) return;
    const QString userName = user->GetName();
    CUserMgr* users = engine_->Users();
    CNotifierList& notifiers = engine_->Notifiers();
    const bool verbose = engine_->Verbose();
    if (notifiers.NotifyMayStart(verbose) != 0) {
      // The same texts the handheld's log gets when an operation stops for these reasons.
      message = VexlinkString(kStrHandheldNotifierRefused);
    } else if (diskSpaceShort()) {
      message = VexlinkString(kStrHandheldDiskSpace);
    } else {
      const bool allStarted = forEachUser(users, [&](CUser* each) {
        engine_->SetCurrentUser(each);
        if (notifiers.NotifyStarted(each->GetID(), true, verbose) == 0) return true;
        notifiers.NotifyEnded(false, each->GetID(), true);
        return false;
      });
      if (!allStarted) {
        message = UiString(kUiFileLinkNotified);
      } else {
        const int result = runFileLinkWizard(userName);
        forEachUser(users, [&](CUser* each) {
          engine_->SetCurrentUser(each);
          notifiers.LoadAll();
          notifiers.NotifyEnded(result == 0, each->GetID(), true);
          return true;
        });
        if (result != 0) message = UiString(kUiFileLinkFailed);
      }
    }
  }
  if (!message.isEmpty()) messageBox(message, platform::MB_OK | platform::MB_ICONINFORMATION);
  engine_->SetCurrentUser(nullptr);
}

}  // namespace vexlink::ui

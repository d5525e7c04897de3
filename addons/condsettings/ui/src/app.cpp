/*
 * Runs the settings program from start to end: run makes sure it is the one instance, loads the
 * users, picks the help file, builds the conduit table and then shows the main window modally. If
 * the guard, the users or the table fails, a stop box is shown and run returns 1; a second start
 * asks the first window to restore itself and returns 0. The users and the table are members, and
 * the main dialog works through pointers to them.
 */
#include "condsettings/ui/app.h"

#include "condsettings/addonreg.h"
#include "condsettings/strings.h"
#include "condsettings/ui/actiondialogs.h"
#include "condsettings/ui/maindialog.h"
#include "conduitreg/conduitreg.h"
#include "deskcore/usermgr.h"
#include "logging.h"
#include "platform/ipc.h"
#include "platform/messagebox.h"
#include "platform/resources.h"
#include "platform/singleinstance.h"

namespace condsettings {
namespace {

constexpr char kInstanceName[] = "Brevant Conduit Manager";

void stop(uint32_t id, const QStringList& arguments = {}) {
  platform::MessageBox(nullptr, format(id, arguments), text(IDS_APP_CAPTION).trimmed(),
                       platform::MB_OK | platform::MB_ICONSTOP);
}

}  // namespace

CondSettingsApp::CondSettingsApp() = default;

CondSettingsApp::~CondSettingsApp() = default;

bool CondSettingsApp::loadUsers() {
  char root[260];
  uint32_t size = sizeof root;
  if (CondRegDesktopRoot(root, &size) < 0) {
    stop(IDS_NOT_INSTALLED);
    return false;
  }
  users_ = std::make_unique<CUserMgr>();
  users_->SetDirectory(QString::fromUtf8(root));
  // Without users.dat the list starts empty; one that cannot be read is never written
  // over: the program ends.
  if (users_->GetFileState() == CUserMgr::FileState::Damaged) {
    qCWarning(lcCondsettingsUi, "%s", qPrintable(users_->errorString()));
    stop(IDS_NO_USER_DATA);
    return false;
  }
  return true;
}

int CondSettingsApp::run() {
  const platform::ResourceScope scope(&resources());
  const QString title = text(IDS_APP_CAPTION);
  platform::SingleInstanceGuard guard(QString::fromLatin1(kInstanceName));
  switch (guard.tryAcquire()) {
    case platform::SingleInstanceGuard::Result::Acquired:
      break;
    case platform::SingleInstanceGuard::Result::HeldElsewhere:
      // The lookup uses the untrimmed caption, the same title that endpoint.listen gets below;
      // MainDialog::OnMessage answers the posted SC_RESTORE.
      if (const platform::RemoteWindow first = platform::FindWindow(QString(), title))
        platform::PostMessage(first, platform::WM_SYSCOMMAND, platform::SC_RESTORE, 0);
      return 0;
    case platform::SingleInstanceGuard::Result::Failed:
      stop(IDS_CANNOT_START, {guard.errorString()});
      return 1;
  }
  if (!loadUsers()) return 1;

  CAddonRegKey addon;
  QString folder;
  // The plain name stands when the add-on key or its Path value cannot be read.
  helpFile_ = QStringLiteral("Tidewell.hlp");
  if (addon.Open(IDS_ADDON_KEY) == kRegOk && addon.ReadString(QStringLiteral("Path"), &folder) == kRegOk)
    helpFile_ = folder + QStringLiteral("/Tidewell.hlp");
  addon.Close();
  // The program's help file while it runs; the one before comes back at its end.
  struct HelpFileScope {
    QString previous;
    // Runs on the return for an empty table as well as on the normal end.
    ~HelpFileScope() { setHelpFile(previous); }
  } helpScope{setHelpFile(helpFile_)};

  if (BuildConduitTable(&table_) <= 0) {
    stop(IDS_NO_CONDUITS);
    return 1;
  }

  MainDialog dialog(users_.get(), &table_);
  // Declared after dialog, so it is destroyed before the window it refers to.
  platform::WindowEndpoint endpoint(&dialog, {platform::WM_SYSCOMMAND});
  if (!endpoint.listen(QString(), title))
    qCWarning(lcCondsettingsUi, "A second start cannot reach this window: %s",
              qPrintable(endpoint.errorString()));
  dialog_ = &dialog;
  dialog.DoModal();
  // dialog is a local, so the member must not keep its address past this point.
  dialog_ = nullptr;
  return 0;
}

}  // namespace condsettings

/*
 * Entry point of a sync run: checks the request, loads the settings, picks the adapter for the
 * configured mail interface and runs it. The adapter lives just for the run and is destroyed
 * before the host gets its last callback. Its result is returned unchanged, and an interface that
 * matches no known word gives kConduitNotRun.
 */
#include "mailconduit/openconduit.h"

#include <cstring>
#include <memory>

#include "mailconduit/mailsettings.h"
#include "mailconduit/mailtexts.h"
#include "mailconduit/mapi16mailsync.h"
#include "mailconduit/mapimailsync.h"
#include "mailconduit/vimmailsync.h"
#include "synclog/synclog.h"

namespace mailconduit {

// Compares whole words without regard to case, against texts from the mail resources, so a changed
// resource text changes which stored settings are recognised.
MailSystem mailSystemFor(const QString& word) {
  const struct {
    uint32_t id;
    MailSystem system;
  } words[] = {{text::kInterfaceMapi, MailSystem::Mapi16},
               {text::kInterfaceMapi32, MailSystem::SimpleMapi},
               {text::kInterfaceVim32, MailSystem::Vim},
               {text::kInterfaceNotesVim32, MailSystem::NotesVim}};
  for (const auto& w : words)
    if (word.compare(mailText(w.id), Qt::CaseInsensitive) == 0) return w.system;
  return MailSystem::None;
}

int32_t openConduit(vexlink::ProgressCallback callback, vexlink::SyncProperties* properties,
                    bool versionAsked, CMailSettings& settings, void* module) {
  if (!callback || !properties || !versionAsked) return vexlink::kConduitNotRun;
  // Answered before the settings are loaded, so a run set to do nothing succeeds even when they
  // cannot be read.
  if (properties->syncType == int32_t(vexlink::SyncType::DoNothing)) {
    LogWriteEntry(mailText(text::kMail) + QStringLiteral(" - ") + mailText(text::kSyncConfiguredDoNothing),
                  synclog::kPlain, 0);
    return 0;
  }
  // The length is bounded by the array, so a folder name that fills it without an end zero is not
  // read past its end.
  const QString folder = QString::fromUtf8(
      properties->localFolder, qsizetype(strnlen(properties->localFolder, sizeof properties->localFolder)));
  const int loaded = settings.Load(folder);
  // Stops just when the store itself failed; with another nonzero result the run goes on with the
  // settings as they are.
  if (loaded != 0 && settings.storeFailed()) {
    LogSettingsFailure(settings);
    return loaded;
  }
  if (settings.System.isEmpty()) return 0;
  const MailSystem system = mailSystemFor(settings.Interface);
  std::unique_ptr<CMailSync> adapter;
  switch (system) {
    case MailSystem::Mapi16: {
      ThunkRegistration& thunk = ThunkRegistration::instance();
      // A registration that fails is taken as no thunk: the run then says so.
      if (!thunk.procedure() && !thunk.attempted()) thunk.setUp(module);
      adapter = std::make_unique<CMapi16MailSync>(callback, *properties, settings, thunk.procedure());
      break;
    }
    case MailSystem::SimpleMapi:
      adapter = std::make_unique<CSimpleMapiMailSync>(callback, *properties, settings);
      break;
    case MailSystem::Vim:
    case MailSystem::NotesVim:
      adapter = std::make_unique<CVimMailSync>(callback, *properties, settings);
      break;
    case MailSystem::None:
      break;
  }
  int32_t result = vexlink::kConduitNotRun;
  if (adapter) {
    result = adapter->RunSync();
    adapter.reset();
  }
  // Sent for this system whatever the run returned, and after the adapter is gone.
  if (system == MailSystem::Mapi16) callback("NoUnload");
  return result;
}

}  // namespace mailconduit

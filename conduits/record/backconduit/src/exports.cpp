// The backup conduit's entry points (libbackconduit.so). Its language library is loaded
// when the library is and let go with it; each entry runs with the library's texts
// current.
#include "backupmonitor.h"
#include "backupstrings.h"
#include "conduitui/entrypoints.h"
#include "conduitui/language.h"
#include "platform/resources.h"

// C linkage keeps the names unmangled so they can be looked up by plain name, and default
// visibility exports them even if the library is built with hidden symbols.
#define CONDUIT_EXPORT extern "C" __attribute__((visibility("default")))

namespace {

// Evaluating the argument builds the module before this object is complete, so at unload the
// module is destroyed after it.
const conduitui::LanguageLibrary g_language(backconduit::kLanguageLibrary, backconduit::backupResources());

// Needs the string table only, no monitor, so the name can be asked for outside a sync.
QString displayName() { return backconduit::backupResources().loadString(conduitmonitor::text::kSystem); }

}  // namespace

// The scope object lasts until the return expression is done, so the whole run is covered.
CONDUIT_EXPORT int32_t OpenConduit(vexlink::ProgressCallback callback, vexlink::SyncProperties* properties) {
  platform::ResourceScope scope(&backconduit::backupResources());
  return conduitmonitor::runConduit<backconduit::BackupMonitor>(callback, properties,
                                                                &backconduit::backupResources());
}

CONDUIT_EXPORT int32_t GetConduitName(char* buffer, int32_t size) {
  platform::ResourceScope scope(&backconduit::backupResources());
  return conduitui::copyConduitName(displayName(), buffer, size);
}

CONDUIT_EXPORT uint32_t GetConduitVersion() { return vexlink::kConduitVersion; }

CONDUIT_EXPORT uint32_t GetMFCVersion() { return vexlink::kLibraryVersionCurrent; }

// Passes displayName as a function, not its result, leaving the lookup to conduitInfo.
CONDUIT_EXPORT int32_t GetConduitInfo(int32_t infoType, void* in, void* out, int32_t* size) {
  platform::ResourceScope scope(&backconduit::backupResources());
  return conduitui::conduitInfo(infoType, in, out, size, displayName, int32_t(vexlink::SyncType::Backup));
}

// Here the name is looked up at once, inside the scope.
CONDUIT_EXPORT int32_t ConfigureConduit(vexlink::SyncPreferenceRecord* record) {
  platform::ResourceScope scope(&backconduit::backupResources());
  return conduitui::configureConduit(conduitui::ActionDialog::Backup, record, displayName());
}

CONDUIT_EXPORT int32_t CfgConduit(int32_t request, vexlink::ConduitConfigRecord* record, int32_t* size) {
  platform::ResourceScope scope(&backconduit::backupResources());
  return conduitui::cfgConduit(conduitui::ActionDialog::Backup, request, record, size, {});
}

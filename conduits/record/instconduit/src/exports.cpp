// The install conduit's entry points (libinstconduit.so). Its language library is loaded
// when the library is and let go with it; each entry runs with the library's texts
// current.
#include "conduitui/entrypoints.h"
#include "conduitui/language.h"
#include "installmonitor.h"
#include "installstrings.h"
#include "platform/resources.h"

// C linkage keeps the names unmangled, so that a host can look them up by name, and default
// visibility exports them even if the library is built with hidden symbols.
#define CONDUIT_EXPORT extern "C" __attribute__((visibility("default")))

namespace {

// Being a static object, it is constructed while the library loads, before an entry point can be
// called.
const conduitui::LanguageLibrary g_language(instconduit::kLanguageLibrary, instconduit::installResources());

// Looks the name up at each call.
QString displayName() { return instconduit::installResources().loadString(conduitmonitor::text::kInstall); }

}  // namespace

CONDUIT_EXPORT int32_t OpenConduit(vexlink::ProgressCallback callback, vexlink::SyncProperties* properties) {
  // Must stay alive until the work is done: the scope ends only after the return value has been
  // computed.
  platform::ResourceScope scope(&instconduit::installResources());
  return conduitmonitor::runConduit<instconduit::InstallMonitor>(callback, properties,
                                                                 &instconduit::installResources());
}

CONDUIT_EXPORT int32_t GetConduitName(char* buffer, int32_t size) {
  platform::ResourceScope scope(&instconduit::installResources());
  return conduitui::copyConduitName(displayName(), buffer, size);
}

CONDUIT_EXPORT uint32_t GetConduitVersion() { return vexlink::kConduitVersion; }

CONDUIT_EXPORT uint32_t GetMFCVersion() { return vexlink::kLibraryVersionCurrent; }

CONDUIT_EXPORT int32_t GetConduitInfo(int32_t infoType, void* in, void* out, int32_t* size) {
  platform::ResourceScope scope(&instconduit::installResources());
  // The name is passed as a function and not as a text, so it is loaded only if conduitInfo calls
  // it, still within the scope above.
  return conduitui::conduitInfo(infoType, in, out, size, displayName,
                                int32_t(vexlink::SyncType::InstallRestore));
}

CONDUIT_EXPORT int32_t ConfigureConduit(vexlink::SyncPreferenceRecord* record) {
  platform::ResourceScope scope(&instconduit::installResources());
  // Here the name is loaded at once and passed as a text.
  return conduitui::configureConduit(conduitui::ActionDialog::Install, record, displayName());
}

CONDUIT_EXPORT int32_t CfgConduit(int32_t request, vexlink::ConduitConfigRecord* record, int32_t* size) {
  platform::ResourceScope scope(&instconduit::installResources());
  // The last argument is left empty.
  return conduitui::cfgConduit(conduitui::ActionDialog::Install, request, record, size, {});
}

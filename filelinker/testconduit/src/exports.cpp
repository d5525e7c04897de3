// The test link conduit's entry points: a record conduit for the Vexlink operation and
// the application conduit side of file links for the wizard.
#include <cstring>

#include "conduitapi/conduit_api.h"
#include "linkmonitor.h"
#include "subscription.h"

// Gives the conduit its C entry points, exported under unmangled names so that a host can look
// them up in the library. OpenConduit runs a whole operation, while the file link calls check
// their pointers, answer 1 for a null and pass the work on.
#define CONDUIT_EXPORT extern "C" __attribute__((visibility("default")))

CONDUIT_EXPORT int32_t OpenConduit(vexlink::ProgressCallback callback, vexlink::SyncProperties* properties) {
  if (!callback || !properties) return vexlink::kConduitNotRun;
  linkconduit::LinkMonitor monitor(callback, *properties);
  const int32_t result = monitor.RunSync();
  // Has to follow RunSync on the same monitor, which gathers the new record ids while the run
  // writes them.
  if (result == 0) monitor.FinishLinks();
  return result;
}

CONDUIT_EXPORT uint32_t GetConduitVersion() { return vexlink::kConduitVersion; }

CONDUIT_EXPORT int32_t GetConduitName(char* buffer, int32_t size) {
  static const char kName[] = "Memo";
  // The size includes the terminator: "Memo" needs at least 5, and 4 gives -1 with the buffer
  // untouched.
  if (!buffer || size < static_cast<int32_t>(sizeof kName)) return -1;
  std::memcpy(buffer, kName, sizeof kName);
  return 0;
}

CONDUIT_EXPORT int32_t SubscriptionSupported() { return 0; }

CONDUIT_EXPORT int32_t ConfigureSubscription(char** buffer) {
  return buffer && *buffer ? linkconduit::configureSubscription(*buffer) : 1;
}

CONDUIT_EXPORT int32_t UpdateTables(char* buffer) { return buffer ? linkconduit::updateTables(buffer) : 1; }

CONDUIT_EXPORT int32_t ImportData(CSubInfo** link) { return link ? linkconduit::importData(*link) : 1; }

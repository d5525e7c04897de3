// The older-interface adapter: each export loads the conduit library named in its last
// argument, calls the conduit's own entry point with the same record and frees the
// library again. A missing library or entry point answers -1, as the manager counts a
// missing adapter.
#include "conduitapi/conduit_api.h"
#include "platform/library.h"

#define ORVO41_EXPORT extern "C" __attribute__((visibility("default")))

namespace {

template <typename Fn, typename... Args>
int32_t callConduit(const char* conduitLibrary, const char* exportName, Args... args) {
  if (!conduitLibrary || !*conduitLibrary) return vexlink::kConduitNotRun;
  platform::Library library(QString::fromUtf8(conduitLibrary));
  if (!library.isLoaded()) return vexlink::kConduitNotRun;
  const auto fn = library.function<Fn>(exportName);
  if (!fn) return vexlink::kConduitNotRun;
  return fn(args...);
}

}  // namespace

ORVO41_EXPORT int32_t Synchronize41Conduit(vexlink::ProgressCallback callback,
                                           vexlink::SyncProperties* properties, const char* conduitLibrary) {
  return callConduit<vexlink::OpenConduitFn>(conduitLibrary, vexlink::kOpenConduitExport, callback,
                                             properties);
}

ORVO41_EXPORT int32_t Configure41Conduit(vexlink::SyncPreferenceRecord* record, const char* conduitLibrary) {
  return callConduit<vexlink::ConfigureConduitFn>(conduitLibrary, vexlink::kConfigureConduitExport, record);
}

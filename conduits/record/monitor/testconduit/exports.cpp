// The test memo conduit's entry points.
#include <cstring>

#include "memomonitor.h"

#define CONDUIT_EXPORT extern "C" __attribute__((visibility("default")))

CONDUIT_EXPORT int32_t OpenConduit(vexlink::ProgressCallback callback, vexlink::SyncProperties* properties) {
  return conduitmonitor::runConduit<testconduit::MemoMonitor>(callback, properties,
                                                              &testconduit::memoResources());
}

CONDUIT_EXPORT uint32_t GetConduitVersion() { return vexlink::kConduitVersion; }

CONDUIT_EXPORT int32_t GetConduitName(char* buffer, int32_t size) {
  static const char kName[] = "Memo";
  // The size must cover all 5 bytes of the name, its terminator included: 4 is refused with -1 and
  // the buffer stays untouched. The signed cast makes a negative size fail here too.
  if (!buffer || size < static_cast<int32_t>(sizeof kName)) return -1;
  std::memcpy(buffer, kName, sizeof kName);
  return 0;
}

// A test conduit that can be configured: ConfigureConduit appends the record it receives
// to the file named by VXTEST_CONFIGURE_LOG and answers with the sync type, scope and
// result of VXTEST_CONFIGURE_TYPE, _SCOPE and _RESULT (3, 1 and 0 when unset). Its
// display name is CONDUIT_DISPLAY_NAME.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "conduitapi/conduit_api.h"

#define EXPORT extern "C" __attribute__((visibility("default")))

using namespace vexlink;

namespace {

int envInt(const char* name, int fallback) {
  const char* value = std::getenv(name);
  return value && *value ? std::atoi(value) : fallback;
}

std::string field(const char* text, size_t width) { return std::string(text, strnlen(text, width)); }

}  // namespace

EXPORT int32_t OpenConduit(ProgressCallback, SyncProperties*) { return kConduitOk; }

EXPORT uint32_t GetConduitVersion() { return kConduitVersion; }

EXPORT int32_t GetConduitInfo(int32_t type, void* in, void* out, int32_t* size) {
  if (!size) return kInfoNoSizePointer;
  if (!out) return kInfoNoOutBuffer;
  if (type == kInfoDisplayName) {
    if (!in) return kInfoNoRecord;
    const char name[] = CONDUIT_DISPLAY_NAME;
    if (*size < int32_t(sizeof name)) return kInfoNoName;
    std::memcpy(out, name, sizeof name);
    return 0;
  }
  if (*size != 4) return kInfoSizeNot4;
  if (type == kInfoLibraryVersion) {
    *static_cast<uint32_t*>(out) = kLibraryVersionCurrent;
    return 0;
  }
  return kInfoTypeNotHandled;
}

EXPORT int32_t ConfigureConduit(SyncPreferenceRecord* record) {
  if (const char* path = std::getenv("VXTEST_CONFIGURE_LOG")) {
    if (FILE* f = std::fopen(path, "a")) {
      std::fprintf(f, "scope=%d type=%d root=%x key=%s folder=%s\n", record->scope, record->syncType,
                   record->registryRoot, field(record->registryKey, sizeof record->registryKey).c_str(),
                   field(record->folder, sizeof record->folder).c_str());
      std::fclose(f);
    }
  }
  const int result = envInt("VXTEST_CONFIGURE_RESULT", 0);
  if (result == 0) {
    record->syncType = envInt("VXTEST_CONFIGURE_TYPE", 3);
    record->scope = envInt("VXTEST_CONFIGURE_SCOPE", 1);
  }
  return result;
}

// The test conduits: one source, built into several libraries that differ by compile
// definitions (version, exports present, names, result, behaviour). Each run appends
// what it was given to "calls.txt" in its folder; WRITES_RECORDS also copies the
// records of its first database into "records.txt"; CRASHES ends the process.
#include <csignal>
#include <cstdio>
#include <cstring>
#include <string>

#include "conduitapi/conduit_api.h"
#include "syncapi/syncapi.h"

// Each export answers the engine from compile definitions alone and keeps no state between calls.
// A run goes through OpenConduit, which logs its properties first and only then crashes, copies
// records or returns a fixed result, so the log line exists whichever ending was built in. Leaving
// out an export or a definition lets a test see how the engine copes without that answer.
#define EXPORT extern "C" __attribute__((visibility("default")))

using namespace vexlink;

namespace {

void appendFile(const std::string& path, const std::string& text) {
  if (FILE* f = std::fopen(path.c_str(), "ab")) {
    std::fwrite(text.data(), 1, text.size(), f);
    std::fclose(f);
  }
}

// The width bounds the scan, so a fixed array filled to its last byte without a terminator is
// still read correctly.
std::string field(const char* text, size_t width) { return std::string(text, strnlen(text, width)); }

#ifdef WRITES_RECORDS
// Copies the records (all for a slow sync, the changed ones for a fast one) into
// records.txt, one per line, written whole at the end.
int32_t copyRecords(const SyncProperties& p, const std::string& folder) {
  const char* name = RemoteNameAt(&p, 0);
  if (!name) return 0x1004;
  uint32_t session = 0;
  if (SyncConduitBegin(&session) != 0) return 0x10006410;
  uint8_t handle = 0;
  int32_t r = SyncOpenRemoteDb(name, 0, &handle, kSyncModeRead | kSyncModeWrite);
  if (r != 0) return r;
  std::string out;
  uint8_t buffer[4096];
  for (uint16_t i = 0;; ++i) {
    SyncRecordBlock b{};
    b.handle = handle;
    b.index = i;
    b.buffer = buffer;
    b.bufferSize = sizeof buffer;
    r = p.syncType == 1 ? SyncReadRecordAt(&b) : SyncReadNextChanged(&b);
    if (r != 0) break;
    out.append(reinterpret_cast<const char*>(buffer),
               strnlen(reinterpret_cast<const char*>(buffer), b.dataSize));
    out += '\n';
  }
  // Not found is the normal end of the loop. On any other error the change flags stay set and
  // records.txt keeps its earlier content.
  if (r != kSyncErrNotFound) {
    SyncCloseRemoteDb(handle);
    return r;
  }
  SyncClearSyncFlags(handle);
  SyncCloseRemoteDb(handle);
  SyncConduitEnd(session);
  const std::string path = folder + "records.txt";
  // Written under another name and then renamed, so a reader of records.txt never meets a
  // half-written file.
  const std::string temp = path + ".new";
  if (FILE* f = std::fopen(temp.c_str(), "wb")) {
    std::fwrite(out.data(), 1, out.size(), f);
    std::fclose(f);
    std::rename(temp.c_str(), path.c_str());
  }
  return 0;
}
#endif

}  // namespace

EXPORT int32_t OpenConduit(ProgressCallback callback, SyncProperties* p) {
  if (!callback || !p) return kConduitNotRun;
  // File names are appended directly, so localFolder must end with its separator.
  const std::string folder = field(p->localFolder, sizeof p->localFolder);
  std::string line =
      "type=" + std::to_string(p->syncType) + " user=" + field(p->userName, sizeof p->userName) +
      " file=" + field(p->localFile, sizeof p->localFile) + " count=" + std::to_string(p->remoteCount) +
      " first=" + std::to_string(p->firstOperation) + " connection=" + std::to_string(p->connection) +
      " key=" + field(p->registryKey, sizeof p->registryKey) + " root=" + std::to_string(p->registryRoot) +
      " names=";
  for (int i = 0; i < p->remoteCount; ++i) {
    const char* name = RemoteNameAt(p, i);
    line += (i ? "," : "") + std::string(name ? name : "(null)");
  }
  // Counts the filled entries of the whole array, whatever remoteCount says: a count of 2 with
  // three filled entries logs two names and slots=3.
  int slots = 0;
  for (const char* slot : p->remoteNames) slots += slot ? 1 : 0;
  line += " slots=" + std::to_string(slots) + "\n";
  appendFile(folder + "calls.txt", line);
#ifdef CRASHES
  std::raise(SIGSEGV);
#endif
#ifdef WRITES_RECORDS
  // WRITES_RECORDS wins over RESULT when both are defined.
  return copyRecords(*p, folder);
#elif defined(RESULT)
  return RESULT;
#else
  return kConduitOk;
#endif
}

#ifndef NO_VERSION
EXPORT uint32_t GetConduitVersion() {
#ifdef CONDUIT_VERSION
  return CONDUIT_VERSION;
#else
  return kConduitVersion;
#endif
}
#endif

#ifndef NO_INFO
EXPORT int32_t GetConduitInfo(int32_t type, void* in, void* out, int32_t* size) {
  if (!size) return kInfoNoSizePointer;
  if (!out) return kInfoNoOutBuffer;
  // Handled before the size-of-4 check because here the size is the capacity of the name buffer.
  if (type == kInfoDisplayName) {
#ifdef INFO_NAME
    if (!in) return kInfoNoRecord;
    const char name[] = INFO_NAME;
    // The terminator counts: a name of 4 letters needs a size of 5, and with 4 nothing is copied.
    if (*size < int32_t(sizeof name)) return kInfoNoName;
    std::memcpy(out, name, sizeof name);
    return 0;
#else
    (void)in;
    return kInfoTypeNotHandled;
#endif
  }
  // Checked before the type, so an unknown type with a size of 8 gets kInfoSizeNot4, not
  // kInfoTypeNotHandled.
  if (*size != 4) return kInfoSizeNot4;
  if (type == kInfoLibraryVersion) {
    *static_cast<uint32_t*>(out) = kLibraryVersionCurrent;
    return 0;
  }
#ifdef DEFAULT_TYPE
  if (type == kInfoDefaultSyncType) {
    *static_cast<int32_t*>(out) = DEFAULT_TYPE;
    return 0;
  }
#endif
  return kInfoTypeNotHandled;
}
#endif

#ifdef CONDUIT_NAME
EXPORT int32_t GetConduitName(char* buffer, int32_t size) {
  const char name[] = CONDUIT_NAME;
  // The cast keeps the comparison signed; otherwise a negative size would turn into a huge
  // unsigned one and pass.
  if (!buffer || size < int32_t(sizeof name)) return -1;
  std::memcpy(buffer, name, sizeof name);
  return 0;
}
#endif

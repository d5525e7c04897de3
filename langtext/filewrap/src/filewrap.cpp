// filewrap over stdio. Handles are slot numbers + 1 in a process-wide table, so that a
// stale or made-up handle is refused instead of reaching the C library.
#include "filewrap/filewrap.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <mutex>
#include <vector>

namespace {

// The table and its lock are built on first use, so a call made while other static objects are
// still being set up finds them ready.
std::mutex& tableMutex() {
  static std::mutex m;
  return m;
}

std::vector<FILE*>& table() {
  static std::vector<FILE*> files;
  return files;
}

// Null for handle 0, a number past the table or a slot already closed. The lock is held for the
// lookup alone and not for the reading or seeking that follows, so slow I/O on one file does not
// hold up the others.
FILE* lookup(FWHANDLE handle) {
  std::lock_guard<std::mutex> lock(tableMutex());
  auto& files = table();
  if (handle == 0 || handle > files.size()) return nullptr;
  return files[handle - 1];
}

uint32_t openError(int err) {
  switch (err) {
    case ENOENT:
    case ENOTDIR:
      return FW_ERR_NOT_FOUND;
    case EACCES:
    case EPERM:
    case EISDIR:
    case EROFS:
      return FW_ERR_ACCESS;
    default:
      return FW_ERR_OPEN;
  }
}

// A file written to is made private (0600) when new, and a link in its place is not
// followed.
FILE* openForAppend(const char* path, const char* how) {
  // The character after the "a" tells the two modes apart: "a+b" reads and writes, "ab" only
  // writes. O_APPEND makes each write land at the end of the file, wherever a seek has left the
  // position.
  const int flags = (how[1] == '+' ? O_RDWR : O_WRONLY) | O_APPEND | O_CREAT | O_NOFOLLOW | O_CLOEXEC;
  const int fd = ::open(path, flags, 0600);
  if (fd < 0) return nullptr;
  FILE* f = ::fdopen(fd, how);
  // Until fdopen succeeds the descriptor is still ours to close; afterwards fclose on the stream
  // closes it.
  if (!f) ::close(fd);
  return f;
}

}  // namespace

extern "C" uint32_t cFileOpen(const char* path, uint32_t mode, FWHANDLE* handle) {
  if (!path || !handle) return FW_ERR_ARGUMENT;
  const uint32_t access = mode & (FW_MODE_READ | FW_MODE_WRITE);
  // FW_MODE_SHARED alone (0x40) leaves access at 0 and is refused, while 0x41 opens for reading
  // just as 0x01 does.
  if (access == 0 || (mode & ~uint32_t(FW_MODE_READ | FW_MODE_WRITE | FW_MODE_SHARED)) != 0) {
    return FW_ERR_ARGUMENT;
  }
  const char* how = "rb";
  if (access == FW_MODE_WRITE) how = "ab";
  if (access == (FW_MODE_READ | FW_MODE_WRITE)) how = "a+b";
  // Cleared first, so that a failure that sets no errno ends as FW_ERR_OPEN and not as the result
  // of some earlier call.
  errno = 0;
  FILE* f = access == FW_MODE_READ ? std::fopen(path, how) : openForAppend(path, how);
  if (!f) return openError(errno);
  std::lock_guard<std::mutex> lock(tableMutex());
  auto& files = table();
  // The lowest free slot is used again before the table grows: with 1, 2 and 3 open, closing 2
  // makes the next open return 2.
  for (size_t i = 0; i < files.size(); ++i) {
    if (!files[i]) {
      files[i] = f;
      *handle = FWHANDLE(i + 1);
      return FW_OK;
    }
  }
  files.push_back(f);
  *handle = FWHANDLE(files.size());
  return FW_OK;
}

extern "C" uint32_t cFileRead(FWHANDLE handle, void* buffer, uint32_t length, uint32_t* countRead) {
  // Zeroed before the checks, so the count is also valid after a refused call.
  if (countRead) *countRead = 0;
  FILE* f = lookup(handle);
  if (!f) return FW_ERR_BAD_HANDLE;
  if (!buffer && length > 0) return FW_ERR_ARGUMENT;
  // A length of 0 succeeds without touching the stream and may come with a null buffer.
  const size_t got = length ? std::fread(buffer, 1, length, f) : 0;
  if (countRead) *countRead = uint32_t(got);
  if (got == length) return FW_OK;
  return std::ferror(f) ? FW_ERR_READ : FW_ERR_END_OF_FILE;
}

extern "C" uint32_t cFileSeek(FWHANDLE handle, int64_t offset, uint32_t origin, uint32_t* newPosition) {
  FILE* f = lookup(handle);
  if (!f) return FW_ERR_BAD_HANDLE;
  int whence = SEEK_SET;
  switch (origin) {
    case FW_SEEK_SET:
      whence = SEEK_SET;
      break;
    case FW_SEEK_CUR:
      whence = SEEK_CUR;
      break;
    case FW_SEEK_END:
      whence = SEEK_END;
      break;
    default:
      return FW_ERR_ARGUMENT;
  }
  if (fseeko(f, off_t(offset), whence) != 0) return FW_ERR_SEEK;
  // Asked from the stream rather than computed, so every origin reports a position counted from
  // the start of the file.
  const off_t at = ftello(f);
  // Positions are 32-bit in this interface: files of 4 GiB and more are not ours.
  if (at < 0 || at > off_t(UINT32_MAX)) return FW_ERR_SEEK;
  if (newPosition) *newPosition = uint32_t(at);
  return FW_OK;
}

extern "C" uint32_t cFileClose(FWHANDLE handle) {
  FILE* f = nullptr;
  {
    // Checking and emptying the slot under one lock means that only one of two closes of the same
    // handle gets the stream; the other gets FW_ERR_BAD_HANDLE.
    std::lock_guard<std::mutex> lock(tableMutex());
    auto& files = table();
    if (handle == 0 || handle > files.size() || !files[handle - 1]) return FW_ERR_BAD_HANDLE;
    f = files[handle - 1];
    files[handle - 1] = nullptr;
  }
  // fclose writes out what is still buffered, so a full disk may show only here. The handle is
  // gone even then.
  return std::fclose(f) == 0 ? FW_OK : FW_ERR_WRITE;
}

extern "C" uint32_t cFileBuildNftBuffer(uint32_t kind, const char* message, const char* tag, char* buffer) {
  if (!buffer) return FW_ERR_ARGUMENT;
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  char stamp[32];
  std::strftime(stamp, sizeof stamp, "%Y-%m-%d %H:%M:%S", &local);
  std::snprintf(buffer, FW_NFT_BUFFER_SIZE, "%s %s %u %s\n", stamp, tag ? tag : "-", unsigned(kind),
                message ? message : "");
  // A cut line still ends with its line break.
  const size_t len = std::strlen(buffer);
  // A length of 199 is either a cut line or one that fits exactly; the latter already ends in a
  // line break and is left alone.
  if (len == FW_NFT_BUFFER_SIZE - 1 && buffer[len - 1] != '\n') buffer[len - 1] = '\n';
  return FW_OK;
}

extern "C" uint32_t cFileWriteToFile(const char* path, const char* buffer) {
  if (!path || !buffer) return FW_ERR_ARGUMENT;
  errno = 0;
  FILE* f = openForAppend(path, "ab");
  if (!f) return openError(errno);
  const size_t len = strnlen(buffer, FW_NFT_BUFFER_SIZE);
  const bool ok = std::fwrite(buffer, 1, len, f) == len;
  // fclose comes first in the condition so that the stream is closed even after a short write.
  return (std::fclose(f) == 0 && ok) ? FW_OK : FW_ERR_WRITE;
}

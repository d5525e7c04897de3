// Test-only, loaded into a program with LD_PRELOAD: counts the program's fsync and
// fdatasync calls on files whose path holds ORVO_FSYNC_MATCH, writes each one's path as a
// line to ORVO_FSYNC_LOG, and at the call numbered ORVO_KILL_AT_FSYNC (from 1; 0 or unset:
// never) kills the program with SIGKILL before the call reaches the disk: the state a
// power cut or a kill leaves at that moment.
#include <dlfcn.h>
#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

std::atomic<long> gCalls{0};

bool matches(int fd, char* path, size_t size) {
  const char* match = std::getenv("ORVO_FSYNC_MATCH");
  char link[64];
  std::snprintf(link, sizeof link, "/proc/self/fd/%d", fd);
  const ssize_t n = ::readlink(link, path, size - 1);
  if (n <= 0) return false;
  path[n] = '\0';
  return match && *match && std::strstr(path, match);
}

void count(int fd) {
  char path[4096];
  if (!matches(fd, path, sizeof path)) return;
  const long call = ++gCalls;
  if (const char* log = std::getenv("ORVO_FSYNC_LOG")) {
    const int out = ::open(log, O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0600);
    if (out >= 0) {
      const size_t length = std::strlen(path);
      path[length] = '\n';
      if (::write(out, path, length + 1) < 0) {
      }
      ::close(out);
    }
  }
  const char* killAt = std::getenv("ORVO_KILL_AT_FSYNC");
  if (killAt && call == std::atol(killAt)) ::kill(::getpid(), SIGKILL);
}

template <typename F>
F next(const char* name) {
  return reinterpret_cast<F>(::dlsym(RTLD_NEXT, name));
}

}  // namespace

extern "C" __attribute__((visibility("default"))) int fsync(int fd) {
  count(fd);
  static const auto real = next<int (*)(int)>("fsync");
  return real(fd);
}

extern "C" __attribute__((visibility("default"))) int fdatasync(int fd) {
  count(fd);
  static const auto real = next<int (*)(int)>("fdatasync");
  return real(fd);
}

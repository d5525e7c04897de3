/*
 * Turns clock readings and repeated sync calls into benchmark figures, and joins two channels over
 * loopback inside one process, so that processor time taken process-wide covers both ends of the
 * link.
 */
#include "testkit/benchsupport.h"

#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <time.h>
#include <unistd.h>

#include "loopback.h"
#include "syncapi/syncapi.h"
#include "wire/channel.h"

namespace simtest {

namespace {

double seconds(clockid_t clock) {
  // Zeroed first, so a clock that cannot be read gives 0 rather than garbage; 2 s and 500,000,000
  // ns give 2.5.
  timespec ts{};
  clock_gettime(clock, &ts);
  return double(ts.tv_sec) + double(ts.tv_nsec) / 1e9;
}

}  // namespace

double processCpuSeconds() { return seconds(CLOCK_PROCESS_CPUTIME_ID); }
double threadCpuSeconds() { return seconds(CLOCK_THREAD_CPUTIME_ID); }

PassTimer::PassTimer() : cpuStart_(processCpuSeconds()) { wall_.start(); }

PassTime PassTimer::done() const {
  // Elapsed since construction; nothing stops, so a later call gives a longer time.
  return {double(wall_.nsecsElapsed()) / 1e9, processCpuSeconds() - cpuStart_};
}

// Starts wherever the database's iteration stands, so a repeated pass needs SyncResetRecordIndex
// first.
ChangedReads readChangedRecords(uint8_t handle, uint32_t expectedSize) {
  ChangedReads reads;
  uint8_t buffer[4096];
  for (;;) {
    SyncRecordBlock b{};
    b.handle = handle;
    b.buffer = buffer;
    b.bufferSize = sizeof buffer;
    reads.end = SyncReadNextChanged(&b);
    if (reads.end != 0) break;
    if (expectedSize != 0 && b.dataSize != expectedSize) {
      // The odd record is not counted: sizes 100, 100, 90 against 100 end with records 2.
      reads.end = -1;
      break;
    }
    ++reads.records;
  }
  return reads;
}

std::pair<std::unique_ptr<wire::Channel>, std::unique_ptr<wire::Channel>> tcpLoopbackPair() {
  quint16 port = 0;
  const int listener = listenOnLoopback(&port);
  const int desktop = listener >= 0 ? connectToLoopback(port) : -1;
  // One thread can connect before accepting, because the kernel completes the connection in the
  // listener's queue.
  const int handheldSide = desktop >= 0 ? ::accept4(listener, nullptr, nullptr, SOCK_CLOEXEC) : -1;
  if (listener >= 0) ::close(listener);
  const int on = 1;
  for (int fd : {desktop, handheldSide})
    if (fd >= 0) ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
  return {std::make_unique<wire::FdChannel>(desktop, true, true),
          std::make_unique<wire::FdChannel>(handheldSide, true, true)};
}

}  // namespace simtest

#pragma once
// What the link benchmarks share (the link's own, the conduit monitor's and the manager's):
// processor time, the time of one pass, "next changed" reads as a fast sync makes them,
// and a TCP connection on loopback for a session inside the benchmark's process.
#include <QElapsedTimer>
#include <cstdint>
#include <memory>
#include <utility>

namespace wire {
class Channel;
}

namespace simtest {

// Processor seconds of the whole process (both ends of a link inside it), or of the
// calling thread alone.
double processCpuSeconds();
double threadCpuSeconds();

// The time of one pass: wall clock and the process's processor time, which the load of
// other programs does not stretch. Negative when the pass failed.
struct PassTime {
  double wall = -1;
  double cpu = -1;
};

class PassTimer {
 public:
  PassTimer();
  PassTime done() const;

 private:
  QElapsedTimer wall_;
  double cpuStart_;
};

// The "next changed" reads of an open database until they end, as a fast sync reads the
// handheld's changes.
struct ChangedReads {
  int records = 0;  // read before the reads ended
  int32_t end = 0;  // the result that ended them: kSyncErrNotFound past the last record
};
// `expectedSize` (when not 0) ends the reads, with -1, at a record of another size.
ChangedReads readChangedRecords(uint8_t handle, uint32_t expectedSize = 0);

// The two ends of a TCP connection on loopback, desktop's first, without delayed sends.
std::pair<std::unique_ptr<wire::Channel>, std::unique_ptr<wire::Channel>> tcpLoopbackPair();

}  // namespace simtest

#include "testsupport/filesizelimit.h"

#include <sys/resource.h>
#include <csignal>

namespace testsupport {

FileSizeLimit::FileSizeLimit(uint64_t bytes) {
  struct rlimit limit {};
  if (getrlimit(RLIMIT_FSIZE, &limit) != 0) return;
  savedCurrent_ = limit.rlim_cur;
  // A write past the limit then fails with an error instead of killing the process.
  savedHandler_ = signal(SIGXFSZ, SIG_IGN);
  limit.rlim_cur = static_cast<rlim_t>(bytes);
  active_ = setrlimit(RLIMIT_FSIZE, &limit) == 0;
  if (!active_) signal(SIGXFSZ, savedHandler_);
}

FileSizeLimit::~FileSizeLimit() {
  if (!active_) return;
  struct rlimit limit {};
  getrlimit(RLIMIT_FSIZE, &limit);
  limit.rlim_cur = static_cast<rlim_t>(savedCurrent_);
  setrlimit(RLIMIT_FSIZE, &limit);
  signal(SIGXFSZ, savedHandler_);
}

}  // namespace testsupport

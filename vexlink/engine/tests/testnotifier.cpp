// A test notifier library: answers every notice with NOTIFY_ANSWER and appends
// "code argument" lines to the file named by VXTEST_NOTIFIER_LOG.
#include <cstdio>
#include <cstdlib>

extern "C" __attribute__((visibility("default"))) int VX_Notify(int code, int argument) {
  if (const char* path = std::getenv("VXTEST_NOTIFIER_LOG")) {
    if (FILE* f = std::fopen(path, "a")) {
      std::fprintf(f, "%d %d\n", code, argument);
      std::fclose(f);
    }
  }
  return NOTIFY_ANSWER;
}

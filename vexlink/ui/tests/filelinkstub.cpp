// A stand-in for the link store's wizard export: SubConfigOptions appends the user name
// to the file named by VXTEST_FILELINK_LOG and answers VXTEST_FILELINK_RESULT (0 when
// unset).
#include <cstdio>
#include <cstdlib>

extern "C" __attribute__((visibility("default"))) int SubConfigOptions(const char* userName) {
  if (const char* path = std::getenv("VXTEST_FILELINK_LOG")) {
    if (FILE* f = std::fopen(path, "a")) {
      std::fprintf(f, "%s\n", userName ? userName : "(null)");
      std::fclose(f);
    }
  }
  const char* result = std::getenv("VXTEST_FILELINK_RESULT");
  return result && *result ? std::atoi(result) : 0;
}

// Feeds arbitrary bytes to the library as LXINTL.TB and runs every export that reads
// tables over them: a damaged file must give result codes, never a crash or overread.
#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "langtext/lxintl.h"

namespace {

const std::string& folder() {
  // Never destroyed: the clean-up at exit still needs it.
  static const std::string* dir = [] {
    // In memory where the system has it: every run writes the file anew.
    char shm[] = "/dev/shm/lxintl-fuzz-XXXXXX";
    char tmp[] = "/tmp/lxintl-fuzz-XXXXXX";
    const char* made = mkdtemp(shm);
    if (!made) made = mkdtemp(tmp);
    if (!made) std::abort();
    const std::string d(made);
    // A folder in the log's place: logging fails quietly (as it may) instead of growing
    // a file over millions of runs.
    mkdir((d + "/LXNFT.LG").c_str(), 0700);
    std::atexit([] {
      std::remove((folder() + "/LXINTL.TB").c_str());
      rmdir((folder() + "/LXNFT.LG").c_str());
      rmdir(folder().c_str());
    });
    return new std::string(d);
  }();
  return *dir;
}

void exercise(LXINTL_HANDLE h) {
  static const char latin[] =
      "Stra\xDF"
      "e \xC9t\xE9 \x8C\x9F\xFF";
  static const char sjis[] = "a\x82\xA0\x88\x9F\xF0\x40\xFD\x82";
  static const char16_t uni[] = u"Straße año\u0303 漢字 Ω";
  char out[256];
  for (uint16_t from : {1252, 932, 1200, 0x8591, 1250}) {
    for (uint16_t to : {1200, 1252, 932, 1250}) {
      const void* src = from == 1200 ? static_cast<const void*>(uni) : from == 932 ? sjis : latin;
      const uint32_t len = from == 1200 ? sizeof uni - 2 : from == 932 ? sizeof sjis - 1 : sizeof latin - 1;
      uint32_t size = sizeof out;
      lxIntlTranslateStr(h, from, src, len, to, out, &size, 0);
    }
  }
  int16_t result = 0;
  for (uint16_t flags : {0, 1, 2, 3, 0x13, 0x21}) {
    lxIntlStrCmp(h, 1200, uni, sizeof uni - 2, u"Strasse", 14, flags, &result);
    lxIntlStrCmp(h, 1252, latin, sizeof latin - 1, "Strasse", 7, flags, &result);
    uint8_t byte = 0;
    lxIntlHighestChar(h, 1252, flags, &byte);
  }
  uint16_t length = sizeof uni - 2;
  lxIntlSplitStr(h, 1200, uni, 12, &length);
  length = sizeof latin - 1;
  lxIntlSplitStr(h, 1252, latin, 5, &length);
  char16_t text[sizeof uni / 2];
  for (size_t i = 0; i < sizeof uni / 2; ++i) text[i] = uni[i];
  lxIntlNormalizeStr(h, 1200, text, sizeof uni / 2 - 1);
  char bytes[sizeof latin];
  for (size_t i = 0; i < sizeof latin; ++i) bytes[i] = latin[i];
  lxIntlNormalizeStr(h, 1252, bytes, sizeof latin - 1);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string path = folder() + "/LXINTL.TB";
  FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) return 0;
  if (size) std::fwrite(data, 1, size, f);
  std::fclose(f);
  // One language per input (the small seed has both), to keep runs short.
  LXINTL_HANDLE h = nullptr;
  if (lxIntlInit(folder().c_str(), 2, size % 2 ? "es" : "en", &h) != LXINTL_OK) return 0;
  exercise(h);
  lxIntlUnloadTables(h);
  exercise(h);
  lxIntlTerminate(h);
  return 0;
}

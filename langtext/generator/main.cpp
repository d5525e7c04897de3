// lxintl_gen: writes LXINTL.TB, the table file of the international text library, from
// the character-set and collation data of the machine's ICU.
//   lxintl_gen <output file>          the full table file
//   lxintl_gen --small <output file>  a small file (Latin-1 collation, a few code pages)
#include <unicode/uclean.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "codepages.h"
#include "collation.h"
#include "tablefile.h"

using namespace lxgen;

namespace {

bool writeFile(const std::string& path, const Bytes& bytes) {
  // Written beside the target and renamed over it, so that a stopped build never
  // leaves a half-written table file behind.
  const std::string temp = path + ".tmp";
  FILE* f = std::fopen(temp.c_str(), "wb");
  if (!f) return false;
  const bool ok = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
  if (std::fclose(f) != 0 || !ok) {
    std::remove(temp.c_str());
    return false;
  }
  return std::rename(temp.c_str(), path.c_str()) == 0;
}

}  // namespace

int main(int argc, char** argv) {
  bool small = false;
  std::string out;
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--small") == 0) {
      small = true;
    } else {
      out = argv[i];
    }
  }
  if (out.empty()) {
    std::fprintf(stderr, "usage: lxintl_gen [--small] <output file>\n");
    return 2;
  }

  TableFileWriter writer;
  std::string error;
  std::vector<CodePage> pages = {{1252, "windows-1252"}};
  if (!small) {
    pages.insert(pages.end(), {{1250, "windows-1250"},
                               {1251, "windows-1251"},
                               {28605, "ISO-8859-15"},
                               {0x8591, "ISO-8859-1"},
                               {0x8592, "ISO-8859-2"},
                               {0x8593, "ISO-8859-3"},
                               {0x8594, "ISO-8859-4"},
                               {0x8595, "ISO-8859-5"},
                               {0x8596, "ISO-8859-6"},
                               {0x8597, "ISO-8859-7"},
                               {0x8598, "ISO-8859-8"},
                               {0x8599, "ISO-8859-9"}});
  }
  const CollationScope scope{small ? 0x17Fu : 0x24FFu};
  bool ok = addSingleByteTables(writer, pages, &error) && addShiftJisTables(writer, small ? 2 : 49, &error);
  const char* languages[] = {"en", "de", "fr", "es", "it"};
  for (const char* lang : languages) {
    if (!ok) break;
    if (small && std::strcmp(lang, "en") != 0 && std::strcmp(lang, "es") != 0) continue;
    ok = addLanguage(writer, lang, scope, &error);
  }
  if (ok) {
    writer.setNormalisation(normalisationTable(scope.lastChar));
    writer.setFallback(fallbackTable(small ? 0x2100 : 0xFFFF));
  }
  Bytes file;
  if (ok) file = writer.build(&error);
  u_cleanup();
  if (!ok || file.empty()) {
    std::fprintf(stderr, "lxintl_gen: %s\n", error.c_str());
    return 1;
  }
  if (!writeFile(out, file)) {
    std::fprintf(stderr, "lxintl_gen: cannot write %s\n", out.c_str());
    return 1;
  }
  return 0;
}

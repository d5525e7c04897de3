// The Install Tool's language library: the text of an id and the language's code. This
// build ships the English table.
#include "stringtable.h"

#define LANG_EXPORT extern "C" __attribute__((visibility("default")))

LANG_EXPORT const char* OrvoLangString(unsigned int id) {
  for (std::size_t i = 0; i < installtool::kStringTableSize; ++i)
    if (installtool::kStringTable[i].id == id) return installtool::kStringTable[i].text;
  return nullptr;
}

LANG_EXPORT int OrvoLangCode(void) { return 9; }

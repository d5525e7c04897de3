// The language library's exports: the text of an id, and the language's code.
#include "stringtable.h"

#define LANG_EXPORT extern "C" __attribute__((visibility("default")))

LANG_EXPORT const char* OrvoLangString(unsigned int id) {
  for (std::size_t i = 0; i < vexlink::kStringTableSize; ++i)
    if (vexlink::kStringTable[i].id == id) return vexlink::kStringTable[i].text;
  return nullptr;
}

LANG_EXPORT int OrvoLangCode(void) { return 9; }

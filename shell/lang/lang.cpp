// The language library's exports: the text of an id, and the language's code.
#include "stringtable.h"

#define LANG_EXPORT extern "C" __attribute__((visibility("default")))

LANG_EXPORT const char* OrvoLangString(unsigned int id) {
  for (std::size_t i = 0; i < shell::kStringTableSize; ++i)
    if (shell::kStringTable[i].id == id) return shell::kStringTable[i].text;
  return nullptr;
}

LANG_EXPORT int OrvoLangCode(void) { return 9; }

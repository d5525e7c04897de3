// The language library's exports: the text of an id, and the language's code.
#include "stringtable.h"
#include "uistrings.h"

#define LANG_EXPORT extern "C" __attribute__((visibility("default")))

namespace {

const char* find(const platform::StringEntry* table, std::size_t size, unsigned int id) {
  for (std::size_t i = 0; i < size; ++i)
    if (table[i].id == id) return table[i].text;
  return nullptr;
}

}  // namespace

LANG_EXPORT const char* OrvoLangString(unsigned int id) {
  if (const char* text = find(vexlink::kStringTable, vexlink::kStringTableSize, id)) return text;
  return find(vexlink::ui::kUiStringTable, vexlink::ui::kUiStringTableSize, id);
}

LANG_EXPORT int OrvoLangCode(void) { return 9; }

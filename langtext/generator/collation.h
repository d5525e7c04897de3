#pragma once
// Collation weights derived from ICU's collators, and the normalisation table.
#include <string>

#include "tablefile.h"

namespace lxgen {

// The characters that get weights of their own: Common, Inherited, Latin, Greek and
// Cyrillic up to lastChar. Every other character sorts after them by its code.
struct CollationScope {
  uint32_t lastChar = 0x24FF;
};

// Adds the four entries of a language (variants 0 to 3):
//   0: letters only: case and accents ignored (ICU primary strength);
//   1: accents told apart character by character;
//   2: case told apart character by character;
//   3: accents and case told apart character by character.
// False with *error set when ICU has no collator for the language.
bool addLanguage(TableFileWriter& writer, const char* language, const CollationScope& scope,
                 std::string* error);

// The normalisation table: every character to its lower-case base letter.
Bytes normalisationTable(uint32_t lastChar);

}  // namespace lxgen

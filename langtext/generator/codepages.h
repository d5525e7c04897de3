#pragma once
// Translation tables and the fallback table, made from the machine's ICU converters.
#include <string>
#include <vector>

#include "tablefile.h"

namespace lxgen {

struct CodePage {
  uint16_t set;
  const char* converter;  // ICU converter name
};

// Adds the tables between Unicode and each single-byte code page. False with *error set
// when a converter is missing.
bool addSingleByteTables(TableFileWriter& writer, const std::vector<CodePage>& pages, std::string* error);

// Adds the three Shift-JIS tables (932 to Unicode, 17316 to Unicode, Unicode to 932).
// maxRows limits the double-byte rows (49 = all), for small test files.
bool addShiftJisTables(TableFileWriter& writer, int maxRows, std::string* error);

// Replacements for characters that a code page lacks: an ASCII look-alike.
Bytes fallbackTable(uint32_t lastChar);

}  // namespace lxgen

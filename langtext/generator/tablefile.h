#pragma once
// Writer of LXINTL.TB: the header, the two directories and the tables. Identical table
// contents are stored once and shared by every directory entry that names them.
#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace lxgen {

using Bytes = std::vector<uint8_t>;

void put16(Bytes& b, uint16_t v);
void put32(Bytes& b, uint32_t v);

struct TranslationTable {
  uint16_t source = 0;
  uint16_t target = 0;
  Bytes data;
};

struct CollationTables {
  char language[2] = {};
  uint8_t variant = 0;
  Bytes weights;
  Bytes expansions;    // empty: none
  Bytes contractions;  // empty: none
};

class TableFileWriter {
 public:
  void addTranslation(TranslationTable t) { translations_.push_back(std::move(t)); }
  // Entries of one language must be added together, variants 0 to 3 in order.
  void addCollation(CollationTables c) { collations_.push_back(std::move(c)); }
  void setNormalisation(Bytes b) { normalisation_ = std::move(b); }
  void setFallback(Bytes b) { fallback_ = std::move(b); }

  // The whole file; an empty result with *error set when a part does not fit its field.
  Bytes build(std::string* error) const;

 private:
  std::vector<TranslationTable> translations_;
  std::vector<CollationTables> collations_;
  Bytes normalisation_;
  Bytes fallback_;
};

}  // namespace lxgen

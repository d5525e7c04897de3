#pragma once
// Helpers shared by the text library's tests, fuzz targets and benchmark.
#include <cstdint>
#include <string>
#include <vector>

#include "langtext/lxintl.h"

namespace lxtest {

// UTF-8 to UTF-16 (BMP only, as the library sees text) and back.
std::u16string utf16(const std::string& utf8);
std::string utf8(const std::u16string& text);

// Folder of the generated LXINTL.TB (next to the built library).
std::string tableFolder();

// A handle that closes itself.
class Handle {
 public:
  Handle() = default;
  ~Handle() { close(); }
  Handle(const Handle&) = delete;
  Handle& operator=(const Handle&) = delete;
  uint32_t open(const std::string& folder, const char* language, uint16_t keep = 0) {
    close();
    return lxIntlInit(folder.c_str(), keep, language, &h_);
  }
  void close() {
    if (h_) lxIntlTerminate(h_);
    h_ = nullptr;
  }
  LXINTL_HANDLE get() const { return h_; }
  operator LXINTL_HANDLE() const { return h_; }

 private:
  LXINTL_HANDLE h_ = nullptr;
};

// Compares two UTF-16 texts; the library's result code goes to *code when given.
int compare(LXINTL_HANDLE h, const std::u16string& a, const std::u16string& b, uint16_t flags = 0,
            uint32_t* code = nullptr);
// The same for single-byte texts in a set.
int compareBytes(LXINTL_HANDLE h, uint16_t set, const std::string& a, const std::string& b,
                 uint16_t flags = 0, uint32_t* code = nullptr);

// Translates bytes between two sets with a generous capacity; *code receives the result.
std::string translate(LXINTL_HANDLE h, uint16_t from, const std::string& text, uint16_t to,
                      uint32_t* code = nullptr);
std::string bytesOf(const std::u16string& text);  // UTF-16 as little-endian bytes
std::u16string unitsOf(const std::string& bytes);

// Deterministic word lists (UTF-8) of the languages with collation data: made-up words
// from each language's letters, with capitals, accents, expansions and near twins.
std::vector<std::string> wordList(const std::string& language, size_t count);

}  // namespace lxtest

/*
 * Lays out the table file in memory: a 132-byte header, a directory of 14-byte translation
 * entries, a directory of 32-byte collation entries, and then the table contents. build checks the
 * sizes first, reserves the header and directories as zeros, and fills them in while Blobs appends
 * the contents and returns their offsets. put16 and put32 lengthen a byte string, whereas set16
 * and set32 overwrite bytes already there.
 */
#include "tablefile.h"

#include <cstring>

#include "platform/byteorder.h"

namespace lxgen {

void put16(Bytes& b, uint16_t v) {
  b.resize(b.size() + 2);
  platform::writeLE(b.data() + b.size() - 2, v);
}

void put32(Bytes& b, uint32_t v) {
  b.resize(b.size() + 4);
  platform::writeLE(b.data() + b.size() - 4, v);
}

namespace {

void set32(Bytes& b, size_t at, uint32_t v) { platform::writeLE(b.data() + at, v); }
void set16(Bytes& b, size_t at, uint16_t v) { platform::writeLE(b.data() + at, v); }

// Appends table contents once; the same contents give the same offset.
class Blobs {
 public:
  explicit Blobs(Bytes& out) : out_(out) {}
  // Offset 0 stands for an empty table and cannot clash with a real one, because the header lies
  // there.
  uint32_t place(const Bytes& data) {
    if (data.empty()) return 0;
    auto it = seen_.find(data);
    if (it != seen_.end()) return it->second;
    const uint32_t at = uint32_t(out_.size());
    out_.insert(out_.end(), data.begin(), data.end());
    seen_.emplace(data, at);
    return at;
  }

 private:
  Bytes& out_;
  std::map<Bytes, uint32_t> seen_;
};

}  // namespace

Bytes TableFileWriter::build(std::string* error) const {
  constexpr uint32_t kHeader = 132;
  const uint32_t transDirSize = uint32_t(translations_.size() * 14);
  const uint32_t collDirSize = uint32_t(collations_.size() * 32);
  // This allows at most 4681 translations (65534 bytes). The contents of single translation and
  // collation tables are not checked here.
  auto tooBig = [&](const char* what, size_t size) {
    if (size <= 0xFFFF) return false;
    *error = std::string(what) + " does not fit its 16-bit size field";
    return true;
  };
  if (tooBig("the translation directory", transDirSize) || tooBig("the collation directory", collDirSize) ||
      tooBig("the normalisation table", normalisation_.size()) ||
      tooBig("the fallback table", fallback_.size())) {
    return {};
  }
  if (collations_.size() % 4 != 0) {
    *error = "every language needs four collation entries";
    return {};
  }

  // Fields not set below stay zero, such as bytes 13 to 15 of a collation entry. With two
  // translations and four collations the contents start at 132 + 28 + 128 = 288.
  Bytes out(kHeader + transDirSize + collDirSize, 0);
  Blobs blobs(out);
  set16(out, 0, 3);  // version
  set32(out, 4, kHeader);
  set32(out, 8, transDirSize);
  set32(out, 12, kHeader + transDirSize);
  set32(out, 16, collDirSize);

  size_t at = kHeader;
  for (const auto& t : translations_) {
    const uint32_t offset = blobs.place(t.data);
    set32(out, at + 2, offset);
    set32(out, at + 6, uint32_t(t.data.size()));
    set16(out, at + 10, t.source);
    set16(out, at + 12, t.target);
    at += 14;
  }
  for (const auto& c : collations_) {
    set16(out, at, 0x8003);  // type
    // place may move the storage of out; set32 takes the address only after place has returned.
    set32(out, at + 2, blobs.place(c.weights));
    set32(out, at + 6, uint32_t(c.weights.size()));
    out[at + 10] = uint8_t(c.language[0]);
    out[at + 11] = uint8_t(c.language[1]);
    out[at + 12] = c.variant;
    set32(out, at + 16, blobs.place(c.expansions));
    set32(out, at + 20, uint32_t(c.expansions.size()));
    set32(out, at + 24, blobs.place(c.contractions));
    set32(out, at + 28, uint32_t(c.contractions.size()));
    at += 32;
  }
  set32(out, 20, blobs.place(normalisation_));
  set32(out, 24, uint32_t(normalisation_.size()));
  set32(out, 28, blobs.place(fallback_));
  set32(out, 32, uint32_t(fallback_.size()));
  return out;
}

}  // namespace lxgen

#pragma once
// Writing the expected bytes of the link store's files by hand, independently of the
// archive writer the library uses.
#include <QByteArray>
#include <cstdint>

#include "platform/byteorder.h"

namespace filelinker_test {

class Bytes {
 public:
  Bytes& u8(uint8_t v) {
    data.append(static_cast<char>(v));
    return *this;
  }
  Bytes& u16(uint16_t v) { return littleEndian(v); }
  Bytes& u32(uint32_t v) { return littleEndian(v); }
  Bytes& raw(const QByteArray& bytes) {
    data.append(bytes);
    return *this;
  }
  // An 8-bit string below 255 bytes: its length in one byte.
  Bytes& str(const QByteArray& bytes) { return u8(static_cast<uint8_t>(bytes.size())).raw(bytes); }

  QByteArray data;

 private:
  template <class T>
  Bytes& littleEndian(T v) {
    data.resize(data.size() + qsizetype(sizeof v));
    platform::writeLE(data.data() + data.size() - sizeof v, v);
    return *this;
  }
};

// One stored link with the given texts and numbers in the file's order.
struct StoredLink {
  uint32_t index = 0;
  QByteArray category;
  int32_t linkId = -1;
  int32_t frequency = 0;
  uint32_t lastUpdate = 0;
  QByteArray filePath, logName, reserved, mapping;
  int32_t force = 0, disabled = 1, removeMode = -1, renamed = 0;
  QByteArray oldCategory;

  QByteArray bytes() const {
    Bytes b;
    b.u32(index).str(category).u32(static_cast<uint32_t>(linkId)).u32(static_cast<uint32_t>(frequency));
    b.u32(lastUpdate).str(filePath).str(logName).str(reserved).str(mapping);
    b.u32(static_cast<uint32_t>(force)).u32(static_cast<uint32_t>(disabled));
    b.u32(static_cast<uint32_t>(removeMode)).u32(static_cast<uint32_t>(renamed)).str(oldCategory);
    return b.data;
  }
};

// The first object's tag: a new class "CSubInfo" of the given schema.
inline QByteArray newClassTag(uint16_t schema = 1) {
  return Bytes().u16(0xFFFF).u16(schema).u16(8).raw("CSubInfo").data;
}
// A later object of the same class.
inline QByteArray classReference() { return Bytes().u16(0x8001).data; }

}  // namespace filelinker_test

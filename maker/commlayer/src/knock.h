#pragma once
// Finds the handheld's knock (a wake-up frame) among the bytes a transport reads while
// it waits; anything else on the line is passed over.
#include <cstdint>

#include "wire/frame.h"

namespace commlayer {

class KnockScanner {
 public:
  // True when the bytes complete a knock; *flags gets its flags byte.
  bool feed(const char* data, qsizetype size, uint8_t* flags = nullptr);
  void clear() { decoder_.clear(); }
  // A knock that never completes must not hold bytes without end.
  bool overflowing() const { return decoder_.buffered() > 4096; }

 private:
  wire::FrameDecoder decoder_{4096};
};

}  // namespace commlayer

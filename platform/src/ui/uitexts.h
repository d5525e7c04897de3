#pragma once
// The platform's own user-interface texts (the class library's, in the programs' terms):
// an English table with the platform's language library (libplatformlang.so) looked up
// first. Programs and modules never see these ids; they keep their texts in tables of
// their own (docs/text-rule.md).
#include <QString>
#include <cstdint>

#include "platform/commands.h"

namespace platform::uitexts {

enum : uint32_t {
  kIdleMessage = AFX_IDS_IDLEMESSAGE,  // "Ready"
  kOk = 0xEF00,                        // "OK"
  kCancel = 0xEF01,                    // "Cancel"
  kApply = 0xEF02,                     // "&Apply"
};

// The platform's text of an id.
QString text(uint32_t id);

}  // namespace platform::uitexts

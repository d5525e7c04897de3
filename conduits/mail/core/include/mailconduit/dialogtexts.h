#pragma once
// The texts of the configuration dialog (ids 4400-4499 of the conduit's table, which
// holds them with the others).
#include <cstdint>

namespace mailconduit::dialogtext {
constexpr uint32_t kCaption = 4400;
constexpr uint32_t kSync = 4401;
constexpr uint32_t kPcToHh = 4402;
constexpr uint32_t kDoNothing = 4403;
constexpr uint32_t kSetAsDefault = 4404;
constexpr uint32_t kConfiguration = 4405;
constexpr uint32_t kMailSystem = 4406;
constexpr uint32_t kProfile = 4407;
constexpr uint32_t kUserName = 4408;
constexpr uint32_t kPostOffice = 4409;
constexpr uint32_t kGateway = 4410;
constexpr uint32_t kOk = 4411;
constexpr uint32_t kCancel = 4412;
constexpr uint32_t kHelp = 4413;
constexpr uint32_t kMailSetup = 4414;
}  // namespace mailconduit::dialogtext

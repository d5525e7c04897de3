#pragma once
// The manager's result codes, the text of every code and the error line of the log.
#include <QString>
#include <cstdint>

#include "vexlink/vexlink_engine_export.h"

namespace vexlink {

constexpr int32_t kErrCancelled = 0x10008001;
constexpr int32_t kErrLogFile = 0x10008002;
constexpr int32_t kErrDatabaseList = 0x10008003;
constexpr int32_t kErrUser = 0x10008004;
constexpr int32_t kErrWakeUp = 0x10008005;
constexpr int32_t kErrTasks = 0x10008006;
constexpr int32_t kErrConfigure = 0x10008007;
constexpr int32_t kErrConnection = 0x10008008;
constexpr int32_t kErrNotifier = 0x10008009;
constexpr int32_t kErrDiskSpace = 0x1000800A;
constexpr int32_t kErrPassword = 0x1000800B;
constexpr int32_t kErrIncompatible = 0x1000800C;
constexpr int32_t kErrRelayConnect = 0x10008040;

// A result with bit 28 ends the Vexlink operation.
constexpr bool stopsOperation(int32_t code) { return (uint32_t(code) & 0x10000000u) != 0; }

// The text of a whole code ("Unknown error." for codes without one).
VEXLINK_ENGINE_EXPORT QString ErrorText(int32_t code);
// The log line of a failure: "Conduit Error: ...  (1004)" and its three other forms.
VEXLINK_ENGINE_EXPORT QString ErrorLine(int32_t code);

}  // namespace vexlink

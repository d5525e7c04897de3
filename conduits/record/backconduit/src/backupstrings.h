#pragma once
// The backup conduit's texts: its backup lines (ids 1-5) and the record conduits' log
// texts, with its language library "backconduitlang" looked up first.
#include <cstdint>

namespace platform {
class ResourceModule;
}

namespace backconduit {

namespace text {
constexpr uint32_t kUnableToSave = 1;    // database, file
constexpr uint32_t kOtherName = 2;       // database, file, name found in the file
constexpr uint32_t kOtherCreator = 3;    // creator, file, creator found in the file
constexpr uint32_t kBackingUp = 4;       // database, file
constexpr uint32_t kMovedToArchive = 5;  // file name
}  // namespace text

inline constexpr char kLanguageLibrary[] = "backconduitlang.DLL";

platform::ResourceModule& backupResources();

}  // namespace backconduit

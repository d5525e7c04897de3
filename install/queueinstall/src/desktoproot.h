#pragma once
// The desktop root folder as the command-line installer finds it: "Path" of the suite's
// Core key, else of the older Core key a set-up may have left, else the suite's default
// data folder.
#include <QString>
#include <optional>

namespace queueinstall {

inline constexpr char kCoreKey[] = "Software\\Tredmark\\Skiff Desktop\\Core";
inline constexpr char kFallbackCoreKey[] = "Software\\Orvo Computing\\Skiff Desktop\\Core";
inline constexpr char kManagerKey[] = "Software\\Tredmark\\Skiff Desktop\\Vexlink Manager";

// The root, when it is an existing folder.
std::optional<QString> desktopRoot();

}  // namespace queueinstall

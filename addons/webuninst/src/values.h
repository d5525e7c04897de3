#pragma once
// What the Skeinlink add-on leaves in the settings store for its uninstall hook.
#include <QString>
#include <optional>

namespace webuninst {

inline constexpr char kKey[] = "Software\\Skeinlink";
inline constexpr char kUninstallMessage[] = "Uninstall Message";
inline constexpr char kBitmapFileName[] = "Progress Bitmap Filename";

// A string value of the key, up to its first zero character (a value stored with its
// terminating zero shows without it, one stored without shows whole); none when the key
// or the value is missing.
std::optional<QString> readValue(const char* name);

// The picture's file name: the pattern's one integer placeholder (%d, %i or %u, with
// printf flags and width) receives 0; every other character, other per cent sequences
// included, stays as written. It is a substitution, never a format string.
QString bitmapFileName(const QString& pattern);

}  // namespace webuninst

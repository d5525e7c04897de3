#pragma once
// The program's profile: the values under "Software\Tredmark\Skiff Desktop" in the
// settings store, by section and value name (the settings vocabulary's words).
#include <QString>
#include <cstdint>

#include "shell/shell_export.h"

namespace shell::profile {

SHELL_EXPORT int readInt(const QString& section, const QString& name, int def);
SHELL_EXPORT QString readString(const QString& section, const QString& name, const QString& def = {});
SHELL_EXPORT bool writeInt(const QString& section, const QString& name, int value);
SHELL_EXPORT bool writeString(const QString& section, const QString& name, const QString& value);
// Removes the section with its values; false when there was none or it could not be
// removed.
SHELL_EXPORT bool deleteSection(const QString& section);

// A value by the ids of its section and name in the settings vocabulary (30000-30087).
SHELL_EXPORT int readInt(uint32_t section, uint32_t name, int def);
SHELL_EXPORT QString readString(uint32_t section, uint32_t name, const QString& def = {});
SHELL_EXPORT bool writeInt(uint32_t section, uint32_t name, int value);
SHELL_EXPORT bool writeString(uint32_t section, uint32_t name, const QString& value);

}  // namespace shell::profile

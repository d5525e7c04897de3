#pragma once
// The manager's settings as the windows read and write them: the "Vexlink Manager"
// section of the desktop settings, the conduit registry's stored ports and the
// per-user PrimaryPC value read raw.
#include <QString>
#include <cstdint>

namespace vexlink::ui {

// A value of the "Vexlink Manager" section (the default when absent or not a number).
int readManagerInt(const char* key, int defaultValue);
void writeManagerInt(const char* key, int value);
// A text of a section, at most `limit` bytes.
QString readSettingText(const char* section, const char* key, int limit = 260);
void writeManagerText(const char* key, const QString& text);
// Stored port 0 (local) or 1 (modem); empty when not set or unreadable.
QString readStoredPort(int id);
void writeStoredPort(int id, const QString& port);
// A user's PrimaryPC value as stored, `defaultValue` when absent (the Network command
// counts an absent value as 0, unlike the Network page).
int readPrimaryPC(uint32_t userId, int defaultValue);

}  // namespace vexlink::ui

#pragma once
// What the maker's libraries (orvocmn, conduitreg, instqueue, userstore) share in C++:
// where the desktop settings live, the desktop root folder, and copying a text into a
// caller's fixed-size buffer.
#include <QByteArray>
#include <QString>
#include <cstdint>

#include "orvocmn/orvocmn_export.h"

namespace platform {
class SettingsStore;
}

namespace orvocmn {

// The key under which every desktop setting lives.
ORVOCMN_EXPORT QString settingsRoot();
// The key of one section: settingsRoot() + "\" + section.
ORVOCMN_EXPORT QString sectionKey(const QString& section);
ORVOCMN_EXPORT platform::SettingsStore& store();

// The desktop root folder: setting Core\Path when it is not empty, else the suite's data
// folder (platform::dataHome()). Without a trailing separator (except the root "/").
ORVOCMN_EXPORT QString desktopRoot();

// Writes a warning naming the damaged settings file, once per distinct message, and
// returns true when the store has such a problem.
ORVOCMN_EXPORT bool storeIsDamaged(const platform::SettingsStore& s);

// Copies text and its terminator into buffer (*size bytes of room). kCmnOk with *size =
// bytes written; kCmnTooSmall with *size = bytes needed (the buffer then holds an empty
// text when it has room for one); kCmnBadArgument when size is null.
ORVOCMN_EXPORT int copyText(const QByteArray& text, char* buffer, uint32_t* size);
inline int copyText(const QString& text, char* buffer, uint32_t* size) {
  return copyText(text.toUtf8(), buffer, size);
}

// Empties a caller's buffer when it has room for the terminator.
ORVOCMN_EXPORT void clearText(char* buffer, const uint32_t* size);

// A value of a settings store into a caller's buffer or number, the default when it is
// absent: the results of CmnReadSettingString / CmnReadSettingInt.
ORVOCMN_EXPORT int readStringValue(const platform::SettingsStore& s, const QString& key, const QString& name,
                                   char* buffer, uint32_t* size, const char* defaultValue);
ORVOCMN_EXPORT int readIntValue(const platform::SettingsStore& s, const QString& key, const QString& name,
                                int32_t* value, int32_t defaultValue);

// A caller's UTF-8 text; null gives an empty text.
ORVOCMN_EXPORT QString fromC(const char* text);

}  // namespace orvocmn

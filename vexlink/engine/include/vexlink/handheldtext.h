#pragma once
// Texts from the handheld and from peers arrive in fixed-width fields that may lack their
// terminator: they are read only up to the field's width, decoded from Windows-1252, and
// shown in dialogs with control characters as '?'. In the log they are arguments of a
// formatted entry, which escapes them (synclog), so a name cannot break a log line.
#include <QString>
#include <cstddef>

#include "vexlink/vexlink_engine_export.h"

namespace vexlink {

// The text of a field of `width` bytes: up to the first NUL or the width.
VEXLINK_ENGINE_EXPORT QString fieldText(const char* field, std::size_t width);
template <std::size_t N>
QString fieldText(const char (&field)[N]) {
  return fieldText(field, N);
}
// The text as the dialogs show it: control characters become '?'.
VEXLINK_ENGINE_EXPORT QString shownText(const QString& text);
// True when the text holds a control character.
VEXLINK_ENGINE_EXPORT bool hasControlCharacter(const QString& text);
// Copies text (Windows-1252) into a field of `width` bytes, NUL-terminated, cut to fit;
// the rest of the field is zeroed.
VEXLINK_ENGINE_EXPORT void setFieldText(char* field, std::size_t width, const QString& text);
// Copies raw bytes likewise.
VEXLINK_ENGINE_EXPORT void setFieldBytes(char* field, std::size_t width, const QByteArray& bytes);

}  // namespace vexlink

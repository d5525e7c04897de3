/*
 * Moves text between fixed-width Windows-1252 fields and QString, and screens it for control
 * characters. Reading stops at the first zero byte or at the width, so a full field needs no
 * terminator.
 */
#include "vexlink/handheldtext.h"

#include <cstring>

#include "platform/codepage.h"

namespace vexlink {

QString fieldText(const char* field, std::size_t width) {
  if (!field) return {};
  return platform::fromCp1252(field, qsizetype(strnlen(field, width)));
}

bool hasControlCharacter(const QString& text) {
  for (QChar c : text)
    if (c.unicode() < 0x20 || c.unicode() == 0x7F || (c.unicode() >= 0x80 && c.unicode() < 0xA0)) return true;
  return false;
}

QString shownText(const QString& text) {
  QString shown = text;
  for (QChar& c : shown)
    if (hasControlCharacter(QString(c))) c = QLatin1Char('?');
  return shown;
}

void setFieldBytes(char* field, std::size_t width, const QByteArray& bytes) {
  if (!field || width == 0) return;
  std::memset(field, 0, width);
  // At most width - 1 bytes are copied, so the last one stays zero: a 64-byte field takes 63.
  std::memcpy(field, bytes.constData(), std::min<std::size_t>(width - 1, std::size_t(bytes.size())));
}

void setFieldText(char* field, std::size_t width, const QString& text) {
  setFieldBytes(field, width, platform::toCp1252(text));
}

}  // namespace vexlink

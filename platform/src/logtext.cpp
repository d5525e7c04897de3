/*
 * Turns control characters and line separators into visible backslash escapes, so the result stays
 * on one line: a newline becomes \n, character 0x07 becomes \x07, and a backslash is doubled to
 * stay distinguishable.
 */
#include "platform/logtext.h"

namespace platform {

QString escapeControls(const QString& text) {
  QString shown;
  shown.reserve(text.size());
  for (const QChar c : text) {
    const char16_t u = c.unicode();
    if (u == u'\\')
      shown += QStringLiteral("\\\\");
    else if (u == u'\n')
      shown += QStringLiteral("\\n");
    else if (u == u'\t')
      shown += QStringLiteral("\\t");
    else if (u == u'\r')
      shown += QStringLiteral("\\r");
    else if (u < 0x20 || (u >= 0x7F && u < 0xA0) || u == 0x2028 || u == 0x2029)
      shown += QStringLiteral("\\x%1").arg(unsigned(u), 2, 16, QLatin1Char('0'));
    else
      shown += c;
  }
  return shown;
}

}  // namespace platform

/*
 * Fetches strings from the settings store and turns a picture pattern into a file name. The two
 * functions share no state: the warning text goes from readValue to the dialog as it is, while the
 * picture pattern passes through bitmapFileName first.
 */
#include "values.h"

#include "platform/settings.h"

namespace webuninst {

std::optional<QString> readValue(const char* name) {
  const auto& store = platform::SettingsStore::instance();
  if (!store.contains(kKey, name)) return std::nullopt;
  QString value = store.readString(kKey, name);
  const qsizetype zero = value.indexOf(QChar(0));
  if (zero >= 0) value.truncate(zero);
  return value;
}

QString bitmapFileName(const QString& pattern) {
  for (qsizetype i = 0; i < pattern.size(); ++i) {
    if (pattern[i] != '%') continue;
    qsizetype k = i + 1;
    bool zeroPad = false, left = false, plus = false, space = false;
    for (; k < pattern.size(); ++k) {
      const QChar c = pattern[k];
      if (c == '0') {
        zeroPad = true;
      } else if (c == '-') {
        left = true;
      } else if (c == '+') {
        plus = true;
      } else if (c == ' ') {
        space = true;
      } else {
        break;
      }
    }
    int width = 0;
    // The loop stops once width reaches 1000, so width cannot exceed 9999. In %12345d it ends at
    // 1234 with the 5 unread; 5 is no conversion, so that text stays as written.
    for (; k < pattern.size() && pattern[k].isDigit() && width < 1000; ++k)
      width = width * 10 + pattern[k].digitValue();
    if (k >= pattern.size()) break;
    const QChar conv = pattern[k];
    if (conv != 'd' && conv != 'i' && conv != 'u') {
      // "%%" and the like: kept as written; go on after them.
      if (k == i + 1) ++i;
      continue;
    }
    QString number = QStringLiteral("0");
    if (conv != 'u' && plus) {
      number.prepend('+');
    } else if (conv != 'u' && space) {
      number.prepend(' ');
    }
    if (number.size() < width) {
      const qsizetype pad = width - number.size();
      if (left) {
        number += QString(pad, ' ');
      } else if (zeroPad) {
        // The zeros go in before the last character, the digit, so that a sign stays in front:
        // %+04d starts as +0, is two short and becomes +000.
        number.insert(number.size() - 1, QString(pad, '0'));
      } else {
        number.prepend(QString(pad, ' '));
      }
    }
    return pattern.left(i) + number + pattern.mid(k + 1);
  }
  return pattern;
}

}  // namespace webuninst

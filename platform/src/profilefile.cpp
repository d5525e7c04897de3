/*
 * Finds one key in INI-style text and returns its value, or the default, cut to fit a buffer of
 * the given size. The file variant reads the bytes and hands them to the text variant, which
 * decodes them, walks the lines to the wanted section and stops at the first match. Section and
 * key names are compared without regard to case or outer spaces.
 */
#include "platform/profilefile.h"

#include <QFile>
#include <QStringDecoder>

#include "platform/codepage.h"

namespace platform {

namespace {

constexpr qint64 kMaxProfileFile = 1024 * 1024;

QString decoded(QByteArrayView bytes) {
  // Stateless makes a sequence cut off at the end count as an error; after one error all the bytes
  // are read as Windows-1252 instead.
  QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
  const QString text = utf8.decode(bytes);
  return utf8.hasError() ? fromCp1252(bytes.constData(), bytes.size()) : text;
}

QString unquoted(QString value) {
  value = value.trimmed();
  if (value.size() >= 2 && (value.front() == u'"' || value.front() == u'\'') && value.back() == value.front())
    value = value.mid(1, value.size() - 2);
  return value;
}

}  // namespace

QString privateProfileString(QByteArrayView file, const QString& section, const QString& key,
                             const QString& defaultValue, int bufferSize) {
  const QString text = decoded(file);
  const QString wantedSection = section.trimmed();
  const QString wantedKey = key.trimmed();
  bool inSection = false;
  bool sectionSeen = false;
  for (const QStringView raw : QStringView(text).split(u'\n')) {
    const QStringView line = raw.trimmed();
    if (line.isEmpty() || line.front() == u';') continue;
    if (line.front() == u'[') {
      // The first section of that name holds the key; later ones are not looked at.
      if (inSection) break;
      const qsizetype close = line.indexOf(u']');
      // "[Main]" has its ']' at 5, so 4 characters are taken; without a ']' the name runs to the
      // end of the line.
      const QStringView name = line.mid(1, close < 0 ? -1 : close - 1).trimmed();
      inSection = !sectionSeen && name.compare(wantedSection, Qt::CaseInsensitive) == 0;
      sectionSeen = sectionSeen || inSection;
      continue;
    }
    if (!inSection) continue;
    const qsizetype equals = line.indexOf(u'=');
    if (equals < 0 || line.left(equals).trimmed().compare(wantedKey, Qt::CaseInsensitive) != 0) continue;
    // One place is kept for a terminating NUL: size 5 gives at most 4 characters, size 0 or less
    // an empty text.
    return unquoted(line.mid(equals + 1).toString()).left(std::max(bufferSize - 1, 0));
  }
  return defaultValue.left(std::max(bufferSize - 1, 0));
}

QString readPrivateProfileString(const QString& path, const QString& section, const QString& key,
                                 const QString& defaultValue, int bufferSize) {
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) return defaultValue.left(std::max(bufferSize - 1, 0));
  return privateProfileString(file.read(kMaxProfileFile), section, key, defaultValue, bufferSize);
}

}  // namespace platform

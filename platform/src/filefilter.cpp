#include "platform/filefilter.h"

namespace platform {
namespace {

// The description without a closing group that lists wildcard patterns; a closing group
// of words ("Text (tab separated)") is part of the description and stays.
QString withoutPatternGroup(const QString& description) {
  const QString text = description.trimmed();
  if (!text.endsWith(u')')) return text;
  const qsizetype open = text.lastIndexOf(u'(');
  if (open < 0) return text;
  const QStringView group = QStringView(text).mid(open + 1, text.size() - open - 2);
  if (!group.contains(u'*') && !group.contains(u'?')) return text;
  return text.left(open).trimmed();
}

}  // namespace

QStringList qtNameFilters(const QString& filter) {
  if (!filter.contains(u'|')) return filter.split(QStringLiteral(";;"), Qt::SkipEmptyParts);
  const QStringList parts = filter.split(u'|');
  QStringList out;
  for (qsizetype i = 0; i + 1 < parts.size(); i += 2) {
    const QString description = withoutPatternGroup(parts[i]);
    QStringList patterns;
    for (const QString& pattern : parts[i + 1].split(u';')) {
      const QString trimmed = pattern.trimmed();
      if (!trimmed.isEmpty()) patterns << trimmed;
    }
    if (description.isEmpty() || patterns.isEmpty()) continue;
    out << description + QStringLiteral(" (") + patterns.join(u' ') + u')';
  }
  return out;
}

}  // namespace platform

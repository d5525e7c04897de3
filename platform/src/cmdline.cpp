#include "platform/cmdline.h"

namespace platform {

bool hasCommandLineSwitch(const QStringList& arguments, QChar letter) {
  const QChar wanted = letter.toLower();
  for (const QString& argument : arguments) {
    if (argument.size() != 2) continue;
    const QChar lead = argument[0];
    if ((lead == u'-' || lead == u'/' || lead == u'\\') && argument[1].toLower() == wanted) return true;
  }
  return false;
}

namespace {

bool isLead(QChar c) { return c == u'-' || c == u'/' || c == u'\\'; }

// The index of the first argument that is the prefix form of the switch, or -1.
qsizetype prefixSwitchAt(const QStringList& arguments, QChar letter) {
  for (qsizetype i = 0; i < arguments.size(); ++i) {
    const QString& a = arguments[i];
    if (a.size() >= 2 && isLead(a[0]) && a[1] == letter && !a.mid(2).contains(u'/')) return i;
  }
  return -1;
}

}  // namespace

std::optional<QString> commandLineSwitchValue(const QStringList& arguments, QChar letter) {
  qsizetype at = prefixSwitchAt(arguments, letter);
  if (at < 0) {
    const QChar other = letter.isLower() ? letter.toUpper() : letter.toLower();
    if (other != letter) at = prefixSwitchAt(arguments, other);
  }
  if (at < 0) return std::nullopt;
  QString value = (QStringList{arguments[at].mid(2)} + arguments.mid(at + 1)).join(u' ');
  const qsizetype open = value.indexOf(u'"');
  if (open >= 0) {
    const qsizetype close = value.indexOf(u'"', open + 1);
    value = close < 0 ? value.mid(open + 1) : value.mid(open + 1, close - open - 1);
  }
  return value;
}

}  // namespace platform

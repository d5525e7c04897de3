#include "platform/cmdline.h"

namespace platform {

namespace {

bool isSwitch(const QString& argument, QChar wanted) {
  if (argument.size() != 2) return false;
  const QChar lead = argument[0];
  return (lead == u'-' || lead == u'/' || lead == u'\\') && argument[1].toLower() == wanted;
}

}  // namespace

bool hasCommandLineSwitch(const QStringList& arguments, QChar letter) {
  const QChar wanted = letter.toLower();
  for (const QString& argument : arguments) {
    if (isSwitch(argument, wanted)) return true;
  }
  return false;
}

std::optional<QString> commandLineSwitchArgument(const QStringList& arguments, QChar letter) {
  const QChar wanted = letter.toLower();
  for (qsizetype i = 0; i + 1 < arguments.size(); ++i) {
    if (isSwitch(arguments[i], wanted)) return arguments[i + 1];
  }
  return std::nullopt;
}

QStringList splitCommandLine(const QString& commandLine) {
  QStringList arguments;
  QString current;
  bool inQuotes = false;
  bool hasArgument = false;
  for (qsizetype i = 0; i < commandLine.size(); ++i) {
    const QChar c = commandLine[i];
    if (c == u'"') {
      inQuotes = !inQuotes;
      hasArgument = true;
    } else if (inQuotes && c == u'\\' && i + 1 < commandLine.size() &&
               QStringView(u"\"`$\\").contains(commandLine[i + 1])) {
      current += commandLine[++i];
    } else if (!inQuotes && (c == u' ' || c == u'\t')) {
      if (hasArgument) arguments << current;
      current.clear();
      hasArgument = false;
    } else {
      current += c;
      hasArgument = true;
    }
  }
  if (hasArgument) arguments << current;
  return arguments;
}

QStringList fillFileCodes(const QStringList& arguments, const QString& file) {
  static const QString kFileCodes = QStringLiteral("fFuU");
  QStringList out;
  bool fileGiven = false;
  for (const QString& argument : arguments) {
    if (argument.size() == 2 && argument[0] == u'%' && kFileCodes.contains(argument[1])) {
      fileGiven = true;
      if (!file.isEmpty()) out << file;
      continue;
    }
    QString expanded;
    for (qsizetype i = 0; i < argument.size(); ++i) {
      if (argument[i] != u'%' || i + 1 == argument.size()) {
        expanded += argument[i];
        continue;
      }
      const QChar code = argument[++i];
      if (code == u'%') {
        expanded += u'%';
      } else if (kFileCodes.contains(code)) {
        fileGiven = true;
        expanded += file;
      }
    }
    out << expanded;
  }
  if (!fileGiven && !file.isEmpty()) out << file;
  return out;
}

}  // namespace platform

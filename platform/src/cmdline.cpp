/*
 * Finds one-letter switches in an argument list, splits a command line into arguments and puts a
 * file name in place of percent codes. A switch is matched either as a lone two-character
 * argument, in any case, or as a prefix with its value attached, where the given case is tried
 * first. An absent switch yields nullopt, which differs from an empty value.
 */
#include "platform/cmdline.h"

namespace platform {

namespace {

bool isLead(QChar c) { return c == u'-' || c == u'/' || c == u'\\'; }

bool isSwitch(const QString& argument, QChar wanted) {
  return argument.size() == 2 && isLead(argument[0]) && argument[1].toLower() == wanted;
}

// The index of the first argument that is the prefix form of the switch, or -1.
qsizetype prefixSwitchAt(const QStringList& arguments, QChar letter) {
  for (qsizetype i = 0; i < arguments.size(); ++i) {
    const QString& a = arguments[i];
    // A later slash rules the argument out, so that a path such as /home/ann is not read as the
    // switch "h" with a value.
    if (a.size() >= 2 && isLead(a[0]) && a[1] == letter && !a.mid(2).contains(u'/')) return i;
  }
  return -1;
}

}  // namespace

bool hasCommandLineSwitch(const QStringList& arguments, QChar letter) {
  const QChar wanted = letter.toLower();
  for (const QString& argument : arguments) {
    if (isSwitch(argument, wanted)) return true;
  }
  return false;
}

std::optional<QString> commandLineSwitchValue(const QStringList& arguments, QChar letter) {
  qsizetype at = prefixSwitchAt(arguments, letter);
  if (at < 0) {
    const QChar other = letter.isLower() ? letter.toUpper() : letter.toLower();
    if (other != letter) at = prefixSwitchAt(arguments, other);
  }
  if (at < 0) return std::nullopt;
  // A value with spaces may have been split, so the remaining arguments are joined on again:
  // "-tMy" and "List" give "My List". Quotes, if there are some, then mark where the value ends.
  QString value = (QStringList{arguments[at].mid(2)} + arguments.mid(at + 1)).join(u' ');
  const qsizetype open = value.indexOf(u'"');
  if (open >= 0) {
    const qsizetype close = value.indexOf(u'"', open + 1);
    value = close < 0 ? value.mid(open + 1) : value.mid(open + 1, close - open - 1);
  }
  return value;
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
      // Inside quotes a backslash escapes just these four characters, so "C:\dir" keeps its
      // backslash.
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
      // With no file, an argument that is just a code disappears instead of becoming an empty
      // argument. Inside a longer argument the code expands to nothing and the rest stays.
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
  // Without a file code the file goes last, as a plain argument.
  if (!fileGiven && !file.isEmpty()) out << file;
  return out;
}

}  // namespace platform

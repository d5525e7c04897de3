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

}  // namespace platform

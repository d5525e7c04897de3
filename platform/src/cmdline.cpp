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

}  // namespace platform

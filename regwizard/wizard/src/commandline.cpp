/*
 * Sorts program parameters into a language code, a flags text and fields with four-byte names, by
 * the form each has once a leading / or - is gone; a parameter of another form is ignored.
 */
#include "regwizard/wizard/commandline.h"

#include "bytes.h"

namespace regwizard::wizard {

void WzCommandLineInfo::parse(const QStringList& parameters) {
  for (const QString& parameter : parameters) parseParameter(toBytes(parameter));
}

void WzCommandLineInfo::parseParameter(QByteArray parameter) {
  if (parameter.startsWith('/') || parameter.startsWith('-')) parameter.remove(0, 1);
  parameter.truncate(kMaxParameter);
  if (parameter.startsWith("language=")) {
    languageCode_ = parameter.mid(9, 2);
  } else if (parameter.startsWith("FLAGS=")) {
    flags_ = parameter.mid(6);
  } else if (parameter.size() >= 5 && parameter[4] == '=') {
    // For "-PROD=AB" the leading character is already removed, so byte 4 is the equals sign and
    // the field PROD gets the value AB.
    fields_.set(parameter.left(4), parameter.mid(5));
  }
}

}  // namespace regwizard::wizard

#pragma once
// Private profile files: the .ini files programs of the old system kept their own settings
// in ("[Section]" lines, "key=value" lines, ";" comments), read as GetPrivateProfileString
// read them. Such files come from other programs: any bytes give an answer, never a crash.
#include <QByteArrayView>
#include <QString>

#include "platform/platform_core_export.h"

namespace platform {

// The value of the key in the section (both names ignoring case and surrounding blanks;
// the first of each counts), trimmed, one pair of surrounding quotes removed, cut to
// `bufferSize` - 1 characters; `defaultValue` when there is none. The text is UTF-8 when
// the file is valid UTF-8, else Windows-1252.
PLATFORM_CORE_EXPORT QString privateProfileString(QByteArrayView file, const QString& section,
                                                  const QString& key, const QString& defaultValue,
                                                  int bufferSize);
// The same from a file; `defaultValue` when it cannot be read. Files larger than 1 MB are
// read no further.
PLATFORM_CORE_EXPORT QString readPrivateProfileString(const QString& path, const QString& section,
                                                      const QString& key, const QString& defaultValue,
                                                      int bufferSize);

}  // namespace platform

/*
 * Reads the list of upload hosts from the settings and tests a host against it. Only the host is
 * lower-cased in the test, so the list must already be in lower case, as uploadHosts() returns it.
 */
#include "regwizard/submitcore/servicesettings.h"

#include <QRegularExpression>

#include <platform/settings.h>

namespace regwizard::submit::serviceSettings {

QStringList uploadHosts() {
  const QString value = platform::SettingsStore::instance().readString(
      QString::fromLatin1(kKey), QString::fromLatin1(kUploadHosts), QString::fromLatin1(kDefaultUploadHosts));
  static const QRegularExpression separators(QStringLiteral("[\\s,]+"));
  return value.toLower().split(separators, Qt::SkipEmptyParts);
}

bool isUploadHostAllowed(QByteArrayView host, const QStringList& allowed) {
  QString name = QString::fromLatin1(host).toLower();
  // "[::1]:21" and "ftp.example:21" lose the port; a bare IPv6 address keeps its colons.
  if (name.startsWith(u'[')) {
    const qsizetype end = name.indexOf(u']');
    if (end < 0) return false;
    // For "[::1]:21" the bracket closes at 4, so three characters from 1 are kept: "::1".
    name = name.mid(1, end - 1);
  } else if (name.count(u':') == 1) {
    name.truncate(name.indexOf(u':'));
  }
  // The whole name must match; a subdomain of a listed host does not count.
  return !name.isEmpty() && allowed.contains(name);
}

}  // namespace regwizard::submit::serviceSettings

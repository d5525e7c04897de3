/*
 * Delivers a message as a new Maildir file, making the folders on each call so that callers need
 * not prepare them. A failed write or move removes the temporary file and returns an empty name.
 */
#include "mailstore.h"

#include <unistd.h>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QSysInfo>
#include <atomic>

#include <platform/paths.h>

namespace mapi32 {

QString mailRoot() { return platform::dataHome() + QStringLiteral("/Mail"); }

QString deliver(const QString& root, const QString& folder, const QByteArray& message, QString* error) {
  static std::atomic<int> counter{0};
  const QString base = root + QLatin1Char('/') + folder;
  for (const char* part : {"tmp", "new", "cur"}) {
    if (!platform::makePrivateFolder(base + QLatin1Char('/') + QLatin1String(part))) {
      if (error) *error = QStringLiteral("The mail folder %1 cannot be made").arg(base);
      return {};
    }
  }
  // Process id and counter keep names apart within one second: 1700000000.P42Q1.host, then
  // 1700000000.P42Q2.host. A slash in the host name would split the path, and a colon introduces
  // the flags in Maildir names.
  const QString name =
      QStringLiteral("%1.P%2Q%3.%4")
          .arg(QDateTime::currentSecsSinceEpoch())
          .arg(::getpid())
          .arg(++counter)
          .arg(QSysInfo::machineHostName().remove(QLatin1Char('/')).remove(QLatin1Char(':')));
  const QString temporary = base + QStringLiteral("/tmp/") + name;
  QFile file(temporary);
  // NewOnly refuses an existing file, and the permissions are narrowed before any text is written.
  // The flush brings out buffered write errors while they can still be reported.
  if (!file.open(QIODevice::WriteOnly | QIODevice::NewOnly) ||
      !file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner) ||
      file.write(message) != message.size() || !file.flush()) {
    if (error) *error = QStringLiteral("%1: %2").arg(temporary, file.errorString());
    file.close();
    QFile::remove(temporary);
    return {};
  }
  ::fsync(file.handle());
  file.close();
  const QString delivered = base + QStringLiteral("/new/") + name;
  if (::rename(QFile::encodeName(temporary).constData(), QFile::encodeName(delivered).constData()) != 0) {
    if (error) *error = QStringLiteral("%1 cannot be moved into %2/new").arg(temporary, base);
    QFile::remove(temporary);
    return {};
  }
  return delivered;
}

}  // namespace mapi32

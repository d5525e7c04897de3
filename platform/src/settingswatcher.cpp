#include "platform/settingswatcher.h"

#include <QCryptographicHash>
#include <QFileInfo>
#include <QFileSystemWatcher>
#include <optional>

#include "platform/atomicfile.h"
#include "platform/paths.h"
#include "platformlog.h"

namespace platform {

struct SettingsWatcher::Impl {
  QString path;
  QFileSystemWatcher watcher;
  std::optional<QByteArray> digest;  // of the content last seen; none while there is no file

  std::optional<QByteArray> currentDigest() const {
    QByteArray bytes;
    if (!QFileInfo::exists(path) || !readWholeFile(path, &bytes)) return std::nullopt;
    return QCryptographicHash::hash(bytes, QCryptographicHash::Sha1);
  }

  // A writer replaces the file by renaming a new one over it, which the watch on the
  // old file does not see: the folder watch does, and the file is watched again.
  void watchFile() {
    if (!watcher.files().contains(path) && QFileInfo::exists(path)) watcher.addPath(path);
  }
};

SettingsWatcher::SettingsWatcher(QObject* parent) : SettingsWatcher(settingsFilePath(), parent) {}

SettingsWatcher::SettingsWatcher(const QString& filePath, QObject* parent)
    : QObject(parent), d(std::make_unique<Impl>()) {
  d->path = filePath;
  const QString folder = QFileInfo(filePath).absolutePath();
  if (!d->watcher.addPath(folder))
    qCWarning(lcPlatform, "Changes of the settings file %s cannot be followed: its folder cannot be watched",
              qPrintable(filePath));
  d->watchFile();
  d->digest = d->currentDigest();
  connect(&d->watcher, &QFileSystemWatcher::directoryChanged, this, [this] { look(); });
  connect(&d->watcher, &QFileSystemWatcher::fileChanged, this, [this] { look(); });
}

SettingsWatcher::~SettingsWatcher() = default;

QString SettingsWatcher::filePath() const { return d->path; }

void SettingsWatcher::look() {
  d->watchFile();
  std::optional<QByteArray> now = d->currentDigest();
  if (now == d->digest) return;
  d->digest = std::move(now);
  emit changed();
}

}  // namespace platform

#pragma once
// Tells a program when the settings file changed: the desktop program and the
// synchronisation manager follow each other's settings this way (no broadcast between
// programs). The watcher looks at the file whenever its folder or the file itself
// changes, reads it, and signals once per new content, whichever program (this one
// included) wrote it. SettingsStore objects read the file again on their next call.
//
// A QObject of the thread that made it; the signal comes on that thread's event loop.
#include <QObject>
#include <QString>
#include <memory>

#include "platform/platform_core_export.h"

namespace platform {

class PLATFORM_CORE_EXPORT SettingsWatcher : public QObject {
  Q_OBJECT
 public:
  // Watches the user's settings file (settingsFilePath()).
  explicit SettingsWatcher(QObject* parent = nullptr);
  // Watches another settings file (a user's sync.ini).
  explicit SettingsWatcher(const QString& filePath, QObject* parent = nullptr);
  ~SettingsWatcher() override;

  QString filePath() const;

 signals:
  // The file now holds other bytes than when last looked at (or was made or removed).
  void changed();

 private:
  void look();
  struct Impl;
  std::unique_ptr<Impl> d;
};

}  // namespace platform

#pragma once
// Writes a resource of the program into a file: the template's placeholders filled, the
// bytes written whole, atomically and privately (mode 0600; the folder made private when
// missing). Used for the reminder scheduler's autostart entry, which starts the
// scheduler at the owner's next logon.
#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <utility>
#include <vector>

#include "regwizard/data/regwizard_data_export.h"

namespace regwizard::data {

class REGWIZARD_DATA_EXPORT Installer {
 public:
  using Replacements = std::vector<std::pair<QByteArray, QByteArray>>;

  // A Qt resource path and the file to write.
  Installer(QString resource, QString target);
  // Replaces the target with the resource, each placeholder replaced by its text. False,
  // with a log line, when the resource is missing, a name is empty or the file cannot be
  // written (the target is then as it was).
  bool install(const Replacements& replacements = {}) const;

 private:
  QString resource_;
  QString target_;
};

// $XDG_CONFIG_HOME/autostart/Enrolix Scheduler.desktop.
REGWIZARD_DATA_EXPORT QString schedulerEntryPath();
// The scheduler program next to this one (enrexscheduler).
REGWIZARD_DATA_EXPORT QString schedulerProgramPath();
// A program path as one argument of a desktop entry's Exec line: quoted, with the
// characters the format reserves escaped.
REGWIZARD_DATA_EXPORT QByteArray quotedExecArgument(const QString& path);
// Writes the autostart entry: the scheduler program in the language given (letters and
// digits only; anything else gives "EN").
REGWIZARD_DATA_EXPORT bool installSchedulerEntry(QByteArrayView languageCode,
                                                 const QString& program = schedulerProgramPath());

}  // namespace regwizard::data

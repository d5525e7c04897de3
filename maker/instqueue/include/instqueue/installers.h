#pragma once
// The install handlers and their areas, kept in the settings store under
// "Software\Tredmark\Skiff Desktop\Installer\<name>". Without any registered, the queue
// knows the Install folder handler alone (area 1, handheld applications and databases,
// creator 0, no library).
#include <QString>
#include <cstdint>
#include <vector>

#include "instqueue/instqueue_export.h"

namespace instqueue {

struct Installer {
  QString name;       // its settings key below ...\Installer
  QString folder;     // area folder under each user's folder, also the area's name
  QString filter;     // description|pattern pairs, '|'-separated
  uint32_t area = 1;  // one bit
  QString library;    // the install conduit
  int32_t creator = 0;
};

INSTQUEUE_EXPORT Installer defaultInstaller();
INSTQUEUE_EXPORT std::vector<Installer> installers();
INSTQUEUE_EXPORT QString installerKey(const QString& name);

// Adds or replaces (in place) a handler. Refuses a name or folder that is empty, holds a
// separator or is "." or "..", texts that do not fit the record, an area code that is not
// one bit, and a folder or area code another handler already has.
INSTQUEUE_EXPORT bool putInstaller(const Installer& installer, QString* error = nullptr);
// False, with the reason, when there is no such handler or the settings cannot be changed.
INSTQUEUE_EXPORT bool removeInstaller(const QString& name, QString* error = nullptr);

// Whether a file name matches a filter's patterns (compared without case).
INSTQUEUE_EXPORT bool filterMatches(const QString& filter, const QString& fileName);

}  // namespace instqueue

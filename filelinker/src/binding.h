#pragma once
// The binding to the application conduits that take part in file links: which
// applications support them (from the conduit registry), the subscription buffer, the
// one conduit library held at a time and its entry points, and the check that explains a
// failed call. With the wizard's share of the store's state: the current user and the
// application's categories.
//
// The File Link wizard (libfilelinkerwizard.so) calls what is marked for export here; it
// works on this library's one state and never keeps a copy of its own.
#include <QByteArray>
#include <QString>
#include <QStringList>
#include <array>
#include <vector>

#include "filelinker/filelinker_export.h"
#include "filelinker/subscription.h"

class CSubInfo;
class QObject;

namespace filelinker {

// An application whose conduit supports file links.
struct ApplicationEntry {
  QByteArray creator;  // its conduit registry key
  QString library;     // the conduit library
  QString directory;   // its folder under each user's folder
  QString displayName;
  QString dataFile;  // its desktop data file in that folder
};

// Every registered conduit whose library loads and answers SubscriptionSupported with 0,
// in registry order. A conduit whose registry texts cannot be read is left out; one
// without a display name is shown under its directory.
FILELINKER_EXPORT std::vector<ApplicationEntry> discoverApplications();

// The current user of the wizard and the binding.
FILELINKER_EXPORT QString currentUserName();
FILELINKER_EXPORT QString currentUserFolder();
FILELINKER_EXPORT void setCurrentUser(const QString& name, const QString& folder);
// The application's folder for the current user: the user's folder, "/", the
// application's directory, "/".
FILELINKER_EXPORT QString applicationFolder(const ApplicationEntry& application);

// The application's categories, which SubDuplicateCategory looks at.
FILELINKER_EXPORT QStringList applicationCategories();
FILELINKER_EXPORT void setApplicationCategories(const QStringList& categories);

// The 1027 bytes exchanged with a conduit (filelinker/subscription.h). Texts that come
// back are read within their fields: a field without a terminator gives all but its last
// byte.
class FILELINKER_EXPORT SubscriptionBuffer {
 public:
  // Zeroes the buffer, then writes the folder (when it fits) and the data file name.
  void fill(const QString& applicationFolder, const QString& dataFile);
  // Fills it for the application and the current user.
  void fill(const ApplicationEntry& application);

  QString folder() const;
  QString filter() const;
  QString dataFile() const;
  // The names of the non-empty category slots, in slot order.
  QStringList categories() const;

  char* data() { return bytes_.data(); }
  const char* data() const { return bytes_.data(); }

 private:
  std::array<char, kSubscriptionBufferSize> bytes_{};
};

// The one conduit library held at a time. Loading another lets the first go. True when
// a library is held afterwards (never for an empty name).
FILELINKER_EXPORT bool loadConduit(const QString& library);
FILELINKER_EXPORT void freeConduit();
FILELINKER_EXPORT bool conduitLoaded();

// The entry points of the held library, found by name at every call: the conduit's
// answer, or -1 (nothing called) with no library held or no such entry point.
FILELINKER_EXPORT int callConfigureSubscription(SubscriptionBuffer& buffer);
FILELINKER_EXPORT int callUpdateTables(SubscriptionBuffer& buffer);
FILELINKER_EXPORT int callImportData(CSubInfo* link);

// Explains a failed call to the conduit: the application's data file does not exist
// (message "no desktop data", answers true), or something else went wrong (message
// "error accessing conduit information", answers false).
FILELINKER_EXPORT bool reportDataFileProblem(QObject* owner, const QString& applicationFolder,
                                             const QString& dataFile);

}  // namespace filelinker

/*
 * Walks the conduit registry, loads each library in turn to ask whether it takes part, and later
 * forwards calls to whichever library is held. Loader, user and categories sit in the one state(),
 * so each function here sees what another has set. The scan lets go of every library it tried: to
 * work with an entry, loadConduit comes first, then a SubscriptionBuffer is filled and passed to
 * the call functions. Texts cross that border as fixed-size UTF-8 fields, which fieldText and
 * putField convert.
 */
#include "binding.h"

#include <QFileInfo>
#include <cstring>

#include "conduitreg/conduitreg.h"
#include "logging.h"
#include "platform/messagebox.h"
#include "state.h"
#include "texts.h"

namespace filelinker {

namespace {

// A text of a field of `size` bytes: up to its terminator, or all but its last byte.
QString fieldText(const char* field, size_t size) {
  // The last byte is not even looked at, so a 257-byte field gives at most 256 bytes and a missing
  // terminator cannot lead the read past the field.
  return QString::fromUtf8(field, qsizetype(strnlen(field, size - 1)));
}

// Copies the text into a field when it fits with its terminator; false when it does not.
bool putField(char* field, size_t size, const QString& text) {
  const QByteArray bytes = text.toUtf8();
  // The length counts UTF-8 bytes, not characters, and one byte is kept for the terminator: 256
  // bytes fit a field of 257, 257 do not. No terminator is written, so the field must be zeroed
  // beforehand, as SubscriptionBuffer::fill does.
  if (size_t(bytes.size()) >= size) return false;
  std::memcpy(field, bytes.constData(), size_t(bytes.size()));
  return true;
}

// A registry text of the conduit; false when it cannot be read.
using RegistryText = int (*)(const char*, char*, uint32_t*);
bool registryText(RegistryText read, const QByteArray& creator, QString* out) {
  char buffer[257] = {};  // the room the registry is asked to fill
  uint32_t size = sizeof buffer;
  if (read(creator.constData(), buffer, &size) < 0) return false;
  *out = fieldText(buffer, sizeof buffer);
  return true;
}

template <typename Fn>
Fn entryPoint(const char* name) {
  // Null means that there is nothing to call, so callers test the pointer first. It points into
  // the held library and must not be kept beyond the next loadConduit or freeConduit.
  platform::Library& library = state().conduit;
  return library.isLoaded() ? library.function<Fn>(name) : nullptr;
}

// One application from the registry's index-th conduit, or nothing.
bool applicationAt(int index, ApplicationEntry* app) {
  char creator[8] = {};
  uint32_t size = sizeof creator;
  if (CondRegCreatorAt(index, creator, &size) < 0) return false;
  app->creator = QByteArray(creator, qsizetype(strnlen(creator, sizeof creator - 1)));
  // loadConduit replaces the held library, so the entry points asked for below are those of this
  // conduit. The library stays held on return, whatever the result; discoverApplications frees it.
  if (!registryText(CondRegDllName, app->creator, &app->library) || !loadConduit(app->library)) {
    qCDebug(lcFileLinker) << "conduit" << app->creator << "left out: its library does not load";
    return false;
  }
  const auto supported = entryPoint<SubscriptionSupportedFn>("SubscriptionSupported");
  if (!supported || supported() != 0) {
    qCDebug(lcFileLinker) << "conduit" << app->creator << "left out: it does not support file links";
    return false;
  }
  char name[kConduitNameSize] = {};
  const auto conduitName = entryPoint<SubscriptionConduitNameFn>("GetConduitName");
  // The name counts only when the conduit answers 0; whatever a failed call left in the buffer is
  // ignored.
  const bool named = conduitName && conduitName(name, kConduitNameSize) == 0;
  if (!registryText(CondRegDirectory, app->creator, &app->directory) ||
      !registryText(CondRegRemoteDbName, app->creator, &app->dataFile)) {
    qCDebug(lcFileLinker) << "conduit" << app->creator << "left out: its registry entry cannot be read";
    return false;
  }
  app->displayName = named ? fieldText(name, sizeof name) : QString();
  if (app->displayName.isEmpty()) app->displayName = app->directory;
  return true;
}

}  // namespace

std::vector<ApplicationEntry> discoverApplications() {
  std::vector<ApplicationEntry> found;
  const int count = CondRegConduitCount();
  for (int i = 0; i < count; ++i) {
    ApplicationEntry app;
    if (applicationAt(i, &app)) found.push_back(app);
    // Runs for rejected conduits too, since applicationAt may return with their library held. A
    // conduit that was loaded before the scan is gone after the first round as well.
    freeConduit();
  }
  return found;
}

QString currentUserName() { return state().userName; }
QString currentUserFolder() { return state().userFolder; }

void setCurrentUser(const QString& name, const QString& folder) {
  state().userName = name;
  state().userFolder = folder;
}

QString applicationFolder(const ApplicationEntry& application) {
  // The closing slash is needed because data file names are appended directly: "/users/ann" and
  // "notes" give "/users/ann/notes/".
  return state().userFolder + QLatin1Char('/') + application.directory + QLatin1Char('/');
}

QStringList applicationCategories() { return state().appCategories; }
void setApplicationCategories(const QStringList& categories) { state().appCategories = categories; }

void SubscriptionBuffer::fill(const QString& applicationFolder, const QString& dataFile) {
  // Besides supplying the terminators, this clears the filter and the categories left from an
  // earlier exchange.
  bytes_.fill(0);
  // A folder that does not fit is left empty rather than cut.
  putField(bytes_.data() + kFolderOffset, kFolderSize, applicationFolder);
  putField(bytes_.data() + kDataFileOffset, kDataFileSize, dataFile);
}

void SubscriptionBuffer::fill(const ApplicationEntry& application) {
  fill(applicationFolder(application), application.dataFile);
}

QString SubscriptionBuffer::folder() const { return fieldText(bytes_.data() + kFolderOffset, kFolderSize); }
QString SubscriptionBuffer::filter() const { return fieldText(bytes_.data() + kFilterOffset, kFilterSize); }
QString SubscriptionBuffer::dataFile() const {
  return fieldText(bytes_.data() + kDataFileOffset, kDataFileSize);
}

QStringList SubscriptionBuffer::categories() const {
  QStringList names;
  for (size_t slot = 0; slot < kCategorySlots; ++slot) {
    // Empty slots are skipped, so a position in the result is not a slot number: slots "A", "",
    // "B" give a list with "B" at 1.
    const QString name =
        fieldText(bytes_.data() + kCategoryOffset + slot * kCategorySlotSize, kCategorySlotSize);
    if (!name.isEmpty()) names << name;
  }
  return names;
}

bool loadConduit(const QString& library) {
  platform::Library& held = state().conduit;
  // Unloading comes before the check for an empty name, so a refused or failed load leaves nothing
  // held rather than the previous conduit.
  held.unload();
  if (library.isEmpty()) return false;
  if (!held.load(library)) qCDebug(lcFileLinker) << held.errorString();
  return held.isLoaded();
}

void freeConduit() { state().conduit.unload(); }

bool conduitLoaded() { return state().conduit.isLoaded(); }

int callConfigureSubscription(SubscriptionBuffer& buffer) {
  const auto configure = entryPoint<ConfigureSubscriptionFn>("ConfigureSubscription");
  if (!configure) return -1;
  // The conduit takes the address of a pointer to the buffer. That pointer is a local one: if the
  // conduit points it elsewhere, the change is dropped and the caller still reads its own buffer.
  char* address = buffer.data();
  return configure(&address);
}

int callUpdateTables(SubscriptionBuffer& buffer) {
  const auto update = entryPoint<UpdateTablesFn>("UpdateTables");
  return update ? update(buffer.data()) : -1;
}

int callImportData(CSubInfo* link) {
  const auto import = entryPoint<ImportDataFn>("ImportData");
  return import ? import(&link) : -1;
}

bool reportDataFileProblem(QObject* owner, const QString& applicationFolder, const QString& dataFile) {
  // The two parts are joined without a separator, so the folder has to end with one, as the result
  // of applicationFolder does.
  const bool missing = !QFileInfo::exists(applicationFolder + dataFile);
  platform::MessageBox(owner, text(missing ? kTextNoDesktopData : kTextConduitError), text(kTextCaption),
                       platform::MB_OK | platform::MB_ICONEXCLAMATION);
  return missing;
}

}  // namespace filelinker

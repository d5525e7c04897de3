/*
 * Looks up numbered strings across modules and fills numbered placeholders in patterns. A module
 * joins a shared registry when constructed and leaves it when destroyed. A lookup asks the current
 * module first, then the others in order of construction; within a module a loaded language
 * library comes before the built-in table. A null result means "not found", while an empty one is
 * a real text. The registry's mutex guards the list, not the modules, so a module must outlive
 * lookups running on other threads.
 */
#include "platform/resources.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QHash>
#include <QMutex>
#include <algorithm>
#include <vector>

#include "platform/library.h"

namespace platform {
namespace {

struct Registry {
  QMutex mutex;
  std::vector<ResourceModule*> chain;
  ResourceModule* current = nullptr;
};

Registry& registry() {
  static Registry r;
  return r;
}

// An empty text is still a text: it must not read as "no such string" (a null QString).
QString present(const char* utf8) {
  QString text = QString::fromUtf8(utf8);
  return text.isNull() ? QStringLiteral("") : text;
}

}  // namespace

struct ResourceModule::Impl {
  QString name;
  QHash<uint32_t, QString> table;
  Library library;
  OrvoLangStringFn langString = nullptr;
  int langCode = 0;
  QString error;
};

ResourceModule::ResourceModule(const QString& name, const StringEntry* table, std::size_t count)
    : d(std::make_unique<Impl>()) {
  d->name = name;
  // A null text is stored as an empty one, so its id still counts as found.
  for (std::size_t i = 0; i < count; ++i) {
    // The first entry of an id wins, as with a resource compiler that keeps one.
    if (!d->table.contains(table[i].id))
      d->table.insert(table[i].id, present(table[i].text ? table[i].text : ""));
  }
  // Registering comes after the table is filled, because from here on LoadString on another thread
  // can reach this module.
  Registry& r = registry();
  QMutexLocker lock(&r.mutex);
  r.chain.push_back(this);
}

ResourceModule::~ResourceModule() {
  Registry& r = registry();
  QMutexLocker lock(&r.mutex);
  r.chain.erase(std::remove(r.chain.begin(), r.chain.end(), this), r.chain.end());
  if (r.current == this) r.current = nullptr;
}

QString ResourceModule::name() const { return d->name; }

bool ResourceModule::loadLanguageLibrary(const QString& baseName) {
  const QString file = QStringLiteral("lib%1.so").arg(baseName);
  for (const QString& folder : languageFolders()) {
    const QString path = folder + u'/' + file;
    // The first file that exists decides: if it fails to load, later folders are not tried.
    if (QFileInfo::exists(path)) return loadLanguageLibraryFile(path);
  }
  d->error =
      QStringLiteral("No language library %1 in %2").arg(file, languageFolders().join(QStringLiteral(", ")));
  return false;
}

bool ResourceModule::loadLanguageLibraryFile(const QString& path) {
  // Loaded into a local first, so a file that fails to load or lacks the text function leaves the
  // present language library in use.
  Library library;
  if (!library.load(path)) {
    d->error = library.errorString();
    return false;
  }
  auto text = library.function<OrvoLangStringFn>(kLangStringExport);
  if (!text) {
    d->error = QStringLiteral("%1 is not a language library (it has no %2)")
                   .arg(path, QString::fromLatin1(kLangStringExport));
    return false;
  }
  auto code = library.function<OrvoLangCodeFn>(kLangCodeExport);
  freeLanguageLibrary();
  d->library = std::move(library);
  d->langString = text;
  d->langCode = code ? code() : 0;
  d->error.clear();
  return true;
}

void ResourceModule::freeLanguageLibrary() {
  // The pointer leads into the library's code, so it is dropped before the unload.
  d->langString = nullptr;
  d->langCode = 0;
  d->library.unload();
}

bool ResourceModule::hasLanguageLibrary() const { return d->langString != nullptr; }

QString ResourceModule::languageLibraryPath() const {
  return hasLanguageLibrary() ? d->library.path() : QString();
}

int ResourceModule::languageCode() const { return d->langCode; }

QString ResourceModule::errorString() const { return d->error; }

QString ResourceModule::loadString(uint32_t id) const {
  if (d->langString) {
    // A null from the library passes the question on to the built-in table; a text is copied into
    // a QString, so it does not depend on the library staying loaded.
    if (const char* text = d->langString(id)) return present(text);
  }
  return d->table.value(id);
}

QStringList languageFolders() {
  QStringList folders;
  for (const QString& dir : qEnvironmentVariable("ORVO_LANG_PATH").split(u':', Qt::SkipEmptyParts))
    folders << dir;
  if (QCoreApplication::instance()) {
    const QString appDir = QCoreApplication::applicationDirPath();
    folders << QDir::cleanPath(appDir + QStringLiteral("/../lib")) << appDir;
  }
  return folders;
}

ResourceModule* currentResources() {
  Registry& r = registry();
  QMutexLocker lock(&r.mutex);
  return r.current;
}

ResourceModule* setCurrentResources(ResourceModule* module) {
  Registry& r = registry();
  QMutexLocker lock(&r.mutex);
  ResourceModule* previous = r.current;
  r.current = module;
  return previous;
}

QString LoadString(uint32_t id) {
  // The modules are listed under the lock but asked without it, since loadString can run a
  // language library's code and QMutex is not recursive.
  std::vector<ResourceModule*> order;
  {
    Registry& r = registry();
    QMutexLocker lock(&r.mutex);
    if (r.current) order.push_back(r.current);
    for (ResourceModule* m : r.chain)
      if (m != r.current) order.push_back(m);
  }
  for (ResourceModule* m : order) {
    QString text = m->loadString(id);
    if (!text.isNull()) return text;
  }
  return {};
}

// Given 3 and 7, "%1 of %2" gives "3 of 7". A number without an argument stays as written, "%10"
// is %1 followed by 0, and inserted text is not scanned again.
QString FormatString(const QString& pattern, const QStringList& args) {
  QString out;
  out.reserve(pattern.size());
  for (qsizetype i = 0; i < pattern.size(); ++i) {
    const QChar c = pattern[i];
    if (c == u'%' && i + 1 < pattern.size()) {
      const QChar n = pattern[i + 1];
      if (n >= u'1' && n <= u'9' && n.unicode() - u'1' < args.size()) {
        out += args[n.unicode() - u'1'];
        ++i;
        continue;
      }
    }
    out += c;
  }
  return out;
}

}  // namespace platform

#pragma once
// Resources by id. Each deliverable compiles in its own English string table and makes
// one ResourceModule of it; its language library (libshelllang.so, libdeskcorelang.so
// ...), when one is loaded, is looked up first. LoadString looks in the current module
// (the "resource handle") and then in every other module of the program, in the order
// they were made.
//
// A language library is a plain shared library with this C export (UTF-8 text, or null
// when it has no text for the id; the text must stay valid while the library is loaded):
//   extern "C" const char* OrvoLangString(unsigned int id);
// and, optionally, its language code (16 asks for shorter captions):
//   extern "C" int OrvoLangCode(void);
#include <QString>
#include <QStringList>
#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <memory>

#include "platform/platform_core_export.h"

extern "C" {
typedef const char* (*OrvoLangStringFn)(unsigned int id);
typedef int (*OrvoLangCodeFn)(void);
}

namespace platform {

inline constexpr char kLangStringExport[] = "OrvoLangString";
inline constexpr char kLangCodeExport[] = "OrvoLangCode";

struct StringEntry {
  uint32_t id;
  const char* text;  // UTF-8
};

class PLATFORM_CORE_EXPORT ResourceModule {
 public:
  // `name` names the deliverable ("shell", "deskcore"); the table is copied.
  ResourceModule(const QString& name, const StringEntry* table, std::size_t count);
  ResourceModule(const QString& name, std::initializer_list<StringEntry> table)
      : ResourceModule(name, table.begin(), table.size()) {}
  template <std::size_t N>
  ResourceModule(const QString& name, const StringEntry (&table)[N]) : ResourceModule(name, table, N) {}
  ~ResourceModule();
  ResourceModule(const ResourceModule&) = delete;
  ResourceModule& operator=(const ResourceModule&) = delete;

  QString name() const;

  // Loads the language library "lib<baseName>.so" from the first language folder that
  // has it (languageFolders()). False, with errorString(), when none has it or it is not
  // a language library; the module then keeps using its own table.
  bool loadLanguageLibrary(const QString& baseName);
  bool loadLanguageLibraryFile(const QString& path);
  void freeLanguageLibrary();
  bool hasLanguageLibrary() const;
  QString languageLibraryPath() const;
  // The language library's code, 0 without a library or without the export.
  int languageCode() const;
  QString errorString() const;

  // The text of `id`: the language library's when it has one, else the own table's;
  // a null string when neither has it.
  QString loadString(uint32_t id) const;
  bool hasString(uint32_t id) const { return !loadString(id).isNull(); }

 private:
  struct Impl;
  std::unique_ptr<Impl> d;
};

// Folders searched for language libraries: those in ORVO_LANG_PATH (separated by ':'),
// then the program's ../lib folder, then the program's own folder.
PLATFORM_CORE_EXPORT QStringList languageFolders();

// The current resource module (null until set). setCurrentResources returns the one it
// replaces.
PLATFORM_CORE_EXPORT ResourceModule* currentResources();
PLATFORM_CORE_EXPORT ResourceModule* setCurrentResources(ResourceModule* module);

// Makes a module current for the life of the object and puts the previous one back.
class PLATFORM_CORE_EXPORT ResourceScope {
 public:
  explicit ResourceScope(ResourceModule* module) : previous_(setCurrentResources(module)) {}
  ~ResourceScope() { setCurrentResources(previous_); }
  ResourceScope(const ResourceScope&) = delete;
  ResourceScope& operator=(const ResourceScope&) = delete;

 private:
  ResourceModule* previous_;
};

// The text of `id` from the current module, else from the other modules of the program
// in the order they were made; a null string when no module has it.
PLATFORM_CORE_EXPORT QString LoadString(uint32_t id);

// Replaces %1 .. %9 with the arguments in one pass from left to right (inserted text is
// not looked at again); a marker without an argument is kept as it is.
PLATFORM_CORE_EXPORT QString FormatString(const QString& pattern, const QStringList& args);

}  // namespace platform

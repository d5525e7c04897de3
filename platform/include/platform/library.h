#pragma once
// Shared libraries loaded by path, with their extern "C" exports looked up by name: how
// the suite loads application modules, conduits, notifiers and language libraries.
#include <QString>

#include "platform/platform_core_export.h"

namespace platform {

class PLATFORM_CORE_EXPORT Library {
 public:
  Library() = default;
  explicit Library(const QString& path) { load(path); }
  ~Library() { unload(); }
  Library(Library&& other) noexcept;
  Library& operator=(Library&& other) noexcept;
  Library(const Library&) = delete;
  Library& operator=(const Library&) = delete;

  // Loads the library; on failure returns false and keeps the loader's message.
  bool load(const QString& path);
  void unload();
  bool isLoaded() const { return handle_ != nullptr; }
  QString path() const { return path_; }
  // The loader's message for the last failed load or lookup, naming the library.
  QString errorString() const { return error_; }

  // Address of an export, or null (with errorText set) when the library has none.
  void* symbol(const char* name);
  template <typename Fn>
  Fn function(const char* name) {
    return reinterpret_cast<Fn>(symbol(name));
  }

 private:
  void* handle_ = nullptr;
  QString path_;
  QString error_;
};

}  // namespace platform

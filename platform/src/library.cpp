/*
 * Keeps at most one dynamically loaded library per object: load() opens it, symbol() looks up
 * addresses in it, and unload() closes it. A failed load or lookup returns false or null and
 * leaves the reason in error_.
 */
#include "platform/library.h"

#include <dlfcn.h>
#include <QFile>
#include <utility>

namespace platform {

Library::Library(Library&& other) noexcept
    : handle_(std::exchange(other.handle_, nullptr)),
      path_(std::move(other.path_)),
      error_(std::move(other.error_)) {}

Library& Library::operator=(Library&& other) noexcept {
  if (this != &other) {
    // Closes the library held so far, whose handle would otherwise be lost when overwritten.
    unload();
    handle_ = std::exchange(other.handle_, nullptr);
    path_ = std::move(other.path_);
    error_ = std::move(other.error_);
  }
  return *this;
}

bool Library::load(const QString& path) {
  // The old library goes first, so a failed load leaves none loaded.
  unload();
  path_ = path;
  error_.clear();
  // RTLD_LOCAL keeps plug-ins from seeing each other's symbols, as separate modules.
  handle_ = dlopen(QFile::encodeName(path).constData(), RTLD_NOW | RTLD_LOCAL);
  if (!handle_) {
    // Read once into a variable, because dlerror() clears the message it returns.
    const char* why = dlerror();
    error_ = QStringLiteral("Cannot load %1: %2")
                 .arg(path, why ? QString::fromLocal8Bit(why) : QStringLiteral("unknown error"));
    return false;
  }
  return true;
}

void Library::unload() {
  if (handle_) dlclose(handle_);
  // Makes a second unload() do nothing.
  handle_ = nullptr;
}

void* Library::symbol(const char* name) {
  if (!handle_) {
    error_ = QStringLiteral("Cannot look up %1: no library is loaded").arg(QString::fromLatin1(name));
    return nullptr;
  }
  dlerror();
  void* address = dlsym(handle_, name);
  if (!address) {
    error_ = QStringLiteral("%1 has no export %2").arg(path_, QString::fromLatin1(name));
  }
  return address;
}

}  // namespace platform

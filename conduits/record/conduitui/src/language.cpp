/*
 * Ties loading and freeing a language library to one object's lifetime; the module must outlive
 * that object.
 */
#include "conduitui/language.h"

#include "orvocmn/orvocmn.h"

namespace conduitui {

LanguageLibrary::LanguageLibrary(const char* fileName, platform::ResourceModule& module)
    : module_(module), handle_(CmnLoadLanguageDll(fileName, &module, nullptr)) {}

LanguageLibrary::~LanguageLibrary() { CmnFreeLanguageDll(handle_, &module_); }

}  // namespace conduitui

/*
 * Looks up the tool's texts by id in a string module built on the first call, and fills their
 * numbered places from a list of arguments.
 */
#include "installtool/strings.h"

#include "platform/resources.h"
#include "stringtable.h"

namespace installtool {

platform::ResourceModule& resources() {
  static platform::ResourceModule module(QStringLiteral("installtool"), kStringTable, kStringTableSize);
  return module;
}

QString text(uint32_t id) {
  platform::ResourceScope scope(&resources());
  return platform::LoadString(id);
}

QString format(uint32_t id, const QStringList& arguments) {
  return platform::FormatString(text(id), arguments);
}

}  // namespace installtool

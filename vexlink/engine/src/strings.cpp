/*
 * Looks up the engine's strings by id in one resource module, built on first use from the
 * compiled-in table.
 */
#include "vexlink/strings.h"

#include "platform/resources.h"
#include "stringtable.h"

namespace vexlink {

platform::ResourceModule& vexlinkResources() {
  static platform::ResourceModule module(QStringLiteral("vexlink"), kStringTable, kStringTableSize);
  return module;
}

QString VexlinkString(uint32_t id) { return vexlinkResources().loadString(id); }

}  // namespace vexlink

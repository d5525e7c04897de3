/*
 * Builds the conduit's text module from the shared log strings alone.
 */
#include "installstrings.h"

#include <vector>

#include "conduitmonitor/loglines.h"
#include "platform/resources.h"

namespace instconduit {

platform::ResourceModule& installResources() {
  // Declared before the module, so it is destroyed after it.
  static const std::vector<platform::StringEntry> table = conduitmonitor::withLogStrings({});
  static platform::ResourceModule module(QStringLiteral("instconduit"), table.data(), table.size());
  return module;
}

}  // namespace instconduit

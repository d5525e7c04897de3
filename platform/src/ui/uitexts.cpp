#include "uitexts.h"

#include "platform/resources.h"

namespace platform::uitexts {
namespace {

const StringEntry kTexts[] = {
    {kIdleMessage, "Ready"},
    {kOk, "OK"},
    {kCancel, "Cancel"},
    {kApply, "&Apply"},
};

// Made on first use; a missing language library leaves the English table.
ResourceModule& module() {
  static ResourceModule own(QStringLiteral("platform"), kTexts);
  static const bool attached = own.loadLanguageLibrary(QStringLiteral("platformlang"));
  Q_UNUSED(attached);
  return own;
}

}  // namespace

QString text(uint32_t id) { return module().loadString(id); }

}  // namespace platform::uitexts

/*
 * Finds a text by id, letting the shared resources win over the built-in table.
 */
#include "uistrings.h"

#include "vexlink/strings.h"

namespace vexlink::ui {

QString UiString(uint32_t id) {
  const QString text = VexlinkString(id);
  // Null means not found; an empty text still counts as found.
  if (!text.isNull()) return text;
  for (std::size_t i = 0; i < kUiStringTableSize; ++i)
    if (kUiStringTable[i].id == id) return QString::fromUtf8(kUiStringTable[i].text);
  return {};
}

}  // namespace vexlink::ui

/*
 * Looks the caption up by its string ID and drops the box's result, since OK is the only answer.
 */
#include "warnbox.h"

#include <QWidget>

#include "deskcore/ui/uistrings.h"
#include "platform/messagebox.h"

namespace deskcore::ui {

void warn(QWidget* owner, const QString& text, uint32_t captionId) {
  platform::MessageBox(owner, text, LoadUiString(captionId), platform::MB_OK | platform::MB_ICONEXCLAMATION);
}

}  // namespace deskcore::ui

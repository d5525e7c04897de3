#pragma once
// The warning the interface's dialogs give: a text with the exclamation icon and OK,
// under a caption of the interface's string table.
#include <QString>
#include <cstdint>

class QWidget;

namespace deskcore::ui {

void warn(QWidget* owner, const QString& text, uint32_t captionId);

}  // namespace deskcore::ui

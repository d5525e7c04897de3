#pragma once
// Where a print job to a file goes when the user does not say otherwise.
#include <QString>

#include "platform/ui/platform_ui_export.h"

class QPrinter;

namespace platform {

// A print job without an installed printer goes to a PDF file: the printer is set to one
// named after `title` (made a plain file name) in the user's documents folder, or in the
// home folder when there is no documents folder, so the print dialog proposes a file in a
// folder that exists. With a printer installed only the job's name is set; a file name
// chosen before stays.
PLATFORM_UI_EXPORT void proposePrintFile(QPrinter& printer, const QString& title);

}  // namespace platform

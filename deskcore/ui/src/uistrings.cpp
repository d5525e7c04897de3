#include "deskcore/ui/uistrings.h"

#include "deskcore/strings.h"
#include "platform/resources.h"

namespace deskcore::ui {

namespace {
const platform::StringEntry kTable[] = {
    {IDS_ADDRESS, "Address"},
    {IDS_TEXT_NOT_FOUND, "'%1' was not found."},
    {IDS_NO_MORE_OCCURRENCES, "No more occurrences of '%1' were encountered."},
    {IDS_INVALID_DATE, "Invalid date entered."},
    {IDS_PASTE_TRUNCATE,
     "The text pasted from the clipboard will be truncated to fit this field. This operation "
     "cannot be undone. Do you wish to continue?"},
    {IDS_TIP_CUT, "Cut"},
    {IDS_TIP_COPY, "Copy"},
    {IDS_TIP_PASTE, "Paste"},
    {IDS_TIP_UNDO, "Undo"},
    {IDS_TODO, "To Do"},
    {IDS_HELP_BUTTON, "&Help"},
    {IDS_OK_BUTTON, "OK"},
};
}  // namespace

platform::ResourceModule& uiResources() {
  static platform::ResourceModule module(QStringLiteral("deskcore-ui"), kTable);
  return module;
}

QString LoadUiString(uint32_t id) {
  // The library's resources first (its language library, then the core's table), then
  // this table: another module of the program may use the same id for another text.
  QString text = DeskcoreString(id);
  if (text.isNull()) text = uiResources().loadString(id);
  return text.isNull() ? platform::LoadString(id) : text;
}

}  // namespace deskcore::ui

#include "deskcore/ui/uistrings.h"

#include "deskcore/strings.h"
#include "platform/resources.h"

namespace deskcore::ui {
namespace {

const platform::StringEntry kStrings[] = {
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
    {IDS_CANCEL_BUTTON, "Cancel"},
    {IDS_DAYPICKER_CAPTION, "Select Date"},
    {IDS_TODAY_BUTTON, "&Today"},
    {IDS_DIRDLG_CAPTION, "Choose Directory"},
    {IDS_FIND_CAPTION, "Find"},
    {IDS_FIND_WHAT, "Fi&nd what:"},
    {IDS_FIND_WHOLE_WORD, "Match &whole word only"},
    {IDS_FIND_MATCH_CASE, "Match &case"},
    {IDS_FIND_DIRECTION, "Direction"},
    {IDS_FIND_UP, "&Up"},
    {IDS_FIND_DOWN, "&Down"},
    {IDS_FIND_NEXT, "&Find Next"},
    {IDS_NOTE_EDITOR, "Note Editor"},
    {IDS_NO_HELP, "No help is installed (help context 0x%1)."},
};

StringTable& uiTable() {
  static StringTable table(QStringLiteral("deskcore_ui"), kStrings, std::size(kStrings));
  return table;
}

}  // namespace

QString LoadUiString(uint32_t id) {
  // The library's own table (its language library first), then the program's modules.
  const QString text = uiTable().text(id);
  return text.isNull() ? platform::LoadString(id) : text;
}

}  // namespace deskcore::ui

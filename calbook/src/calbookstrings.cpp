/*
 * Holds the calendar module's English texts in one table and turns string ids into texts.
 * Resources() wraps the table in a resource module named "calbook", built on first use and shared
 * by later callers. Text(id) asks that module first and falls back to the program-wide lookup. The
 * overload with arguments runs the same lookup, then fills the numbered placeholders.
 */
#include "calbookstrings.h"

#include "platform/resources.h"

namespace calbook {

namespace {

// Each entry pairs an id from the header's enum with its text, so a new text needs both; an id
// without an entry here goes on to the program-wide lookup in Text(). The placeholders %1 and %2
// are filled by position, so the argument order at the call must match the text. In menu and tab
// texts an ampersand marks the next letter as the keyboard mnemonic, so letters should stay
// distinct within one menu, as U, t, C, P, D, A and E do in the editor's.
const platform::StringEntry kStrings[] = {
    {IDS_REVERT_QUESTION,
     "All changes since the last save will be lost. Revert to the previously saved %1 file?"},
    {IDS_IMPORT_TITLE, "Import"},
    {IDS_READING_FILE, "Reading file..."},
    {IDS_NOT_AN_ARCHIVE, "%1 is not a %2 archive file, or the file is corrupt."},
    {IDS_IMPORT_RESULT,
     "Updating Zizu Vore...\n\n%1 Record(s) Imported.\n\nNote: Not all imported records may be displayed on "
     "the "
     "current view."},
    {IDS_SHORT_NAME, "Date"},
    {IDS_MODULE_NAME, "Zizu Vore"},
    {IDS_TAB_DAY, "&Day"},
    {IDS_TAB_WEEK, "&Week"},
    {IDS_TAB_MONTH, "&Month"},
    {IDS_WEEK_WORD, "Week"},
    {IDS_DELETE_CAPTION, "Delete Zizu Vore Items"},
    {IDS_DELETE_QUESTION, "Delete selected event?"},
    {IDS_DELETE_ARCHIVE_CHECK, "Archive deleted Zizu Vore item(s) at next Vexlink operation."},
    {IDS_ASK_DELETE_NOTE, "Delete the note from the current event only or from all occurrences?"},
    {IDS_ASK_ATTACH_NOTE, "Attach the note to the current event only or to all occurrences?"},
    {IDS_ASK_APPLY_CHANGES, "Apply the changes to the current event only or to all occurrences?"},
    {IDS_ASK_CHANGE_ALARM, "Change the alarm for the current event only or for all occurrences?"},
    {IDS_ASK_CHANGE_NOTE, "Change the note for the current event only or for all occurrences?"},
    {IDS_NO_MEMORY_FOR_EVENT, "Memory allocation error while trying to allocate a new event."},
    {IDS_FILENAME_INVALID, "Filename is invalid."},
    {IDS_ARCHIVE_EXTENSION, "DBA"},
    {IDS_ARCHIVE_FILTER, "Zizu Vore Archive (*.DBA) | *.DBA ||"},
    {IDS_OPEN_ARCHIVE_TITLE, "Open Zizu Vore Archive"},
    {IDS_SELECT_EVENT_FIRST,
     "You must have an event selected to perform this command.  To select an event, click on the event's "
     "description."},
    {IDS_TIME_NONE, "None"},
    {IDS_WEEK_NUMBER, "Week %1"},
    {IDS_UNNAMED, "-Unnamed-"},
    {IDS_PURGE_ONE_WEEK, "1 Week"},
    {IDS_PURGE_TWO_WEEKS, "2 Weeks"},
    {IDS_PURGE_THREE_WEEKS, "3 Weeks"},
    {IDS_PURGE_ONE_MONTH, "1 Month"},
    {IDS_MENU_IMPORT, "&Import..."},
    {IDS_MENU_EXPORT, "&Export..."},
    {IDS_MENU_NEW_EVENT, "&New Event..."},
    {IDS_MENU_EDIT_EVENT, "&Edit Event..."},
    {IDS_MENU_DELETE_EVENT, "De&lete Event"},
    {IDS_MENU_PURGE_EVENTS, "&Purge Events..."},
    {IDS_POPUP_DELETE, "&Delete"},
    {IDS_POPUP_NOTE, "&Note..."},
    {IDS_POPUP_ALARM, "&Alarm..."},
    {IDS_POPUP_EDIT, "&Edit..."},
    {IDS_EDITOR_UNDO, "&Undo"},
    {IDS_EDITOR_CUT, "Cu&t"},
    {IDS_EDITOR_COPY, "&Copy"},
    {IDS_EDITOR_PASTE, "&Paste"},
    {IDS_EDITOR_DELETE, "&Delete"},
    {IDS_EDITOR_SELECT_ALL, "Select &All"},
    {IDS_EDITOR_EDIT, "&Edit..."},
    {IDS_DAYPANE_TODAY, "T&oday"},
    {IDS_DAYPANE_EDIT, "Ed&it..."},
    {IDS_DAYPANE_NEW, "&New..."},
    {IDS_DAYPANE_LOOKUP, "Look up:"},
    {IDS_PRIORITY_1, "1"},
    {IDS_PRIORITY_2, "2"},
    {IDS_PRIORITY_3, "3"},
    {IDS_PRIORITY_4, "4"},
    {IDS_PRIORITY_5, "5"},
    {IDS_DUE_TODAY, "Today"},
    {IDS_DUE_TOMORROW, "Tomorrow"},
    {IDS_DUE_WEEK_LATER, "One week later"},
    {IDS_DUE_NO_DATE, "No date"},
    {IDS_DUE_CHOOSE, "Choose date..."},
    {IDS_TABLE_FULL_EVENT,
     "This event could not be saved because the Zizu Vore holds the most records it can. Delete or archive "
     "some "
     "events and perform a Vexlink operation, then try again."},
    {IDS_CANNOT_IMPORT_FORMAT, "Unable to import '%1' in the selected format."},
    {IDS_OPEN_FAILED, "The Zizu Vore could not be opened.\n\n%1"},
    {IDS_EXPORT_FAILED, "The Zizu Vore could not be exported.\n\n%1"},
};

}  // namespace

platform::ResourceModule& Resources() {
  // A function-local static is constructed on the first call, so code that runs during static
  // initialization can ask for texts too. The returned reference stays the same object on later
  // calls.
  static platform::ResourceModule module(QStringLiteral("calbook"), kStrings);
  return module;
}

QString Text(uint32_t id) {
  // The test is for a null string, not an empty one: an empty but non-null text counts as found
  // and does not start the wider lookup.
  const QString text = Resources().loadString(id);
  return text.isNull() ? platform::LoadString(id) : text;
}

// For example, IDS_WEEK_NUMBER with the one argument "12" turns "Week %1" into "Week 12".
QString Text(uint32_t id, const QStringList& args) { return platform::FormatString(Text(id), args); }

}  // namespace calbook

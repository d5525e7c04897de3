/*
 * Holds the built-in English texts of the user interface and finds them by number. LoadUiString
 * asks a table made from kStrings on first use, and turns to the platform's string lookup when
 * that table has no text for the number. The setup pages and sync dialogs take their labels and
 * titles from here, and some code also depends on the exact wording, so a text is not always free
 * to change.
 */
#include "deskcore/ui/uistrings.h"

#include "deskcore/strings.h"
#include "platform/resources.h"

namespace deskcore::ui {
namespace {

// Markers such as %1 and %2 stand for values put in later; one may appear twice, as in the failed
// user message, and a changed text must keep them all. IDS_VEXLINK_ACTION_FOR is different:
// CVexlinkActionDlg looks for "%s" in it, and with %1 the conduit name would be left out.
// IDS_CUSTOM_MODEM is also a search key, by which the modem page finds its custom entry, so it has
// to match the entry in the list. An ampersand marks the access key of a button or label, and a
// few texts begin with a space that belongs to them.
const platform::StringEntry kStrings[] = {
    // Users and profiles.
    {IDS_ENTER_USER_NAME, "Please enter a user name."},
    {IDS_RENAME_USER, "Rename User"},
    {IDS_DELETE_USER, "Delete User"},
    {IDS_DELETE_QUESTION, "Delete the %1 name and ALL ASSOCIATED DATA of  '%2'?"},
    {IDS_NEW_USER_CAPTION, "New User"},
    {IDS_NAME_IN_USE, " is already in use as a user or profile name."},
    {IDS_NAME_EXISTS, "User Name Exists"},
    {IDS_DELETE_PROFILE, "Delete Profile"},
    {IDS_RENAME_PROFILE, "Rename Profile"},
    {IDS_RENAME_USER_LABEL, "Enter a new user name:"},
    {IDS_RENAME_PROFILE_LABEL, "Enter a new profile name:"},
    {IDS_SELECT_USER_LABEL, "Select a user:"},
    {IDS_SELECT_PROFILE_LABEL, "Select a profile:"},
    {IDS_ENTER_PROFILE_NAME, "Please enter a profile name."},
    {IDS_NEW_PROFILE_CAPTION, "New Profile"},
    {IDS_NEED_ONE_USER, "You must enter at least one user name."},
    {IDS_SELECT_USER, "Please select a user name."},
    {IDS_SELECT_PROFILE, "Please select a profile name."},
    {IDS_ADD_USER_ERROR, "Add User Error"},
    {IDS_ADD_USER_FAILED,
     "Could not add user '%1'. '%1' is an illegal user name, or the user directory could not be created."},
    {IDS_PROFILES, "Profiles"},
    {IDS_USERS, "Users"},
    {IDS_PROFILES_BUTTON, "&Profiles..."},
    {IDS_USERS_BUTTON, "&Users..."},
    {IDS_ADD_PROFILE_FAILED,
     "Could not add profile '%1'.  '%1' is an illegal profile name, or the profile directory could not be "
     "created."},
    {IDS_ADD_PROFILE_ERROR, "Add Profile Error"},
    {IDS_TOO_MANY_PROFILES, "Cannot create more than 255 profiles."},
    {IDS_NEW_PROFILE, "New Profile"},
    {IDS_NEW_PROFILE_LABEL, "Enter a new profile name:"},
    {IDS_NEW_USER, "New User"},
    {IDS_NEW_USER_LABEL, "Enter a new user name:"},
    {IDS_PROFILE_WORD, "profile"},
    {IDS_USER_WORD, "user"},
    // Categories.
    {IDS_DELETE_CATEGORY_CAPTION, "Delete %1 Category"},
    {IDS_NEW_CATEGORY, "New Category"},
    {IDS_ENTER_NEW_CATEGORY, "Please enter a category name."},
    {IDS_ENTER_RENAMED_CATEGORY, "Please enter a category name."},
    {IDS_RENAME_CATEGORY, "Rename Category"},
    {IDS_EDIT_CATEGORIES_ENTRY, "Edit Categories..."},
    {IDS_ALL_CATEGORIES, "All"},
    {IDS_EDIT_APP_CATEGORIES, "Edit %1 Categories"},
    {IDS_TOO_MANY_CATEGORIES, "No more than 15 categories are allowed."},
    {IDS_MERGE_CATEGORIES,
     "The category named %1 already exists. All items from category named %2 will be added to %1. Continue?"},
    {IDS_ALREADY_A_CATEGORY, " is already a category."},
    {IDS_CATEGORY_EXISTS, "Category Exists"},
    {IDS_SELECT_CATEGORY_TO_DELETE, "Please select a category before deleting."},
    {IDS_SELECT_CATEGORY_TO_RENAME, "Please select a category before renaming."},
    {IDS_RENAME_LINKED_CAUTION,
     " Use caution when renaming a linked category. Changing the name of a linked category to an existing "
     "category, or renaming a category more than once between Vexlink operations may generate unexpected "
     "duplicate records."},
    {IDS_MERGE_INTO_LINKED,
     "The linked category %1 already exists. All items from category %2 will be moved to %1. Continue?"},
    {IDS_RENAME_LINK_FAILED, "The category named %1 failed."},
    {IDS_LINK_FILE_NAME, "Subsc.dat"},
    {IDS_DELETE_LINKED_NOTE,
     "The selected category is a subscribed category. Deleting it will cancel your subscription as well."},
    {IDS_MERGE_LINKED,
     "The linked category %2 will be removed and its records will be moved to category %1. Also, the file "
     "link "
     "%2 will be canceled. Continue?"},
    {IDS_MERGE_LINKED_INTO_LINKED,
     "The linked category %2 will be removed and its records will be moved to linked category %1. Also, the "
     "file link %2 will be canceled. Continue?"},
    // Drag targets and data transfer.
    {IDS_MS_WORD, "MS Word"},
    {IDS_MS_EXCEL, "MS Excel"},
    {IDS_MS_ACCESS, "MS Access"},
    {IDS_MS_MAIL, "MS Mail"},
    {IDS_CLIPBOARD_TARGET, "Clipboard"},
    {IDS_NEW_DOCUMENT, "Document%1"},
    {IDS_NEW_SHEET, "[Book%1]Sheet1"},
    {IDS_WORD_TEMPLATE, "startup\\orvoapp.dot"},
    {IDS_EXCEL_TEMPLATE, "xlstart\\orvoapp.xls"},
    {IDS_WORD_TEMPLATE_OLD, "start\\orvoapp.dot"},
    // Sync actions and setup pages.
    {IDS_CUSTOM_MODEM, "Custom"},
    {IDS_MODEM_INIT, "ATS0=1M1L0"},
    {IDS_MODEM_INIT_OTHER, "ATS0=1M1L0"},
    {IDS_MODEM_INIT_NO_HANGUP, "ATS0=1M1L0+H0"},
    {IDS_VEXLINK_ACTION_FOR, "Vexlink Action for %s"},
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
    {IDS_ENTER_WHOLE_NUMBER, "Please enter a whole number."},
    {IDS_NEW_BUTTON, "&New..."},
    {IDS_DELETE_BUTTON, "&Delete..."},
    {IDS_RENAME_BUTTON, "R&ename..."},
    {IDS_USERS_NOT_SAVED, "The users could not be saved, so the dialog stays open.\n%1"},
    {IDS_ENTER_CATEGORY_LABEL, "&Enter a new category name:"},
    {IDS_MOVE_TO_UNFILED, "&Move all items to 'Unfiled'"},
    {IDS_DELETE_ALL_ITEMS, "&Delete all items"},
    {IDS_LINKS_NOT_SAVED, "The file links in %1 could not be changed, so no category was changed.\n%2"},
    {IDS_CHANGE_VEXLINK_ACTION, "Change Vexlink Action"},
    {IDS_SYNCHRONIZE_FILES, "&Synchronize the files"},
    {IDS_DESKTOP_OVERWRITES, "&Desktop overwrites handheld"},
    {IDS_HANDHELD_OVERWRITES, "H&andheld overwrites Desktop"},
    {IDS_DO_NOTHING, "Do &nothing"},
    {IDS_INSTALL_APPLICATIONS, "&Install handheld applications"},
    {IDS_SET_AS_DEFAULT, "Se&t as default"},
    {IDS_ACTION_FOR_SYSTEM, "Vexlink Action for System"},
    {IDS_ACTION_FOR_INSTALL, "Vexlink Action for Install"},
    {IDS_TRANSFER_FAILED, "The records could not be handed over.\n%1"},
    {IDS_TRANSFER_NOT_OPENED, "The records were written to %1, but no program opened the file."},
};

// The table is a static inside the function, so it is built at the first request and not at
// program start. Code that runs while other static objects are being set up can therefore ask for
// a text without depending on the order of files. The language guarantees that only one thread
// builds it, and later calls return the same object.
StringTable& uiTable() {
  // The number of entries is taken from the array itself, so a new row needs no count to be
  // changed. The array lives as long as the program, so it is still there whenever the table is
  // used.
  static StringTable table(QStringLiteral("deskcore_ui"), kStrings, std::size(kStrings));
  return table;
}

}  // namespace

// Looks the text up afresh at every call and returns it with its markers unfilled. A number found
// in the library's own table wins over the same number in the program's modules, so the modules
// cannot replace a library text by reusing its number.
QString LoadUiString(uint32_t id) {
  // The library's own table (its language library first), then the program's modules.
  const QString text = uiTable().text(id);
  // The test is for null and not for empty: in Qt these differ, and an entry whose text is empty
  // on purpose is returned as it is. Testing with isEmpty would send such an entry on to the
  // program's modules, where the same number could belong to another text.
  return text.isNull() ? platform::LoadString(id) : text;
}

}  // namespace deskcore::ui

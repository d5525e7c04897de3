/*
 * Holds the shell's built-in English texts as pairs of id and text, together with their number.
 * ShellResources copies the entries into a larger table, adds the shared settings words behind
 * them and builds the shell's resource module from the result; ShellString and ShellFormat then
 * find a text by its id. Nothing here runs code of its own, so a change of wording or a new entry
 * is a change of data. The include is needed for more than the type: its extern declarations give
 * these const objects external linkage, which they would not have otherwise.
 */
#include "stringtable.h"

#include <iterator>

namespace shell {

// Entries are grouped, not sorted: 61209 is followed by 21000. Adjacent literals are joined with
// nothing between them, so a piece that ends in the middle of a sentence must carry its own blank,
// as "restart the " does before "Orvo Desktop.". Blanks at the start or end of a text, as in
// "User: " and " (profile)", belong to it. In captions a single & marks the access key, && stands
// for a plain ampersand, and a tab sets off the shortcut. 20086 and 20087 quote the captions held
// at 21010 and 21012, so reword them together.
const platform::StringEntry kStringTable[] = {
    {2,
     "The Orvo Desktop cannot be run with the current system time.\nPlease change the system time and "
     "restart the "
     "Orvo Desktop."},
    {3,
     "The system time is no longer valid, and the Orvo Desktop cannot \nrun. Please check your system time."},
    {7, "The %1 application received an error and cannot be started. (%2)"},
    {20004, "User: "},
    {20065, "Error: Attempted initialization of an unnamed module."},
    {20066, "Error: %1 module failed to load."},
    {20067, "Error: %1 module failed initialization."},
    {20068, "Error: %1 module cannot be found."},
    {20084, "Open &Current"},
    {20085, "%1 - %2 (Archive)"},
    {20086,
     "You cannot switch between applications while\nediting an archive.\n\nSelect 'Save && Close' to close "
     "the "
     "currently\nopen archive and switch applications. Or\nselect 'Cancel' to go back to the currently\nopen "
     "archive "
     "file."},
    {20087,
     "You cannot switch between users while\nediting an archive.\n\nSelect 'Save && Close' to close the "
     "currently\n"
     "open archive and switch users. Or select\n'Cancel' to go back to the currently open\narchive file."},
    {20107, "The password is incorrect."},
    {20117, "Error: Invalid configuration. Terminating the Orvo Desktop."},
    {20118, "Error: Failed to open %1 database."},
    {20119, "Error: Failed to save %1 database."},
    {20121,
     "All records marked private will be hidden from view. If a password has been set on your handheld, you "
     "will be "
     "required to enter it to show these records again."},
    {20122, "You cannot close the Orvo Desktop while a Vexlink operation is in progress."},
    {20123, "You cannot switch to %1's account because %2's files are in the Vexlink process."},
    {20124,
     "You cannot perform a Vexlink operation while editing data. Please close the dialog and try again."},
    {20125, "You cannot start the Orvo Desktop while a Vexlink operation is in progress."},
    {20127,
     "You cannot edit the users database during a Vexlink operation. Please wait for the Vexlink operation "
     "to\n"
     "complete."},
    {20128,
     "You cannot perform this Vexlink operation while editing \nan archive. Please close the archive and try "
     "again."},
    {20129, "Orvo Desktop"},
    {20137, "The Quick Tour is not installed."},
    {20138, "The Orvo Desktop was unable to save all of your data. Exit?"},
    {20139, "Edit Users..."},
    {20160, " (profile)"},
    {20164, "Selects %1"},
    {20165,
     "You cannot perform a Vexlink operation while transferring data to other applications. Please wait for "
     "the "
     "transfer to complete and try again."},
    {20166, "                    "},
    {20168, "The web browser could not be found."},
    {20169, "Could not launch the web browser."},
    {32927, "           of           "},
    {57344, "Skiff Desktop"},
    {57345, "Ready"},
    {61205, "Enter Password"},
    {61207,
     "You do not have access rights to the '%1's data.\nDo you want to select another user?\n\nClick 'No' to "
     "exit the "
     "application."},
    {61208, "Loading:"},
    {61209, "Saving:"},

    {21000,
     "Warning! The current Conduit Manager (conduitreg.DLL) is\nolder than the expected Conduit "
     "Manager.\nTerminating "
     "Execution."},
    {21001, "The Orvo Desktop cannot start: %1"},
    {21002,
     "The user list %1 cannot be read: %2\n\nDo you want to start a new user list? The damaged file is "
     "kept.\nClick "
     "'No' to exit the Orvo Desktop and leave the file as it is."},
    {21003, "The damaged user list has been kept as %1."},
    {21004, "The user list could not be read again, so the users stay as they were: %1"},
    {21005, "Unnamed"},
    {21006, "Show Private Records"},
    {21007, "User name:"},
    {21008, "&Password:"},
    {21009, "Closing Archive File"},
    {21010, "&Save && Close"},
    {21011, "OK"},
    {21012, "Cancel"},
    {21013, "&Help"},
    {21014, "Applications"},
    {21015, "Standard"},
    {21016, "The data of the current user could not be saved, so the user was not changed."},
    {21017, "The user list could not be saved: %1"},
    {21018, "About Orvo Desktop"},
    {21019, "Orvo Desktop 3.1"},

    {21100, "&File"},
    {21101, "&Edit"},
    {21102, "&View"},
    {21103, "&Tools"},
    {21104, "&Vexlink"},
    {21105, "&Help"},
    {21106, "&Open Archive..."},
    {21107, "&Save All\tCtrl+S"},
    {21108, "&Revert"},
    {21109, "Pa&ge Setup..."},
    {21110, "&Print...\tCtrl+P"},
    {21111, "E&xit"},
    {21112, "&Undo\tCtrl+Z"},
    {21113, "Cu&t\tCtrl+X"},
    {21114, "&Copy\tCtrl+C"},
    {21115, "&Paste\tCtrl+V"},
    {21116, "&Delete\tDel"},
    {21117, "Select &All\tCtrl+A"},
    {21118, "&Find...\tCtrl+F"},
    {21119, "&Show Private Records"},
    {21120, "&Hide Private Records"},
    {21121, "&Categories..."},
    {21122, "&Users..."},
    {21123, "&Options..."},
    {21124, "&Custom..."},
    {21125, "&File Link..."},
    {21126, "&View Log..."},
    {21127, "&Setup..."},
    {21128, "Orvo Desktop &Help..."},
    {21129, "Quick &Tour..."},
    {21130, "&About Orvo Desktop..."},
};

// The size has to be taken here, where the initialiser makes the array's length known; the header
// declares kStringTable without a bound, so std::size would not compile in another source file. It
// follows the table by itself when entries are added or removed. Callers need it because the table
// has no end marker: fullTable copies from kStringTable up to kStringTable + kStringTableSize.
const std::size_t kStringTableSize = std::size(kStringTable);

}  // namespace shell

// filelinker's resources: its texts, with its language library looked up first.
#include "platform/resources.h"
#include "filelinker/filelinker.h"
#include "orvocmn/orvocmn.h"
#include "texts.h"

namespace {

using namespace filelinker;

// Pairs each text id with its built-in English text. Placeholders such as %1 stay in the text and
// are filled by whoever shows it, so a changed wording must keep them. An & marks the shortcut
// letter of a control. Adjacent literals join without a gap, which is why a piece that continues
// ends in a space. kTextDatePicture is not a message but a date format for QLocale, where "dd"
// gives day 5 as "05". The 15 in kTextTooManyCategories is plain wording and follows no constant.
constexpr platform::StringEntry kTexts[] = {
    {kTextRemoveQuestion, "Are you sure you want to remove the link?"},
    {kTextSelectFile, "Select File"},
    {kTextCaption, "File Link"},
    {kTextCategoryExists, "'%1' is already a category."},
    {kTextNoDataFile, "'%1' is not linked to a data file."},
    {kTextEnterCategory, "Please enter a category name"},
    {kTextInvalidFileType,
     "'%1' is not a valid file type for %2. \nEither change the external file or the destination "
     "application."},
    {kTextDatePicture, " dddd, MMMM dd, yyyy"},
    {kTextWhenModified, "When the external file is modified."},
    {kTextLinkDisabled, "Link disabled "},
    {kTextForcedNotice,
     "The next time you perform a Vexlink operation, the data\n in ' %1 ' will be updated with the external "
     "data."},
    {kTextTooManyCategories,
     "No more than 15 categories are allowed. Please delete an existing category before adding a new one."},
    {kTextRemoveExplained,
     "The following procedure will permanently remove the link to the category named ' %1 '. This will stop "
     "any future updates to the records in the assigned category."},
    {kTextFileNotFound, "File or path not found"},
    {kTextNoApplication,
     "The File Link tool is not supported by any of the currently installed Applications."},
    {kTextNoUsers,
     "No users found. You can create a user account either on the Orvo Desktop or by performing by a Vexlink "
     "operation."},
    {kTextConduitError, "Error accessing conduit information."},
    {kTextDaily, "Daily"},
    {kTextWeekly, "Weekly"},
    {kTextMonthly, "Monthly"},
    {kTextDisabled, "Disabled"},
    {kTextAutomatically, "Automatically"},
    {kTextDone, "&Done"},
    {kTextWizardCaption, "File Link Wizard"},
    {kTextBack, "< &Back"},
    {kTextNext, "&Next >"},
    {kTextNoDesktopData,
     "There is no desktop data available for this user. \nPlease initialize user data by launching the "
     "desktop application first."},

    {kTextStartPage, "File Link"},
    {kTextSetUpFor, "Set &up a Link for:"},
    {kTextWhatToDo, "What would you like to do ? "},
    {kTextCreateLink, "&Create a new link"},
    {kTextModifyLink, "&Modify or remove an existing link"},
    {kTextStartExplained,
     "File Link is a tool for keeping data in your handheld current with the information contained in an "
     "external file. For example,  use File Link to obtain automatic updates to your corporate phone list "
     "residing on the network."},
    {kTextNewLinkPage, "Create a New Link"},
    {kTextThreeSteps, "Creating a new link involves three easy steps:"},
    {kTextStepApplication, "1.   Select the application where you want to send the data :"},
    {kTextStepFile, "2.   Enter the path for the file where the data is coming from :"},
    {kTextStepCategory, "3. Enter the name for the new category that will be created to store \n the data."},
    {kTextApplicationName, "&Application name:"},
    {kTextFilePath, "&File path:"},
    {kTextCategoryName, "&Category name:"},
    {kTextBrowse, "B&rowse..."},
    {kTextConfirmPage, "Confirm your Link settings"},
    {kTextLinkSetUp, "You have set up the following link :"},
    {kTextUser, "User :"},
    {kTextSendTo, "Send data to :"},
    {kTextGetFrom, "Get data from :"},
    {kTextPutIn, "Put data in category :"},
    {kTextUpdateFrequency, "&Update Frequency..."},
    {kTextCheckExplained,
     "Each time you perform a Vexlink operation, the File Link tool will check to see if the external file "
     "you are referencing has been modified and will automatically update your handheld with any changes."},
    {kTextAdvanced,
     "Advanced users can click the 'Update Frequency' button to change how often the data in the handheld "
     "will be updated with changes in the external data file."},
    {kTextFrequencyDialog, "Update Frequency"},
    {kTextAutomaticRadio, "&Automatically updated whenever the external file is modified"},
    {kTextDailyRadio, "Updated once a &day"},
    {kTextWeeklyRadio, "Updated once a &week"},
    {kTextMonthlyRadio, "Updated once a &month"},
    {kTextHowOften, "How often should this category be updated ? "},
    {kTextNextUpdate, "The next update will occur:"},
    {kTextSettingsFor, "Settings for the category named : "},
    {kTextForce, "&Force an update on the next Vexlink operation"},
    {kTextDisable, "Di&sable the link temporarily but maintain the settings"},
    {kTextOk, "OK"},
    {kTextCancel, "Cancel"},
    {kTextHelp, "&Help"},
    {kTextExistingPage, "Modify or Remove an Existing Link"},
    {kTextCategoryColumn, "&Category"},
    {kTextApplicationColumn, "Application"},
    {kTextFrequencyColumn, "Update Frequency"},
    {kTextModify, "&Modify..."},
    {kTextRemove, "&Remove..."},
    {kTextSelectLink, "Select the link you wish to modify :"},
    {kTextRemoveDialog, "Remove Link"},
    {kTextRecordsQuestion, "What would you like to do with the records currently in the category ?"},
    {kTextKeepAll, "&Keep the category and all records"},
    {kTextKeepModified, "Kee&p the category and only the records that you have modified"},
    {kTextDeleteAll, "&Delete the category and all records"},
    {kTextModifyDialog, "Modify Link Settings"},
    {kTextYouCanChange, "You can change the following settings :"},
    {kTextFileComesFrom, "The path for the file where the data is coming from :"},
    {kTextModifyFilePath, "&File path:"},
    {kTextModifyBrowse, "B&rowse..."},
    {kTextCategoryPlaced, "The category where the data will be placed :"},
    {kTextModifyCategory, "&Category Name:"},
    {kTextChangeOrder, "Change field mapping order :"},
    {kTextChangeMapping, "C&hange Mapping..."},
    {kTextModifyFrequency, "&Update Frequency..."},

    {kTextLinksUnreadable, "The file links in %1 could not be read, so nothing was saved over them.\n\n%2"},
    {kTextLinksNotSaved, "The file links could not be saved to %1.\n\n%2"},
    {kTextWizardMissing, "The File Link wizard could not be started.\n\n%1"},
};

// Ties the module to its language library. The member is built from kTexts before the constructor
// body runs, so CmnLoadLanguageDll is handed a module that already has its own texts. The result
// of that call is not looked at, so construction goes on the same way whether or not a language
// library was found. The address of the module is given out here and again by InitFLnk5DLL, so the
// object has to stay where it was made, which the static in InitFLnk5DLL ensures.
struct Resources {
  platform::ResourceModule module{QStringLiteral("filelinker"), kTexts};
  Resources() {
    // The language code it gives is not used here.
    CmnLoadLanguageDll("filelinkerlang.DLL", &module, nullptr);
  }
};

}  // namespace

// Gives the same module at every call. The language makes a local static exactly once, even when
// several threads arrive together, so callers need no set-up step and no lock for it. The module
// belongs to this library: callers borrow the pointer and must not delete it.
extern "C" void* InitFLnk5DLL(void) {
  // Made at first use, after the platform's list of modules (which it joins), so that it
  // also goes first when the program ends.
  static Resources resources;
  // The type is lost in the void pointer, and both text and SubConfigOptions cast it straight back
  // to platform::ResourceModule. It must therefore be the address of the module itself, not of the
  // Resources around it, even if other members are added in front.
  return &resources.module;
}

namespace filelinker {

// Going through InitFLnk5DLL means that the first text asked for also creates the resources, so
// this can be called without any preparation. The text comes back with its placeholders unfilled;
// SubConfigOptions, for one, passes it through platform::FormatString to put the error into %1.
QString text(uint32_t id) { return static_cast<platform::ResourceModule*>(InitFLnk5DLL())->loadString(id); }

}  // namespace filelinker

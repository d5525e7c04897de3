/*
 * Holds the texts of the mail conduit in one table and hands them out by number. A caller passes
 * an id to mailText, which asks the shared resource module built over the table. The table mixes
 * wording for logs and dialogs with plain names, such as libvim32.so, lotus.ini and UserAccount,
 * so an edit to one of those can change what code looks for and not just what a user reads. Ids
 * from text and dialogtext share the one table and must therefore differ from each other.
 */
#include "mailconduit/mailtexts.h"

#include "mailconduit/dialogtexts.h"
#include "platform/resources.h"

namespace mailconduit {

namespace {

// Leading blanks are part of the log layout.
const platform::StringEntry kTable[] = {
    {text::kCheckConnections, "     Please check your connections and try again."},
    {text::kHandheldMemoryFull,
     "     The memory in your handheld may be full.  To check the available memory, select Memory from the "
     "handheld's Application Launcher."},
    {text::kDiskFull,
     "     Your disk on your PC may be full.  Check the disk space and perform a Vexlink operation again."},
    {text::kCouldNotCopyRecord, "   - Could not copy the following record to the handheld:"},
    {text::kCouldNotPurge, "   - Could not purge the deleted records on the handheld."},
    {text::kCouldNotModifyRecord, "   - Could not modify the following record on the handheld:"},
    {text::kCouldNotReadNext, "   - Could not read the next handheld record."},
    {text::kCouldNotSaveDesktopFile, "   - Could not save the Desktop file."},
    {text::kSyncConfiguredDoNothing, "sync configured to Do Nothing"},
    {text::kMail, "Mail"},
    {text::kSetupProgram, "mailsetupwiz"},
    {text::kHelpFile, "mailconduit.hlp"},
    {text::kVimLibrary, "libvim32.so"},
    {text::kAt, " at "},
    {text::kRfc822Attachment, "rfc822.txt"},
    {text::kTrashCategory, "Trash"},
    {text::kKeySystem, "System"},
    {text::kKeyInterface, "Interface"},
    {text::kKeyUserAccount, "UserAccount"},
    {text::kKeyProfile, "Profile"},
    {text::kKeyPassword, "Password"},
    {text::kKeyPostOffice, "PostOffice"},
    {text::kKeyGateway, "Gateway"},
    {text::kKeyWarned, "WarnedUnconfigured"},
    {text::kSectionMail, "Mail"},
    {text::kNotesKey, "notes"},
    {text::kNotesIniFile, "lotus.ini"},
    {text::kNotesSection, "Lotus Applications"},
    {text::kInterfaceMapi, "mapi"},
    {text::kInterfaceMapi32, "mapi32"},
    {text::kInterfaceVim32, "vim32"},
    {text::kInterfaceNotesVim32, "notesvim32"},
    {text::kInternetMail, "Internet-Mail"},
    {text::kNotApplicable, "Not Applicable"},
    {text::kFromLabel, "From: "},
    {text::kToLabel, "To: "},
    {text::kAttachmentListHead, "* The following file(s) are attached to this message on your Desktop:"},
    {text::kAttachmentCount, "* There are %1 file(s) attached to this message on your Desktop."},
    {text::kSetupMissing,
     "The Mail Setup cannot be found.  If you cannot find your %1, \nyou will need to reinstall your Orvo "
     "Desktop "
     "organizer software from the \noriginal CD or diskettes that came with your Orvo organizer."},
    {text::kTruncatedNote,
     "\n\n*************************\nThis message has been truncated. The entire message is available on "
     "your "
     "desktop email client.\n \n"},
    {text::kSetupCaption, "Orvo Mail Setup"},
    {text::kUnsentMessages,
     "%1 of your message(s) could not be sent, please check your outbox and make proper corrections before "
     "sending again.\n\n"},
    {text::kHighPriority, "(High Priority) "},
    {text::kNotSetUpQuestion, "Your mail is not setup for use.  Would you like to set it up now?"},
    {text::kNotConfigured,
     "   - Your Orvo Mail is not properly configured.  Launch Mail Setup through the Windows Start menu on "
     "your "
     "desktop. Select Programs, Orvo Desktop program group, and choose the Mail Setup icon."},
    {text::kCouldNotOpenDatabase, "   - Could not open Handheld's Email Database."},
    {text::kCouldNotReadPreferences, "   - Could not read the Handheld's Email Preferences Database."},
    {text::kCouldNotDelete, "   - Could not delete the following message from the Desktop Mail System:"},
    {text::kCouldNotSend, "   - Could not send the following message to the Desktop Mail System:"},
    {text::kCouldNotReadMessage,
     "   - Could not read the next message from the Desktop Mail System's Inbox."},
    {text::kCouldNotMarkRead,
     "   - Could not mark the following message as being read on the Desktop Mail System:"},
    {text::kLogonFailed,
     "   - Failed while trying to Logon to the Desktop Mail System.  Please check your Orvo Mail settings.  "
     "Launch Mail Setup through the Windows Start menu on your desktop. Select Programs, Orvo Desktop "
     "program "
     "group, and choose the Mail Setup icon."},
    {text::kLogoffFailed, "   - Failed while trying to Logoff of the Desktop Mail System."},
    {text::kCouldNotFindNext,
     "   - Failed while trying to retrieve the next message from the Desktop Mail System."},
    {text::kCouldNotFree, "   - Failed while trying to free some memory used for the Desktop Mail System."},
    {text::kTruncatedOnHandheld, "   - The following message was truncated on the Handheld:"},
    {text::kSetupAlreadyOpen,
     "Mail Setup is already open.  Please complete the current setup before attempting another Mail Setup."},
    {text::kFieldTooLarge,
     "(The content of this field was too large.  The entire e-mail is available in your E-Mail "
     "application.)"},
    {text::kListOmitted,
     "   - The distribution list of the following E-Mail has been omitted due to space limitations:"},
    {text::kSettingsUnreadable, "   - Could not read the mail settings: %1"},
    {dialogtext::kCaption, "Change Vexlink Action"},
    {dialogtext::kSync, "&Synchronize the files"},
    {dialogtext::kPcToHh, "&Desktop overwrites handheld"},
    {dialogtext::kDoNothing, "Do &Nothing"},
    {dialogtext::kSetAsDefault, "Set &As Default"},
    {dialogtext::kConfiguration, "Your Mail is currently set up with the following configuration:"},
    {dialogtext::kMailSystem, "Mail System:"},
    {dialogtext::kProfile, "Profile:"},
    {dialogtext::kUserName, "User Name:"},
    {dialogtext::kPostOffice, "Post Office:"},
    {dialogtext::kGateway, "Internet Gateway:"},
    {dialogtext::kOk, "OK"},
    {dialogtext::kCancel, "Cancel"},
    {dialogtext::kHelp, "&Help"},
    {dialogtext::kMailSetup, "&Mail Setup"},
    {text::kMailDatDamaged, "   - %1 was damaged (%3); it was kept as %2 and a new one is written."},
};

}  // namespace

// Gives access to the whole module, for code that needs more than a single string. The table is
// private to this source, so this function and mailText are the ways to reach it. Each call
// returns a reference to the same object, which callers must not delete. A new text needs both an
// id in the header and a row in the table.
platform::ResourceModule& mailResources() {
  // Built on the first call and kept until the program ends. Because it is local to the function,
  // it is ready even when another static object asks for a text during startup, and the language
  // guarantees that two threads arriving together build it once. The table has static storage, so
  // its rows stay valid for as long as the module does.
  static platform::ResourceModule module(QStringLiteral("mailconduit"), kTable);
  return module;
}

// Returns the text with its placeholders still in it; callers fill them with
// platform::FormatString. The numbers refer to the order of the arguments and not to their place
// in the sentence: saveMailDat passes path, new path and reason, and the text puts them as %1, %3,
// %2. A reworded text must keep the same numbers. Leading blanks come back as well, so log lines
// need no indenting by the caller.
QString mailText(uint32_t id) { return mailResources().loadString(id); }

}  // namespace mailconduit

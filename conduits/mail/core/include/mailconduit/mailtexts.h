#pragma once
// The mail conduit's texts by id, its settings words and file names. Texts come from the
// conduit's table, with its language library "mailconduitlang" looked up first.
#include <QString>
#include <cstdint>

namespace platform {
class ResourceModule;
}

namespace mailconduit {

namespace text {
constexpr uint32_t kCheckConnections = 3311;
constexpr uint32_t kHandheldMemoryFull = 3312;
constexpr uint32_t kDiskFull = 3313;
constexpr uint32_t kCouldNotCopyRecord = 3315;
constexpr uint32_t kCouldNotPurge = 3316;
constexpr uint32_t kCouldNotModifyRecord = 3318;
constexpr uint32_t kCouldNotReadNext = 3322;
constexpr uint32_t kCouldNotSaveDesktopFile = 3347;
constexpr uint32_t kSyncConfiguredDoNothing = 3369;
constexpr uint32_t kMail = 5001;
constexpr uint32_t kSetupProgram = 5002;
constexpr uint32_t kHelpFile = 5003;
constexpr uint32_t kVimLibrary = 5005;
constexpr uint32_t kAt = 5006;
constexpr uint32_t kRfc822Attachment = 5007;
constexpr uint32_t kTrashCategory = 5008;
constexpr uint32_t kKeySystem = 5101;
constexpr uint32_t kKeyInterface = 5102;
constexpr uint32_t kKeyUserAccount = 5103;
constexpr uint32_t kKeyProfile = 5104;
constexpr uint32_t kKeyPassword = 5105;
constexpr uint32_t kKeyPostOffice = 5106;
constexpr uint32_t kKeyGateway = 5107;
constexpr uint32_t kKeyWarned = 5108;
constexpr uint32_t kSectionMail = 5109;
constexpr uint32_t kNotesKey = 5111;
constexpr uint32_t kNotesIniFile = 5112;
constexpr uint32_t kNotesSection = 5113;
constexpr uint32_t kInterfaceMapi = 5201;
constexpr uint32_t kInterfaceMapi32 = 5202;
constexpr uint32_t kInterfaceVim32 = 5203;
constexpr uint32_t kInterfaceNotesVim32 = 5204;
constexpr uint32_t kInternetMail = 6001;
constexpr uint32_t kNotApplicable = 6002;
constexpr uint32_t kFromLabel = 6003;
constexpr uint32_t kToLabel = 6004;
constexpr uint32_t kAttachmentListHead = 6005;
constexpr uint32_t kAttachmentCount = 6006;
constexpr uint32_t kSetupMissing = 6007;
constexpr uint32_t kTruncatedNote = 6008;
constexpr uint32_t kSetupCaption = 6009;
constexpr uint32_t kUnsentMessages = 6010;
constexpr uint32_t kHighPriority = 6011;
constexpr uint32_t kNotSetUpQuestion = 6012;
constexpr uint32_t kNotConfigured = 6101;
constexpr uint32_t kCouldNotOpenDatabase = 6102;
constexpr uint32_t kCouldNotReadPreferences = 6103;
constexpr uint32_t kCouldNotDelete = 6104;
constexpr uint32_t kCouldNotSend = 6105;
constexpr uint32_t kCouldNotReadMessage = 6106;
constexpr uint32_t kCouldNotMarkRead = 6107;
constexpr uint32_t kLogonFailed = 6108;
constexpr uint32_t kLogoffFailed = 6109;
constexpr uint32_t kCouldNotFindNext = 6110;
constexpr uint32_t kCouldNotFree = 6111;
constexpr uint32_t kTruncatedOnHandheld = 6112;
constexpr uint32_t kSetupAlreadyOpen = 6113;
constexpr uint32_t kFieldTooLarge = 6114;
constexpr uint32_t kListOmitted = 6115;
// The settings store could not be read (%1: the file and the reason).
constexpr uint32_t kSettingsUnreadable = 6116;
// mail.dat was damaged and moved aside (%1 the file, %2 where it went, %3 the reason).
constexpr uint32_t kMailDatDamaged = 6117;
}  // namespace text

platform::ResourceModule& mailResources();
// The text of an id from the conduit's table (its language library first).
QString mailText(uint32_t id);

inline constexpr char kLanguageLibrary[] = "mailconduitlang.DLL";

}  // namespace mailconduit

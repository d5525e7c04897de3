#pragma once
// filelinker's texts: one table for the store and its wizard, in the resource module
// "filelinker" (its language library "filelinkerlang" looked up first). The wizard
// library (libfilelinkerwizard.so) reads its texts through text() too.
#include <QString>
#include <cstdint>

#include "filelinker/filelinker_export.h"

namespace filelinker {

enum TextId : uint32_t {
  kTextRemoveQuestion = 3000,
  kTextSelectFile = 3001,
  kTextCaption = 3002,
  kTextCategoryExists = 3003,
  kTextNoDataFile = 3004,
  kTextEnterCategory = 3005,
  kTextInvalidFileType = 3006,
  kTextDatePicture = 3008,
  kTextWhenModified = 3009,
  kTextLinkDisabled = 3010,
  kTextForcedNotice = 3011,
  kTextTooManyCategories = 3012,
  kTextRemoveExplained = 3014,
  kTextFileNotFound = 3017,
  kTextNoApplication = 3018,
  kTextNoUsers = 3019,
  kTextConduitError = 3020,
  kTextDaily = 3021,
  kTextWeekly = 3022,
  kTextMonthly = 3023,
  kTextDisabled = 3024,
  kTextAutomatically = 3025,
  kTextDone = 3026,
  kTextWizardCaption = 3027,
  kTextBack = 3029,
  kTextNext = 3030,
  kTextNoDesktopData = 3031,

  // The texts of the pages and dialogs, which have no ids of their own: 3100-3199.
  kTextStartPage = 3100,
  kTextSetUpFor = 3101,
  kTextWhatToDo = 3102,
  kTextCreateLink = 3103,
  kTextModifyLink = 3104,
  kTextStartExplained = 3105,
  kTextNewLinkPage = 3110,
  kTextThreeSteps = 3111,
  kTextStepApplication = 3112,
  kTextStepFile = 3113,
  kTextStepCategory = 3114,
  kTextApplicationName = 3115,
  kTextFilePath = 3116,
  kTextCategoryName = 3117,
  kTextBrowse = 3118,
  kTextConfirmPage = 3120,
  kTextLinkSetUp = 3121,
  kTextUser = 3122,
  kTextSendTo = 3123,
  kTextGetFrom = 3124,
  kTextPutIn = 3125,
  kTextUpdateFrequency = 3126,
  kTextCheckExplained = 3127,
  kTextAdvanced = 3128,
  kTextFrequencyDialog = 3130,
  kTextAutomaticRadio = 3131,
  kTextDailyRadio = 3132,
  kTextWeeklyRadio = 3133,
  kTextMonthlyRadio = 3134,
  kTextHowOften = 3135,
  kTextNextUpdate = 3136,
  kTextSettingsFor = 3137,
  kTextForce = 3138,
  kTextDisable = 3139,
  kTextOk = 3140,
  kTextCancel = 3141,
  kTextHelp = 3142,
  kTextExistingPage = 3150,
  kTextCategoryColumn = 3151,
  kTextApplicationColumn = 3152,
  kTextFrequencyColumn = 3153,
  kTextModify = 3154,
  kTextRemove = 3155,
  kTextSelectLink = 3156,
  kTextRemoveDialog = 3160,
  kTextRecordsQuestion = 3161,
  kTextKeepAll = 3162,
  kTextKeepModified = 3163,
  kTextDeleteAll = 3164,
  kTextModifyDialog = 3170,
  kTextYouCanChange = 3171,
  kTextFileComesFrom = 3172,
  kTextModifyFilePath = 3173,
  kTextModifyBrowse = 3174,
  kTextCategoryPlaced = 3175,
  kTextModifyCategory = 3176,
  kTextChangeOrder = 3177,
  kTextChangeMapping = 3178,
  kTextModifyFrequency = 3179,

  // Messages: 3190-3199.
  kTextLinksUnreadable = 3190,  // %1 the Subsc.dat, %2 why
  kTextLinksNotSaved = 3191,    // %1 the Subsc.dat, %2 why
  kTextWizardMissing = 3192,    // %1 the library, %2 why
};

// The text of the id.
FILELINKER_EXPORT QString text(uint32_t id);

}  // namespace filelinker

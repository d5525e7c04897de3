#pragma once
// The template and control ids of the File Link wizard's pages and dialogs: tests and
// code reach the controls by them (platform::findControl).
namespace filelinker::wizard {

// Pages, in the order the sheet adds them, and dialogs.
inline constexpr int kStartPageId = 139;
inline constexpr int kNewLinkPageId = 130;
inline constexpr int kConfirmPageId = 140;
inline constexpr int kExistingPageId = 129;
inline constexpr int kFrequencyDialogId = 131;
inline constexpr int kRemoveDialogId = 132;
inline constexpr int kModifyDialogId = 141;

// Start page.
inline constexpr int IDC_USER_COMBO = 1068;
inline constexpr int IDC_CREATE_RADIO = 1057;
inline constexpr int IDC_MODIFY_RADIO = 1058;

// New link page and Modify dialog.
inline constexpr int IDC_APPLICATION_COMBO = 1054;
inline constexpr int IDC_CATEGORY_EDIT = 1013;
inline constexpr int IDC_FILE_EDIT = 1045;
inline constexpr int IDC_BROWSE = 1069;
inline constexpr int IDC_CATEGORY_STEP = 1035;
inline constexpr int IDC_MODIFY_BROWSE = 1074;
inline constexpr int IDC_MODIFY_FREQUENCY = 1081;
inline constexpr int IDC_CHANGE_MAPPING = 1082;

// Confirm page.
inline constexpr int IDC_USER_TEXT = 1083;
inline constexpr int IDC_APPLICATION_TEXT = 1060;
inline constexpr int IDC_FILE_TEXT = 1059;
inline constexpr int IDC_CATEGORY_TEXT = 1061;
inline constexpr int IDC_UPDATE_FREQUENCY = 1046;

// Update Frequency dialog.
inline constexpr int IDC_AUTOMATIC = 1004;
inline constexpr int IDC_DAILY = 1016;
inline constexpr int IDC_WEEKLY = 1017;
inline constexpr int IDC_MONTHLY = 1018;
inline constexpr int IDC_FORCE = 1048;
inline constexpr int IDC_DISABLE = 1047;
inline constexpr int IDC_FREQUENCY_GROUP = 1053;
inline constexpr int IDC_NEXT_UPDATE_LABEL = 1052;
inline constexpr int IDC_NEXT_UPDATE = 1038;
inline constexpr int IDC_CATEGORY_NAME = 1035;

// Existing links page.
inline constexpr int IDC_LINK_LIST = 1002;
inline constexpr int IDC_CATEGORY_LABEL = 1062;
inline constexpr int IDC_APPLICATION_LABEL = 1063;
inline constexpr int IDC_FREQUENCY_LABEL = 1064;
inline constexpr int IDC_MODIFY = 1044;
inline constexpr int IDC_REMOVE = 1009;

// Remove dialog.
inline constexpr int IDC_KEEP_ALL = 1021;
inline constexpr int IDC_KEEP_MODIFIED = 1022;
inline constexpr int IDC_DELETE_ALL = 1023;
inline constexpr int IDC_REMOVE_TEXT = 1020;

}  // namespace filelinker::wizard

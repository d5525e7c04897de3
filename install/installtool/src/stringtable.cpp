/*
 * Holds the English texts as pairs of id and string, which the module in strings.cpp takes
 * together with their count. Callers ask by id, so wording can change here alone, but %1 and %2
 * must keep the meaning that the callers' argument lists give them.
 */
#include "stringtable.h"

#include "installtool/strings.h"

namespace installtool {

const platform::StringEntry kStringTable[] = {
    {IDS_ABOUTBOX, "&About..."},
    {IDS_APP_TITLE, "Install Tool"},
    {IDS_NO_USERS_FILE, "Unable to locate USERS.DAT!\nExiting"},
    {IDS_REMOVE_QUESTION,
     "You have selected to remove the following file(s). By doing so,\nthey will not be installed on %1's "
     "handheld during the next Vexlink operation.\nAre you sure you want to remove the file(s)?\n%2\n"},
    {IDS_DONE_CAPTION, "Install Tool"},
    {IDS_DONE_QUESTION,
     "Next time you perform a Vexlink operation, the\nlisted file(s) will be installed on your handheld."},
    {IDS_COLUMN_NAME, "File Name"},
    {IDS_COLUMN_SIZE, "File Size"},
    {IDS_DEFAULT_FILTER,
     "Orvo Organizer Applications (*.hrc)|*.hrc|Orvo Organizer Databases (*.hdb)|*.hdb|Orvo  Organizer "
     "Network Configuration Files (*.hnc)|*.hnc|Orvo Organizer Network Script Files (*.scp)|*.scp|"},
    {IDS_ERROR_CAPTION, "Install Tool Error"},
    {IDS_WINDOW_TITLE, "Install Tool"},
    {IDS_UNKNOWN_ERROR, "Unknown error %1!"},
    {IDS_FILE_MISSING, "Unable to install %1. File does not exist."},
    {IDS_ALREADY_QUEUED, "File %1 already exists in %2's download directory."},
    {IDS_ADDON_FOLDER, "ADD-ON"},
    {IDS_ALL_TYPES_FILTER, "All Orvo File Types |%1|%2"},
    {IDS_PICKER_OPEN, "You must finish installing the previous file(s) before\n installing more."},
    {IDS_TIPS,
     "The 'Add' button looks first in the %1 folder inside your %2 folder. This folder is a convenient "
     "place to store downloaded handheld files."},
    {IDS_UNSUPPORTED_TYPE, "\"%1\" is not a supported file type."},
    {IDS_TOO_MANY_FILES, "Error: Too many files selected. Please try again with less files selected."},
    {IDS_PROFILE_SUFFIX, " (Profile)"},
    {IDS_NO_USER_FOLDER, "Unable to install, no directory found for user %1."},
    {IDS_NO_USER_INFO, "No user configuration information found."},
    {IDS_INVALID_FILE_NAME, "Invalid filename %1."},
    {IDS_USER_INFO_UNREADABLE, "Unable to access user configuration information."},
    {IDS_CANNOT_COPY, "Unable to copy file %1."},
    {IDS_INVALID_USER, "Invalid user name %1."},
    {IDS_REGISTRY, "Unable to access registry."},
    {IDS_REMOVE_NOTHING,
     "Select one or more files in the list, then click 'Remove' to remove these files from the list of "
     "pending installations."},
    {IDS_ABOUT_CAPTION, "About Install Tool"},
    {IDS_ABOUT_NAME, "Install Tool Version 3.0"},
    {IDS_ABOUT_RIGHTS, "Copyright (C) Tredmark. All rights reserved."},
    {IDS_OK, "OK"},
    {IDS_CANCEL, "Cancel"},
    {IDS_PICKER_CAPTION, "Install Tool 3.0"},
    {IDS_PICKER_USER_LABEL, "&Username:"},
    {IDS_PICKER_PROMPT, "Select a user and click OK"},
    {IDS_MAIN_USER_LABEL, "&User:"},
    {IDS_MAIN_LIST_CAPTION, "Files waiting to be installed on the handheld:"},
    {IDS_ADD, "&Add..."},
    {IDS_REMOVE, "&Remove..."},
    {IDS_DONE, "Done"},
    {IDS_TIPS_GROUP, "Tips"},
    {IDS_WEB_LINE, "More handheld applications: %1"},
};
// Counted from the array, so a new entry is included without a second edit. It has to be worked
// out here, since the header declares the array without its length.
const std::size_t kStringTableSize = sizeof kStringTable / sizeof kStringTable[0];

}  // namespace installtool

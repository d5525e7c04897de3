#pragma once
// The expense module's texts and resources: its English string table (with the language
// library "expbooklang" looked up first), its bitmaps (":/expbook/bitmaps/<id>.png") and
// the ids of its texts, menus, dialogs and form controls.
#include <QString>
#include <cstdint>

#include "expbook/expbook_export.h"

namespace platform {
class ResourceModule;
}

namespace expbook {

// The module's name: its bitmaps are ":/expbook/bitmaps/<id>.png".
inline const QString kModuleName = QStringLiteral("expbook");

// The module's resources, made at the first call (the language library "expbooklang" is
// loaded into them then) and let go when the library is unloaded.
EXPBOOK_EXPORT platform::ResourceModule& Resources();
// A text of the module (its language library first); a null string when unknown.
EXPBOOK_EXPORT QString String(uint32_t id);
// The text with %1 .. %9 filled in.
EXPBOOK_EXPORT QString FormatString(uint32_t id, const QStringList& args);

}  // namespace expbook

// String ids of the module's table.
enum ExpbookStringId : uint32_t {
  IDS_EXP_SHORT_NAME = 18101,            // "Expense"
  IDS_EXP_LAUNCHER_NAME = 18102,         // "Expense"
  IDS_EXP_UNDO = 18104,                  // "&Undo\tCtrl+Z"
  IDS_EXP_UNDO_DELETE = 18105,           // "&Undo Delete\tCtrl+Z"
  IDS_EXP_ARCHIVE_EXT = 18107,           // "EXA"
  IDS_EXP_ARCHIVE_FILTER = 18108,        // "Expense Archive (*.EXA *.exa)"
  IDS_EXP_ARCHIVE_TITLE = 18109,         // "Open Expense Archive"
  IDS_EXP_DELETE_TITLE = 18110,          // "Delete Expense Items"
  IDS_EXP_DELETE_QUESTION = 18111,       // "Delete the selected Expense item(s)?"
  IDS_EXP_DELETE_ARCHIVE = 18112,        // "Archive deleted Expense item(s) at next Vexlink."
  IDS_EXP_FILENAME_INVALID = 18114,      // "Filename is invalid."
  IDS_EXP_NOT_FOUND = 18118,             // "'%1' was not found."
  IDS_EXP_REVERT_NAME = 18119,           // "Expense"
  IDS_EXP_SECTION = 18121,               // "Expense" (the profile section)
  IDS_EXP_DRAG_PREFIX = 18123,           // "Drag"
  IDS_EXP_FIND_TITLE = 18125,            // "Expense Find"
  IDS_EXP_CATEGORY = 18126,              // "Category"
  IDS_EXP_NOTE = 18127,                  // "Note"
  IDS_EXP_PRINT_LIST_FOR = 18128,        // "Expense List for %1"
  IDS_EXP_PRINT_ITEMS = 18134,           // "Items"
  IDS_EXP_TABLE_FULL = 18135,            // a new expense the table refused
  IDS_EXP_OPEN_FAILED = 18136,           // "Your expense data could not be opened: %1"
  IDS_EXP_POSITION = 18168,              // "%1 of %2" (the record position pane)
  IDS_EXP_SPLITTER_KEY = 18170,          // "SplitterPos"
  IDS_EXP_SORT_DATE = 18210,             // "Date"
  IDS_EXP_AMOUNT = 18211,                // "Amount"
  IDS_EXP_SORT_TYPE = 18212,             // "Type"
  IDS_EXP_SHOW_CURRENCIES = 18215,       // "Show currencies"
  IDS_EXP_MILES = 18216,                 // "Miles"
  IDS_EXP_KILOMETERS = 18217,            // "Kilometers"
  IDS_EXP_PAYMENT = 18218,               // "Payment"
  IDS_EXP_VENDOR = 18219,                // "Vendor"
  IDS_EXP_CITY = 18220,                  // "City"
  IDS_EXP_ATTENDEES = 18221,             // "Attendees"
  IDS_EXP_PRINT_WEEK_OF = 18300,         // "Week of %1 - %2"
  IDS_EXP_PRINT_SUB_TOTAL = 18301,       // "Sub Total"
  IDS_EXP_PRINT_WEEK_TOTALS = 18302,     // "Week Totals"
  IDS_EXP_PRINT_TOTALS = 18303,          // "Totals"
  IDS_EXP_PRINT_EXCHANGE_RATES = 18304,  // "Currency Exchange Rates"
  IDS_EXP_RATE_PROMPT = 18305,           // "Please enter the conversion rate for %1 and %2:"
  IDS_EXP_RATE_REFUSED = 18306,          // "Enter a conversion rate greater than 0."
  IDS_EXP_PASTE_TRUNCATED = 1545,        // the amount edit's question before a cut paste
  IDS_EXP_NEW_YORK = 1546,               // "New York"
  IDS_EXP_PARIS = 1547,                  // "Paris"
};

// Command ids of the module.
enum ExpbookCommandId : uint32_t {
  ID_EXP_IMPORT = 18153,
  ID_EXP_EXPORT = 18154,
  ID_EXP_NEW = 18165,
  ID_EXP_SHOW = 18166,
  ID_EXP_EDIT_CURRENCIES = 18602,
  // The list's own commands (its context menu 18017).
  ID_EXPLIST_NOTHING = 18159,
  ID_EXPLIST_COPY = 18160,
  ID_EXPLIST_PASTE = 18161,
  ID_EXPLIST_DELETE = 18162,
  ID_EXPLIST_SELECT_ALL = 18167,
  ID_EXPLIST_CUT = 18169,
  // The list's in-place edits: currency 1624 + i, type 1704 + type, the date 18148-18152.
  ID_EXPLIST_CURRENCY_FIRST = 1624,
  ID_EXPLIST_CURRENCY_LAST = 1674,
  ID_EXPLIST_TYPE_FIRST = 1704,
  ID_EXPLIST_TYPE_LAST = 1732,
  ID_EXPLIST_DATE_FIRST = 18148,
  ID_EXPLIST_DATE_LAST = 18152,
  // Commands of the desktop program's menus that the module answers.
  ID_EXP_OPEN_ARCHIVE = 32921,
  ID_EXP_SELECT_ALL = 32901,
  ID_EXP_CATEGORIES = 32903,
  ID_EXP_DELETE = 32904,
  ID_EXP_NEW_ITEM = 32923,
  ID_EXP_POSITION_PANE = 32927,
  ID_EXP_FIND = 57636,
};

// Resource ids: the module bitmap, the view's form, the menus, the dialogs.
enum ExpbookResourceId : uint32_t {
  IDB_EXP_MODULE = 18005,
  IDD_EXP_FORM = 18006,
  IDR_EXP_MENU = 18010,
  IDD_EXP_SHOW_OPTIONS = 18014,
  IDR_EXP_LIST_MENU = 18017,
  IDB_EXP_PRIVATE = 18021,
  IDB_EXP_NOTE = 18146,
  IDC_EXP_SPLITTER = 18172,
  IDD_EXP_CUSTOM_CURRENCIES = 18700,
  IDD_EXP_CONVERSION_RATE = 18701,
};

// Texts of the form and dialogs that have no id of their own (block 18900-18999).
enum ExpbookFormStringId : uint32_t {
  IDS_EXP_FORM_TITLE = 18900,       // "Expense"
  IDS_EXP_FORM_NEW = 18901,         // "&New"
  IDS_EXP_FORM_SHOW = 18902,        // "Sh&ow..."
  IDS_EXP_FORM_DRAG_TO = 18903,     // "Drag To:"
  IDS_EXP_FORM_CATEGORY = 18904,    // "Category:"
  IDS_EXP_FORM_AMOUNT = 18905,      // "Amount:"
  IDS_EXP_FORM_TYPE = 18906,        // "Type:"
  IDS_EXP_FORM_DATE = 18907,        // "Date:"
  IDS_EXP_FORM_PAYMENT = 18909,     // "Payment:"
  IDS_EXP_FORM_VENDOR = 18910,      // "Vendor:"
  IDS_EXP_FORM_CITY = 18911,        // "City:"
  IDS_EXP_FORM_ATTENDEES = 18912,   // "Attendees:"
  IDS_EXP_FORM_NOTE = 18913,        // "Note:"
  IDS_EXP_FORM_PRIVATE = 18914,     // "Private:"
  IDS_EXP_FORM_APPLY = 18915,       // "&Apply"
  IDS_EXP_MENU_IMPORT = 18920,      // "&Import..."
  IDS_EXP_MENU_EXPORT = 18921,      // "&Export..."
  IDS_EXP_MENU_NEW = 18922,         // "&New Expense\tCtrl+N"
  IDS_EXP_MENU_SHOW = 18923,        // "Sh&ow..."
  IDS_EXP_MENU_CURRENCIES = 18924,  // "Edit Cu&rrencies..."
  IDS_EXP_MENU_CUT = 18925,         // "Cu&t"
  IDS_EXP_MENU_COPY = 18926,        // "&Copy"
  IDS_EXP_MENU_PASTE = 18927,       // "&Paste"
  IDS_EXP_MENU_DELETE = 18928,      // "&Delete"
  IDS_EXP_MENU_SELECT_ALL = 18929,  // "Select &All"
  IDS_EXP_SHOW_CAPTION = 18930,     // "Show Options"
  IDS_EXP_SHOW_SORT_BY = 18931,     // "Sort by:"
  IDS_EXP_SHOW_DISTANCE = 18932,    // "Distance:"
  IDS_EXP_SHOW_GROUP = 18933,       // "View Options"
  IDS_EXP_BUTTON_OK = 18934,        // "&OK"
  IDS_EXP_BUTTON_CANCEL = 18935,    // "Cancel"
  IDS_EXP_BUTTON_HELP = 18936,      // "&Help"
  IDS_EXP_CUSTOM_CAPTION = 18940,   // "Custom Currencies"
  IDS_EXP_CUSTOM_COUNTRY1 = 18941,  // "Country 1:" .. 18944 "Country 4:"
  IDS_EXP_CUSTOM_SYMBOL1 = 18945,   // "Symbol 1:" .. 18948 "Symbol 4:"
  IDS_EXP_CUSTOM_DEFAULT = 18949,   // "Default Currency:"
  IDS_EXP_RATE_CAPTION = 18950,     // "Conversion Rate"
  IDS_EXP_RATE_EQUALS = 18951,      // "="
  IDS_EXP_IMPORT_FAILED = 18960,    // "The file could not be imported: %1"
  IDS_EXP_PRINT_CAPTION = 18970,    // "Expense" (the print options page)
  IDS_EXP_PRINT_VIEWED = 18971,     // "&Viewed category"
  IDS_EXP_PRINT_SELECTION = 18972,  // "&Selection"
  IDS_EXP_PRINT_OPTIONS = 18973,    // "Print options"
  IDS_EXP_PRINT_NOTES = 18974,      // "P&rint notes"
  IDS_EXP_PRINT_SUMMARY = 18975,    // "Expense su&mmary only"
  IDS_EXP_PRINT_DETAILS = 18976,    // "Expense item &details only"
  IDS_EXP_PRINT_BOTH = 18977,       // "Print &both"
  IDS_EXP_PRINT_CONVERT = 18978,    // "Convert c&urrencies"
  IDS_EXP_PRINT_RANGE = 18979,      // "Print range"
};

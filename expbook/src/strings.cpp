/*
 * Holds the expense module's built-in English texts and finds them by identifier. The first lookup
 * creates a single module object and attaches the language library to it; later lookups use the
 * same object. Plain lookups go through Resources(), and formatted ones fetch the plain text first
 * and then fill in its arguments. Other code can also take the module itself, for instance to open
 * a resource scope on it.
 */
#include "expbook/strings.h"

#include <QStringList>
#include <iterator>
#include <memory>

#include "orvocmn/orvocmn.h"
#include "platform/resources.h"

namespace {

// An ampersand marks the access key of a menu entry or button, and a tab separates a menu text
// from its shortcut. %1 and %2 are places for arguments, so a changed text must keep those its
// callers fill. The countries and symbols of the custom currencies use the first identifier plus
// 1, 2 and 3, and those numbers must stay free for them. The order of entries groups them for the
// reader; each carries its own identifier.
const platform::StringEntry kStrings[] = {
    {IDS_EXP_SHORT_NAME, "Expense"},
    {IDS_EXP_LAUNCHER_NAME, "Expense"},
    {IDS_EXP_UNDO, "&Undo\tCtrl+Z"},
    {IDS_EXP_UNDO_DELETE, "&Undo Delete\tCtrl+Z"},
    {IDS_EXP_ARCHIVE_EXT, "EXA"},
    {IDS_EXP_ARCHIVE_FILTER, "Expense Archive (*.EXA *.exa)"},
    {IDS_EXP_ARCHIVE_TITLE, "Open Expense Archive"},
    {IDS_EXP_DELETE_TITLE, "Delete Expense Items"},
    {IDS_EXP_DELETE_QUESTION, "Delete the selected Expense item(s)?"},
    {IDS_EXP_DELETE_ARCHIVE, "Archive deleted Expense item(s) at next Vexlink."},
    {IDS_EXP_FILENAME_INVALID, "Filename is invalid."},
    {IDS_EXP_NOT_FOUND, "'%1' was not found."},
    {IDS_EXP_REVERT_NAME, "Expense"},
    {IDS_EXP_SECTION, "Expense"},
    {IDS_EXP_DRAG_PREFIX, "Drag"},
    {IDS_EXP_FIND_TITLE, "Expense Find"},
    {IDS_EXP_CATEGORY, "Category"},
    {IDS_EXP_NOTE, "Note"},
    {IDS_EXP_PRINT_LIST_FOR, "Expense List for %1"},
    {IDS_EXP_PRINT_ITEMS, "Items"},
    {IDS_EXP_TABLE_FULL,
     "This expense could not be saved because the maximum number of records has been reached. Delete or "
     "archive some records and perform a Vexlink operation, then apply again."},
    {IDS_EXP_OPEN_FAILED, "Your expense data could not be opened: %1"},
    {IDS_EXP_POSITION, "%1 of %2"},
    {IDS_EXP_SPLITTER_KEY, "SplitterPos"},
    {IDS_EXP_SORT_DATE, "Date"},
    {IDS_EXP_AMOUNT, "Amount"},
    {IDS_EXP_SORT_TYPE, "Type"},
    {IDS_EXP_SHOW_CURRENCIES, "Show currencies"},
    {IDS_EXP_MILES, "Miles"},
    {IDS_EXP_KILOMETERS, "Kilometers"},
    {IDS_EXP_PAYMENT, "Payment"},
    {IDS_EXP_VENDOR, "Vendor"},
    {IDS_EXP_CITY, "City"},
    {IDS_EXP_ATTENDEES, "Attendees"},
    {IDS_EXP_PRINT_WEEK_OF, "Week of %1 - %2"},
    {IDS_EXP_PRINT_SUB_TOTAL, "Sub Total"},
    {IDS_EXP_PRINT_WEEK_TOTALS, "Week Totals"},
    {IDS_EXP_PRINT_TOTALS, "Totals"},
    {IDS_EXP_PRINT_EXCHANGE_RATES, "Currency Exchange Rates"},
    {IDS_EXP_RATE_PROMPT, "Please enter the conversion rate for %1 and %2:"},
    {IDS_EXP_RATE_REFUSED, "Enter a conversion rate greater than 0."},
    {IDS_EXP_PASTE_TRUNCATED,
     "The text pasted from the clipboard will be truncated to fit this field. This operation cannot be "
     "undone. Do you wish to continue?"},
    {IDS_EXP_NEW_YORK, "New York"},
    {IDS_EXP_PARIS, "Paris"},

    {IDS_EXP_FORM_TITLE, "Expense"},
    {IDS_EXP_FORM_NEW, "&New"},
    {IDS_EXP_FORM_SHOW, "Sh&ow..."},
    {IDS_EXP_FORM_DRAG_TO, "Drag To:"},
    {IDS_EXP_FORM_CATEGORY, "Category:"},
    {IDS_EXP_FORM_AMOUNT, "Amount:"},
    {IDS_EXP_FORM_TYPE, "Type:"},
    {IDS_EXP_FORM_DATE, "Date:"},
    {IDS_EXP_FORM_PAYMENT, "Payment:"},
    {IDS_EXP_FORM_VENDOR, "Vendor:"},
    {IDS_EXP_FORM_CITY, "City:"},
    {IDS_EXP_FORM_ATTENDEES, "Attendees:"},
    {IDS_EXP_FORM_NOTE, "Note:"},
    {IDS_EXP_FORM_PRIVATE, "Private:"},
    {IDS_EXP_FORM_APPLY, "&Apply"},
    {IDS_EXP_MENU_IMPORT, "&Import..."},
    {IDS_EXP_MENU_EXPORT, "&Export..."},
    {IDS_EXP_MENU_NEW, "&New Expense\tCtrl+N"},
    {IDS_EXP_MENU_SHOW, "Sh&ow..."},
    {IDS_EXP_MENU_CURRENCIES, "Edit Cu&rrencies..."},
    {IDS_EXP_MENU_CUT, "Cu&t"},
    {IDS_EXP_MENU_COPY, "&Copy"},
    {IDS_EXP_MENU_PASTE, "&Paste"},
    {IDS_EXP_MENU_DELETE, "&Delete"},
    {IDS_EXP_MENU_SELECT_ALL, "Select &All"},
    {IDS_EXP_SHOW_CAPTION, "Show Options"},
    {IDS_EXP_SHOW_SORT_BY, "Sort by:"},
    {IDS_EXP_SHOW_DISTANCE, "Distance:"},
    {IDS_EXP_SHOW_GROUP, "View Options"},
    {IDS_EXP_BUTTON_OK, "&OK"},
    {IDS_EXP_BUTTON_CANCEL, "Cancel"},
    {IDS_EXP_BUTTON_HELP, "&Help"},
    {IDS_EXP_CUSTOM_CAPTION, "Custom Currencies"},
    {IDS_EXP_CUSTOM_COUNTRY1, "Country 1:"},
    {IDS_EXP_CUSTOM_COUNTRY1 + 1, "Country 2:"},
    {IDS_EXP_CUSTOM_COUNTRY1 + 2, "Country 3:"},
    {IDS_EXP_CUSTOM_COUNTRY1 + 3, "Country 4:"},
    {IDS_EXP_CUSTOM_SYMBOL1, "Symbol 1:"},
    {IDS_EXP_CUSTOM_SYMBOL1 + 1, "Symbol 2:"},
    {IDS_EXP_CUSTOM_SYMBOL1 + 2, "Symbol 3:"},
    {IDS_EXP_CUSTOM_SYMBOL1 + 3, "Symbol 4:"},
    {IDS_EXP_CUSTOM_DEFAULT, "Default Currency:"},
    {IDS_EXP_RATE_CAPTION, "Conversion Rate"},
    {IDS_EXP_RATE_EQUALS, "="},
    {IDS_EXP_IMPORT_FAILED, "The file could not be imported: %1"},
    {IDS_EXP_PRINT_CAPTION, "Expense"},
    {IDS_EXP_PRINT_VIEWED, "&Viewed category"},
    {IDS_EXP_PRINT_SELECTION, "&Selection"},
    {IDS_EXP_PRINT_OPTIONS, "Print options"},
    {IDS_EXP_PRINT_NOTES, "P&rint notes"},
    {IDS_EXP_PRINT_SUMMARY, "Expense su&mmary only"},
    {IDS_EXP_PRINT_DETAILS, "Expense item &details only"},
    {IDS_EXP_PRINT_BOTH, "Print &both"},
    {IDS_EXP_PRINT_CONVERT, "Convert c&urrencies"},
    {IDS_EXP_PRINT_RANGE, "Print range"},
};

// The module's resources with the language library attached; the library is let go when
// the module is unloaded (this object's destructor runs then).
class ModuleResources {
 public:
  // The table is static and so outlives the module that is given a pointer to it. Its size is
  // taken from the array, so a new entry needs no other change. The module is complete before the
  // body runs, which matters because the library loader receives its address.
  ModuleResources() : module_(QStringLiteral("expbook"), kStrings, std::size(kStrings)) {
    CmnLoadLanguageDll("expbooklang.DLL", &module_, nullptr);
  }
  // A destructor's body runs before the members are destroyed, so the library is released while
  // module_ still exists.
  ~ModuleResources() { CmnFreeLanguageDll(&module_, &module_); }
  platform::ResourceModule& module() { return module_; }

 private:
  platform::ResourceModule module_;
};

}  // namespace

namespace expbook {

// Created at the first call and not at program start, so code that runs during static
// initialization elsewhere can already ask for strings. The language guarantees that it is built
// once, even with several threads. The reference must not be used after static objects have been
// destroyed.
platform::ResourceModule& Resources() {
  static ModuleResources resources;
  return resources.module();
}

// The first call may also load the language library, since it goes through Resources().
QString String(uint32_t id) { return Resources().loadString(id); }

// Arguments are matched by number: "%1 of %2" with 3 and 12 becomes "3 of 12".
QString FormatString(uint32_t id, const QStringList& args) {
  return platform::FormatString(String(id), args);
}

}  // namespace expbook

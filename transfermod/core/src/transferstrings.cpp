/*
 * Holds the texts of the transfer module, finds a text by its id and keeps the module's language
 * library loaded while someone uses it. TransferString() asks the module first and then two wider
 * sources. InitImpExp5DLL() and TermImpExp5DLL() work as a pair on one shared count: the first
 * attach loads the library into the module that TransferString() reads, and the last detach frees
 * it.
 */
#include "transfermod/transferstrings.h"

#include <mutex>

#include "deskcore/strings.h"
#include "logging.h"
#include "orvocmn/orvocmn.h"
#include "platform/resources.h"

// The one definition of the category that the text reader and writer log through as well. The
// quoted name is what Qt's logging rules match, so changing it breaks existing filters.
Q_LOGGING_CATEGORY(lcTransfer, "orvo.transfermod")

namespace {

const platform::StringEntry kStrings[] = {
    {IDS_FIELD_AMOUNT, "Amount"},
    {IDS_FIELD_EXPENSE_TYPE, "Expense Type"},
    {IDS_FIELD_PAYMENT, "Payment"},
    {IDS_FIELD_VENDOR, "Vendor"},
    {IDS_FIELD_CITY, "City"},
    {IDS_FIELD_ATTENDEES, "Attendees"},
    {IDS_FIELD_DATE, "Date"},
    {IDS_FIELD_CURRENCY, "Currency"},
    {IDS_FILTER_CSV_IMPORT, "Comma Separated (*.csv; *.txt)|*.csv;*.txt|"},
    {IDS_FILTER_TSV_IMPORT, "Tab Separated Values (*.tab; *.tsv; *.txt)|*.tab;*.tsv;*.txt|"},
    {IDS_FILTER_DBF, "dBase III/IV (*.dbf)|*.dbf|"},
    {IDS_FILTER_TEXT, "Text (*.txt)|*.txt|"},
    {IDS_FILTER_TSV_EXPORT, "Tab Separated Values (*.tab; *.txt)|*.tab|"},
    {IDS_FILTER_ADDRESS_ARCHIVE, "Address Archive (*.aba)|*.aba|"},
    {IDS_FILTER_MEMO_ARCHIVE, "Memo Archive (*.mpa)|*.mpa|"},
    {IDS_FILTER_CALENDAR_ARCHIVE, "Zizu Vore Archive (*.dba)|*.dba|"},
    {IDS_FILTER_TODO_ARCHIVE, "To Do Archive (*.tda)|*.tda|"},
    {IDS_TABLE_FULL,
     "Additional records could not imported because the maximum number of records has been reached. In order "
     "to import additional records, you must first delete or archive some records and perfrom a Vexlink "
     "operation."},
    {IDS_EXPORT_COMPLETE, "Export complete."},
    {IDS_EXPORT_OPEN_ERROR, "Export Error: Unable to open file for export."},
    {IDS_IMPORT_ORDER, "ImportOrder"},
    {IDS_FILTER_CSV_EXPORT, "Comma Separated (*.csv; *.txt)|*.csv|"},
    {IDS_MEMO_SPLIT,
     "The text you have chosen to import into the Memo List will not fit into a single memo.\nInstead the "
     "text "
     "will be broken up into %d separate memos. Press OK to continue."},
    {IDS_EXPORT_ERROR, "Export error: "},
    {IDS_LABEL_TRUNCATED,
     "One of the custom labels in the template file is longer\nthan the maximum length and has been "
     "truncated."},
    {IDS_FILTER_EXPENSE_ARCHIVE, "Expense Archive (*.exa)|*.exa|"},
    {IDS_ERROR_AT_LINE, "%1, line %2: %3"},
    {IDS_CANNOT_READ, "Cannot read %1: %2"},
    {IDS_CANNOT_WRITE, "Cannot write %1: %2"},
    {IDS_UNCLOSED_QUOTE, "a quoted field that opens here is never closed."},
    {IDS_NUL_BYTE, "the file holds a NUL byte here, so it is not a text file."},
    {IDS_BAD_ROW_NUMBER, "the row number \"%1\" is not a number."},
    {IDS_NOT_IMPORTABLE, "%1 cannot be imported in this format."},
    {IDS_EMPTY_MEMOS_SKIPPED, "These records were not imported because their memo text is empty: line %1."},
    {IDS_FIRST_NOT_IMPORTED, "The first record not imported is on line %1 of the file."},
    {IDS_TARGET_IS_FOLDER, "it is a folder"},
    {IDS_TARGET_READ_ONLY, "the file is read-only"},
    {IDS_FOLDER_MISSING, "the folder does not exist"},
    {IDS_FOLDER_READ_ONLY, "the folder cannot be written to"},
    {IDS_NO_FILE_NAME, "no file name was given"},
    {IDS_MORE_LINES, "and %1 more"},
    {IDS_SOURCE_CHANGED,
     "%1 changed after it was read for the import; nothing was imported. Import it again."},
    {IDS_BUTTON_OK, "OK"},
    {IDS_BUTTON_CANCEL, "Cancel"},
    {IDS_BUTTON_HELP, "&Help"},
    {IDS_TIP, "Tip"},
    {IDS_EXPORT_FIELDS_CAPTION, "Specify Export Fields"},
    {IDS_EXPORT_FIELDS_TIP, "To change the field order, click on a field and drag it up or down the list."},
    {IDS_IMPORT_FIELDS_CAPTION, "Specify Import Fields"},
    {IDS_ORVO_FIELDS, "Orvo Fields"},
    {IDS_DATA_IN, "Data in "},
    {IDS_SCAN_RECORDS, "Scan Records"},
    {IDS_SOURCE_CHARSET, "Source file character set:"},
    {IDS_CHARSET_ANSI, "Windows (ANSI)"},
    {IDS_CHARSET_DOS, "DOS"},
    {IDS_CHARSET_MACINTOSH, "Macintosh"},
    {IDS_IMPORT_TIP_ORDER,
     "To change the field order, click a field name on the left and drag it up or down the list to match the "
     "data on the right."},
    {IDS_IMPORT_TIP_CATEGORY,
     "If the 'ALL' category is selected before importing records,  the category field will be available in "
     "the field list.  Drag the category field to match the data position on the right.  "},
    {IDS_IMPORT_TIP_UNMATCHED,
     "Only existing categories will be matched.  Unmatched categories will be placed in "
     "'Unfiled'."},
    {IDS_RESET_BUTTON, "&Reset"},
    {IDS_IMPORT_CAPTION, "Import"},
    {IDS_IMPORTING_RECORD, "Importing record number"},
    {IDS_NON_PRIVATE_CAPTION, "Exporting Non-Private Records Only"},
    {IDS_NON_PRIVATE_TEXT,
     "Hidden private records will not be exported. To export private and non-private records, select Show "
     "Private Records from the View menu."},
    {IDS_EXPORT_BUTTON, "Export"},
    {IDS_EXPORT_TO_FILE_CAPTION, "Export To File"},
    {IDS_EXPORT_AS, "Expor&t as:"},
    {IDS_RANGE, "Range:"},
    {IDS_RANGE_ALL, "&All"},
    {IDS_RANGE_SELECTED, "&Currently selected records"},
    {IDS_EXPORT_ACCEPT, "E&xport"},
    {IDS_PREV_RECORD, "Previous record"},
    {IDS_NEXT_RECORD, "Next record"},
};

// Held during the load and the free too, so a second caller cannot return while the first is still
// loading.
std::mutex g_mutex;
int g_attachCount = 0;

}  // namespace

// The module is built on the first call, which C++ makes thread-safe, and each later call returns
// the same object.
platform::ResourceModule& TransferResources() {
  static platform::ResourceModule module(QStringLiteral("transfer"), kStrings);
  return module;
}

// Only a null text moves the search on; one that is present but empty is returned as it is. The
// module's own text wins when an id exists in several sources. If the last source has none either,
// its result goes back unchanged.
QString TransferString(uint32_t id) {
  QString text = TransferResources().loadString(id);
  if (text.isNull()) text = DeskcoreString(id);
  if (text.isNull()) text = platform::LoadString(id);
  return text;
}

// Each call needs one TermImpExp5DLL(). After two calls the count is 2 and the library was loaded
// once; the first detach leaves 1 and keeps it, the second reaches 0 and frees it. The returned
// module is static, so the caller must not delete it.
platform::ResourceModule* InitImpExp5DLL() {
  platform::ResourceModule& module = TransferResources();
  std::lock_guard guard(g_mutex);
  if (g_attachCount++ == 0) {
    // Finding no library does not stop the attach: the log says "none", and the count and the
    // returned pointer are the same as otherwise.
    CmnLoadLanguageDll("transferlang.DLL", &module, nullptr);
    qCDebug(lcTransfer) << "attached; language library:"
                        << (module.hasLanguageLibrary() ? module.languageLibraryPath()
                                                        : QStringLiteral("none"));
  }
  return &module;
}

void TermImpExp5DLL() {
  std::lock_guard guard(g_mutex);
  // A detach too many is ignored. Were the count to fall to -1, the next attach would not see 0
  // and would skip the load.
  if (g_attachCount == 0) return;
  // Only the library goes; the module object stays, and a later attach loads into it again.
  if (--g_attachCount == 0) CmnFreeLanguageDll(&TransferResources(), &TransferResources());
}

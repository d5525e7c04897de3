/*
 * Keeps the texts of the deskcore library and looks them up by id, through a resource module to
 * which a language library can be attached. A StringTable enters itself in a shared list when it
 * is constructed and leaves it when destroyed; the language library is loaded at the first lookup,
 * not at construction. One mutex guards the list and the attached flag of the tables. The free
 * functions below work on the library's own table, except that shutdown releases the language
 * library in each registered table.
 */
#include "deskcore/strings.h"

#include <algorithm>
#include <mutex>
#include <vector>

#include "orvocmn/orvocmn.h"
#include "platform/resources.h"

namespace {

const platform::StringEntry kStrings[] = {
    {IDS_EXPORT_INVALID_NAME, "Export failed: %1 is an invalid filename."},
    {IDS_EXPORT_REPLACE, "\nThis file already exists.\nDo you want to replace it?"},
    {IDS_PRINT_NO_ITEMS, "Your request resulted in no items to be printed."},
    {IDS_PRINT_CAPTION, "Print"},
    {IDS_CLIPBOARD_VIEWER, "clipbrd.exe"},
    {IDS_NO_CLIPBOARD_VIEWER, "No clipboard viewer available."},
    {IDS_PAGE, "Page "},
    // Field labels that import and export show, the fallback category and the label of
    // a record's number.
    {192, "Last Name"},
    {193, "First Name"},
    {194, "Title"},
    {195, "Company"},
    {196, "Work"},
    {197, "Home"},
    {198, "Fax"},
    {199, "E-Mail"},
    {200, "Category"},
    {201, "Address"},
    {202, "City"},
    {203, "State"},
    {204, "Zip"},
    {205, "Country"},
    {206, "Note"},
    {207, "Custom 1"},
    {208, "Custom 2"},
    {209, "Custom 3"},
    {210, "Custom 4"},
    {211, "Private"},
    {212, "Phone 1"},
    {213, "Phone 2"},
    {214, "Phone 3"},
    {215, "Phone 4"},
    {217, "Memo"},
    {279, "Unfiled"},
    // Messages the modules show.
    {282, "No more occurrences of '%1' were encountered."},
    {283, "Invalid date entered."},
    {300, "All changes since the last save will be lost. Revert to the previously saved %1 file?"},
    {302, "Phone 5"},
    {303, "Mobile"},
    {314, "Record "},
    {344, "Unable to import '%1' in the selected format."},
    {354, "Import"},
    {355, "Province"},
    {356, "Postal Code"},
    {357, "Town"},
    {358, "County"},
    {359, "Post Code"},
    {360, "Reading file..."},
    {366, "%1 is not a %2 archive file, or the file is corrupt."},
    {369,
     "Additional records could not be pasted from the clipboard because the maximum number of records has "
     "been reached. In order to paste additional records, you must first delete or archive some records and "
     "perform a Vexlink operation."},
    {370, "Could not access clipboard data."},
    {438, "%1 expense record(s) imported."},
};

// Every table of deskcore, so that the library's exit lets go of the language library
// in each of them.
std::mutex g_mutex;
std::vector<deskcore::StringTable*>& tables() {
  // As a local static the list exists as soon as some constructor asks for it, even during static
  // initialization. Callers hold g_mutex, since the vector has no locking of its own.
  static std::vector<deskcore::StringTable*> all;
  return all;
}

// Made on first use, after the platform's list of modules, so that it also goes first
// when the program ends.
deskcore::StringTable& coreTable() {
  // The StringTable constructor calls tables(), so the list is complete before this object is and
  // is destroyed after it; the destructor can still take itself out.
  static deskcore::StringTable table(QStringLiteral("deskcore"), kStrings, std::size(kStrings));
  return table;
}

}  // namespace

namespace deskcore {

StringTable::StringTable(const QString& name, const platform::StringEntry* table, std::size_t count)
    : module_(std::make_unique<platform::ResourceModule>(name, table, count)) {
  std::lock_guard guard(g_mutex);
  tables().push_back(this);
}

StringTable::~StringTable() {
  std::lock_guard guard(g_mutex);
  auto& all = tables();
  all.erase(std::remove(all.begin(), all.end(), this), all.end());
}

platform::ResourceModule& StringTable::resources() {
  std::lock_guard guard(g_mutex);
  // Test and load happen under one lock, so two threads making the first lookup load the library
  // once. The flag is set whatever the load returns: a failed load is not repeated until release()
  // clears it.
  if (!attached_) {
    // The language code it gives is not used here.
    CmnLoadLanguageDll("deskcorelang.DLL", module_.get(), nullptr);
    attached_ = true;
  }
  return *module_;
}

QString StringTable::text(uint32_t id) { return resources().loadString(id); }

// Does nothing for a table that was never used. A lookup after this attaches the language library
// again.
void StringTable::release() {
  std::lock_guard guard(g_mutex);
  if (!attached_) return;
  CmnFreeLanguageDll(module_.get(), module_.get());
  attached_ = false;
}

}  // namespace deskcore

platform::ResourceModule& DeskcoreResources() { return coreTable().resources(); }

QString DeskcoreString(uint32_t id) { return coreTable().text(id); }

void InitDeskcore5DLL() { DeskcoreResources(); }

void TermDeskcore5DLL() {
  std::vector<deskcore::StringTable*> all;
  {
    // Only the copy is made under the lock: release() takes the same non-recursive mutex and would
    // deadlock if it were still held.
    std::lock_guard guard(g_mutex);
    all = tables();
  }
  for (deskcore::StringTable* table : all) table->release();
}

// Remembers the module that was current, and the destructor puts it back, so nested handlers must
// end in reverse order.
CDllResourceHandler::CDllResourceHandler(platform::ResourceModule* module)
    : m_previous(platform::setCurrentResources(module)) {}

CDllResourceHandler::~CDllResourceHandler() { platform::setCurrentResources(m_previous); }

void UsePlainTypeface(QWidget*) {}

void DeletePlainTypeface(QWidget*) {}

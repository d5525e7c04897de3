#include "deskcore/strings.h"

#include <mutex>

#include "deskcore/ui/uistrings.h"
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
    // Texts of the controls and dialogs (deskcore/ui/uistrings.h).
    {deskcore::ui::IDS_ADDRESS, "Address"},
    {deskcore::ui::IDS_TEXT_NOT_FOUND, "'%1' was not found."},
    {deskcore::ui::IDS_NO_MORE_OCCURRENCES, "No more occurrences of '%1' were encountered."},
    {deskcore::ui::IDS_INVALID_DATE, "Invalid date entered."},
    {deskcore::ui::IDS_PASTE_TRUNCATE,
     "The text pasted from the clipboard will be truncated to fit this field. This operation "
     "cannot be undone. Do you wish to continue?"},
    {deskcore::ui::IDS_TIP_CUT, "Cut"},
    {deskcore::ui::IDS_TIP_COPY, "Copy"},
    {deskcore::ui::IDS_TIP_PASTE, "Paste"},
    {deskcore::ui::IDS_TIP_UNDO, "Undo"},
    {deskcore::ui::IDS_TODO, "To Do"},
    {deskcore::ui::IDS_HELP_BUTTON, "&Help"},
    {deskcore::ui::IDS_OK_BUTTON, "OK"},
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
    {302, "Phone 5"},
    {303, "Mobile"},
    {314, "Record "},
    {355, "Province"},
    {356, "Postal Code"},
    {357, "Town"},
    {358, "County"},
    {359, "Post Code"},
};

std::mutex g_mutex;
bool g_attached = false;

// Made on first use, after the platform's list of modules, so that it also goes first
// when the program ends.
platform::ResourceModule& ownModule() {
  static platform::ResourceModule module(QStringLiteral("deskcore"), kStrings);
  return module;
}

}  // namespace

platform::ResourceModule& DeskcoreResources() {
  platform::ResourceModule& module = ownModule();
  std::lock_guard guard(g_mutex);
  if (!g_attached) {
    // The language code it gives is not used here.
    CmnLoadLanguageDll("deskcorelang.DLL", &module, nullptr);
    g_attached = true;
  }
  return module;
}

QString DeskcoreString(uint32_t id) { return DeskcoreResources().loadString(id); }

void InitDeskcore5DLL() { DeskcoreResources(); }

void TermDeskcore5DLL() {
  std::lock_guard guard(g_mutex);
  if (!g_attached) return;
  CmnFreeLanguageDll(&ownModule(), &ownModule());
  g_attached = false;
}

CDllResourceHandler::CDllResourceHandler(platform::ResourceModule* module)
    : m_previous(platform::setCurrentResources(module)) {}

CDllResourceHandler::~CDllResourceHandler() { platform::setCurrentResources(m_previous); }

void UsePlainTypeface(QWidget*) {}

void DeletePlainTypeface(QWidget*) {}

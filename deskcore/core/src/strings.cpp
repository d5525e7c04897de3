#include "deskcore/strings.h"

#include <memory>
#include <mutex>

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
};

std::mutex g_mutex;
std::unique_ptr<platform::ResourceModule> g_module;
bool g_attached = false;

}  // namespace

platform::ResourceModule& DeskcoreResources() {
  std::lock_guard guard(g_mutex);
  if (!g_module) g_module = std::make_unique<platform::ResourceModule>(QStringLiteral("deskcore"), kStrings);
  if (!g_attached) {
    // The language code it gives is not used here.
    CmnLoadLanguageDll("deskcorelang.DLL", g_module.get(), nullptr);
    g_attached = true;
  }
  return *g_module;
}

QString DeskcoreString(uint32_t id) { return DeskcoreResources().loadString(id); }

void InitDeskcore5DLL() { DeskcoreResources(); }

void TermDeskcore5DLL() {
  std::lock_guard guard(g_mutex);
  if (!g_module || !g_attached) return;
  CmnFreeLanguageDll(g_module.get(), g_module.get());
  g_attached = false;
}

CDllResourceHandler::CDllResourceHandler(platform::ResourceModule* module)
    : m_previous(platform::setCurrentResources(module)) {}

CDllResourceHandler::~CDllResourceHandler() { platform::setCurrentResources(m_previous); }

void UsePlainTypeface(QWidget*) {}

void DeletePlainTypeface(QWidget*) {}

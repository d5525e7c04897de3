#pragma once
// deskcore's own texts and resources: its English string table, with its language
// library (libdeskcorelang.so) looked up first when there is one, and the resource
// switch that every module export makes.
#include <QString>
#include <cstdint>

namespace platform {
class ResourceModule;
}

// String ids of the core's table.
enum DeskcoreStringId : uint32_t {
  IDS_EXPORT_INVALID_NAME = 107,  // "Export failed: %1 is an invalid filename."
  IDS_EXPORT_REPLACE = 108,       // "\nThis file already exists.\nDo you want to replace it?"
  IDS_PRINT_NO_ITEMS = 289,       // "Your request resulted in no items to be printed."
  IDS_PRINT_CAPTION = 290,        // "Print"
  IDS_CLIPBOARD_VIEWER = 351,     // command line of the clipboard viewer
  IDS_NO_CLIPBOARD_VIEWER = 352,  // "No clipboard viewer available."
  IDS_PAGE = 448,                 // "Page "
};

// The shared library's resource module. The first call makes it (the library's entry):
// its language library is loaded through orvocmn when one exists.
platform::ResourceModule& DeskcoreResources();

// A text of deskcore's table (its language library first); a null string when unknown.
QString DeskcoreString(uint32_t id);

// Makes deskcore's resources reachable from a library that links it but has no
// resources of its own (a conduit); calling it more than once does no harm.
void InitDeskcore5DLL();
// Releases the language library (the library's exit). Later calls load it again.
void TermDeskcore5DLL();

// Makes a module's resources the current ones for the life of the object and puts the
// previous ones back; every module export builds one on the stack first.
class CDllResourceHandler {
 public:
  explicit CDllResourceHandler(platform::ResourceModule* module);
  explicit CDllResourceHandler(platform::ResourceModule& module) : CDllResourceHandler(&module) {}
  ~CDllResourceHandler();
  CDllResourceHandler(const CDllResourceHandler&) = delete;
  CDllResourceHandler& operator=(const CDllResourceHandler&) = delete;

 private:
  platform::ResourceModule* m_previous;
};

// Kept for the modules that call them; they do nothing.
class QWidget;
void UsePlainTypeface(QWidget* window);
void DeletePlainTypeface(QWidget* window);

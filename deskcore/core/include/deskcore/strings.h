#pragma once
// deskcore's own texts and resources: its English string tables, with its language
// library (libdeskcorelang.so) looked up first when there is one, and the resource
// switch that every module export makes.
#include <QString>
#include <cstddef>
#include <cstdint>
#include <memory>

#include "deskcore/deskcore_core_export.h"

namespace platform {
class ResourceModule;
struct StringEntry;
}  // namespace platform

namespace deskcore {

// One English string table of deskcore (the core's here, the user interface's in the ui
// library), with deskcore's one language library looked up first: the language library
// is attached on first use and let go by TermDeskcore5DLL, for every table at once.
class DESKCORE_CORE_EXPORT StringTable {
 public:
  // `name` names the resource module; the table is copied.
  StringTable(const QString& name, const platform::StringEntry* table, std::size_t count);
  ~StringTable();
  StringTable(const StringTable&) = delete;
  StringTable& operator=(const StringTable&) = delete;

  // The table's resource module, with the language library attached.
  platform::ResourceModule& resources();
  // A text of the table (the language library first); a null string when unknown.
  QString text(uint32_t id);
  // Lets go of the language library; the next use attaches it again.
  void release();

 private:
  std::unique_ptr<platform::ResourceModule> module_;
  bool attached_ = false;
};

}  // namespace deskcore

// String ids of the core's table.
enum DeskcoreStringId : uint32_t {
  IDS_EXPORT_INVALID_NAME = 107,  // "Export failed: %1 is an invalid filename."
  IDS_EXPORT_REPLACE = 108,       // "\nThis file already exists.\nDo you want to replace it?"
  IDS_PRINT_NO_ITEMS = 289,       // "Your request resulted in no items to be printed."
  IDS_PRINT_CAPTION = 290,        // "Print"
  IDS_CLIPBOARD_VIEWER = 351,     // command line of the clipboard viewer
  IDS_NO_CLIPBOARD_VIEWER = 352,  // "No clipboard viewer available."
  IDS_PAGE = 448,                 // "Page "
  // Messages of the modules.
  IDS_NOTE = 206,                  // "Note"
  IDS_NO_MORE_OCCURRENCES = 282,   // "No more occurrences of '%1' were encountered."
  IDS_INVALID_DATE = 283,          // "Invalid date entered."
  IDS_REVERT_QUESTION = 300,       // "All changes since the last save will be lost. Revert ... %1 file?"
  IDS_IMPORT_WRONG_FORMAT = 344,   // "Unable to import '%1' in the selected format."
  IDS_IMPORT = 354,                // "Import"
  IDS_READING_FILE = 360,          // "Reading file..."
  IDS_NOT_AN_ARCHIVE = 366,        // "%1 is not a %2 archive file, or the file is corrupt."
  IDS_PASTE_TABLE_FULL = 369,      // "Additional records could not be pasted ... Vexlink operation."
  IDS_CLIPBOARD_UNREADABLE = 370,  // "Could not access clipboard data."
  IDS_RECORDS_IMPORTED = 438,      // "%1 expense record(s) imported."
};

// The shared library's resource module. The first call makes it (the library's entry):
// its language library is loaded through orvocmn when one exists.
DESKCORE_CORE_EXPORT platform::ResourceModule& DeskcoreResources();

// A text of deskcore's table (its language library first); a null string when unknown.
DESKCORE_CORE_EXPORT QString DeskcoreString(uint32_t id);

// Makes deskcore's resources reachable from a library that links it but has no
// resources of its own (a conduit); calling it more than once does no harm.
DESKCORE_CORE_EXPORT void InitDeskcore5DLL();
// Releases the language library (the library's exit). Later calls load it again.
DESKCORE_CORE_EXPORT void TermDeskcore5DLL();

// Makes a module's resources the current ones for the life of the object and puts the
// previous ones back; every module export builds one on the stack first.
class DESKCORE_CORE_EXPORT CDllResourceHandler {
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
DESKCORE_CORE_EXPORT void UsePlainTypeface(QWidget* window);
DESKCORE_CORE_EXPORT void DeletePlainTypeface(QWidget* window);

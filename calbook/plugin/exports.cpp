// The calendar plug-in's entry points (libcalbook.so), and what runs when the library is
// loaded and unloaded. Each export runs with the module's texts current.
#include <QPixmap>
#include <QString>
#include <memory>

#include "calbookdoc.h"
#include "calbookstrings.h"
#include "calbookview.h"
#include "dateconfigpage.h"
#include "datehelpers.h"
#include "deskcore/strings.h"
#include "module.h"
#include "moduledialogs.h"
#include "platform/ui/doctemplate.h"
#include "platform/ui/frame.h"
#include "rectables/rtypes.h"
#include "shell/moduleapi.h"
#include "windowclasses.h"

namespace {

constexpr uint32_t kModuleBitmap = 5133;
constexpr unsigned kPriority = 2;

// Load and unload: the module attaches (the first attach brings its language library)
// and detaches; the window classes it registered go with it.
struct LibraryLifetime {
  LibraryLifetime() {
    rectables::InitTables5DLL();
    calbook::AttachModule();
  }
  ~LibraryLifetime() {
    calbook::UnregisterWindowClasses();
    calbook::DetachModule();
  }
};
const LibraryLifetime g_library;

}  // namespace

ORVO_MODULE_EXPORT int InitDLL(platform::DocTemplate** docTemplate, platform::FrameWindow* mainFrame,
                               uint32_t viewId) {
  CDllResourceHandler resources(calbook::Resources());
  if (!docTemplate) return 0;
  *docTemplate = nullptr;
  calbook::RegisterWindowClasses();
  // The module's own dialogs (one object for the module).
  if (!calbook::Dialogs()) calbook::SetDialogs(std::make_unique<calbook::ModuleDialogs>());
  auto made = std::make_unique<platform::DocTemplate>(
      CCalbookView::kTemplateId, [] { return std::make_unique<CCalbookDoc>(); },
      [] { return std::make_unique<CCalbookView>(); });
  platform::Document* document = made->CreateNewDocument();
  if (!document) return 0;
  if (!made->CreateView(document, mainFrame, static_cast<int>(viewId))) return 0;
  calbook::ReadWeekSettings();
  *docTemplate = made.release();
  return 1;
}

ORVO_MODULE_EXPORT void TermDLL() {}

ORVO_MODULE_EXPORT int LoadDllText(int which, QString* text) {
  CDllResourceHandler resources(calbook::Resources());
  if (!text || (which != 0 && which != 1)) return 0;
  const QString loaded = calbook::Text(which == 0 ? calbook::IDS_SHORT_NAME : calbook::IDS_MODULE_NAME);
  if (loaded.isNull()) return 0;
  *text = loaded;
  return 1;
}

ORVO_MODULE_EXPORT int LoadDllBitmap(int which, QPixmap* bitmap) {
  CDllResourceHandler resources(calbook::Resources());
  if (which != 0 || !bitmap) return 0;
  const QPixmap loaded = calbook::ModuleBitmap(kModuleBitmap);
  if (loaded.isNull()) return 0;
  *bitmap = loaded;
  return 1;
}

ORVO_MODULE_EXPORT int GetDllBitmapResource(int which) { return which == 0 ? int(kModuleBitmap) : -1; }

// The calendar's page of the Options sheet, which the sheet owns.
ORVO_MODULE_EXPORT int LoadPropertyPage(int which, platform::PropertyPage** page) {
  CDllResourceHandler resources(calbook::Resources());
  if (which != 0 || !page) return 0;
  *page = std::make_unique<CDateConfigPage>().release();
  return 1;
}

ORVO_MODULE_EXPORT unsigned GetDllPriority() { return kPriority; }

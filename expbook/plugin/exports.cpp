// The expense plug-in's entry points (libexpbook.so). Each export runs with the module's
// texts current; the module's resources (with its language library) are made at the
// first call and go when the library is unloaded.
#include <QPixmap>
#include <QString>
#include <memory>

#include "expbook/expensedoc.h"
#include "expbook/expenseview.h"
#include "expbook/strings.h"
#include "platform/resources.h"
#include "platform/ui/doctemplate.h"
#include "platform/ui/frame.h"
#include "rectables/rtypes.h"
#include "shell/moduleapi.h"

namespace {

constexpr unsigned kPriority = 1;

struct LibraryLifetime {
  LibraryLifetime() { rectables::InitTables5DLL(); }
};
const LibraryLifetime g_library;

}  // namespace

ORVO_MODULE_EXPORT int InitDLL(platform::DocTemplate** docTemplate, platform::FrameWindow* mainFrame,
                               uint32_t viewId) {
  if (!docTemplate) return 0;
  *docTemplate = nullptr;
  platform::ResourceScope scope(&expbook::Resources());
  // Anything that fails on the way frees everything made so far (the template owns its
  // document and view).
  auto made = std::make_unique<platform::DocTemplate>(
      IDD_EXP_FORM, [] { return std::make_unique<CExpenseDoc>(); },
      [] { return std::make_unique<CExpenseView>(); });
  platform::Document* document = made->CreateNewDocument();
  if (!document) return 0;
  if (!made->CreateView(document, mainFrame, static_cast<int>(viewId))) return 0;
  *docTemplate = made.release();
  return 1;
}

ORVO_MODULE_EXPORT void TermDLL() {}

ORVO_MODULE_EXPORT int LoadDllText(int which, QString* text) {
  platform::ResourceScope scope(&expbook::Resources());
  if (!text || (which != 0 && which != 1)) return 0;
  const QString loaded = expbook::String(which == 0 ? IDS_EXP_SHORT_NAME : IDS_EXP_LAUNCHER_NAME);
  if (loaded.isNull()) return 0;
  *text = loaded;
  return 1;
}

ORVO_MODULE_EXPORT int LoadDllBitmap(int which, QPixmap* bitmap) {
  if (which != 0 || !bitmap) return 0;
  const QPixmap loaded(QStringLiteral(":/expbook/bitmaps/%1.png").arg(IDB_EXP_MODULE));
  if (loaded.isNull()) return 0;
  *bitmap = loaded;
  return 1;
}

ORVO_MODULE_EXPORT int GetDllBitmapResource(int which) { return which == 0 ? int(IDB_EXP_MODULE) : -1; }

// The module has no page for the Options sheet.
ORVO_MODULE_EXPORT int LoadPropertyPage(int, platform::PropertyPage**) { return 0; }

ORVO_MODULE_EXPORT unsigned GetDllPriority() { return kPriority; }

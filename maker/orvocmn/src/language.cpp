// Language libraries through the platform's resource modules.
#include "orvocmn/orvocmn.h"
#include "orvocmn/support.h"
#include "platform/resources.h"
#include "platform/settings.h"

#include <QFileInfo>
#include <map>
#include <mutex>

namespace {

constexpr int kEnglish = 9;

std::mutex g_mutex;
// How many loads of CmnLoadLanguageDll hold each module's language library.
std::map<platform::ResourceModule*, int> g_loads;

// "shelllang.DLL" -> "shelllang"; a name without an extension stays as it is.
QString baseName(const char* fileName) {
  QString name = QFileInfo(orvocmn::fromC(fileName)).fileName();
  if (name.endsWith(QStringLiteral(".dll"), Qt::CaseInsensitive)) name.chop(4);
  if (name.endsWith(QStringLiteral(".so"))) name.chop(3);
  if (name.startsWith(QStringLiteral("lib"))) name.remove(0, 3);
  return name;
}

int languageCode(const platform::ResourceModule* module) {
  const QString core = orvocmn::sectionKey(QStringLiteral("Core"));
  if (const std::optional<int32_t> chosen =
          orvocmn::store().readIntIfPresent(core, QStringLiteral("Language")))
    return *chosen;
  if (module && module->languageCode() != 0) return module->languageCode();
  return kEnglish;
}

}  // namespace

extern "C" void* CmnLoadLanguageDll(const char* fileName, void* ownInstance, int* code) {
  auto* module = static_cast<platform::ResourceModule*>(ownInstance);
  if (module) {
    const QString base = baseName(fileName);
    std::lock_guard guard(g_mutex);
    int& loads = g_loads[module];
    if (loads > 0 && module->hasLanguageLibrary()) {
      ++loads;
    } else if (!base.isEmpty() && module->loadLanguageLibrary(base)) {
      loads = 1;
    } else {
      g_loads.erase(module);
    }
  }
  if (code) *code = languageCode(module);
  return ownInstance;
}

extern "C" int CmnFreeLanguageDll(void* handle, void* /*ownInstance*/) {
  auto* module = static_cast<platform::ResourceModule*>(handle);
  if (!module) return 0;
  std::lock_guard guard(g_mutex);
  auto it = g_loads.find(module);
  if (it == g_loads.end()) return 0;
  if (--it->second > 0) return 0;
  g_loads.erase(it);
  module->freeLanguageLibrary();
  return 1;
}

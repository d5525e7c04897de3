// SubConfigOptions: the File Link wizard lives in a library of its own, which needs the
// widgets; this library stays on Qt Core and loads it only when the wizard is asked for.
#include <dlfcn.h>

#include <QDir>
#include <QFileInfo>

#include "filelinker/filelinker.h"
#include "platform/library.h"
#include "platform/messagebox.h"
#include "platform/resources.h"
#include "texts.h"

namespace {

extern "C" {
typedef int (*RunWizardFn)(const char* userName);
}

constexpr char kWizardLibrary[] = "libfilelinkerwizard.so";
constexpr char kWizardExport[] = "FLnkRunWizard";

// The folder this library was loaded from.
QString ownFolder() {
  Dl_info info{};
  // A function of this file, which no other library can stand in for.
  if (!dladdr(reinterpret_cast<void*>(&ownFolder), &info) || !info.dli_fname) return {};
  return QFileInfo(QFile::decodeName(info.dli_fname)).absolutePath();
}

}  // namespace

extern "C" int SubConfigOptions(const char* userName) {
  platform::ResourceScope texts(static_cast<platform::ResourceModule*>(InitFLnk5DLL()));
  // Loaded once and kept: widgets of the wizard may still have events queued when it
  // returns, and their code must stay.
  static platform::Library wizard;
  static RunWizardFn run = nullptr;
  if (!run) {
    if (wizard.load(QDir(ownFolder()).filePath(QString::fromLatin1(kWizardLibrary))))
      run = wizard.function<RunWizardFn>(kWizardExport);
    if (!run) {
      platform::AfxMessageBox(
          platform::FormatString(filelinker::text(filelinker::kTextWizardMissing), {wizard.errorString()}),
          platform::MB_OK | platform::MB_ICONEXCLAMATION);
      return 1;
    }
  }
  return run(userName) == 0 ? 0 : 1;
}

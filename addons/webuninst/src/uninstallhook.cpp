// The two exports the uninstaller calls.
#include <QApplication>

#include "platform/messagebox.h"
#include "values.h"
#include "warningdialog.h"
#include "webuninst/webuninst.h"

extern "C" WEBUNINST_API int32_t UninstInitialize(void* owner, intptr_t, intptr_t) {
  const auto warning = webuninst::readValue(webuninst::kUninstallMessage);
  if (!warning) return 0;  // nothing to warn about: the uninstall goes on
  // Without a widget application there is no dialog to show, which counts as OK.
  if (!qobject_cast<QApplication*>(QCoreApplication::instance())) return 0;
  webuninst::WarningDialog dialog(static_cast<QWidget*>(owner), *warning);
  return dialog.DoModal() == platform::IDCANCEL ? -1 : 0;
}

extern "C" WEBUNINST_API int32_t UninstUnInitialize(intptr_t, intptr_t, intptr_t) { return 0; }

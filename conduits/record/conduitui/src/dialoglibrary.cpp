// ConfigureConduit and CfgConduit of the record conduits: the dialog comes from
// libsyncactiondlg.so, loaded from the conduit's own folder when one is to be shown, so
// that a synchronisation never loads the widgets.
#include "dialoglibrary.h"

#include <dlfcn.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLoggingCategory>

#include "conduitui/entrypoints.h"
#include "platform/library.h"

namespace conduitui {

namespace {

Q_LOGGING_CATEGORY(lcConduitUi, "orvo.conduitui")

// The folder of the conduit library this code is linked into.
QString ownFolder() {
  Dl_info info{};
  // A function of this file: its address lies in the conduit's library.
  if (!dladdr(reinterpret_cast<void*>(&ownFolder), &info) || !info.dli_fname) return {};
  return QFileInfo(QFile::decodeName(info.dli_fname)).absolutePath();
}

// Loaded at the first dialog and kept until the conduit itself is unloaded.
ShowSyncActionDialogFn dialogEntry() {
  static platform::Library library;
  static ShowSyncActionDialogFn show = nullptr;
  if (!show) {
    if (library.load(QDir(ownFolder()).filePath(QString::fromLatin1(kDialogLibrary))))
      show = library.function<ShowSyncActionDialogFn>(kDialogExport);
    if (!show) qCWarning(lcConduitUi, "%s", qPrintable(library.errorString()));
  }
  return show;
}

}  // namespace

bool runActionDialog(ActionDialog dialog, const QString& conduitName, ActionChoice& choice) {
  const ShowSyncActionDialogFn show = dialogEntry();
  if (!show) return false;
  int32_t radio = choice.radio;
  int32_t makeDefault = choice.makeDefault ? 1 : 0;
  if (show(int32_t(dialog), conduitName.toUtf8().constData(), &radio, &makeDefault) == 0) return false;
  choice.radio = radio;
  choice.makeDefault = makeDefault != 0;
  return true;
}

int32_t configureConduit(ActionDialog dialog, vexlink::SyncPreferenceRecord* record,
                         const QString& conduitName) {
  return configure(dialog, record, conduitName, runActionDialog);
}

int32_t cfgConduit(ActionDialog dialog, int32_t request, vexlink::ConduitConfigRecord* record, int32_t* size,
                   const std::function<QString(const vexlink::ConduitConfigRecord&)>& name) {
  if (const int32_t r = checkConfigRecord(request, record, size)) return r;
  return configure(dialog, record, name ? name(*record) : QString(), runActionDialog);
}

}  // namespace conduitui

// The sync-action dialogs of deskcore behind the conduits' ConfigureConduit and
// CfgConduit.
#include <memory>

#include "conduitui/entrypoints.h"
#include "deskcore/ui/syncactiondlgs.h"

namespace conduitui {

// Builds the dialog directly in the calling process, holding it through the common base so that
// the three kinds share one path after the switch. Only the record dialog is given the conduit
// name. The choice is written back only after OK, so a cancelled dialog leaves it as it was.
bool runActionDialog(ActionDialog dialog, const QString& conduitName, ActionChoice& choice) {
  std::unique_ptr<CSyncActionDlg> dlg;
  switch (dialog) {
    case ActionDialog::Record: {
      auto record = std::make_unique<CVexlinkActionDlg>();
      record->m_strConduitName = conduitName;
      dlg = std::move(record);
      break;
    }
    case ActionDialog::Backup:
      dlg = std::make_unique<CVexlinkBackupDlg>();
      break;
    case ActionDialog::Install:
      dlg = std::make_unique<CVexlinkInstallDlg>();
      break;
  }
  // Both members are set before DoModal so that the dialog opens on them.
  dlg->m_nAction = choice.radio;
  dlg->m_bMakeDefault = choice.makeDefault ? 1 : 0;
  if (dlg->DoModal() != platform::IDOK) return false;
  choice.radio = dlg->m_nAction;
  choice.makeDefault = dlg->m_bMakeDefault != 0;
  return true;
}

int32_t configureConduit(ActionDialog dialog, vexlink::SyncPreferenceRecord* record,
                         const QString& conduitName) {
  return configure(dialog, record, conduitName, runActionDialog);
}

int32_t cfgConduit(ActionDialog dialog, int32_t request, vexlink::ConduitConfigRecord* record, int32_t* size,
                   const std::function<QString(const vexlink::ConduitConfigRecord&)>& name) {
  // Must come first: a zero result guarantees a record that is not null, which the name callback
  // below dereferences.
  if (const int32_t r = checkConfigRecord(request, record, size)) return r;
  return configure(dialog, record, name ? name(*record) : QString(), runActionDialog);
}

}  // namespace conduitui

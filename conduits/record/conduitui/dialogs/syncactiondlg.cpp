// libsyncactiondlg.so: deskcore's sync-action dialogs for the record conduits, which load
// it only to show one (see src/dialoglibrary.h).
#include <QString>
#include <memory>

#include "conduitui/entrypoints.h"
#include "deskcore/ui/syncactiondlgs.h"
#include "dialoglibrary.h"

// The enum arrives as a plain number and the results leave through the two pointers, which are
// read for the opening state and written only after OK. A null pointer, an unknown dialog number
// and Cancel all give 0, so the caller cannot tell them apart.
extern "C" __attribute__((visibility("default"))) int32_t ShowSyncActionDialog(int32_t dialog,
                                                                               const char* conduitName,
                                                                               int32_t* radio,
                                                                               int32_t* makeDefault) {
  if (!radio || !makeDefault) return 0;
  std::unique_ptr<CSyncActionDlg> dlg;
  switch (conduitui::ActionDialog(dialog)) {
    case conduitui::ActionDialog::Record: {
      auto record = std::make_unique<CVexlinkActionDlg>();
      record->m_strConduitName = QString::fromUtf8(conduitName ? conduitName : "");
      dlg = std::move(record);
      break;
    }
    case conduitui::ActionDialog::Backup:
      dlg = std::make_unique<CVexlinkBackupDlg>();
      break;
    case conduitui::ActionDialog::Install:
      dlg = std::make_unique<CVexlinkInstallDlg>();
      break;
    // A number from outside may match no enumerator; leaving here keeps the null dlg from being
    // used below.
    default:
      return 0;
  }
  dlg->m_nAction = *radio;
  dlg->m_bMakeDefault = *makeDefault ? 1 : 0;
  // Returning before the write-back leaves the caller's values as they were on Cancel.
  if (dlg->DoModal() != platform::IDOK) return 0;
  *radio = dlg->m_nAction;
  *makeDefault = dlg->m_bMakeDefault != 0 ? 1 : 0;
  return 1;
}

#pragma once
// What the suite's three record conduits (expense, backup, install) answer alike at their
// entry points: GetConduitInfo and the checks of CfgConduit in their fixed order, and the
// mapping between a sync type and the radio buttons of the sync-action dialogs.
#include <QString>
#include <cstdint>
#include <functional>

#include "conduitapi/conduit_api.h"

namespace conduitui {

// The three sync-action dialogs: the record conduits' (synchronize, desktop overwrites
// handheld, handheld overwrites desktop, do nothing), the backup conduit's (handheld
// overwrites desktop, desktop overwrites handheld, do nothing) and the install
// conduit's (install, do nothing).
enum class ActionDialog { Record, Backup, Install };

// The radio a dialog opens on for a sync type.
int radioForSyncType(ActionDialog dialog, int32_t syncType);
// The sync type stored for a chosen radio; -1 when no radio (or none of the dialog's) was
// chosen.
int32_t syncTypeForRadio(ActionDialog dialog, int radio);
// The scope stored on OK: 1 keep as the default, 2 this Vexlink operation only.
int32_t scopeFor(bool makeDefault);

// GetConduitInfo: type 0 the display name (after the request is checked), 1 the class
// library version, 2 the default sync type. Errors, tested in this order: no out buffer
// 4209, no size pointer 4215, type 1 or 2 with a size other than 4 4211, type 0 without
// request 4212, a request of another version or size 4213, no name 4214, another type
// 4208. displayName is asked only for type 0 once the request passed; the name is copied
// as UTF-8, cut on a character boundary to fit *size bytes with its terminator.
int32_t conduitInfo(int32_t infoType, const void* in, void* out, int32_t* size,
                    const std::function<QString()>& displayName, int32_t defaultSyncType);

// GetConduitName: the name, cut to fit; 0 when a name was copied, else -1.
int32_t copyConduitName(const QString& name, char* buffer, int32_t size);

// CfgConduit's checks of its arguments: 0, or in this order no record 4212, no size
// pointer 4216, size not 352 4218, request not 0 4217, record version not 1 4219.
int32_t checkConfigRecord(int32_t request, const vexlink::ConduitConfigRecord* record, const int32_t* size);

// The choice made in a sync-action dialog. `radio` goes in as the radio to open on and
// comes back as the one chosen (-1: none).
struct ActionChoice {
  int radio = -1;
  bool makeDefault = false;
};
// Shows the dialog modally; true for OK.
using ActionDialogRunner =
    std::function<bool(ActionDialog dialog, const QString& conduitName, ActionChoice& choice)>;

// ConfigureConduit on the preference record: the scope is set to 0 first; the dialog
// opens on the radio of the sync type; OK with a radio chosen stores its sync type and
// the scope and gives 0; Cancel, or OK without a radio, gives -1 and changes nothing
// more.
int32_t configure(ActionDialog dialog, vexlink::SyncPreferenceRecord* record, const QString& conduitName,
                  const ActionDialogRunner& run);
// CfgConduit on a configuration record whose arguments passed checkConfigRecord: the
// dialog opens on the radio of the current preference; OK stores the sync type and the
// scope in their out fields.
int32_t configure(ActionDialog dialog, vexlink::ConduitConfigRecord* record, const QString& conduitName,
                  const ActionDialogRunner& run);

// The dialogs themselves (deskcore's CVexlinkActionDlg, CVexlinkBackupDlg and
// CVexlinkInstallDlg), run modally: the record conduits' dialog names the conduit. They
// are in libsyncactiondlg.so, loaded from the conduit's own folder at the first dialog
// (the conduit itself links Qt Core only); false, with a warning naming the library, when
// it cannot be loaded.
bool runActionDialog(ActionDialog dialog, const QString& conduitName, ActionChoice& choice);

// ConfigureConduit and CfgConduit of a conduit, on its dialog. CfgConduit checks its
// arguments first (checkConfigRecord); `name` gives the conduit's name for the record.
int32_t configureConduit(ActionDialog dialog, vexlink::SyncPreferenceRecord* record,
                         const QString& conduitName);
int32_t cfgConduit(ActionDialog dialog, int32_t request, vexlink::ConduitConfigRecord* record, int32_t* size,
                   const std::function<QString(const vexlink::ConduitConfigRecord&)>& name);

}  // namespace conduitui

#pragma once
// OpenConduit of the mail conduit: the mail system chosen by the user's Interface word,
// its adapter built and run.
#include <QString>
#include <cstdint>

#include "conduitapi/conduit_api.h"

namespace mailconduit {

class CMailSettings;

enum class MailSystem { None, Mapi16, SimpleMapi, Vim, NotesVim };

// The adapter for an Interface word (any case); None for another word.
MailSystem mailSystemFor(const QString& interfaceWord);

// `versionAsked`: GetConduitVersion was called in this load. `module` names the conduit
// for the thunk registration.
int32_t openConduit(vexlink::ProgressCallback callback, vexlink::SyncProperties* properties,
                    bool versionAsked, CMailSettings& settings, void* module);

}  // namespace mailconduit

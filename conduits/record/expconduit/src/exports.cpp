// The expense conduit's entry points (libexpconduit.so). Each runs with the library's own
// texts current and its language library loaded for the call.
#include "conduitui/entrypoints.h"
#include "conduitui/language.h"
#include "deskcore/strings.h"
#include "expensemonitor.h"
#include "library.h"
#include "platform/resources.h"
#include "rectables/rtypes.h"

#include <cstring>

#define CONDUIT_EXPORT extern "C" __attribute__((visibility("default")))

namespace {

// What the library sets up when it is loaded: the record tables, the shared desktop
// library's resources and the help file the conduit registry names.
struct LibraryState {
  LibraryState() {
    rectables::InitTables5DLL();
    InitDeskcore5DLL();
    helpFile = expconduit::readHelpFile();
  }
  QString helpFile;
};
const LibraryState g_library;

// The library's texts current and its language library loaded, for one call.
struct CallScope {
  CallScope()
      : resources(&expconduit::expenseResources()),
        language(expconduit::kLanguageLibrary, expconduit::expenseResources()) {}
  platform::ResourceScope resources;
  conduitui::LanguageLibrary language;
};

QString displayName() { return expconduit::expenseResources().loadString(conduitmonitor::text::kExpense); }

}  // namespace

CONDUIT_EXPORT int32_t OpenConduit(vexlink::ProgressCallback callback, vexlink::SyncProperties* properties) {
  CallScope scope;
  return conduitmonitor::runConduit<expconduit::ExpenseMonitor>(callback, properties,
                                                                &expconduit::expenseResources());
}

CONDUIT_EXPORT int32_t GetConduitName(char* buffer, int32_t size) {
  CallScope scope;
  return conduitui::copyConduitName(displayName(), buffer, size);
}

CONDUIT_EXPORT uint32_t GetConduitVersion() { return vexlink::kConduitVersion; }

CONDUIT_EXPORT int32_t GetConduitInfo(int32_t infoType, void* in, void* out, int32_t* size) {
  CallScope scope;
  return conduitui::conduitInfo(infoType, in, out, size, displayName, int32_t(vexlink::SyncType::FastSync));
}

CONDUIT_EXPORT int32_t ConfigureConduit(vexlink::SyncPreferenceRecord* record) {
  CallScope scope;
  return conduitui::configureConduit(conduitui::ActionDialog::Record, record, displayName());
}

// The dialog names the conduit as GetConduitInfo does for the record's user.
CONDUIT_EXPORT int32_t CfgConduit(int32_t request, vexlink::ConduitConfigRecord* record, int32_t* size) {
  CallScope scope;
  return conduitui::cfgConduit(
      conduitui::ActionDialog::Record, request, record, size, [](const vexlink::ConduitConfigRecord& r) {
        vexlink::ConduitInfoRequest info{};
        info.version = vexlink::kConduitInfoRequestVersion;
        info.size = sizeof info;
        info.creator = r.creator;
        info.userId = r.userId;
        if (strnlen(r.userName, sizeof r.userName) < sizeof info.userName)
          std::memcpy(info.userName, r.userName, sizeof info.userName);
        char name[vexlink::kDisplayNameBufferSize] = {};
        int32_t room = sizeof name;
        return GetConduitInfo(vexlink::kInfoDisplayName, &info, name, &room) == 0 ? QString::fromUtf8(name)
                                                                                  : QString();
      });
}

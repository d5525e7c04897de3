// The mail conduit's entry points (libmailconduit.so). OpenConduit, GetConduitName and
// ConfigureConduit run with the conduit's texts current and its language library loaded
// for the call.
#include <cstring>

#include "conduitui/entrypoints.h"
#include "conduitui/language.h"
#include "mailconduit/mailsettings.h"
#include "mailconduit/mailtexts.h"
#include "mailconduit/openconduit.h"
#include "mailconduit/ui/actiondialog.h"
#include "platform/resources.h"

// C linkage keeps the plain function names for lookup by name, and the visibility attribute
// exports them even from a build that hides its symbols by default.
#define CONDUIT_EXPORT extern "C" __attribute__((visibility("default")))

namespace {

// The module-wide state of one load of the library.
struct LibraryState {
  // Set by GetConduitVersion and passed on by OpenConduit, so it tells whether the version was
  // asked for before the conduit was opened.
  bool versionAsked = false;
  mailconduit::CMailSettings settings;
};
LibraryState g_library;

// The order of the members matters: resources is built first and destroyed last, so the conduit's
// texts are current for the whole life of the language library.
struct CallScope {
  CallScope()
      : resources(&mailconduit::mailResources()),
        language(mailconduit::kLanguageLibrary, mailconduit::mailResources()) {}
  platform::ResourceScope resources;
  conduitui::LanguageLibrary language;
};

QString displayName() { return mailconduit::mailText(mailconduit::text::kMail); }

}  // namespace

CONDUIT_EXPORT int32_t OpenConduit(vexlink::ProgressCallback callback, vexlink::SyncProperties* properties) {
  CallScope scope;
  return mailconduit::openConduit(callback, properties, g_library.versionAsked, g_library.settings,
                                  &g_library);
}

CONDUIT_EXPORT int32_t GetConduitName(char* buffer, int32_t size) {
  CallScope scope;
  return conduitui::copyConduitName(displayName(), buffer, size);
}

CONDUIT_EXPORT uint32_t GetConduitVersion() {
  g_library.versionAsked = true;
  return vexlink::kConduitVersion;
}

CONDUIT_EXPORT int32_t GetConduitInfo(int32_t infoType, void* in, void* out, int32_t* size) {
  platform::ResourceScope resources(&mailconduit::mailResources());
  // displayName is passed as a function, not as a text; the scope above makes the conduit's texts
  // current if it is called. The language library is not loaded for this call.
  return conduitui::conduitInfo(infoType, in, out, size, displayName, int32_t(vexlink::SyncType::DoNothing));
}

CONDUIT_EXPORT int32_t ConfigureConduit(vexlink::SyncPreferenceRecord* record) {
  CallScope scope;
  mailconduit::ui::configureMailConduit(record);
  return 0;
}

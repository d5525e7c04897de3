#pragma once
// A desktop with the Tidewell add-on for the settings program's tests: a desktop root
// (Core\Path), users.dat with the users asked for, the add-on's keys, and the test
// conduits registered in the conduit registry.
#include <QByteArray>
#include <QDir>
#include <QString>
#include <memory>
#include <vector>

#include "condsettings/addonreg.h"
#include "condsettings/strings.h"
#include "conduitreg/registry.h"
#include "deskcore/usermgr.h"
#include "platform/resources.h"
#include "platform/settings.h"
#include "testsupport/testenv.h"

namespace condsettings::test {

inline QString addonLibrary(const char* kind) {
  return QStringLiteral(CONDSETTINGS_TEST_ADDON_DIR "/libtestaddon_%1.so").arg(QString::fromLatin1(kind));
}

class World {
 public:
  World() : scope_(&resources()) {
    store().writeString("Software\\Tredmark\\Skiff Desktop\\Core", "Path", env.desktopRoot());
    store().writeString(addonKeyPath(), "Path", "/opt/tidewell");
  }

  static platform::SettingsStore& store() { return platform::SettingsStore::instance(); }

  // Users made through the user store, as the desktop makes them; users.dat written.
  void addUsers(const QStringList& names) {
    CUserMgr users;
    users.SetDirectory(env.desktopRoot());
    for (const QString& name : names) {
      auto user = std::make_unique<CUser>();
      user->SetName(name);
      if (users.AddUser(user.get()) == UserErrorNone) user.release();  // the manager owns it
    }
    users.SaveUsers();
  }
  // The names users.dat holds now, in file order.
  QStringList savedNames() const {
    CUserMgr users;
    users.SetDirectory(env.desktopRoot());
    QStringList names;
    CUser* u = nullptr;
    for (users.FindFirst(u); u; users.FindNext(u)) names << u->GetName();
    return names;
  }

  // The test conduits: "TWca" (both exports, product Tidewell), "TWcb" (both exports, no
  // info text), and three the program must leave out.
  void registerConduits() {
    put("TWca", addonLibrary("full"), "Tidewell Contacts Outlook", "TidewellC");
    put("TWns", addonLibrary("nosetproperties"), "Tidewell", "TidewellN");
    put("TWnn", addonLibrary("noname"), "Tidewell", "TidewellX");
    put("TWbn", addonLibrary("badname"), "Tidewell", "TidewellB");
    put("TWcb", addonLibrary("full"), "", "TidewellD");
  }
  static void put(const QByteArray& creator, const QString& library, const QString& info,
                  const QString& folder) {
    conduitreg::ConduitEntry e;
    e.creator = creator;
    e.library = library;
    e.info = info;
    e.directory = folder;
    QString error;
    EXPECT_TRUE(conduitreg::putConduit(e, &error)) << error.toStdString();
  }

  testsupport::TestEnvironment env;

 private:
  platform::ResourceScope scope_;
};

}  // namespace condsettings::test

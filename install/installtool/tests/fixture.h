#pragma once
// A desktop root for the Install Tool's tests: users.dat with the users asked for, their
// folders, the settings that name the root, and files to queue.
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QString>
#include <QStringList>
#include <utility>
#include <vector>

#include "instqueue/instqueue.h"
#include "platform/atomicfile.h"
#include "platform/settings.h"
#include "testsupport/testenv.h"
#include "usersfile/usersfile.h"

namespace installtool::test {

struct UserSpec {
  uint32_t id;
  QByteArray name;
};

class World {
 public:
  explicit World(const std::vector<UserSpec>& users) {
    platform::SettingsStore::instance().writeString("Software\\Tredmark\\Skiff Desktop\\Core", "Path",
                                                    env.desktopRoot());
    std::vector<usersfile::UserRecord> records;
    for (const UserSpec& u : users) {
      usersfile::UserRecord r;
      r.id = u.id;
      r.name = u.name;
      r.folder = u.name + "F";
      QDir().mkpath(env.desktopRoot() + "/" + QString::fromUtf8(r.folder));
      records.push_back(r);
    }
    usersfile::writeUsersFile(env.desktopRoot() + "/users.dat", records);
    QDir().mkpath(files());
  }

  // A folder of files to queue.
  QString files() const { return env.root() + "/files"; }
  QString file(const QString& name, qsizetype bytes = 10) const {
    const QString path = files() + "/" + name;
    platform::writeFileAtomically(path, QByteArray(bytes, 'x'));
    return path;
  }
  // The names waiting for a user, as the install queue lists them.
  static QStringList pending(const QString& user) {
    QStringList names;
    const QByteArray u = user.toUtf8();
    for (int a = 0; a < InstQAreaCount(); ++a) {
      char area[64];
      if (InstQAreaName(a, area, uint32_t(sizeof area)) != 0) continue;
      for (uint32_t i = 0; i < InstQPendingCount(u.constData(), area); ++i) {
        char name[512];
        uint32_t bytes = 0;
        if (InstQPendingFileAt(u.constData(), int(i), area, name, uint32_t(sizeof name), &bytes) > 0)
          names << QString::fromUtf8(name);
      }
    }
    return names;
  }
  static int queue(const QString& user, const QString& path) {
    return InstQQueueFile(user.toUtf8().constData(), path.toUtf8().constData());
  }

  testsupport::TestEnvironment env;
};

}  // namespace installtool::test

// A program on deskcore_core alone: it keeps a user in a users.dat and reads it back,
// so that the check beside it sees what such a program loads.
#include <QCoreApplication>
#include <QTemporaryDir>
#include <cstdio>

#include "deskcore/user.h"
#include "deskcore/usermgr.h"

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  QTemporaryDir root;
  if (!root.isValid()) return 2;
  {
    CUserMgr users;
    users.SetDirectory(root.path());
    auto* user = new CUser;
    user->SetName(QStringLiteral("Probe User"));
    if (users.AddUser(user) != UserErrorNone) {
      delete user;
      return 3;
    }
    if (users.SaveUsers() != UserErrorNone) return 4;
  }
  CUserMgr again;
  CUser* found = nullptr;
  if (again.SetDirectory(root.path()) != UserErrorNone ||
      again.FindName(QStringLiteral("Probe User"), found) || !found)
    return 5;
  std::printf("users: %d\n", again.GetCount());
  return 0;
}

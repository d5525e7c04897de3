/*
 * Prepares users and files on disk for the window tests, reporting failures as test failures.
 */
#include "uifixture.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <memory>

#include "deskcore/usermgr.h"

namespace vxuitest {

CUser* addUser(CUserMgr& users, const QString& name, uint32_t id) {
  auto user = std::make_unique<CUser>();
  user->SetName(name);
  user->SetID(id);
  user->SetInstall(1);
  CUser* added = user.get();
  EXPECT_EQ(users.AddUser(added), UserErrorNone);
  // Ownership is given up only after AddUser has the pointer, so an exception before this still
  // frees the user.
  user.release();
  EXPECT_EQ(users.SaveUsers(), UserErrorNone);
  return added;
}

void writeFile(const QString& path, const QByteArray& bytes) {
  // Opening a file for writing doesn't create missing folders.
  QDir().mkpath(QFileInfo(path).path());
  QFile file(path);
  ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate)) << path.toStdString();
  file.write(bytes);
}

}  // namespace vxuitest

#pragma once
// What the window tests share: users in a test desktop root and files written as bytes.
#include <QByteArray>
#include <QString>
#include <cstdint>

class CUser;
class CUserMgr;

namespace vxuitest {

// Adds a user (a profile when the id is below 256) and saves users.dat; the user.
CUser* addUser(CUserMgr& users, const QString& name, uint32_t id);
// Writes the bytes to the file, making its folder.
void writeFile(const QString& path, const QByteArray& bytes);

}  // namespace vxuitest

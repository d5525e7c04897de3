#pragma once
// The desktop users as the maker's libraries see them: id, name and folder, read from
// users.dat in the desktop root.
#include <QString>
#include <cstdint>
#include <optional>
#include <vector>

#include "instqueue/instqueue_export.h"

namespace instqueue {

struct INSTQUEUE_EXPORT DesktopUser {
  uint32_t id = 0;
  QString name;
  QString folderName;  // as stored
  // Full path of the user's folder; empty when the stored folder name could leave the
  // desktop root (not a plain name: empty, ".", "..", or holding a separator).
  QString folder;
  bool isProfile() const { return id <= 255; }
};

enum class UsersStatus { Ok, Missing, Damaged };

INSTQUEUE_EXPORT QString usersFilePath();
// The users of users.dat in file order. Damaged gives a warning naming the file.
INSTQUEUE_EXPORT UsersStatus desktopUsers(std::vector<DesktopUser>* users);
// The user of that name (exactly, else compared without case), or of that id.
INSTQUEUE_EXPORT std::optional<DesktopUser> findUser(const QString& name, UsersStatus* status = nullptr);
INSTQUEUE_EXPORT std::optional<DesktopUser> findUserById(uint32_t id, UsersStatus* status = nullptr);

}  // namespace instqueue

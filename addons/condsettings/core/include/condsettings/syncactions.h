#pragma once
// The actions of one user's table entries as the sync-action dialog changes them: the
// permanent action and the action for the next Vexlink operation only, kept in the
// user's two preference lists by creator code, and the conduits' one-shot backup and
// restore requests kept in the add-on's keys. The dialog works on a copy: nothing reaches
// the user or the settings before commit().
#include <QString>
#include <cstdint>
#include <map>
#include <utility>
#include <vector>

#include "condsettings/condsettings_core_export.h"
#include "condsettings/conduittable.h"

class CUser;

namespace condsettings {

// Action values. 0-3 are stored; 4-7 exist only as next-operation actions here and in
// "SetProperties", and are stored as next 0 with the one-shot value 2-5.
enum SyncAction : int {
  kActionNone = -1,
  kActionSync = 0,
  kActionDesktopOverwrites = 1,  // the installation entry: enable
  kActionHandheldOverwrites = 2,
  kActionNothing = 3,  // the installation entry: disable
  kActionBackup = 4,
  kActionRestore = 5,
  kActionPersonalBackup = 6,
  kActionPersonalRestore = 7,
};

// The permanent action of an entry without a stored one: synchronise for a conduit, the
// handheld overwrites the PC for the system entry, enable for the installation entry.
CONDSETTINGS_CORE_EXPORT int defaultPermanentAction(const CConduitEntry& entry);
// The string id of an action's text for that kind of entry.
CONDSETTINGS_CORE_EXPORT uint32_t actionTextId(int action, const CConduitEntry& entry);
// The entry's name as the list shows it: cut to 19 characters and "..." when it is longer
// than 22.
CONDSETTINGS_CORE_EXPORT QString listedName(const QString& name);

class CONDSETTINGS_CORE_EXPORT SyncActionEdit {
 public:
  SyncActionEdit(const CUser& user, const std::vector<CConduitEntry>& table);

  // The stored permanent action, else the default.
  int Permanent(size_t entry) const;
  // The stored next action (-1 when none); for a conduit a one-shot request of 2-5 makes
  // it 4-7.
  int Next(size_t entry) const;
  // The next action as the list shows it: as Next, with none shown as the permanent one.
  int ShownNext(size_t entry) const;
  // The one-shot value as it will be after commit.
  uint32_t OneShot(size_t entry) const;

  // What an entry's dialog answered with a change: the permanent action and the next one
  // (-1 none, 4-7 a one-shot request).
  void SetActions(size_t entry, int permanent, int next);
  // The combo's choice 0-8 for every entry.
  void SetNextForAll(int item);

  bool Changed() const { return changed_; }
  // Applies the two lists to the user and writes the one-shot values (in one batch of the
  // settings). False, with the store's message, when the values could not be written; the
  // user has the new lists all the same.
  bool Commit(CUser& user, QString* error = nullptr) const;

 private:
  using Preferences = std::vector<std::pair<uint32_t, int>>;
  static const int* find(const Preferences& list, uint32_t creator);
  static void set(Preferences& list, uint32_t creator, int action);
  static void remove(Preferences& list, uint32_t creator);
  void setOneShot(size_t entry, uint32_t value);

  const std::vector<CConduitEntry>& table_;
  QString userName_;
  Preferences permanent_;
  Preferences next_;
  std::map<size_t, uint32_t> oneShots_;  // written at commit
  bool changed_ = false;
};

}  // namespace condsettings

/*
 * Holds one user's sync choices as an editable copy: permanent actions, next-sync actions and
 * one-shot requests. The constructor copies the two preference lists out of the user, while
 * one-shot values are read when asked for, until an edit puts a pending value in front of them.
 * The setters change this copy and the getters see the change at once; nothing reaches the user or
 * the one-shot settings before Commit. For a conduit, the next action and the one-shot request are
 * two halves of one choice, so the setters write both together.
 */
#include "condsettings/syncactions.h"

#include <algorithm>

#include "condsettings/addonreg.h"
#include "condsettings/strings.h"
#include "deskcore/user.h"

namespace condsettings {

int defaultPermanentAction(const CConduitEntry& entry) {
  if (entry.IsSystem()) return kActionHandheldOverwrites;
  if (entry.IsInstallation()) return kActionDesktopOverwrites;
  return kActionSync;
}

// The wording depends on the entry as well as the action: kActionDesktopOverwrites reads as enable
// on the installation entry, and kActionNothing as disable.
uint32_t actionTextId(int action, const CConduitEntry& entry) {
  switch (action) {
    case kActionSync:
      return IDS_ACTION_SYNC;
    case kActionDesktopOverwrites:
      if (entry.IsInstallation()) return IDS_ACTION_ENABLE;
      return entry.IsSystem() ? IDS_ACTION_PC_OVERWRITES : IDS_ACTION_OUTLOOK_OVERWRITES;
    case kActionHandheldOverwrites:
      return entry.IsSystem() ? IDS_ACTION_HANDHELD_OVERWRITES_PC : IDS_ACTION_HANDHELD_OVERWRITES;
    case kActionNothing:
      return entry.IsInstallation() ? IDS_ACTION_DISABLE : IDS_ACTION_NOTHING;
    case kActionBackup:
      return IDS_ACTION_BACKUP;
    case kActionRestore:
      return IDS_ACTION_RESTORE;
    case kActionPersonalBackup:
      return IDS_ACTION_PERSONAL_BACKUP;
    case kActionPersonalRestore:
      return IDS_ACTION_PERSONAL_RESTORE;
    default:
      return IDS_ACTION_UNKNOWN;
  }
}

// A name of 22 characters stays whole; one of 23 becomes its first 19 plus three dots, which is 22
// again.
QString listedName(const QString& name) {
  return name.size() > 22 ? name.left(19) + QStringLiteral("...") : name;
}

SyncActionEdit::SyncActionEdit(const CUser& user, const std::vector<CConduitEntry>& table)
    : table_(table), userName_(user.GetName()) {
  for (int i = 0; i < user.GetPermSyncPreferenceCount(); ++i) {
    const CUserSyncPreference* p = user.GetPermSyncPreference(i);
    permanent_.emplace_back(p->GetCreator(), int(p->GetAction()));
  }
  for (int i = 0; i < user.GetTempSyncPreferenceCount(); ++i) {
    const CUserSyncPreference* p = user.GetTempSyncPreference(i);
    next_.emplace_back(p->GetCreator(), int(p->GetAction()));
  }
}

// The pointer leads into the list, so it is good only until the next set or remove on that list.
// Null means no entry, which lets the callers apply their own default.
const int* SyncActionEdit::find(const Preferences& list, uint32_t creator) {
  for (const auto& [code, action] : list)
    if (code == creator) return &action;
  return nullptr;
}

void SyncActionEdit::set(Preferences& list, uint32_t creator, int action) {
  for (auto& [code, stored] : list) {
    if (code == creator) {
      stored = action;
      return;
    }
  }
  list.emplace_back(creator, action);
}

void SyncActionEdit::remove(Preferences& list, uint32_t creator) {
  std::erase_if(list, [creator](const auto& p) { return p.first == creator; });
}

uint32_t SyncActionEdit::OneShot(size_t entry) const {
  const CConduitEntry& e = table_.at(entry);
  if (!e.IsConduit()) return 0;
  // A pending 0 counts as an answer too, so a request dropped in this copy is not read back from
  // the settings before Commit.
  if (const auto it = oneShots_.find(entry); it != oneShots_.end()) return it->second;
  return ReadOneShot(e.m_strProduct, e.m_strCreator, userName_);
}

void SyncActionEdit::setOneShot(size_t entry, uint32_t value) {
  if (table_.at(entry).IsConduit()) oneShots_[entry] = value;
}

int SyncActionEdit::Permanent(size_t entry) const {
  const CConduitEntry& e = table_.at(entry);
  const int* stored = find(permanent_, e.m_creatorCode);
  return stored ? *stored : defaultPermanentAction(e);
}

int SyncActionEdit::Next(size_t entry) const {
  const int* stored = find(next_, table_.at(entry).m_creatorCode);
  const uint32_t oneShot = OneShot(entry);
  // Requests 2 to 5 stand for actions 4 to 7 and outrank the stored action, which SetActions
  // leaves at kActionSync in that case. 0 and 1 fall through to the stored action.
  if (oneShot >= 2 && oneShot <= 5) return int(oneShot) + 2;
  return stored ? *stored : kActionNone;
}

int SyncActionEdit::ShownNext(size_t entry) const {
  const int next = Next(entry);
  return next == kActionNone ? Permanent(entry) : next;
}

void SyncActionEdit::SetActions(size_t entry, int permanent, int next) {
  const uint32_t creator = table_.at(entry).m_creatorCode;
  changed_ = true;
  set(permanent_, creator, permanent);
  if (next == kActionNone) {
    remove(next_, creator);
    setOneShot(entry, 0);
  } else if (next >= kActionBackup && next <= kActionPersonalRestore) {
    set(next_, creator, kActionSync);
    // Inverse of the shift in Next: action 4 is kept as request 2.
    setOneShot(entry, uint32_t(next - 2));
  } else {
    set(next_, creator, next);
    // 1 lies outside the range Next translates, so Next returns the action stored above.
    setOneShot(entry, 1);
  }
}

void SyncActionEdit::SetNextForAll(int item) {
  // Per item: the one-shot request of every conduit (0 deletes it, -1 keeps it), and the
  // next action of conduits and of the other entries (-1 removes it, -2 leaves it).
  struct Effect {
    int oneShot;
    int conduitNext;
    int otherNext;
  };
  static const Effect kEffects[] = {
      {4, kActionSync, -2},                 // 0 personal backup
      {2, kActionSync, -2},                 // 1 backup
      {0, kActionNone, kActionNone},        // 2 the permanent actions
      {0, kActionHandheldOverwrites, -2},   // 3 the handheld overwrites Outlook
      {0, kActionNothing, kActionNothing},  // 4 do nothing (the installation entry: enable)
      {0, kActionDesktopOverwrites, -2},    // 5 Outlook overwrites the handheld
      {3, kActionSync, -2},                 // 6 restore
      {5, kActionSync, -2},                 // 7 personal restore
      {0, kActionSync, -2},                 // 8 synchronise
  };
  // An unknown item returns before changed_ is set.
  if (item < 0 || item >= int(std::size(kEffects))) return;
  const Effect& effect = kEffects[item];
  changed_ = true;
  for (size_t i = 0; i < table_.size(); ++i) {
    const CConduitEntry& e = table_[i];
    if (e.IsConduit()) {
      // Dropping a request drops the next action with it, before the item sets its own.
      if (effect.oneShot == 0) remove(next_, e.m_creatorCode);
      setOneShot(i, uint32_t(effect.oneShot));
      if (effect.conduitNext == kActionNone)
        remove(next_, e.m_creatorCode);
      else
        set(next_, e.m_creatorCode, effect.conduitNext);
      continue;
    }
    int next = effect.otherNext;
    // The table's kActionNothing would read as disable on this entry.
    if (item == 4 && e.IsInstallation()) next = kActionDesktopOverwrites;
    if (next == kActionNone)
      remove(next_, e.m_creatorCode);
    else if (next != -2)
      set(next_, e.m_creatorCode, next);
  }
}

bool SyncActionEdit::Commit(CUser& user, QString* error) const {
  // Both lists are emptied before being refilled, so that an action removed here also disappears
  // from the user.
  user.DeletePermSyncPreferences();
  for (const auto& [creator, action] : permanent_)
    user.SetPermSyncPreference(creator, UserSyncAction(action));
  user.DeleteTempSyncPreferences();
  for (const auto& [creator, action] : next_) user.SetTempSyncPreference(creator, UserSyncAction(action));
  std::vector<OneShotWrite> writes;
  for (const auto& [entry, value] : oneShots_) {
    const CConduitEntry& e = table_.at(entry);
    writes.push_back({e.m_strProduct, e.m_strCreator, userName_, value});
  }
  // With no pending request the store is not touched and the result is true. A failed write is
  // reported after the user object has already been changed.
  return writes.empty() || WriteOneShots(writes, error);
}

}  // namespace condsettings

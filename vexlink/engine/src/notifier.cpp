/*
 * Loads the notifier libraries named in the Vexlink Manager settings and calls them at the stages
 * of a sync. LoadFromSettings builds the list, NotifyMayStart loads the libraries as it asks them,
 * NotifyStarted counts on them being loaded, and NotifyEnded frees them. An answer of 0 is a
 * refusal that ends the round, except in NotifyEnded, which ignores the answers. A library that is
 * not loaded also answers 0, so one that fails to load blocks the start.
 */
#include "vexlink/notifier.h"

#include <cstring>

#include "orvocmn/orvocmn.h"
#include "synclog/synclog.h"
#include "vexlink/errors.h"

namespace vexlink {

namespace {

constexpr char kSection[] = "Vexlink Manager";
constexpr char kNotifierWord[] = "Notifier";

void refusal(bool verbose, synclog::Format format, const QString& path) {
  if (verbose) LogAddFormattedEntry(synclog::kPlain, 0, format, path);
}

}  // namespace

// Returns 1 only when this call loaded the library; 0 also covers one that was loaded already.
int CNotifier::Load() {
  if (library_.isLoaded() || path_.isEmpty()) return 0;
  return library_.load(path_) ? 1 : 0;
}

int CNotifier::Notify(int code, int argument) {
  if (!library_.isLoaded()) return 0;
  const auto fn = library_.function<VxNotifyFn>("VX_Notify");
  // A library without VX_Notify answers 0, which the callers take as a refusal.
  return fn ? fn(code, argument) : 0;
}

const CNotifier* CNotifierList::At(int index) const {
  return index >= 0 && index < Count() ? items_[size_t(index)].get() : nullptr;
}

void CNotifierList::LoadFromSettings() {
  items_.clear();
  uint32_t count = 0;
  if (CmnSettingValueCount(kSection, &count) != 0) return;
  for (uint32_t i = 0; i < count; ++i) {
    char name[261] = {};
    uint32_t size = sizeof name;
    if (CmnSettingValueAt(kSection, i, name, &size) != 0) return;
    // Case-sensitive, anywhere in the name.
    if (!std::strstr(name, kNotifierWord)) continue;
    char path[261] = {};
    size = sizeof path;
    const int result = CmnReadSettingString(kSection, name, path, &size, "");
    // A value of another type is passed over; a different error ends the reading but keeps the
    // entries found so far.
    if (result == kCmnWrongType) continue;
    if (result != 0) return;
    items_.push_back(std::make_unique<CNotifier>(QString::fromUtf8(path)));
  }
}

void CNotifierList::LoadAll() {
  for (const auto& n : items_) n->Load();
}

int32_t CNotifierList::NotifyMayStart(bool verbose) {
  for (const auto& n : items_) {
    n->Load();
    if (n->Notify(kNotifyMayStart, 0) == 0) {
      refusal(verbose, "ERROR: %s failed the <Sync OK> query.", n->Path());
      return kErrNotifier;
    }
  }
  return 0;
}

int32_t CNotifierList::NotifyStarted(uint32_t userId, bool hasUser, bool verbose) {
  // Without a user the start is refused even when the list is empty.
  if (!hasUser) return kErrNotifier;
  for (const auto& n : items_) {
    if (n->Notify(kNotifyStarted, int(userId)) == 0) {
      refusal(verbose, "ERROR: %s failed the <Sync Started> notification.", n->Path());
      return kErrNotifier;
    }
  }
  return 0;
}

int32_t CNotifierList::NotifyEnded(bool ok, uint32_t userId, bool hasUser) {
  if (!hasUser) return kErrNotifier;
  for (const auto& n : items_) {
    n->Notify(ok ? kNotifyEndedOk : kNotifyEndedFailed, int(userId));
    n->Free();
  }
  return 0;
}

int32_t CNotifierList::NotifyUsersChanged(bool verbose) {
  for (const auto& n : items_) {
    n->Load();
    const int answer = n->Notify(kNotifyUsersChanged, 0);
    // Freed before the answer is tested, so a refusal does not leave the library loaded.
    n->Free();
    if (answer == 0) {
      refusal(verbose, "ERROR: %s failed the <Update User> notification.", n->Path());
      return kErrNotifier;
    }
  }
  return 0;
}

}  // namespace vexlink

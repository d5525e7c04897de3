/*
 * Owns sync tasks in the order they were added and lends out raw pointers, which survive growth
 * because each task is allocated separately.
 */
#include "vexlink/synctask.h"

namespace vexlink {

CSyncTask* CSyncTaskList::Add(int32_t key, int32_t state) {
  tasks_.push_back(std::make_unique<CSyncTask>(key, state));
  return tasks_.back().get();
}

// Add accepts duplicate keys; the earliest match wins.
CSyncTask* CSyncTaskList::Find(int32_t key) const {
  for (const auto& t : tasks_)
    if (t->Key() == key) return t.get();
  return nullptr;
}

CSyncTask* CSyncTaskList::At(int index) const {
  return index >= 0 && index < Count() ? tasks_[size_t(index)].get() : nullptr;
}

}  // namespace vexlink

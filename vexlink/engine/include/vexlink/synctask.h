#pragma once
// The plan of one Vexlink operation: one task per thing to do, each with the handheld's
// databases that belong to it.
#include <cstdint>
#include <memory>
#include <vector>

#include "syncapi/syncapi.h"
#include "vexlink/vexlink_engine_export.h"

namespace vexlink {

constexpr int32_t kTaskRun = 1;
constexpr int32_t kTaskHandedToBackup = 3;
constexpr int32_t kTaskFailed = 4;
constexpr int32_t kTaskDone = 5;

constexpr int32_t kTaskKeyBackup = -1;
constexpr int32_t kTaskKeyFlashInstaller = -2;

class VEXLINK_ENGINE_EXPORT CSyncTask {
 public:
  explicit CSyncTask(int32_t key, int32_t state = kTaskRun) : key_(key), state_(state) {}
  int32_t Key() const { return key_; }
  int32_t State() const { return state_; }
  void SetState(int32_t state) { state_ = state; }
  const std::vector<const SyncDbInfo*>& Databases() const { return databases_; }
  void AddDatabase(const SyncDbInfo* info) { databases_.push_back(info); }
  void ClearDatabases() { databases_.clear(); }

 private:
  int32_t key_;
  int32_t state_;
  std::vector<const SyncDbInfo*> databases_;
};

class VEXLINK_ENGINE_EXPORT CSyncTaskList {
 public:
  // The handheld's database records: the list owns them; tasks point into them.
  std::vector<SyncDbInfo>& Records() { return records_; }
  bool IsRead() const { return read_; }
  void SetRead(bool read) { read_ = read; }

  CSyncTask* Add(int32_t key, int32_t state = kTaskRun);
  // The first task of that key, or null.
  CSyncTask* Find(int32_t key) const;
  int Count() const { return static_cast<int>(tasks_.size()); }
  CSyncTask* At(int index) const;

 private:
  std::vector<SyncDbInfo> records_;
  bool read_ = false;
  std::vector<std::unique_ptr<CSyncTask>> tasks_;
};

}  // namespace vexlink

#pragma once
// Makes every file write of this process fail past a size for the life of the object, as
// a full disk would, even for root (for whom folder permissions do not stop a write).
#include <cstdint>

namespace testsupport {

class FileSizeLimit {
 public:
  explicit FileSizeLimit(uint64_t bytes);
  ~FileSizeLimit();
  FileSizeLimit(const FileSizeLimit&) = delete;
  FileSizeLimit& operator=(const FileSizeLimit&) = delete;

  bool active() const { return active_; }

 private:
  bool active_ = false;
  uint64_t savedCurrent_ = 0;
  void (*savedHandler_)(int) = nullptr;
};

}  // namespace testsupport

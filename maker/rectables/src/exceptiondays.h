#pragma once
// The days a repeating event skips: sorted, unique day numbers. Nearly every event has
// none, so the list takes one pointer in the row (a hundred thousand rows are loaded at
// once) and memory of its own only when it holds a day.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

namespace rectables::detail {

class ExceptionDays {
 public:
  ExceptionDays() = default;
  ExceptionDays(const ExceptionDays& o) : days_(o.empty() ? nullptr : std::make_unique<Days>(*o.days_)) {}
  ExceptionDays& operator=(const ExceptionDays& o) {
    if (this != &o) days_ = o.empty() ? nullptr : std::make_unique<Days>(*o.days_);
    return *this;
  }
  ExceptionDays(ExceptionDays&&) noexcept = default;
  ExceptionDays& operator=(ExceptionDays&&) noexcept = default;

  bool empty() const { return !days_ || days_->empty(); }
  size_t size() const { return days_ ? days_->size() : 0; }
  const int32_t* begin() const { return days_ ? days_->data() : nullptr; }
  const int32_t* end() const { return days_ ? days_->data() + days_->size() : nullptr; }
  int32_t front() const { return days_->front(); }

  bool contains(int32_t day) const { return std::binary_search(begin(), end(), day); }
  // False when the day was there already.
  bool add(int32_t day) {
    if (!days_) days_ = std::make_unique<Days>();
    const auto at = std::lower_bound(days_->begin(), days_->end(), day);
    if (at != days_->end() && *at == day) return false;
    days_->insert(at, day);
    return true;
  }
  // False when the day was not there.
  bool remove(int32_t day) {
    if (!days_) return false;
    const auto at = std::lower_bound(days_->begin(), days_->end(), day);
    if (at == days_->end() || *at != day) return false;
    days_->erase(at);
    return true;
  }
  void clear() { days_.reset(); }
  // Takes days that are sorted and unique already.
  void adoptSorted(std::vector<int32_t> days) {
    days_ = days.empty() ? nullptr : std::make_unique<Days>(std::move(days));
  }

  bool operator==(const ExceptionDays& o) const { return std::equal(begin(), end(), o.begin(), o.end()); }

 private:
  using Days = std::vector<int32_t>;
  std::unique_ptr<Days> days_;
};

}  // namespace rectables::detail

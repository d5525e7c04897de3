#pragma once
// An order of rows given as one number per row. Set as an iterator's order it sorts as
// its comparison would, and the iterator works each row's key out once before sorting
// instead of at every comparison (a list of 10,000 expenses compares rows ~140,000 times).
#include <cstdint>
#include <functional>

namespace rectables::detail {

struct RowBase;

struct KeyOrder {
  std::function<uint64_t(const RowBase&)> key;
  bool operator()(const RowBase& a, const RowBase& b) const { return key(a) < key(b); }
};

}  // namespace rectables::detail

#pragma once
// Where the engine keeps a loaded source: every record's bytes in one block, and where
// each field ends.
#include <QByteArrayView>
#include <QtGlobal>
#include <vector>

#include "platform/largememory.h"

namespace transfermod {

struct ImportStore {
  // A large file's store runs to tens of megabytes.
  template <typename T>
  using Large = std::vector<T, platform::LargeAllocator<T>>;
  Large<char> bytes;
  Large<qsizetype> ends;  // the end of every field of every record, in order
};

// The bytes of column `column` of a record whose first column starts at `start` and ends
// at ends[firstEnd]; the caller keeps within the record's columns.
inline QByteArrayView storedColumn(const ImportStore& store, qsizetype start, qsizetype firstEnd,
                                   int column) {
  const auto i = static_cast<size_t>(firstEnd + column);
  const qsizetype begin = column == 0 ? start : store.ends[i - 1];
  return QByteArrayView(store.bytes.data() + begin, store.ends[i] - begin);
}

}  // namespace transfermod

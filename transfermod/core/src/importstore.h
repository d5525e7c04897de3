#pragma once
// Where the engine keeps loaded records: their bytes in one block, and where each field
// ends; and what the writers read the records from.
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

// The bytes of column `column` of a record whose first column starts at `start`, given
// the ends of its fields from the first; the caller keeps within the record's columns.
inline QByteArrayView columnIn(const char* bytes, const qsizetype* ends, qsizetype start, int column) {
  const qsizetype begin = column == 0 ? start : ends[column - 1];
  return QByteArrayView(bytes + begin, ends[column] - begin);
}

// The same for a record whose first field's end is ends[firstEnd] in the store.
inline QByteArrayView storedColumn(const ImportStore& store, qsizetype start, qsizetype firstEnd,
                                   int column) {
  return columnIn(store.bytes.data(), store.ends.data() + firstEnd, start, column);
}

}  // namespace transfermod

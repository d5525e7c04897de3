#pragma once
// Where the engine keeps a loaded source: every record's bytes in one block, and where
// each field ends.
#include <QByteArray>
#include <vector>

namespace transfermod {

struct ImportStore {
  QByteArray bytes;
  std::vector<qsizetype> ends;  // the end of every field of every record, in order
};

}  // namespace transfermod

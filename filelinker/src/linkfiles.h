#pragma once
// The two file forms of the link store, as bytes: Subsc.dat (a counted list of CSubInfo
// objects, the class named with its schema at the first one and referred to by number
// afterwards) and the record log (a counted list of 32-bit record ids).
#include <QByteArray>
#include <QString>
#include <memory>
#include <vector>

#include "filelinker/subinfo.h"

namespace filelinker {

using LinkList = std::vector<std::unique_ptr<CSubInfo>>;

// What a reader made of its bytes, with the export results' numbers.
enum ReadResult : int {
  ReadComplete = 0,  // every element read
  ReadDamaged = 1,   // stopped at damage; the elements read before it are kept
  ReadEmpty = 2,     // ended before its count, or a count of 0
};

QByteArray encodeLinks(const LinkList& links);
// Appends the links read to `links`; `error` says where the damage is.
ReadResult decodeLinks(const QByteArray& bytes, LinkList* links, QString* error);

QByteArray encodeRecordLog(const std::vector<uint32_t>& ids);
// Appends the ids read to `ids`. A log is damaged when it ends before its count is read
// out. (Neither reader looks at bytes after the last element.)
ReadResult decodeRecordLog(const QByteArray& bytes, std::vector<uint32_t>* ids, QString* error);

}  // namespace filelinker

/*
 * Reads an open database block by block into a local image and hands it over only when the last
 * read has succeeded. One buffer serves all reads in turn, so each result is copied out before the
 * next read overwrites it. Failures end the read at once, except that an info block may be
 * missing.
 */
#include "databasereader.h"

#include <cstring>
#include <vector>

#include "conduitmonitor/codes.h"

namespace backconduit {

namespace {

// The largest block the link carries.
constexpr uint16_t kBlockRoom = 0xFFFF;

// Only a communication error is returned. Any other error, or an empty block, leaves *out
// untouched and counts as success, so the read goes on without that block.
long readBlock(int32_t (*read)(uint8_t, SyncAppBlock*), uint8_t handle, const SyncDbInfo& info,
               std::vector<uint8_t>& buffer, QByteArray* out) {
  SyncAppBlock block{};
  std::memcpy(block.name, info.name, sizeof block.name);
  block.buffer = buffer.data();
  block.bufferSize = kBlockRoom;
  const int32_t r = read(handle, &block);
  if (conduitmonitor::isCommError(r)) return r;
  if (r == 0 && block.dataSize > 0)
    *out =
        QByteArray(reinterpret_cast<const char*>(buffer.data()), std::min<int>(block.dataSize, kBlockRoom));
  return 0;
}

}  // namespace

long readDatabase(uint8_t handle, const SyncDbInfo& info, hdbimage::Image* image) {
  hdbimage::Image img;
  img.name = QByteArray(info.name, qsizetype(qstrnlen(info.name, sizeof info.name)));
  img.attributes = info.attributes;
  img.version = info.version;
  img.created = info.created;
  img.modified = info.modified;
  img.lastBackup = info.lastBackup;
  img.modificationNumber = info.modificationNumber;
  img.type = info.type;
  img.creator = info.creator;

  // Large enough for either kind of read, as the same buffer takes the info blocks and then the
  // records.
  std::vector<uint8_t> buffer(std::max<size_t>(kBlockRoom, conduitmonitor::kLargestRecord));
  if (const long r = readBlock(SyncReadAppBlock, handle, info, buffer, &img.appInfo)) return r;
  if (const long r = readBlock(SyncReadDBSortInfoBlock, handle, info, buffer, &img.sortInfo)) return r;

  const uint16_t room = uint16_t(conduitmonitor::kLargestRecord);
  // The index is 32 bits wide so that it can pass 0xFFFF and end the loop; a 16-bit one would wrap
  // to 0 when the count is 65536.
  for (uint32_t index = 0; index < info.recordCount && index <= 0xFFFF; ++index) {
    if (img.isResourceDb()) {
      SyncResourceBlock block{};
      block.handle = handle;
      block.index = uint16_t(index);
      block.buffer = buffer.data();
      block.bufferSize = room;
      // Unlike with the info blocks, any error here ends the read, since a skipped entry would
      // leave the image incomplete.
      if (const int32_t r = SyncReadResRecordByIndex(&block)) return r;
      img.resources.append({block.type, block.id,
                            QByteArray(reinterpret_cast<const char*>(buffer.data()),
                                       qsizetype(std::min<uint32_t>(block.dataSize, room)))});
    } else {
      SyncRecordBlock block{};
      block.handle = handle;
      block.index = uint16_t(index);
      block.buffer = buffer.data();
      block.bufferSize = room;
      if (const int32_t r = SyncReadRecordAt(&block)) return r;
      // Only the low 4 bits of the category and the low 24 bits of the id are kept: id 0x01000005
      // is stored as 0x000005. The length is capped at the room given, so the copy stays inside
      // the buffer.
      img.records.append({block.attributes, uint8_t(block.category & 0x0F), block.recordId & 0xFFFFFF,
                          QByteArray(reinterpret_cast<const char*>(buffer.data()),
                                     qsizetype(std::min<uint32_t>(block.dataSize, room)))});
    }
  }
  *image = img;
  return 0;
}

}  // namespace backconduit

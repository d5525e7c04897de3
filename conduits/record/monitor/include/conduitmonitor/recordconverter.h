#pragma once
// Turns desktop records into handheld record bytes and back, and the application info
// block into categories and back. One converter is owned by each conduit monitor; the
// framework's own refuses the four conversions and does nothing in the hook. Concrete
// conduits derive from it.
#include <QByteArray>
#include <cstdint>
#include <typeinfo>

#include "rectables/basetable.h"
#include "syncapi/syncapi.h"

namespace conduitmonitor {

constexpr long kConversionFailed = -1;

class RecordConverter {
 public:
  RecordConverter() = default;
  virtual ~RecordConverter();
  RecordConverter(const RecordConverter&) = delete;
  RecordConverter& operator=(const RecordConverter&) = delete;

  // Desktop record to handheld form: data into block.buffer (at most block.bufferSize
  // bytes; more gives a failure), dataSize, recordId, attributes (private only) and
  // category. 0 on success.
  virtual long ToHandheld(const rectables::CBaseRecord& record, SyncRecordBlock& block);
  // Handheld record to desktop form: data, id, category (outside 0..15 taken as 0),
  // private flag, the archive bit and, from the attributes, the state (deleted 4 unless
  // archived, changed 2, else 0). Never reads past block.dataSize.
  virtual long FromHandheld(const SyncRecordBlock& block, rectables::CBaseRecord& record);
  // The application info block into a category list, and back (bytes from 274 on kept
  // from `block` as it came in).
  virtual long AppInfoToCategories(const QByteArray& block, rectables::CCategoryMgr& categories);
  virtual long CategoriesToAppInfo(const rectables::CCategoryMgr& categories, QByteArray& block);
  // Called once per database before categories are synchronised.
  virtual long AppInfoHook(QByteArray& block, rectables::CBaseTable& desktop, int syncType,
                           int firstOperation);

  // Byte-swaps count 32-bit values in place.
  static void SwapLongs(uint32_t* values, int count);

 protected:
  // Room for texts while converting.
  static constexpr int kTextBufferSize = 8192;
};

// The record-state part of a handheld record's attributes, as FromHandheld sets it.
void applyHandheldAttributes(uint8_t attributes, rectables::CBaseRecord& record);
// The attribute byte a desktop record is written with (private only).
uint8_t handheldAttributes(const rectables::CBaseRecord& record);

// The record as the converter's kind of record, or null. A pass converts every record
// through here: the exact kind is told by its type alone, any other the slow way.
template <class Record>
Record* recordAs(rectables::CBaseRecord& record) {
  if (typeid(record) == typeid(Record)) return static_cast<Record*>(&record);
  return dynamic_cast<Record*>(&record);
}
template <class Record>
const Record* recordAs(const rectables::CBaseRecord& record) {
  if (typeid(record) == typeid(Record)) return static_cast<const Record*>(&record);
  return dynamic_cast<const Record*>(&record);
}

}  // namespace conduitmonitor

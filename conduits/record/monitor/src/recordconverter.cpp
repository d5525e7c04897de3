#include "conduitmonitor/recordconverter.h"

#include <QtEndian>

#include "conduitmonitor/categoryblock.h"

namespace conduitmonitor {

RecordConverter::~RecordConverter() = default;

long RecordConverter::ToHandheld(const rectables::CBaseRecord&, SyncRecordBlock&) {
  return kConversionFailed;
}

long RecordConverter::FromHandheld(const SyncRecordBlock&, rectables::CBaseRecord&) {
  return kConversionFailed;
}

long RecordConverter::AppInfoToCategories(const QByteArray&, rectables::CCategoryMgr&) {
  return kConversionFailed;
}

long RecordConverter::CategoriesToAppInfo(const rectables::CCategoryMgr&, QByteArray&) {
  return kConversionFailed;
}

long RecordConverter::AppInfoHook(QByteArray&, rectables::CBaseTable&, int, int) { return 0; }

void RecordConverter::SwapLongs(uint32_t* values, int count) {
  for (int i = 0; i < count; ++i) values[i] = qbswap(values[i]);
}

void applyHandheldAttributes(uint8_t attributes, rectables::CBaseRecord& record) {
  // An archived record is one deleted on the handheld that keeps its data for the
  // desktop's archive: it reads as deleted with the archived flag, never as modified.
  record.SetArchiveBit((attributes & kSyncRecArchived) ? 1 : 0);
  if (attributes & kSyncRecDeleted)
    record.SetStatus(rectables::RS_DELETED);
  else if (attributes & kSyncRecDirty)
    record.SetStatus(rectables::RS_MODIFIED);
  else
    record.SetStatus(rectables::RS_NONE);
}

uint8_t handheldAttributes(const rectables::CBaseRecord& record) {
  return record.IsPrivate() ? kSyncRecSecret : 0;
}

}  // namespace conduitmonitor

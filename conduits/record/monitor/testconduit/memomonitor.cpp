/*
 * Adapts the conduit framework to the memo table: the monitor registers a converter, an archive
 * extension and a buffer size, and its overrides create the tables and records and describe them.
 * Memo text goes out as Windows-1252 bytes and comes back as UTF-8 written straight into the
 * record. Record id, category and attributes travel beside the text in the block. Category lists
 * are handed on to the shared block codec.
 */
#include "memomonitor.h"

#include <cstring>

#include "conduitmonitor/categoryblock.h"
#include "conduitmonitor/handheldtext.h"
#include "platform/codepage.h"
#include "rectables/memo.h"

namespace testconduit {

using rectables::CMemoRecord;
using rectables::CMemoTable;

long MemoConverter::ToHandheld(const rectables::CBaseRecord& record, SyncRecordBlock& block) {
  const auto* memo = conduitmonitor::recordAs<CMemoRecord>(record);
  if (!memo) return conduitmonitor::kConversionFailed;
  const QByteArray bytes = platform::toCp1252(memo->GetMemo());
  // One byte is reserved for the terminator, so a 4096-byte buffer takes 4095 bytes of text. A
  // longer memo fails before the block is touched; it is not cut.
  if (bytes.size() + 1 > block.bufferSize) return conduitmonitor::kConversionFailed;
  std::memcpy(block.buffer, bytes.constData(), static_cast<size_t>(bytes.size()));
  block.buffer[bytes.size()] = 0;
  block.dataSize = static_cast<uint32_t>(bytes.size() + 1);
  block.recordId = record.GetRecordId();
  block.category = static_cast<uint16_t>(record.GetCategoryId());
  block.attributes = conduitmonitor::handheldAttributes(record);
  return 0;
}

long MemoConverter::FromHandheld(const SyncRecordBlock& block, rectables::CBaseRecord& record) {
  auto* memo = conduitmonitor::recordAs<CMemoRecord>(record);
  if (!memo || (block.dataSize > 0 && !block.buffer)) return conduitmonitor::kConversionFailed;
  // The smaller of the two sizes bounds the read: a dataSize of 5000 with a 4096-byte buffer reads
  // at most 4096 bytes.
  const qsizetype room = std::min<qsizetype>(block.dataSize, block.bufferSize);
  // The text is written into the record as UTF-8, without a string or buffer made for it.
  const char* const data = reinterpret_cast<const char*>(block.buffer);
  constexpr auto kLineFeeds = conduitmonitor::LineFeeds::Kept;
  const conduitmonitor::HandheldTextSpan span =
      room > 0 ? conduitmonitor::measureHandheldText(data, room, kLineFeeds)
               : conduitmonitor::HandheldTextSpan{};
  // An empty text still goes through this write, so a reused record loses its former memo. The
  // buffer may be null then, which is why both steps skip it.
  memo->WriteMemoUtf8(span.mostUtf8(), [&](char* out) {
    return span.length > 0 ? conduitmonitor::writeHandheldTextUtf8(data, span, kLineFeeds, out)
                           : qsizetype(0);
  });
  // Keeps the low 24 bits of the id: 0x12345678 becomes 0x345678.
  memo->SetRecordId(block.recordId & 0xFFFFFF);
  memo->SetCategoryId(block.category < rectables::kMaxCategories ? block.category : 0);
  memo->SetPrivate((block.attributes & kSyncRecSecret) ? 1 : 0);
  conduitmonitor::applyHandheldAttributes(block.attributes, *memo);
  return 0;
}

long MemoConverter::AppInfoToCategories(const QByteArray& block, rectables::CCategoryMgr& categories) {
  return conduitmonitor::categoriesFromAppInfo(block, categories);
}

long MemoConverter::CategoriesToAppInfo(const rectables::CCategoryMgr& categories, QByteArray& block) {
  return conduitmonitor::categoriesToAppInfo(categories, block);
}

MemoMonitor::MemoMonitor(vexlink::ProgressCallback callback, const vexlink::SyncProperties& properties,
                         const platform::ResourceModule* resources)
    : ConduitMonitor(callback, properties, resources) {
  setConverter(std::make_unique<MemoConverter>());
  setArchiveExtension(QStringLiteral(".MMA"));
  setRecordBufferSize(kMemoRecordBuffer);
}

long MemoMonitor::CreateTable(std::unique_ptr<rectables::CBaseTable>& table) {
  table = std::make_unique<CMemoTable>();
  return 0;
}

long MemoMonitor::CreateRecord(std::unique_ptr<rectables::CBaseRecord>& record,
                               rectables::CBaseTable& table) {
  auto* memoTable = dynamic_cast<CMemoTable*>(&table);
  if (!memoTable) return -1;
  record = std::make_unique<CMemoRecord>(memoTable, 1);
  return 0;
}

QString MemoMonitor::DescribeRecord(const rectables::CBaseRecord& record) {
  const auto* memo = dynamic_cast<const CMemoRecord*>(&record);
  if (!memo) return {};
  // Shows the memo's first line, cut to 248 characters, behind the indent.
  return QStringLiteral("       ") + memo->GetMemo().section(QLatin1Char('\n'), 0, 0).left(248);
}

QString MemoMonitor::GetDisplayName() { return QStringLiteral("Memo"); }

const platform::ResourceModule& memoResources() {
  // Static like the module, so the pointer handed to the module stays valid between calls.
  static const std::vector<platform::StringEntry> table = conduitmonitor::withLogStrings({});
  static const platform::ResourceModule module(QStringLiteral("testmemoconduit"), table.data(), table.size());
  return module;
}

}  // namespace testconduit

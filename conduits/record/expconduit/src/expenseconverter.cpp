/*
 * Translates expense records between the desktop table and the handheld's byte layout, and passes
 * categories and custom currencies on to their own helpers. ToHandheld builds the bytes apart and
 * copies them into the caller's block once they are known to fit. FromHandheld sets each field of
 * a record that may be reused, reading the fixed part by position and then the texts with one
 * advancing offset. Both directions share the date cache, so a converter is tied to one time zone
 * for its life.
 */
#include "expenseconverter.h"

#include <cstring>

#include "conduitmonitor/categoryblock.h"
#include "conduitmonitor/handheldtext.h"
#include "currencies.h"
#include "expenserecord.h"
#include "platform/bytes.h"
#include "rectables/expense.h"

namespace expconduit {

using rectables::CExpenseRecord;

long ExpenseConverter::ToHandheld(const rectables::CBaseRecord& record, SyncRecordBlock& block) {
  const auto* expense = conduitmonitor::recordAs<CExpenseRecord>(record);
  if (!expense) return conduitmonitor::kConversionFailed;
  // Collected outside the block, so that the full size is known before the caller's buffer is
  // touched; a record that is refused leaves the block unchanged.
  platform::ByteWriter data(platform::ByteOrder::BigEndian);
  data.reserve(256);
  data.u16(dates_.pack(expense->GetDate()));
  data.u8(uint8_t(expense->GetExpenseType()));
  data.u8(uint8_t(expense->GetPaymentType()));
  data.u8(uint8_t(expense->GetViewerCurrency()));
  data.u8(0);
  // This order is part of the format: FromHandheld takes the texts in the same sequence. An empty
  // text still needs its NUL, or the texts after it would move up by one.
  for (const QString& text : {expense->GetAmount(), expense->GetVendor(), expense->GetCity(),
                              expense->GetAttendees(), expense->GetNote()}) {
    data.bytes(toHandheldText(text));
    data.u8(0);
  }
  if (!block.buffer || data.size() > block.bufferSize) return conduitmonitor::kConversionFailed;
  std::memcpy(block.buffer, data.constData(), size_t(data.size()));
  block.dataSize = uint32_t(data.size());
  block.recordId = record.GetRecordId();
  // The category travels in four bits, so only 0 to 15 can be sent.
  block.category = uint16_t(record.GetCategoryId() & 0x0F);
  uint8_t attributes = record.IsPrivate() ? kSyncRecSecret : 0;
  if (record.IsArchived()) attributes |= kSyncRecArchived;
  if (record.IsDeleted()) attributes |= kSyncRecDeleted;
  if (record.IsModified() || record.IsAdded()) attributes |= kSyncRecDirty;
  block.attributes = attributes;
  return 0;
}

long ExpenseConverter::FromHandheld(const SyncRecordBlock& block, rectables::CBaseRecord& record) {
  auto* expense = conduitmonitor::recordAs<CExpenseRecord>(record);
  if (!expense) return conduitmonitor::kConversionFailed;
  // Only the low 24 bits of the handheld's id are kept.
  expense->SetRecordId(block.recordId & 0xFFFFFF);
  expense->SetCategoryId(block.category < rectables::kMaxCategories ? block.category : 0);
  expense->SetPrivate((block.attributes & kSyncRecSecret) ? 1 : 0);
  // Every field is set, so that nothing of the record converted before stays.
  const qsizetype size =
      block.buffer ? qsizetype(std::min<uint32_t>(block.dataSize, block.bufferSize)) : qsizetype(0);
  // This may be null. The size is then 0, and both lambdas below check their position against it
  // before they read.
  const char* data = reinterpret_cast<const char*>(block.buffer);
  qsizetype at = 0;
  const auto byte = [&](qsizetype i, int missing) { return i < size ? int(quint8(data[i])) : missing; };
  // Each text is written into the record as UTF-8, without a string or buffer made for it.
  constexpr auto kLineFeeds = conduitmonitor::LineFeeds::ToCarriageReturnLineFeed;
  // Takes the text at the shared offset and moves the offset on to the next one, so the calls must
  // follow the order of the layout. Measuring first gives an upper bound for the UTF-8 form, which
  // lets the text be written straight into the record's own storage.
  const auto text = [&](rectables::ExpenseText which) {
    // The offset can lie beyond the end and not just at it: a 3-byte record starts its texts at 6.
    // That is why the test is not for equality.
    if (at >= size) {
      expense->SetTextUtf8(which, QByteArrayView());
      return;
    }
    const char* const from = data + at;
    const conduitmonitor::HandheldTextSpan span =
        conduitmonitor::measureHandheldText(from, size - at, kLineFeeds);
    expense->WriteTextUtf8(which, span.mostUtf8(), [&](char* out) {
      return conduitmonitor::writeHandheldTextUtf8(from, span, kLineFeeds, out);
    });
    at += span.taken;
  };
  // A record that is both deleted and archived still has its data, which the archive needs, so it
  // is read like a live one.
  const bool deleted = (block.attributes & kSyncRecDeleted) && !(block.attributes & kSyncRecArchived);
  long result = 0;
  rectables::TimeValue date = 0;
  // A deleted record carries no data.
  const bool hasData = !deleted && size > 0;
  // The date needs both of its bytes; a 1-byte record gets no date rather than half of one.
  if (hasData && size >= 2)
    result = dates_.unpack(platform::ByteReader(data, size, platform::ByteOrder::BigEndian).u16(), &date);
  else
    date = rectables::maxDate();
  expense->SetDate(date);
  expense->SetExpenseType(hasData ? byte(2, rectables::kNoTypeChosen) : rectables::kNoTypeChosen);
  expense->SetPaymentType(hasData ? byte(3, rectables::kDefaultPayment) : rectables::kDefaultPayment);
  // An index the table does not know stores the table's default currency.
  expense->SetCurrency(hasData ? byte(4, 0xFF) : 0xFF);
  // For a record without data the offset starts at the end, so that all five texts are set to
  // empty.
  at = hasData ? kFixedPartSize : size;
  text(rectables::ExpenseText::Amount);
  text(rectables::ExpenseText::Vendor);
  text(rectables::ExpenseText::City);
  text(rectables::ExpenseText::Attendees);
  text(rectables::ExpenseText::Note);
  // Comes after the setters, so that the status taken from the attributes stands whatever they did
  // to it.
  conduitmonitor::applyHandheldAttributes(block.attributes, *expense);
  return result;
}

long ExpenseConverter::AppInfoToCategories(const QByteArray& block, rectables::CCategoryMgr& categories) {
  return conduitmonitor::categoriesFromAppInfo(block, categories);
}

long ExpenseConverter::CategoriesToAppInfo(const rectables::CCategoryMgr& categories, QByteArray& block) {
  return conduitmonitor::categoriesToAppInfo(categories, block);
}

long ExpenseConverter::AppInfoHook(QByteArray& block, rectables::CBaseTable& desktop, int syncType,
                                   int firstOperation) {
  auto* table = dynamic_cast<rectables::CExpenseTable*>(&desktop);
  // A table of another kind or an empty block is no failure; the currencies are simply left alone.
  if (!table || block.isEmpty()) return 0;
  syncCustomCurrencies(
      block, *table, syncType, firstOperation,
      [this](const QString& handheldName, const QString& desktopName) {
        // The log may be null, and the currencies are then brought in step without a message.
        if (log_) log_->customCurrencyOverwritten(handheldName, desktopName);
      },
      [this](const QString& name) {
        if (log_) log_->customCurrencyNotHeld(name);
      });
  return 0;
}

}  // namespace expconduit

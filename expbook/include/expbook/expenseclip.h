#pragma once
// The expense clipboard block: how expense records travel between expense lists (MIME
// type application/x-EXPENSE_CLIP_FMT), and the plain-text lines put beside it for other
// programs.
//
// The block, little-endian and packed: a u32 record count, then per record six i32 values
// (category id, private flag, date, expense type, payment type, currency index) and five
// texts (vendor, city, amount, attendees, note), each a u32 byte length and that many
// bytes of UTF-8. A record with five empty texts is 44 bytes.
//
// A block may come from any program, so the reader takes it whole or not at all: every
// record complete, the count equal to the records present and nothing after them, each
// text at most 65,535 bytes of valid UTF-8, the amount a number of at most 7 characters.
// Codes out of range take the table's fallbacks when a record is read into a table.
#include <QByteArray>
#include <QString>
#include <cstdint>
#include <vector>

#include "expbook/expbook_export.h"

namespace rectables {
class CExpenseRecord;
class CExpenseTable;
}  // namespace rectables

namespace expbook {

inline constexpr char kExpenseClipMimeType[] = "application/x-EXPENSE_CLIP_FMT";
inline constexpr int kClipFixedRecordSize = 44;
inline constexpr int kClipMaxTextBytes = 65535;
inline constexpr int kClipMaxAmountChars = 7;

// One expense as the block carries it.
struct ExpenseClipRecord {
  int32_t category = 0;
  int32_t isPrivate = 0;
  int32_t date = 0;
  int32_t expenseType = 0;
  int32_t paymentType = 0;
  int32_t currency = 0;
  QString vendor, city, amount, attendees, note;
};

class EXPBOOK_EXPORT CExpenseClipWriter {
 public:
  // Appends one record and counts it.
  void WriteRecord(const rectables::CExpenseRecord& record);
  int GetCount() const { return m_nCount; }
  // The block: the count, then the records; exactly as long as they are.
  QByteArray GetBlock() const;

 private:
  QByteArray m_records;
  int m_nCount = 0;
};

class EXPBOOK_EXPORT CExpenseClipReader {
 public:
  // Reads and checks the whole block at once.
  explicit CExpenseClipReader(const QByteArray& block);

  // False (no records) when the block is not a sound expense block; errorString() says why.
  bool ok() const { return m_strError.isEmpty(); }
  QString errorString() const { return m_strError; }
  // The number of records (0 for a block that failed the check).
  int GetCount() const { return static_cast<int>(m_records.size()); }
  const std::vector<ExpenseClipRecord>& records() const { return m_records; }

  // Copies the next record into a record bound to a table: codes out of range become the
  // table's fallbacks (type 17, payment 7, the default currency), and dates outside
  // 0 .. maxDate() no date. False when every record was read.
  bool ReadRecord(rectables::CExpenseRecord& record);

 private:
  std::vector<ExpenseClipRecord> m_records;
  size_t m_nNext = 0;
  QString m_strError;
};

// The text line of a record: date, type, amount with its symbol, payment, vendor, city,
// the attendees and the note when there are any, and the category's name, separated by
// tabs.
EXPBOOK_EXPORT QString ExpenseRecordText(const rectables::CExpenseRecord& record,
                                         const rectables::CExpenseTable& table);

}  // namespace expbook

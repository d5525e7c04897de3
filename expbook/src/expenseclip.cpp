/*
 * Packs expenses into a binary clipboard block, unpacks such a block, and renders an expense as
 * one line of tabbed text. The writer gathers records one at a time and puts their count in front
 * only when the block is fetched. The reader checks and decodes the entire block in its
 * constructor, then hands the records out in order. Writer and reader must agree exactly on field
 * order and sizes, as the block carries no field names.
 */
#include "expbook/expenseclip.h"

#include <QStringDecoder>

#include "deskcore/currency.h"
#include "expbook/listformat.h"
#include "expbook/strings.h"
#include "platform/bytes.h"
#include "rectables/expense.h"

namespace expbook {

using rectables::CExpenseRecord;

// Six 32-bit numbers come first, then five UTF-8 texts, each preceded by its length. A change of
// order here needs the same change in the CExpenseClipReader constructor.
void CExpenseClipWriter::WriteRecord(const CExpenseRecord& record) {
  platform::ByteWriter out;
  out.i32(record.GetCategoryId());
  out.i32(record.IsPrivate());
  out.i32(static_cast<int32_t>(record.GetDate()));
  out.i32(record.GetExpenseType());
  out.i32(record.GetPaymentType());
  out.i32(record.GetCurrency());
  for (const QString& text :
       {record.GetVendor(), record.GetCity(), record.GetAmount(), record.GetAttendees(), record.GetNote()})
    out.block(platform::LengthPrefix::U32, text.toUtf8());
  m_records += out.take();
  ++m_nCount;
}

// Can be called repeatedly, as the gathered records are kept; a later call includes the records
// added since.
QByteArray CExpenseClipWriter::GetBlock() const {
  platform::ByteWriter out;
  out.u32(static_cast<uint32_t>(m_nCount));
  out.bytes(m_records);
  return out.take();
}

namespace {

// Accepts an empty text, or digits with at most one point and a minus only in front. "-12.50" and
// ".5" pass; "1-2", "1.2.3" and "-." do not, the last because it has no digit.
bool isAmount(const QString& text) {
  if (text.size() > kClipMaxAmountChars) return false;
  if (text.isEmpty()) return true;
  bool digit = false, point = false;
  for (qsizetype i = 0; i < text.size(); ++i) {
    const QChar c = text[i];
    if (c >= u'0' && c <= u'9') {
      digit = true;
    } else if (c == u'.' && !point) {
      point = true;
    } else if (!(c == u'-' && i == 0)) {
      return false;
    }
  }
  return digit;
}

// One text of a record; false (with the reader failed) when it is not sound.
bool readText(platform::ByteReader& in, QString& out, const char* field) {
  qsizetype size = 0;
  const char* bytes = in.blockView(platform::LengthPrefix::U32, &size, kClipMaxTextBytes);
  if (!in.ok()) return false;
  // Stateless makes a sequence cut off at the end of the text an error instead of something held
  // over for a next call.
  QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
  out = decoder(QByteArrayView(bytes, size));
  // Asked only after the assignment to out, because that is what runs the decoding.
  if (decoder.hasError()) {
    in.fail(QStringLiteral("the %1 of a record is not valid UTF-8").arg(QLatin1String(field)));
    return false;
  }
  return true;
}

}  // namespace

CExpenseClipReader::CExpenseClipReader(const QByteArray& block) {
  platform::ByteReader in(block);
  const uint32_t count = in.u32();
  // Each record takes at least its fixed part: a count that the block cannot hold is
  // refused before anything is read.
  if (in.ok() && count > static_cast<uint64_t>(in.remaining()) / kClipFixedRecordSize)
    in.fail(QStringLiteral("the block announces %1 records but holds fewer").arg(count));
  // Records gather in a local list and reach m_records only if the whole block is sound. One bad
  // record therefore leaves the reader empty, with m_strError set.
  std::vector<ExpenseClipRecord> records;
  for (uint32_t i = 0; in.ok() && i < count; ++i) {
    ExpenseClipRecord r;
    r.category = in.i32();
    r.isPrivate = in.i32();
    r.date = in.i32();
    r.expenseType = in.i32();
    r.paymentType = in.i32();
    r.currency = in.i32();
    if (!readText(in, r.vendor, "vendor") || !readText(in, r.city, "city") ||
        !readText(in, r.amount, "amount") || !readText(in, r.attendees, "attendees") ||
        !readText(in, r.note, "note"))
      break;
    if (!isAmount(r.amount)) {
      in.fail(QStringLiteral("the amount of record %1 is not a number of at most %2 characters")
                  .arg(i + 1)
                  .arg(kClipMaxAmountChars));
      break;
    }
    records.push_back(std::move(r));
  }
  // Leftover bytes mean that count and content disagree, so the block is refused even though each
  // record could be read.
  if (in.ok() && !in.atEnd()) in.fail(QStringLiteral("bytes follow the last of the records counted"));
  if (!in.ok()) {
    m_strError = QStringLiteral("The expense clipboard data is damaged: %1.").arg(in.errorString());
    return;
  }
  m_records = std::move(records);
}

// Each call hands out the next record and returns false after the last, or at once for a damaged
// block.
bool CExpenseClipReader::ReadRecord(CExpenseRecord& record) {
  if (m_nNext >= m_records.size()) return false;
  const ExpenseClipRecord& r = m_records[m_nNext++];
  record.SetCategoryId(r.category);
  record.SetPrivate(r.isPrivate != 0);
  const platform::TimeValue date = r.date;
  // A date that is negative or past the latest allowed one becomes the latest allowed date.
  record.SetDate(date < 0 || date > rectables::maxDate() ? rectables::maxDate() : date);
  record.SetExpenseType(r.expenseType);
  // -1 is let through as well as the known payment types; other values become the default payment.
  record.SetPaymentType(r.paymentType >= -1 && r.paymentType < rectables::kPaymentTypeCount
                            ? r.paymentType
                            : rectables::kDefaultPayment);
  record.SetCurrency(r.currency);
  // Empty texts are not set, so the record keeps whatever it already holds in those fields.
  if (!r.vendor.isEmpty()) record.SetVendor(r.vendor);
  if (!r.city.isEmpty()) record.SetCity(r.city);
  if (!r.amount.isEmpty()) record.SetAmount(r.amount);
  if (!r.attendees.isEmpty()) record.SetAttendees(r.attendees);
  if (!r.note.isEmpty()) record.SetNote(r.note);
  return true;
}

QString ExpenseRecordText(const CExpenseRecord& record, const rectables::CExpenseTable& table) {
  const rectables::CCurInfo currency = AmountCurrencyInfo(record, table);
  QString line = FormatListDate(record.GetDate(), true);
  line += u'\t' + table.GetExpenseTypeString(record.GetExpenseType());
  line += u'\t' + csGetLocaleCurrencyFormat(static_cast<unsigned>(currency.GetLangID()),
                                            currency.GetSymbolString(), record.GetAmount(), -1, 0);
  line += u'\t' + table.GetPaymentTypeString(record.GetPaymentType());
  line += u'\t' + record.GetVendor();
  line += u'\t' + record.GetCity() + u'\t';
  // Attendees and note are added only when present, each with its label and a closing tab. The
  // category thus comes last but not in a fixed column: seventh without both, ninth with both.
  if (!record.GetAttendees().isEmpty())
    line += String(IDS_EXP_ATTENDEES) + QStringLiteral(": ") + record.GetAttendees() + u'\t';
  if (!record.GetNote().isEmpty())
    line += String(IDS_EXP_NOTE) + QStringLiteral(": ") + record.GetNote() + u'\t';
  rectables::CCategory* category = nullptr;
  // If the category is not found, the line simply ends with the tab before it.
  if (table.GetCategoryManager()->FindIndex(record.GetCategoryId(), category) == rectables::CatOK && category)
    line += category->GetName();
  return line;
}

}  // namespace expbook

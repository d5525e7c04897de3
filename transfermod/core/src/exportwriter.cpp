/*
 * Writes the records of an address, memo or expense table to a text file, with the columns and
 * their order taken from a CGetImportFields. Write() first settles that order in m_order, then
 * hands the table to its WriteExportData, which opens the file, walks the records, sends each
 * column index through a switch and commits at the end. Values reach m_out by three routes:
 * putText for strings, putUtf8 for bytes the table keeps, and putCoded for repeating values whose
 * quoted form is made once. Those prepared forms depend on m_nFormat, so they are good only for
 * the writer that made them.
 */
#include "transfermod/exportwriter.h"

#include <QDir>
#include <QFileInfo>
#include <QHash>
#include <QLocale>
#include <QSysInfo>
#include <cstring>

#include "csvfield.h"
#include "currencylanguages.h"
#include "deskcore/currency.h"
#include "deskcore/intltime.h"
#include "deskcore/keywords.h"
#include "flatmemo.h"
#include "logging.h"
#include "orvocmn/orvocmn.h"
#include "platform/resources.h"
#include "rectables/address.h"
#include "rectables/expense.h"
#include "rectables/memo.h"
#include "transfermod/fields.h"
#include "transfermod/transferstrings.h"

using namespace rectables;

namespace transfermod {

namespace {

// Label ids of the shared desktop library for the address fields by country.
enum : uint32_t {
  IDS_CITY = 202,
  IDS_STATE = 203,
  IDS_UNFILED = 279,
  IDS_PROVINCE = 355,
  IDS_POSTAL_CODE = 356,
  IDS_TOWN = 357,
  IDS_COUNTY = 358,
  IDS_POST_CODE = 359,
};
// Column indexes of the address fields, the same numbers as the cases in the address table's
// WriteExportData. The runs after kPhone1 (4 to 8) and kCustom1 (14 to 17) are reached by adding
// to the first one.
enum : int { kPhone1 = 4, kCity = 10, kState = 11, kZip = 12, kCustom1 = 14 };

// Why an export cannot be written at path, or a null string when it can.
QString exportTargetProblem(const QString& path) {
  // The first check that fails gives the message, so their order matters: a path that is itself a
  // folder is reported as that before its parent folder is looked at.
  if (path.isEmpty()) return TransferString(IDS_NO_FILE_NAME);
  const QFileInfo file(path);
  if (file.isDir()) return TransferString(IDS_TARGET_IS_FOLDER);
  const QFileInfo folder(file.absolutePath());
  if (!folder.isDir()) return TransferString(IDS_FOLDER_MISSING);
  if (!folder.isWritable()) return TransferString(IDS_FOLDER_READ_ONLY);
  // A file without any write permission counts as read-only even for the superuser, as
  // the read-only mark of a file did; writing a new file over it would defeat that.
  constexpr auto kWriteBits = QFileDevice::WriteOwner | QFileDevice::WriteGroup | QFileDevice::WriteOther;
  if (file.exists() && (!file.isWritable() || !(file.permissions() & kWriteBits)))
    return TransferString(IDS_TARGET_READ_ONLY);
  // Callers test isNull(), not isEmpty(), so success has to be a null string.
  return {};
}

// "Work:" becomes "Work" and "A: B:" becomes "A: B"; a label with no colon comes back whole.
QString cutAtLastColon(const QString& label) {
  const qsizetype colon = label.lastIndexOf(QLatin1Char(':'));
  return colon < 0 ? label : label.left(colon);
}

// The formats this writer puts into a file. For others Write() gives IMP_BAD_FORMAT before
// anything is opened, while OpenExportFile and CloseExportFile succeed without touching a file.
bool writesText(int format) { return format == FORMAT_CSV || format == FORMAT_TSV || format == FORMAT_TEXT; }

}  // namespace

// The numbers are the ones RelabelAddressFields switches on. Canada needs its own 2 because 1
// stands for every territory not listed. QLocale() is the default locale, so QLocale::setDefault
// changes the answer.
int LocaleCountryCode() {
  switch (QLocale().territory()) {
    case QLocale::Canada:
      return 2;
    case QLocale::UnitedKingdom:
      return 44;
    case QLocale::Australia:
      return 61;
    default:
      return 1;
  }
}

// Changes only the labels of the fields; their indexes and order stay. With tableLabels false the
// phone and custom labels are left alone, and with a country code other than 2, 44 or 61 so are
// those of city, state and postal code.
void RelabelAddressFields(CGetImportFields& fields, const CAddressTable& table, bool tableLabels,
                          int countryCode) {
  if (tableLabels) {
    // The table counts phones from 1 and the fields from kPhone1, so k = 1 to 5 sets fields 4 to
    // 8.
    for (int k = 1; k <= 5; ++k)
      fields.GetField(kPhone1 + k - 1)
          ->SetLabel(cutAtLastColon(table.GetPhoneLabel(table.GetDefaultPhoneLabelID(k))));
    for (int k = 1; k <= 4; ++k) fields.GetField(kCustom1 + k - 1)->SetLabel(table.GetCustomLabel(k));
  }
  uint32_t labels[3];
  switch (countryCode) {
    case 2:
      labels[0] = IDS_CITY, labels[1] = IDS_PROVINCE, labels[2] = IDS_POSTAL_CODE;
      break;
    case 44:
      labels[0] = IDS_TOWN, labels[1] = IDS_COUNTY, labels[2] = IDS_POST_CODE;
      break;
    case 61:
      labels[0] = IDS_CITY, labels[1] = IDS_STATE, labels[2] = IDS_POST_CODE;
      break;
    default:
      // This must return, not break: labels has not been filled here and is read below.
      return;
  }
  fields.GetField(kCity)->SetLabel(TransferString(labels[0]));
  fields.GetField(kState)->SetLabel(TransferString(labels[1]));
  fields.GetField(kZip)->SetLabel(TransferString(labels[2]));
}

// ---------------------------------------------------------------- construction

ExportWriter::ExportWriter(int format, const QString& path, AppID app, const DefaultMap* map)
    : m_nFormat(format),
      m_strPath(path),
      m_appId(app),
      m_fields(std::make_unique<CGetImportFields>(app, format, map, QString(), QString(), kAllCategories)) {
  // Only a setting of exactly 0 hides private records. It is read once, at construction, so a
  // later change is not seen by this writer.
  int32_t shown = 1;
  CmnReadSettingInt(KeyWord(IDS_KW_PREFERENCES).toUtf8().constData(),
                    KeyWord(IDS_KW_PRIVATE).toUtf8().constData(), &shown, 1);
  m_bHidePrivate = shown == 0;
  // codedForm reads m_nFormat, which the initializer list has already set. For FORMAT_CSV the
  // three forms are ,"" and ,"1" and ,"0" with padding behind; for other formats they are the bare
  // bytes.
  m_emptyForm = codedForm(QByteArray());
  m_privateForm = codedForm(QByteArrayLiteral("1"));
  m_notPrivateForm = codedForm(QByteArrayLiteral("0"));
}

// The table is kept for Write() and so has to live until then. Null is accepted: no labels are
// changed and Write() then finds no table and gives IMP_BAD_FORMAT.
ExportWriter::ExportWriter(int format, const QString& path, CAddressTable* table)
    : ExportWriter(format, path, APP_ADDRESS, DeviceABMap) {
  m_address = table;
  if (table) RelabelAddressFields(*m_fields, *table, true, LocaleCountryCode());
}

ExportWriter::ExportWriter(int format, const QString& path, CMemoTable* table)
    : ExportWriter(format, path, APP_MEMO, DeviceMPMap) {
  m_memo = table;
}

ExportWriter::ExportWriter(int format, const QString& path, CExpenseTable* table)
    : ExportWriter(format, path, APP_EXPENSE, DeviceEXMap) {
  m_expense = table;
}

ExportWriter::~ExportWriter() = default;

// A check ahead of the export that creates nothing: 1 when the path can be written, else 0.
// message is set only for a problem with the path; an unsupported format gives 0 and leaves it as
// it was.
int ExportWriter::CanOpenExportFile(int format, const QString& path, QString& message) {
  if (!writesText(format)) return 0;
  const QString problem = exportTargetProblem(path);
  if (problem.isNull()) return 1;
  message = TransferString(IDS_EXPORT_ERROR) +
            platform::FormatString(TransferString(IDS_CANNOT_WRITE), {path, problem});
  return 0;
}

// ---------------------------------------------------------------- the file and its records

ImpError ExportWriter::OpenExportFile() {
  if (!writesText(m_nFormat)) return IMP_SUCCESS;
  // The target is looked at again even after CanOpenExportFile, as the folder or file may have
  // changed in between.
  const QString problem = exportTargetProblem(m_strPath);
  if (!problem.isNull()) {
    m_strError = platform::FormatString(TransferString(IDS_CANNOT_WRITE), {m_strPath, problem});
    return IMP_CANNOT_OPEN;
  }
  if (!m_out.open(m_strPath)) {
    m_strError = m_out.errorText();
    return IMP_CANNOT_OPEN;
  }
  return IMP_SUCCESS;
}

ImpError ExportWriter::CloseExportFile() {
  if (!writesText(m_nFormat)) return IMP_SUCCESS;
  // The record loops return no write errors of their own, so this result is the only word the
  // caller gets on whether the data reached the file.
  if (!m_out.commit()) {
    m_strError = m_out.errorText();
    return IMP_WRITE_FAILED;
  }
  return IMP_SUCCESS;
}

ImpError ExportWriter::BeginExportRecord() { return writesText(m_nFormat) ? IMP_SUCCESS : IMP_BAD_FORMAT; }

ImpError ExportWriter::EndExportRecord() {
  if (!writesText(m_nFormat)) return IMP_BAD_FORMAT;
  endLine();
  return IMP_SUCCESS;
}

Q_ALWAYS_INLINE void ExportWriter::endLine() {
  // The line end straight into the buffer, by the writer's line-feed rule.
  if (char* out = m_out.reserve(2)) {
    // Two bytes are reserved for the longer case; written() is given the real end, so a line feed
    // that needs no CR counts as one.
    if (TextWriter::lineFeedNeedsCr(m_out.lastByte())) *out++ = '\r';
    *out++ = '\n';
    m_out.written(out);
  }
}

// Writes one field with the separator in front of it, which is why the first field of a record has
// to be marked. FORMAT_TEXT ignores the mark: each field gets a line of its own, and the line end
// that closes the record then leaves an empty line.
ImpError ExportWriter::WriteExportField(const QByteArray& value, int /*fieldIndex*/, bool first) {
  switch (m_nFormat) {
    case FORMAT_CSV:
      if (!first) m_out.put(',');
      detail::writeCsvField(m_out, value.constData(), value.size());
      return IMP_SUCCESS;
    case FORMAT_TSV: {
      if (!first) m_out.put('\t');
      QByteArray escaped = value;  // the caller's value stays as it is
      TSVSetField(m_out, escaped);
      return IMP_SUCCESS;
    }
    case FORMAT_TEXT:
      m_out.write(value);
      m_out.put('\n');
      return IMP_SUCCESS;
    default:
      return IMP_BAD_FORMAT;
  }
}

// The result refers to m_scratch and holds only until the next call, which overwrites it.
const QByteArray& ExportWriter::utf8(const QString& text) {
  // Most texts are ASCII: those are copied into the one buffer without a new string,
  // four characters at a time where the byte order allows it.
  const qsizetype n = text.size();
  // One byte a unit is enough while the text is ASCII; the first unit that is not drops this
  // buffer for a full conversion.
  m_scratch.resize(n);
  char* out = m_scratch.data();
  const auto* in = reinterpret_cast<const char16_t*>(text.constData());
  qsizetype i = 0;
  if constexpr (QSysInfo::ByteOrder == QSysInfo::LittleEndian) {
    for (; n - i >= 4; i += 4) {
      uint64_t units;
      std::memcpy(&units, in + i, 8);
      // Each 16-bit lane of the mask is 0xFF80, so any unit of 0x80 or more leaves a bit: 'A'
      // (0x41) passes, an e acute (0xE9) does not. The loop below then meets that unit and
      // converts the text.
      if (units & 0xFF80FF80FF80FF80ULL) break;
      // Squeezes the zero high bytes out: "ABCD" is loaded as 0x0044004300420041 and becomes
      // 0x44434241, stored as the bytes 41 42 43 44.
      const auto bytes = static_cast<uint32_t>((units & 0xFF) | ((units >> 8) & 0xFF00) |
                                               ((units >> 16) & 0xFF0000) | ((units >> 24) & 0xFF000000));
      std::memcpy(out + i, &bytes, 4);
    }
  }
  for (; i < n; ++i) {
    const char16_t c = in[i];
    if (c >= 0x80) {
      // Converts from the start of the text, so what was copied so far is simply replaced.
      m_scratch = text.toUtf8();
      return m_scratch;
    }
    out[i] = static_cast<char>(c);
  }
  return m_scratch;
}

// The two writers of a record's fields are inlined into the record loops: a large
// table calls them a million times.
Q_ALWAYS_INLINE void ExportWriter::putText(const QString& text, int fieldIndex, bool first) {
  if (m_nFormat != FORMAT_CSV) return putTextSlowly(text, fieldIndex, first);
  // The extra byte is for the comma. Ten characters reserve 3 * 10 + 2 + 1 = 33 bytes, the worst
  // case, so putCsvText needs no checks of its own.
  char* out = m_out.reserve(detail::csvTextRoom(text) + 1);
  if (!out) return;  // the writer has failed and takes nothing more
  if (!first) *out++ = ',';
  // At a surrogate the result is null and written() is not called, so the comma and the bytes
  // already placed do not count. The slow way therefore starts the field afresh, comma included.
  if (char* end = detail::putCsvText(out, text))
    m_out.written(end);
  else
    putTextSlowly(text, fieldIndex, first);
}

// Takes two kinds of text: any text of a format other than FORMAT_CSV, and the FORMAT_CSV texts
// with a surrogate that putText gave up on.
void ExportWriter::putTextSlowly(const QString& text, int fieldIndex, bool first) {
  if (m_nFormat == FORMAT_CSV) {
    if (!first) m_out.put(',');
    const QByteArray& bytes = utf8(text);
    detail::writeCsvField(m_out, bytes.constData(), bytes.size());
    return;
  }
  WriteExportField(utf8(text), fieldIndex, first);
}

// For text that is UTF-8 already. FORMAT_CSV quotes it straight from the view; the other formats
// need a QByteArray for WriteExportField.
void ExportWriter::putUtf8(QByteArrayView text, int fieldIndex, bool first) {
  if (m_nFormat != FORMAT_CSV) {
    WriteExportField(text.toByteArray(), fieldIndex, first);
    return;
  }
  if (!first) m_out.put(',');
  detail::writeCsvField(m_out, text.data(), text.size());
}

// Makes what putCoded copies: for FORMAT_CSV the comma, the quoted field and kFormPadding spaces,
// for other formats the bytes unchanged. The comma is always there, because the same form serves
// in any column.
QByteArray ExportWriter::codedForm(const QByteArray& bytes) const {
  if (m_nFormat != FORMAT_CSV) return bytes;
  // Room for every byte doubled, the comma, two quotes and the padding. "Taxi" gets 2 * 4 + 3 = 11
  // bytes before the padding but uses 7, and truncate cuts the rest.
  QByteArray form(2 * bytes.size() + 3 + kFormPadding, Qt::Uninitialized);
  form[0] = ',';
  char* end = detail::putCsvField(form.data() + 1, bytes.constData(), bytes.size());
  // The padding lets putCoded copy a fixed kFormPadding bytes from a shorter form without reading
  // past its end.
  std::memset(end, ' ', kFormPadding);
  form.truncate(end + kFormPadding - form.constData());
  return form;
}

// Under FORMAT_CSV the form has to come from codedForm: its first byte is skipped as a comma and
// its last kFormPadding bytes are not counted.
Q_ALWAYS_INLINE void ExportWriter::putCoded(const QByteArray& form, int fieldIndex, bool first) {
  if (m_nFormat != FORMAT_CSV) {
    WriteExportField(form, fieldIndex, first);
    return;
  }
  // The form already follows the line-feed rule; the first field goes without its comma.
  const qsizetype skip = first ? 1 : 0;
  // The bytes that count. For "Taxi" as first field they are the 6 of the quoted word, otherwise 7
  // with the comma.
  const qsizetype size = form.size() - kFormPadding - skip;
  // Reserves more than the field needs, since the short copy below writes kFormPadding bytes
  // whatever the size.
  char* out = m_out.reserve(size + kFormPadding);
  if (!out) return;
  // What is copied past the end is padding, written over by the bytes that follow.
  if (size <= kFormPadding)
    std::memcpy(out, form.constData() + skip, kFormPadding);
  else
    std::memcpy(out, form.constData() + skip, static_cast<size_t>(size));
  m_out.written(out + size);
}

// Calls writeField once for each column in m_order and then ends the line. writeField has to put
// exactly one field per call, even for a value it lacks, or the later columns of the record shift.
template <typename WriteField>
void ExportWriter::writeRecord(WriteField&& writeField) {
  // Write() has checked the format that BeginExportRecord and EndExportRecord check.
  bool first = true;
  for (int index : m_order) {
    writeField(index, first);
    first = false;
  }
  endLine();
}

// Deleted and archived records are left out whatever the settings; private ones only when
// m_bHidePrivate is set.
bool ExportWriter::skipped(const CBaseRecord& record) const {
  return record.IsDeleted() || record.IsArchived() || (m_bHidePrivate && record.IsPrivate());
}

Q_ALWAYS_INLINE const QByteArray& ExportWriter::categoryName(CBaseTable* table, const CBaseRecord& record) {
  const int id = record.GetCategoryId();
  return m_categories.get(id, [&] { return categoryForm(table, id); });
}

// An id that the table's category manager does not find, or finds without a category, is written
// as the unfiled label, so the column is never left out.
QByteArray ExportWriter::categoryForm(CBaseTable* table, int id) const {
  CCategory* category = nullptr;
  if (table->GetCategoryManager()->FindIndex(id, category) == CatOK && category)
    return codedForm(category->GetName().toUtf8());
  return codedForm(TransferString(IDS_UNFILED).toUtf8());
}

ImpError ExportWriter::Write() {
  m_strError.clear();
  // Drops the names kept from an earlier Write(), as categories may have been renamed since.
  m_categories = CodeTexts();
  if (!writesText(m_nFormat)) return IMP_BAD_FORMAT;
  m_order.clear();
  // Turns the sort positions into field indexes once, so the record loops need not ask about order
  // or exclusion. If position 0 holds field 3 of an address table, the company is the first
  // column; excluded fields never get into m_order.
  for (int position = 0; position < m_fields->GetFieldCount(); ++position) {
    ImportFlds* field = nullptr;
    int index = -1;
    if (m_fields->FindBySortPosition(position, field, &index) == IMP_SUCCESS && !field->IsExcluded())
      m_order.push_back(index);
  }
  // Stays as the result when the writer was given no table.
  ImpError rc = IMP_BAD_FORMAT;
  if (m_address)
    rc = WriteExportData(m_address);
  else if (m_memo)
    rc = WriteExportData(m_memo);
  else if (m_expense)
    rc = WriteExportData(m_expense);
  if (rc != IMP_SUCCESS) qCWarning(lcTransfer) << "export failed:" << m_strError;
  return rc;
}

ImpError ExportWriter::WriteExportData(CAddressTable* table) {
  if (const ImpError rc = OpenExportFile(); rc != IMP_SUCCESS) return rc;
  CAddressRecord rec(table, 1);
  CAddressIterator it(table);
  // Set before FindFirst, where the walk begins.
  it.SubSortByLastName();
  for (long rc = it.FindFirst(rec, 1); rc == RT_OK; rc = it.FindNext(rec, 1)) {
    if (skipped(rec)) continue;
    writeRecord([&](int index, bool first) {
      switch (index) {
        case 0:
          return putText(rec.GetName(), index, first);
        case 1:
          return putText(rec.GetFirst(), index, first);
        case 2:
          return putText(rec.GetTitle(), index, first);
        case 3:
          return putText(rec.GetCompany(), index, first);
        case 4:
        case 5:
        case 6:
        case 7:
        case 8:
          // Phones count from 1 in the record: index 4 asks for phone 1 and index 8 for phone 5.
          // The custom fields below work alike, 14 to 17 giving 1 to 4.
          return putText(rec.GetPhone(index - 3), index, first);
        case 9:
          return putText(rec.GetAddress(), index, first);
        case 10:
          return putText(rec.GetCity(), index, first);
        case 11:
          return putText(rec.GetState(), index, first);
        case 12:
          return putText(rec.GetZipCode(), index, first);
        case 13:
          return putText(rec.GetCountry(), index, first);
        case 14:
        case 15:
        case 16:
        case 17:
          return putText(rec.GetCustom(index - 13), index, first);
        case 18:
          return putText(rec.GetNote(), index, first);
        case 19:
          return putCoded(rec.IsPrivate() ? m_privateForm : m_notPrivateForm, index, first);
        case 20:
          return putCoded(categoryName(table, rec), index, first);
      }
      // An index without a case still gets an empty field, which keeps the columns after it in
      // place.
      putCoded(m_emptyForm, index, first);
    });
  }
  return CloseExportFile();
}

ImpError ExportWriter::WriteExportData(CMemoTable* table) {
  if (const ImpError rc = OpenExportFile(); rc != IMP_SUCCESS) return rc;
  CMemoRecord rec(table, 1);
  CBaseIterator it(table);
  for (long rc = it.FindFirst(rec, 1); rc == RT_OK; rc = it.FindNext(rec, 1)) {
    if (skipped(rec)) continue;
    writeRecord([&](int index, bool first) {
      switch (index) {
        case 0:
          return putText(rec.GetMemo(), index, first);
        case 1:
          return putCoded(rec.IsPrivate() ? m_privateForm : m_notPrivateForm, index, first);
        case 2:
          return putCoded(categoryName(table, rec), index, first);
      }
      putCoded(m_emptyForm, index, first);
    });
  }
  return CloseExportFile();
}

ImpError ExportWriter::WriteExportData(CExpenseTable* table) {
  if (const ImpError rc = OpenExportFile(); rc != IMP_SUCCESS) return rc;
  table->InitializeStrings();
  // The coded fields read the same for every record of the same code, date or amount: each
  // is made once, in the form it is written in.
  detail::FlatMemo<int64_t, QByteArray, detail::NumberKey> dates;
  // Keyed by the expense type, payment type and currency code. These memos last for this call
  // only, unlike the category names, which are members and are cleared by Write().
  CodeTexts types, payments, symbols;
  // The key needs both parts, because the currency's language shapes the text: 12.50 in two
  // currencies makes two entries, while a repeat in the same currency is found again.
  detail::FlatMemo<std::pair<int, QString>, QByteArray, detail::CodeTextKey> amounts;
  transfermod::detail::CurrencyLanguages languageOf(*table);
  CExpenseRecord rec(table, 1);
  CExpenseIterator it(table);
  for (long rc = it.FindFirst(rec, 1); rc == RT_OK; rc = it.FindNext(rec, 1)) {
    if (skipped(rec)) continue;
    writeRecord([&](int index, bool first) {
      switch (index) {
        case 0: {
          const TimeValue date = rec.GetDate();
          return putCoded(
              dates.get(date, [&] { return codedForm(CIntlTime(date).FormatDate(SHORT_DATE).toUtf8()); }),
              index, first);
        }
        case 1: {
          const int type = rec.GetExpenseType();
          return putCoded(
              types.get(type, [&] { return codedForm(table->GetExpenseTypeString(type).toUtf8()); }), index,
              first);
        }
        case 2: {
          const int currency = rec.GetCurrency();
          return putCoded(symbols.get(currency,
                                      [&] {
                                        CCurInfo info;
                                        table->GetCurrencyInfo(currency, info);
                                        return codedForm(info.GetSymbolString().toUtf8());
                                      }),
                          index, first);
        }
        case 3: {
          std::pair<int, QString> key(rec.GetCurrency(), rec.GetAmount());
          return putCoded(
              amounts.get(key,
                          [&] {
                            // The language is looked up only for a new pair of currency and
                            // amount, and languageOf keeps it by currency for the next new amount.
                            return codedForm(
                                csGetLocaleCurrencyFormat(languageOf(key.first), QString(), key.second, -1, 0)
                                    .toUtf8());
                          }),
              index, first);
        }
        case 4: {
          const int payment = rec.GetPaymentType();
          // A negative payment type has no text to look up. The break leaves the switch for the
          // empty field below, so the column is still written.
          if (payment < 0) break;
          return putCoded(
              payments.get(payment, [&] { return codedForm(table->GetPaymentTypeString(payment).toUtf8()); }),
              index, first);
        }
        // The texts go out as the table keeps them, in UTF-8: no string is made.
        case 5:
          return putUtf8(rec.GetTextUtf8(ExpenseText::Vendor), index, first);
        case 6:
          return putUtf8(rec.GetTextUtf8(ExpenseText::City), index, first);
        case 7:
          return putUtf8(rec.GetTextUtf8(ExpenseText::Attendees), index, first);
        case 8:
          return putUtf8(rec.GetTextUtf8(ExpenseText::Note), index, first);
        case 9:
          return putCoded(categoryName(table, rec), index, first);
      }
      putCoded(m_emptyForm, index, first);
    });
  }
  return CloseExportFile();
}

}  // namespace transfermod

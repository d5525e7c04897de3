/*
 * Reads comma-separated, tab-separated or plain text files into records of raw byte columns and
 * pairs those columns with device fields. The constructor reads the template, if there is one, and
 * then builds the fields; a load must follow before records can be walked or written. With a
 * template the joined values of each record are held in m_store. Without one the load of a
 * separated file just checks, counts and digests it, and m_strStreamed makes showRecords and
 * nextToWrite read it again later. Records point into a store and own no bytes, so they last no
 * longer than that store.
 */
#include "transfermod/importengine.h"

#include <algorithm>

#include "importstore.h"
#include "logging.h"
#include "platform/resources.h"
#include "recordstream.h"
#include "svfield.h"
#include "transfermod/fields.h"
#include "transfermod/textstream.h"
#include "transfermod/transferstrings.h"

using transfermod::ImportStore;
using transfermod::RecordStream;
using transfermod::StreamedRecord;
using transfermod::TextReader;

namespace {

// The device field of each application's category.
constexpr int kAddressCategory = 20;
constexpr int kMemoCategory = 2;
constexpr int kExpenseCategory = 9;

// Records read at a time while they are shown.
constexpr size_t kShownPage = 64;

// Lets ExpandCRs leave a text without breaks as it is, with no copy made. A vertical tab counts as
// a break here as it does there.
bool hasLineBreak(const char* p, qsizetype n) {
  for (qsizetype i = 0; i < n; ++i)
    if (p[i] == '\n' || p[i] == '\r' || p[i] == '\v') return true;
  return false;
}

}  // namespace

// ---------------------------------------------------------------- fields and records

ImportFlds::ImportFlds(const QString& label, int position, int maxLength)
    : m_strLabel(label), m_nPosition(position), m_nMaxLength(maxLength) {}
ImportFlds::~ImportFlds() = default;

// A column the record lacks reads as empty, so short lines need no check by the caller. The view
// points into the record's store and must not outlive it.
QByteArrayView ImportRecord::GetColumn(int column) const {
  if (!HasColumn(column)) return {};
  return transfermod::storedColumn(*m_store, m_start, m_firstEnd, column);
}

// ---------------------------------------------------------------- construction

CGetImportFields::CGetImportFields(AppID app, int format, const DefaultMap* map, const QString& templatePath,
                                   const QString& /*dataFile*/, int category)
    : m_appId(app),
      m_nFormat(format),
      m_map(map),
      m_nMapRows(DefaultMapRowCount(map)),
      m_strTemplate(templatePath),
      m_store(std::make_unique<ImportStore>()),
      m_nCategory(category) {
  // A constructor has no result to return, so a failed template is just marked here, and
  // templateRefuses turns the mark into an error at load or write. This must run before
  // AssignFieldLabels, which takes labels from the mappings read here.
  if (!m_strTemplate.isEmpty() && LoadTemplateMappings(m_strTemplate) != IMP_SUCCESS)
    m_bTemplateValid = false;
  if (map) AssignFieldLabels();
}

CGetImportFields::~CGetImportFields() = default;

// The result is compared with the device fields of map rows; -1 stands for an application with no
// category field listed here.
int CGetImportFields::categoryField() const {
  switch (m_appId) {
    case APP_ADDRESS:
      return kAddressCategory;
    case APP_MEMO:
      return kMemoCategory;
    case APP_EXPENSE:
      return kExpenseCategory;
  }
  return -1;
}

// The highest device field plus one, not the number of rows: fields 0, 1 and 4 give 5. LoadSVData
// sizes its values by this so that a device field can be used as an index.
int CGetImportFields::deviceFieldCount() const {
  int count = 0;
  for (int r = 0; r < m_nMapRows; ++r) count = std::max(count, m_map[r].deviceField + 1);
  return count;
}

void CGetImportFields::AssignFieldLabels() {
  m_fields.clear();
  for (int r = 0; r < m_nMapRows; ++r) {
    const DefaultMap& row = m_map[r];
    if (row.deviceField != kLabelRow) {
      // With a single category chosen the category column gets no field, and so nothing in the
      // file can set it.
      if (m_nCategory != kAllCategories && row.deviceField == categoryField()) continue;
      // The position starts as the field's own index, so until an order is applied the fourth
      // field reads the fourth column.
      m_fields.push_back(std::make_unique<ImportFlds>(DefaultMapLabel(row), static_cast<int>(m_fields.size()),
                                                      row.maxLength));
    } else if (IsTemplateInUse() && !m_fields.empty()) {
      // A label row carries the label of the field before it in the map, which is the one added
      // last.
      m_fields.back()->SetLabel(DefaultMapLabel(row));
    }
  }
  if (!IsTemplateInUse()) return;
  // A template's line for a label row names the label of the field above it.
  for (const auto& mapping : m_mappings) {
    const int r = mapping->GetDeviceIndex();
    // Row 0 has no row above it to label, hence the lower bound of 1. Mappings for ordinary rows
    // are left to LoadSVData.
    if (r < 1 || r >= m_nMapRows || m_map[r].deviceField != kLabelRow || mapping->GetCount() == 0) continue;
    const int field = m_map[r - 1].deviceField;
    if (field < 0 || field >= GetFieldCount()) continue;
    QByteArray literal;
    mapping->GetImportMap(0, nullptr, literal);
    GetField(field)->SetLabel(importText(CHARSET_ANSI, literal, m_bTemplateUtf8));
  }
}

// ---------------------------------------------------------------- templates

void CGetImportFields::GetIndexOrString(const QByteArray& text, int& column, QByteArray& literal) {
  // The column stays -1 for a literal, and callers tell the two cases apart by that. Examples: "7"
  // and "07" give column 7, "5a" gives 5, while "ab", "-3" and "100" are literals.
  column = -1;
  literal.clear();
  if (text.isEmpty()) return;
  // Longer texts are never taken as numbers, so 99 is the highest column a template can name.
  if (text.size() <= 2) {
    // Zero has to be matched by its spelling, because the test for a positive number below would
    // turn it into a literal.
    if (text == "0" || text == "00") {
      column = 0;
      return;
    }
    // The leading number, as atoi reads it.
    int i = 0, sign = 1, n = 0;
    if (text[0] == '+' || text[0] == '-') {
      sign = text[0] == '-' ? -1 : 1;
      i = 1;
    }
    bool digits = false;
    for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
      n = n * 10 + (text[i] - '0');
      digits = true;
    }
    if (digits && sign * n > 0) {
      column = n;
      return;
    }
  }
  literal = text;
}

// A backslash followed by n becomes a CR LF pair. Any other backslash is dropped and the character
// after it stays, so a\tb comes out as atb.
QByteArray CGetImportFields::TranslateNewLine(const QByteArray& text) {
  QByteArray out;
  out.reserve(text.size());
  for (qsizetype i = 0; i < text.size(); ++i) {
    if (text[i] != '\\') {
      out.append(text[i]);
    } else if (i + 1 < text.size() && text[i + 1] == 'n') {
      out.append("\r\n", 2);
      ++i;
    }
  }
  return out;
}

ImpError CGetImportFields::LoadTemplateMappings(const QString& path) {
  TextReader reader;
  if (!reader.open(path)) {
    fail(IMP_CANNOT_OPEN, reader.errorText());
    return IMP_CANNOT_OPEN;
  }
  m_bTemplateUtf8 = reader.isUtf8();
  QByteArray field;
  // The first record (keyword and description) is read the way the template list reads
  // it, so a long or multi-line description is skipped whole.
  int rc;
  while ((rc = SVGetField(reader, field, ',')) == SV_FIELD) {
  }
  // Each pass reads one record. The inner loop leaves its last result in rc, which decides whether
  // another record follows or the reading ends.
  while (rc == SV_END_OF_RECORD) {
    // Taken before the fields are read, so that an error names the line on which the record
    // starts.
    const int line = reader.line();
    std::unique_ptr<CFieldMap> map;
    while ((rc = SVGetField(reader, field, ',')) == SV_FIELD) {
      int column;
      QByteArray literal;
      GetIndexOrString(field, column, literal);
      // The first field of a record is the map row it describes; the fields after it are the items
      // that make up the value.
      if (!map) {
        // An empty first field ends up here too, since it gives column -1, and so does a row
        // number of three digits.
        if (column < 0) {
          reader.setError(line, platform::FormatString(TransferString(IDS_BAD_ROW_NUMBER),
                                                       {importText(CHARSET_ANSI, field, reader.isUtf8())}));
          fail(IMP_BAD_TEMPLATE, reader.errorText());
          return IMP_BAD_TEMPLATE;
        }
        map = std::make_unique<CFieldMap>();
        map->SetDeviceIndex(column);
        continue;
      }
      // Items are added in file order, which is the order in which LoadSVData joins them. Line
      // break marks are translated in literals alone, as a column's text comes from the data file.
      map->SetImportMap(map->GetCount(), column, column < 0 ? TranslateNewLine(literal) : QByteArray());
    }
    // A record without fields creates no mapping and is passed over.
    if (map) m_mappings.push_back(std::move(map));
  }
  if (rc == SV_BAD_INPUT) {
    fail(IMP_BAD_TEMPLATE, reader.errorText());
    return IMP_BAD_TEMPLATE;
  }
  return IMP_SUCCESS;
}

// ---------------------------------------------------------------- loading

void CGetImportFields::fail(ImpError error, const QString& text) {
  // Keeps the text for the caller to show. It does not stop anything: each caller returns the
  // error code itself.
  m_strError = text;
  qCInfo(lcTransfer) << "import failed with" << int(error) << ":" << text;
}

// Takes the engine back to the state before a load. Clearing m_strStreamed also ends the rereading
// of a file. The error text is left alone, so a caller may clear before or after setting it.
void CGetImportFields::clearRecords() {
  m_records.clear();
  m_nRecords = 0;
  m_store = std::make_unique<ImportStore>();
  m_strStreamed.clear();
  m_shownPages.clear();
  m_nShownTo = 0;
  m_nShownLine = 1;
  m_nCursor = 0;
  m_nWidest = 0;
}

// Keeps the error text of the failed template if there is one, else gives the template's path, so
// the caller has something to show.
bool CGetImportFields::templateRefuses() {
  if (m_bTemplateValid) return false;
  if (m_strError.isEmpty()) m_strError = m_strTemplate;
  return true;
}

ImpError CGetImportFields::LoadImportData(int format, const QString& path) {
  // Tested before anything is cleared or opened, since values mapped by half a template would land
  // in the wrong fields.
  if (templateRefuses()) return IMP_BAD_TEMPLATE;
  m_nFormat = format;
  switch (format) {
    case FORMAT_CSV:
    case FORMAT_TSV:
      return LoadSVData(path);
    case FORMAT_TEXT:
      return LoadTXTData(path);
    default:
      fail(IMP_BAD_FORMAT, platform::FormatString(TransferString(IDS_NOT_IMPORTABLE), {path}));
      return IMP_BAD_FORMAT;
  }
}

// Hands out back at the place where the sink stopped, so the caller can put the next field behind
// it. The caller provides the room. For a format other than CSV or TSV nothing is read and the
// result is 2.
int CGetImportFields::GetNextImportField(TextReader& reader, char*& out) const {
  transfermod::detail::BufferSink sink{out};
  int rc = 2;
  if (m_nFormat == FORMAT_CSV)
    rc = transfermod::detail::readField<true>(reader, sink, ',');
  else if (m_nFormat == FORMAT_TSV)
    rc = transfermod::detail::readField<true>(reader, sink, '\t');
  out = sink.at;
  return rc;
}

// Brings LF, CR and vertical tab to CR LF. A pair that is there already is taken as one break, so
// a second run changes nothing: "a\nb\r\nc" becomes "a\r\nb\r\nc" either way.
void CGetImportFields::ExpandCRs(QByteArray& text) {
  if (!hasLineBreak(text.constData(), text.size())) return;
  QByteArray out;
  out.reserve(text.size() + 16);
  for (qsizetype i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n') {
      out.append("\r\n", 2);
      ++i;
    } else if (c == '\n' || c == '\r' || c == '\v') {
      out.append("\r\n", 2);
    } else {
      out.append(c);
    }
  }
  text = out;
}

// The ends come in counted from the start of this record's bytes and are stored counted from the
// start of the store. With 10 bytes held, ends 3, 3, 8 become 13, 13, 18, the second field being
// empty. The record keeps offsets, not pointers to bytes, because the vectors move as they grow.
void CGetImportFields::appendRecord(const QByteArray& bytes, const std::vector<qsizetype>& ends, int line) {
  ImportStore& s = *m_store;
  ImportRecord record;
  record.m_store = m_store.get();
  record.m_firstEnd = static_cast<qsizetype>(s.ends.size());
  record.m_nCount = static_cast<int>(ends.size());
  record.m_nLine = line;
  const qsizetype base = s.bytes.size();
  record.m_start = base;
  s.bytes.insert(s.bytes.end(), bytes.begin(), bytes.end());
  for (qsizetype e : ends) s.ends.push_back(base + e);
  m_records.push_back(record);
  m_nRecords = static_cast<int>(m_records.size());
  m_nWidest = std::max(m_nWidest, record.m_nCount);
}

ImpError CGetImportFields::openSource(TextReader& reader, const QString& path) {
  clearRecords();
  if (!reader.open(path)) {
    fail(IMP_CANNOT_OPEN, reader.errorText());
    return IMP_CANNOT_OPEN;
  }
  m_bSourceUtf8 = reader.isUtf8();
  return IMP_SUCCESS;
}

ImpError CGetImportFields::LoadSVData(const QString& path) {
  // Done before any check, so a failed load leaves no records of an earlier file behind.
  clearRecords();
  if (m_nFormat != FORMAT_CSV && m_nFormat != FORMAT_TSV) {
    fail(IMP_BAD_TEMPLATE, platform::FormatString(TransferString(IDS_NOT_IMPORTABLE), {path}));
    return IMP_BAD_TEMPLATE;
  }
  const char separator = m_nFormat == FORMAT_CSV ? ',' : '\t';
  RecordStream stream(separator);
  if (!stream.open(path)) {
    fail(IMP_CANNOT_OPEN, stream.errorText());
    return IMP_CANNOT_OPEN;
  }
  // With a template the template's values are held for each record; without one the file
  // is only read through here, to check it and count its records.
  const bool mapped = IsTemplateInUse();
  const int deviceFields = deviceFieldCount();
  StreamedRecord record;
  std::vector<QByteArray> values;
  QByteArray joined;
  std::vector<qsizetype> joinedEnds;
  int count = 0;
  int widest = 0;
  for (;;) {
    const RecordStream::Result rc = stream.next(record);
    if (rc == RecordStream::kEnd) break;
    if (rc != RecordStream::kRecord) {
      // One bad record gives up the whole load, including the records mapped before it.
      clearRecords();
      const ImpError error = rc == RecordStream::kBadInput ? IMP_BAD_SOURCE : IMP_CANNOT_OPEN;
      fail(error, stream.errorText());
      return error;
    }
    ++count;
    widest = std::max(widest, record.count());
    if (!mapped) continue;
    // Each device field's value is its mapping's items joined.
    values.assign(static_cast<size_t>(deviceFields), QByteArray());
    const ImportStore& columns = record.store;
    for (const auto& mapping : m_mappings) {
      const int r = mapping->GetDeviceIndex();
      if (r < 0 || r >= m_nMapRows || m_map[r].deviceField == kLabelRow) continue;
      const int device = m_map[r].deviceField;
      if (device >= deviceFields) continue;
      QByteArray& value = values[static_cast<size_t>(device)];
      // When two mappings name the same device field, the later one replaces the value of the
      // earlier.
      value.clear();
      // A column the record lacks adds nothing, but the literals around it stay. Items column 1,
      // literal ", " and column 0 turn the record Ann,Lee into "Lee, Ann".
      for (int i = 0; i < mapping->GetCount(); ++i) {
        int column = -1;
        QByteArray literal;
        mapping->GetImportMap(i, &column, literal);
        if (column < 0)
          value.append(literal);
        else if (column < record.count())
          value.append(transfermod::storedColumn(columns, 0, 0, column));
      }
    }
    joined.clear();
    joinedEnds.clear();
    for (const QByteArray& v : values) {
      joined.append(v);
      joinedEnds.push_back(joined.size());
    }
    appendRecord(joined, joinedEnds, record.line);
  }
  m_bSourceUtf8 = stream.isUtf8();
  m_nCursor = 0;
  // What is needed to read the file again and to notice a change: nextToWrite compares the count
  // and the digest with those of its own pass. A mapped load leaves m_strStreamed empty, and its
  // records come from memory.
  if (!mapped) {
    m_strStreamed = path;
    m_cSeparator = separator;
    m_nDigest = stream.digest();
    m_nRecords = count;
    m_nWidest = widest;
  }
  qCDebug(lcTransfer) << "loaded" << GetRecordCount() << "records from" << path;
  return IMP_SUCCESS;
}

// Tells whether the first count records can be used, reading more of a streamed file if needed.
// The count is first cut to the number of records in the file, so asking for one record of an
// empty file succeeds with none held.
bool CGetImportFields::showRecords(size_t count) {
  count = std::min(count, static_cast<size_t>(m_nRecords));
  if (m_strStreamed.isEmpty() || m_records.size() >= count) return m_records.size() >= count;
  RecordStream stream(m_cSeparator);
  // Goes on at the offset and line where the last shown record ended, so earlier pages are not
  // read again.
  if (!stream.open(m_strStreamed, m_nShownTo, m_nShownLine)) return false;
  // A page at a time, each in a store of its own: the records shown before stay put.
  StreamedRecord record;
  while (m_records.size() < count) {
    auto page = std::make_unique<ImportStore>();
    // A page is filled whole even if fewer records were asked for. In a file of 100 records,
    // asking for 1 reads 64 and asking for 65 then reads the other 36.
    for (size_t n = 0; n < kShownPage && m_records.size() < static_cast<size_t>(m_nRecords); ++n) {
      if (stream.next(record) != RecordStream::kRecord) return false;
      ImportRecord shown;
      shown.m_store = page.get();
      shown.m_start = static_cast<qsizetype>(page->bytes.size());
      shown.m_firstEnd = static_cast<qsizetype>(page->ends.size());
      shown.m_nCount = record.count();
      shown.m_nLine = record.line;
      // The record's bytes end where its last field ends, so this is the number of bytes to copy.
      const qsizetype size = record.store.ends.back();
      page->bytes.insert(page->bytes.end(), record.store.bytes.data(), record.store.bytes.data() + size);
      for (const qsizetype end : record.store.ends) page->ends.push_back(shown.m_start + end);
      m_records.push_back(shown);
      m_nShownTo = stream.offset();
      m_nShownLine = stream.line();
    }
    // Moving the pointer leaves the store where it is, so the addresses its records hold stay
    // good.
    m_shownPages.push_back(std::move(page));
  }
  return true;
}

// A null result means the end or a failure, and feed.failed tells which. A streamed record is
// overwritten by the next call, so writers must finish with it first.
const ImportRecord* CGetImportFields::nextToWrite(WriteFeed& feed) {
  if (m_strStreamed.isEmpty()) return feed.next < m_records.size() ? &m_records[feed.next++] : nullptr;
  auto changed = [&](const QString& why) -> const ImportRecord* {
    feed.failed = true;
    fail(IMP_BAD_SOURCE, why);
    return nullptr;
  };
  if (!feed.stream) {
    feed.stream = std::make_unique<RecordStream>(m_cSeparator);
    if (!feed.stream->open(m_strStreamed)) return changed(feed.stream->errorText());
  }
  auto changedText = [this] {
    return platform::FormatString(TransferString(IDS_SOURCE_CHANGED), {m_strStreamed});
  };
  switch (feed.stream->next(feed.record)) {
    case RecordStream::kRecord:
      // A file that has grown is caught at its first extra record, without reading to the end.
      if (++feed.read > m_nRecords) return changed(changedText());
      feed.current.m_store = &feed.record.store;
      feed.current.m_start = 0;
      feed.current.m_firstEnd = 0;
      feed.current.m_nCount = feed.record.count();
      feed.current.m_nLine = feed.record.line;
      return &feed.current;
    case RecordStream::kEnd:
      // The digest covers the file once it is read through, so a changed byte may not show before
      // the end. By then the writers have added records, which is why they call finishWrite after
      // their loop.
      if (feed.read != m_nRecords || feed.stream->digest() != m_nDigest ||
          feed.stream->isUtf8() != m_bSourceUtf8)
        return changed(changedText());
      return nullptr;
    case RecordStream::kBadInput:
      // The same file was read without error when it was loaded, so bad input now means that it
      // has changed.
      return changed(changedText());
    case RecordStream::kReadFailed:
      return changed(feed.stream->errorText());
  }
  return nullptr;
}

ImpError CGetImportFields::LoadTXTData(const QString& path) {
  TextReader reader;
  if (const ImpError rc = openSource(reader, path); rc != IMP_SUCCESS) return rc;
  QByteArray text, line;
  // The number is taken before each read, so that it is the line just read and not the one after
  // it.
  for (int number = reader.line(); reader.readLine(line); number = reader.line()) {
    if (line.contains('\0')) {
      reader.setError(number, TransferString(IDS_NUL_BYTE));
      fail(IMP_BAD_SOURCE, reader.errorText());
      return IMP_BAD_SOURCE;
    }
    // Ctrl-Z no longer ends the text: the byte alone is dropped.
    line.replace('\x1A', QByteArray());
    text.append(line);
    text.append("\r\n", 2);
  }
  // The loop puts a break after each line, so the last one is surplus: lines "a" and "b" give
  // "a\r\nb".
  if (text.endsWith("\r\n")) text.chop(2);
  appendRecord(text, {text.size()}, 1);
  return IMP_SUCCESS;
}

// ---------------------------------------------------------------- navigation and fields

void CGetImportFields::FindFirstRecord(const ImportRecord*& record) {
  m_nCursor = 0;
  // Without a template the load holds no records, so the first page may be read here. The result
  // is null if there is still none after that.
  showRecords(1);
  record = m_records.empty() ? nullptr : &m_records.front();
}

void CGetImportFields::FindNextRecord(const ImportRecord*& record) {
  // The next record has index m_nCursor + 1, so two more than the cursor must be held: at cursor
  // 63 this asks for 65 and brings in the second page. On failure the cursor stays where it was.
  if (m_nCursor + 1 >= GetRecordCount() || !showRecords(static_cast<size_t>(m_nCursor) + 2)) {
    record = nullptr;
    return;
  }
  record = &m_records[static_cast<size_t>(++m_nCursor)];
}

void CGetImportFields::FindPrevRecord(const ImportRecord*& record) {
  // Records before the cursor have been shown already, so going back needs no reading.
  if (m_nCursor <= 0 || m_records.empty()) {
    record = nullptr;
    return;
  }
  record = &m_records[static_cast<size_t>(--m_nCursor)];
}

// The first field with that position wins. If none has it, field and index are left as they were.
ImpError CGetImportFields::FindBySortPosition(int position, ImportFlds*& field, int* index) const {
  for (int i = 0; i < GetFieldCount(); ++i) {
    if (GetField(i)->GetPosition() == position) {
      field = GetField(i);
      if (index) *index = i;
      return IMP_SUCCESS;
    }
  }
  return IMP_NO_FIELD;
}

QString CGetImportFields::ColumnText(const ImportRecord& record, int column, int charset) const {
  return importText(charset, record.GetColumn(column), m_bSourceUtf8);
}

// Empties a value that is nothing but one line break or two blanks; longer texts are left alone
// even if they contain either. The result is 1 for the line break and 0 otherwise, so two blanks
// are cleared without being counted.
int CGetImportFields::StripOutCRLFChars(QString& value) {
  if (value.size() != 2) return 0;
  int replaced = 0;
  if (value == QLatin1String("\r\n")) {
    value = QStringLiteral("  ");
    replaced = 1;
  }
  if (value == QLatin1String("  ")) value.clear();
  return replaced;
}

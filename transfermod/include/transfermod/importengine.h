#pragma once
// The import engine: the fields of an application (from its default field map), a
// template's mappings, the source file loaded as records, and the writers that put those
// records into a record table. A separated-values file imported without a template is not
// held in memory: loading reads it through once (checking it, counting its records), the
// records are read again a few at a time as they are shown, and the writers read it once
// more as they write, so that a big file costs the table it fills and little besides.
#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QStringView>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <vector>
#include "transfermod/transfermod_core_export.h"

#include "transfermod/fieldmap.h"
#include "transfermod/filetypes.h"

namespace rectables {
class CBaseRecord;
class CBaseTable;
class CAddressTable;
class CMemoTable;
class CExpenseTable;
}  // namespace rectables

namespace transfermod {
class TextReader;
struct ImportStore;
}  // namespace transfermod

enum ImpError : int {
  IMP_SUCCESS = 0,
  IMP_CANNOT_OPEN = 1,      // the file cannot be opened
  IMP_BAD_TEMPLATE = 2,     // a bad template line, or the format is not separated values
  IMP_NO_FIELD = 3,         // no field at that position
  IMP_BAD_FORMAT = 4,       // the format cannot be imported or exported
  IMP_CANCELLED = 5,        // the user cancelled; nothing was imported
  IMP_LABEL_TRUNCATED = 6,  // success, but a custom label was cut to 15 characters
  IMP_BAD_SOURCE = 7,       // the source file is not readable text (errorText() says where)
  IMP_WRITE_FAILED = 8,     // the export file could not be written; the old one is intact
};

// The category shown when all categories are.
inline constexpr int kAllCategories = 16;
// The longest custom label of the address table.
inline constexpr int kMaxCustomLabel = 15;
// The longest memo.
inline constexpr int kMaxMemoLength = 4096;

// One importable or exportable field.
class TRANSFERMOD_CORE_EXPORT ImportFlds {
 public:
  ImportFlds(const QString& label, int position, int maxLength);
  virtual ~ImportFlds();

  const QString& GetLabel() const { return m_strLabel; }
  void SetLabel(const QString& label) { m_strLabel = label; }
  // 1: left out of the import or export; anything else: taken.
  int GetExcluded() const { return m_nExcluded; }
  void SetExcluded(int excluded) { m_nExcluded = excluded; }
  bool IsExcluded() const { return m_nExcluded == 1; }
  // Import: the source column that feeds the field; export: its place in the record.
  int GetPosition() const { return m_nPosition; }
  void SetPosition(int position) { m_nPosition = position; }
  int GetMaxLength() const { return m_nMaxLength; }

 private:
  QString m_strLabel;
  int m_nExcluded = 0;
  int m_nPosition;
  int m_nMaxLength;
};

// One loaded source record: its columns as bytes, decoded only when a value is stored or
// shown. Records live as long as the engine that loaded them (until it loads again).
class TRANSFERMOD_CORE_EXPORT ImportRecord {
 public:
  int GetColumnCount() const { return m_nCount; }
  bool HasColumn(int column) const { return column >= 0 && column < m_nCount; }
  // The column's bytes; empty for a column the record does not have.
  QByteArrayView GetColumn(int column) const;
  // The source line where the record starts, from 1.
  int GetLine() const { return m_nLine; }

 private:
  friend class CGetImportFields;
  const transfermod::ImportStore* m_store = nullptr;
  qsizetype m_start = 0;     // where the first column begins in the store
  qsizetype m_firstEnd = 0;  // index of the first column's end in the store
  int m_nCount = 0;
  int m_nLine = 0;
};

// Told the number of the record about to be written, after each source record.
using ImportProgress = std::function<void(int recordNumber)>;

class TRANSFERMOD_CORE_EXPORT CGetImportFields {
 public:
  // Builds the field list from the map (without the category field unless category is
  // kAllCategories) and, with a template path, reads the template's mappings.
  CGetImportFields(AppID app, int format, const DefaultMap* map, const QString& templatePath,
                   const QString& dataFile, int category);
  virtual ~CGetImportFields();
  CGetImportFields(const CGetImportFields&) = delete;
  CGetImportFields& operator=(const CGetImportFields&) = delete;

  // Reads a template's mapping lines (the first record, keyword and description, is
  // skipped). IMP_BAD_TEMPLATE for a line whose row number is not a number.
  ImpError LoadTemplateMappings(const QString& path);
  // Loads the source file: formats CSV and TSV by LoadSVData, text by LoadTXTData,
  // others IMP_BAD_FORMAT; IMP_BAD_TEMPLATE when the template is not valid. Every failure
  // leaves no record loaded and sets errorText().
  ImpError LoadImportData(int format, const QString& path);
  ImpError LoadSVData(const QString& path);
  // The whole file as one record of one field, lines joined by CR LF.
  ImpError LoadTXTData(const QString& path);

  // Record navigation: null (cursor unchanged) when there is no such record, or when a
  // file that is read again no longer reads as it did when it was loaded.
  void FindFirstRecord(const ImportRecord*& record);
  void FindNextRecord(const ImportRecord*& record);
  void FindPrevRecord(const ImportRecord*& record);
  int GetRecordCount() const { return m_nRecords; }
  // Index of the current record (0 when none is loaded).
  int GetRecordCursor() const { return m_nCursor; }
  // The most columns a loaded record has.
  int GetWidestRecord() const { return m_nWidest; }

  // Fields by index; the caller keeps within GetFieldCount().
  int GetFieldCount() const { return static_cast<int>(m_fields.size()); }
  ImportFlds* GetField(int index) const { return m_fields[static_cast<size_t>(index)].get(); }
  void FindByIndex(int index, ImportFlds*& field) const { field = GetField(index); }
  // The first field whose position is `position` (and its index); IMP_NO_FIELD when none.
  ImpError FindBySortPosition(int position, ImportFlds*& field, int* index = nullptr) const;

  // 1 unless a template was given and its mappings could not be read.
  int IsTemplateValid() const { return m_bTemplateValid ? 1 : 0; }
  bool IsTemplateInUse() const { return !m_strTemplate.isEmpty(); }
  AppID GetAppID() const { return m_appId; }
  int GetCategory() const { return m_nCategory; }
  // The file, the line and the reason of the last failure.
  QString errorText() const { return m_strError; }

  // A column of a record as text in a source character set.
  QString ColumnText(const ImportRecord& record, int column, int charset) const;

  // Writes every loaded record into the table as new records, by the fields' positions
  // and excluded flags. An import is all or nothing: a cancelled one, and one whose file
  // no longer reads as it did when it was loaded (IMP_BAD_SOURCE, errorText() says so),
  // leave the table as it was. A full table stops it with a message; what was written
  // stays.
  ImpError WriteImportData(int charset, rectables::CAddressTable* table, const ImportProgress& progress = {});
  ImpError WriteImportData(int charset, rectables::CMemoTable* table, const ImportProgress& progress = {});
  ImpError WriteImportData(int charset, rectables::CExpenseTable* table, const ImportProgress& progress = {});
  // Source lines of records the last import skipped (empty memos).
  const std::vector<int>& GetSkippedLines() const { return m_skippedLines; }

  // Empties a value of exactly two characters that is CR LF or blanks; 1 when a CR LF was
  // replaced.
  static int StripOutCRLFChars(QString& value);

 protected:
  void AssignFieldLabels();
  // A text of one or two characters that reads as 0 or a number up to 99 is a column;
  // anything else is literal text (column -1).
  static void GetIndexOrString(const QByteArray& text, int& column, QByteArray& literal);
  // "\n" becomes CR LF; any other backslash is dropped.
  static QByteArray TranslateNewLine(const QByteArray& text);
  // Writes the next field of the format (comma or tab) at `out`, which must have room for
  // it, with every line break as CR LF (as ExpandCRs makes them), and moves `out` past it.
  // 2 for another format, else the SVGetField result.
  int GetNextImportField(transfermod::TextReader& reader, char*& out) const;
  // Every line break (LF, CR, CR LF, vertical tab) becomes CR LF: the rule the loader
  // applies to each field while it reads it.
  static void ExpandCRs(QByteArray& text);

  // The phone label id whose text (up to its colon) is the label, ignoring case; -1.
  static int GetAddrPhoneID(const QString& label, const rectables::CAddressTable* table);
  // The title of the pieces of a long memo: its first words within the room left by
  // " <n>" in `width` characters.
  static QString BuildSegmentTitle(const QString& text, int segments, int width);
  // The title line of piece k of n: the title, a blank, k right-aligned to the digits of
  // n, CR LF.
  static QString SegmentTitle(const QString& title, int segment, int segments);
  // The length of the next piece of at most `room` characters, broken after a blank.
  static int BuildSegment(QStringView text, int room);
  // Characters of the first `length` of the text, a CR LF pair counting as one.
  static int GetVirtualCharCount(QStringView text, int length);

 private:
  struct WriteFeed;
  void fail(ImpError error, const QString& text);
  // Reads the records of a file that is not held until `count` are shown (or all are);
  // false when the file no longer reads as it did.
  bool showRecords(size_t count);
  // The next record to write: the held records in turn, or those of a file that is not
  // held, read again. Null at the end, and when that file no longer reads as it did when
  // it was loaded (feed.failed then, and errorText() says why).
  const ImportRecord* nextToWrite(WriteFeed& feed);
  // After a writer's loop: when the file no longer read as it did, the records written
  // since `start` go again; IMP_BAD_SOURCE then, else IMP_SUCCESS.
  ImpError finishWrite(const WriteFeed& feed, rectables::CBaseTable* table, long start);
  void clearRecords();
  // Empties the records and reads the source file into the reader.
  ImpError openSource(transfermod::TextReader& reader, const QString& path);
  bool templateRefuses();
  void appendRecord(const QByteArray& bytes, const std::vector<qsizetype>& ends, int line);
  // The bytes of a field's column in a record; false when the record has no such column.
  bool rawValue(const ImportRecord& record, const ImportFlds& field, QByteArrayView& raw) const;
  // Those bytes as text in the character set, cut to the field's longest.
  QString fieldText(QByteArrayView raw, const ImportFlds& field, int charset) const;
  int categoryField() const;
  int deviceFieldCount() const;
  // Appends a blank record for a source record; false, after telling the user where the
  // import stopped, when the table is full.
  bool appendBlank(rectables::CBaseTable* table, rectables::CBaseRecord& record, const ImportRecord& source);
  void reportSkipped() const;

  AppID m_appId;
  int m_nFormat;
  const DefaultMap* m_map;
  int m_nMapRows = 0;
  QString m_strTemplate;
  bool m_bTemplateUtf8 = true;
  bool m_bTemplateValid = true;
  std::vector<std::unique_ptr<CFieldMap>> m_mappings;
  std::unique_ptr<transfermod::ImportStore> m_store;
  // The records held, or for a file that is not held those shown so far (a deque: records
  // handed out stay where they are as more are read).
  std::deque<ImportRecord> m_records;
  int m_nRecords = 0;
  // A file that is not held (empty when the records are): its separator, its digest when
  // it was loaded, where the records not yet shown begin, and the stores of those shown.
  QString m_strStreamed;
  char m_cSeparator = ',';
  uint64_t m_nDigest = 0;
  qint64 m_nShownTo = 0;
  int m_nShownLine = 1;
  std::vector<std::unique_ptr<transfermod::ImportStore>> m_shownPages;
  bool m_bSourceUtf8 = true;
  int m_nCursor = 0;
  int m_nWidest = 0;
  int m_nCategory;
  std::vector<std::unique_ptr<ImportFlds>> m_fields;
  std::vector<int> m_skippedLines;
  QString m_strError;
};

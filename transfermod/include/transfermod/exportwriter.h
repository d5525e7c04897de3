#pragma once
// The export writer: the address, memo and expense tables into comma-separated,
// tab-separated and plain text files, with the fields a user chose in the order chosen.
// Files are written whole or not at all, in UTF-8 with CR LF line ends.
#include <QByteArray>
#include <QHash>
#include <QString>
#include <array>
#include <memory>
#include <utility>
#include <vector>
#include "transfermod/transfermod_core_export.h"

#include "transfermod/importengine.h"
#include "transfermod/textstream.h"

namespace rectables {
class CBaseRecord;
class CBaseTable;
}  // namespace rectables

namespace transfermod {

// The user's country code as address labels know it: 2 Canada, 44 United Kingdom, 61
// Australia, 1 any other.
TRANSFERMOD_CORE_EXPORT int LocaleCountryCode();

// Relabels the address fields of an engine: with tableLabels, phones 1-5 take the table's
// default phone labels (cut before their last colon) and customs 1-4 the table's custom
// labels; city, state and zip always follow the country code.
TRANSFERMOD_CORE_EXPORT void RelabelAddressFields(CGetImportFields& fields,
                                                  const rectables::CAddressTable& table, bool tableLabels,
                                                  int countryCode);

class TRANSFERMOD_CORE_EXPORT ExportWriter {
 public:
  ExportWriter(int format, const QString& path, rectables::CAddressTable* table);
  ExportWriter(int format, const QString& path, rectables::CMemoTable* table);
  ExportWriter(int format, const QString& path, rectables::CExpenseTable* table);
  virtual ~ExportWriter();
  ExportWriter(const ExportWriter&) = delete;
  ExportWriter& operator=(const ExportWriter&) = delete;

  // Non-zero when an export of the format can be written at the path: the folder exists
  // and can be written, and the path is no folder and no read-only file. Nothing is
  // changed on disk. Otherwise `message` is "Export error: " and the reason, naming the
  // file. Formats other than CSV, TSV and text give 0 and leave `message` alone.
  static int CanOpenExportFile(int format, const QString& path, QString& message);

  // The fields, each with its excluded flag and its place in the written record.
  CGetImportFields& Fields() { return *m_fields; }
  AppID GetAppID() const { return m_appId; }
  // True when Preferences\Private is 0: private records are hidden and not exported.
  bool HidesPrivate() const { return m_bHidePrivate; }

  // Writes the file. IMP_CANNOT_OPEN or IMP_WRITE_FAILED (the old file untouched) with
  // errorText() naming the file; IMP_BAD_FORMAT for a format that is not written here.
  ImpError Write();
  QString errorText() const { return m_strError; }

 protected:
  ImpError OpenExportFile();
  ImpError CloseExportFile();
  ImpError BeginExportRecord();
  ImpError EndExportRecord();
  // One field's value, in UTF-8.
  ImpError WriteExportField(const QByteArray& value, int fieldIndex, bool first);
  ImpError WriteExportData(rectables::CAddressTable* table);
  ImpError WriteExportData(rectables::CMemoTable* table);
  ImpError WriteExportData(rectables::CExpenseTable* table);

 private:
  ExportWriter(int format, const QString& path, AppID app, const DefaultMap* map);
  // The end of a record's line.
  void endLine();
  // Writes one record: writeField(index, first) writes each chosen field in turn.
  template <typename WriteField>
  void writeRecord(WriteField&& writeField);
  bool skipped(const rectables::CBaseRecord& record) const;
  // The coded form of the record's category name (categoryForm makes it once).
  const QByteArray& categoryName(rectables::CBaseTable* table, const rectables::CBaseRecord& record);
  QByteArray categoryForm(rectables::CBaseTable* table, int id) const;
  // A text in UTF-8, in a buffer that the next call reuses.
  const QByteArray& utf8(const QString& text);
  // Writes a text of the record as one field; a comma-separated file takes it straight
  // from the string, with no UTF-8 copy.
  void putText(const QString& text, int fieldIndex, bool first);
  // putText for the other formats, and for a comma-separated text with a surrogate.
  void putTextSlowly(const QString& text, int fieldIndex, bool first);
  // Writes a text already in UTF-8 as one field.
  void putUtf8(QByteArrayView text, int fieldIndex, bool first);
  // A value that is written again and again (a code's text, a date, an amount, the
  // private flag) in the form putCoded writes: for a comma-separated file the whole
  // quoted field with the comma before it and kFormPadding bytes after it (so that a
  // short one is copied in one fixed step), else the bytes themselves.
  QByteArray codedForm(const QByteArray& bytes) const;
  void putCoded(const QByteArray& form, int fieldIndex, bool first);
  static constexpr qsizetype kFormPadding = 32;

  // Texts made once per key during one export.
  template <typename Key>
  class TextCache {
   public:
    template <typename Make>
    const QByteArray& get(const Key& key, Make&& make) {
      auto it = m_texts.find(key);
      if (it == m_texts.end()) it = m_texts.insert(key, make());
      return *it;
    }

   private:
    QHash<Key, QByteArray> m_texts;
  };

  // Texts made once per small code (a type, a payment, a currency, a category slot)
  // during one export.
  class CodeTexts {
   public:
    template <typename Make>
    const QByteArray& get(int code, Make&& make) {
      if (code < 0 || code >= kCodes) return m_outside.get(code, make);
      if (!m_made[static_cast<size_t>(code)]) {
        m_texts[static_cast<size_t>(code)] = make();
        m_made[static_cast<size_t>(code)] = true;
      }
      return m_texts[static_cast<size_t>(code)];
    }

   private:
    static constexpr int kCodes = 256;
    std::array<QByteArray, kCodes> m_texts;
    std::array<bool, kCodes> m_made{};
    TextCache<int> m_outside;
  };

  int m_nFormat;
  QString m_strPath;
  AppID m_appId;
  rectables::CAddressTable* m_address = nullptr;
  rectables::CMemoTable* m_memo = nullptr;
  rectables::CExpenseTable* m_expense = nullptr;
  std::unique_ptr<CGetImportFields> m_fields;
  std::vector<int> m_order;  // field indices in written order, excluded ones left out
  bool m_bHidePrivate = false;
  TextWriter m_out;
  QByteArray m_scratch;
  // The coded forms of an empty value and of the private flag's two values.
  QByteArray m_emptyForm;
  QByteArray m_privateForm;
  QByteArray m_notPrivateForm;
  CodeTexts m_categories;
  QString m_strError;
};

}  // namespace transfermod

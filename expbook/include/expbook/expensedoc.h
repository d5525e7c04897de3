#pragma once
// The expense document: owns the user's expense table while the user's data is open,
// loads and saves it (the user's EXPENSE.DAT or an expense archive), makes the two
// default categories in a new data file, switches the desktop into archive mode for Open
// Archive and reloads the saved file for Revert. Its view hears from it through update
// hints (101 commit edits, 102 merge imported records, 103 collect the selected records,
// 105 ask for the category shown).
//
// A table that failed to load is not kept: the document then holds no table, every save
// fails, and errorString() names the file and the problem.
#include <QString>
#include <memory>

#include "deskcore/componentdoc.h"
#include "expbook/expbook_export.h"

namespace rectables {
class CCategoryMgr;
class CExpenseTable;
}  // namespace rectables

inline constexpr int HINT_COMMIT_EDITS = 101;
inline constexpr int HINT_MERGE_IMPORTED = 102;
inline constexpr int HINT_COLLECT_SELECTED = 103;
inline constexpr int HINT_QUERY_CATEGORY = 105;

// The hint object of 101 and 105: one value, 0 before the call, that a view sets.
class EXPBOOK_EXPORT CExpenseHint : public platform::HintObject {
 public:
  int m_nValue = 0;
};

// The hint object of 102 and 103: a temporary expense table (not owned).
class EXPBOOK_EXPORT CExpenseTableHint : public platform::HintObject {
 public:
  explicit CExpenseTableHint(rectables::CExpenseTable* table) : m_pTable(table) {}
  rectables::CExpenseTable* m_pTable;
};

class EXPBOOK_EXPORT CExpenseDoc : public CComponentDoc {
  Q_OBJECT
 public:
  // The signature at the start of an expense archive (bytes 00 01 58 45).
  static constexpr uint32_t ARCHIVE_MAGIC = 0x45580100;

  CExpenseDoc();
  ~CExpenseDoc() override;

  // The table, null while none is loaded.
  rectables::CExpenseTable* GetExpenseTable() const { return m_pExpenseTable.get(); }
  // The table's category manager, or null without a table.
  rectables::CCategoryMgr* GetCategoryMgr() const;
  void SetDataPath(const QString& path) { m_strDataPath = path; }
  const QString& GetDataPath() const { return m_strDataPath; }

  // Loads the file into a new table: true when it loaded or does not exist yet (a new,
  // empty table; with "New York" and "Paris" when it is the data file). Otherwise the
  // table is dropped and errorString() says why.
  bool LoadTable(const QString& path);
  // True when a table exists and was written to the file whole.
  bool SaveTable(const QString& path);

  bool OnOpenDocument(const QString& path) override;
  bool OnSaveDocument(const QString& path) override;
  void DeleteContents() override;
  int GetModifyCount() override { return 1; }
  QString errorString() const override { return m_strError; }

  // Open Archive (32921) and Revert (32902).
  void OnOpenArchive();
  void OnRevert();
  // The part of Open Archive after the file was chosen.
  void OpenArchiveFile(const QString& path);

  // True when the file can be opened for reading and writing and starts with the
  // archive signature and the two header strings.
  static bool IsExpenseArchive(const QString& path);
  // True when the file can be read and starts with the archive signature and the two
  // header strings.
  static bool HasArchiveHeader(const QString& path);

  // File > Export (18154) and File > Import (18153).
  void OnExport();
  void OnImport();
  // Copies the records of `source` that are neither deleted nor archived (private ones
  // only with includePrivate) into `target`; false when the target refused one.
  static bool CopyRecordsForArchive(rectables::CExpenseTable* target, rectables::CExpenseTable* source,
                                    bool includePrivate);
  // Reads an expense archive into `target` and files its records into the document's
  // categories; false (the person told why) when it is no archive or does not read.
  bool ReadArchiveHeader(const QString& path, rectables::CExpenseTable* target);
  // The categories of imported records: all into the category shown, or, while All is
  // shown, into the document's category of the same name (Unfiled when there is none).
  void RemapImportedCategories(rectables::CExpenseTable* table, rectables::CExpenseTable* imported);
  // The path an archive export writes: the file name's extension replaced by ".exa".
  static QString ArchiveExportPath(const QString& path);

 signals:
  // The table is about to go (it is reloaded or dropped): views let go of what they show.
  void tableAboutToGo();

 private:
  // Asks for the archive to open; empty when the person cancelled.
  QString ChooseArchiveFile() const;
  // After a failed reload, tells the person why.
  void ReportLoadFailure() const;
  // Hint 101 to the views; false when one of them refused.
  bool CommitEdits();
  // Hint 105: the category the view shows (16 All).
  int ShownCategory();
  // A temporary table for an import or export: the document's categories, default and
  // custom currencies.
  std::unique_ptr<rectables::CExpenseTable> MakeTransferTable() const;
  // Writes one export; true when the command is done.
  bool WriteExport(int format, QString path, rectables::CExpenseTable* table);
  void InitialUpdateFirstView();

  std::unique_ptr<rectables::CExpenseTable> m_pExpenseTable;
  QString m_strDataPath;
  QString m_strError;
};

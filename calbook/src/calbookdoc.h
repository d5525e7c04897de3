#pragma once
// The calendar's document: the user's DATE.DAT, or an archive shown in its place, as a
// record table. It saves, reverts, opens archives and exports and imports archive files.
// A file that could not be loaded is never written over: its table stays empty and not
// loaded, the user is told which file and why, and the commands that change events are
// disabled until a good load.
#include <QString>
#include <memory>

#include "deskcore/componentdoc.h"

namespace rectables {
class CCalBkTable;
class CToDoTable;
class CAddressTable;
}  // namespace rectables

class QWidget;

// Commands of the document.
inline constexpr uint32_t ID_OPEN_ARCHIVE = 32921;
inline constexpr uint32_t ID_CALBOOK_IMPORT = 6690;
inline constexpr uint32_t ID_CALBOOK_EXPORT = 6691;
// Update hints to the views.
inline constexpr int kHintImported = 102;

class CCalbookDoc : public CComponentDoc {
 public:
  CCalbookDoc();
  ~CCalbookDoc() override;

  // Loads a table from the path: 1 when loaded or when there is no file (a new table);
  // otherwise 0, after telling the user what is wrong with the file.
  int OpenTable(const QString& path);
  // 1 when written.
  int SaveTable(const QString& path);
  bool OnOpenDocument(const QString& path) override;
  bool OnSaveDocument(const QString& path) override;
  void DeleteContents() override;
  int GetModifyCount() override { return 1; }

  rectables::CCalBkTable* GetTable() const { return m_pTable.get(); }
  // True while a table holds what its file had (or is new for a missing file).
  bool IsTableLoaded() const;

  // The commands.
  void OnOpenArchive();
  void OnRevert();
  void OnExport();
  void OnImport();
  // Appends the archive's records that are neither deleted nor archived: 1 when every one
  // was added, 2 when the table filled up on the way (what was added stays), 0 when the
  // file is not a readable archive. *added gets the number added.
  int ImportArchive(const QString& path, int* added = nullptr);

  // The user's data file (0xBEC1).
  QString m_strDataPath;
  // Borrowed from the to-do and address modules (null when they do not answer).
  rectables::CToDoTable* m_pToDoTable = nullptr;
  rectables::CAddressTable* m_pAddressTable = nullptr;

 protected:
  // A new, empty table for OpenTable (tests give one that fills up early).
  virtual std::unique_ptr<rectables::CCalBkTable> NewTable() const;

 private:
  // True when the file begins as a calendar archive and can be opened for reading and
  // writing.
  bool IsCalendarArchive(const QString& path) const;
  void ShowNotAnArchive(const QString& path) const;
  void RunFirstViewInitialUpdate();
  QWidget* MainWindow() const;

  std::unique_ptr<rectables::CCalBkTable> m_pTable;
};

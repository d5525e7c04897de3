#pragma once
// The vocabulary of import and export: file formats, applications, the built-in file
// types each application offers, and the template files that add import types.
#include <QString>
#include <cstdint>
#include <memory>
#include <vector>
#include "transfermod/transfermod_core_export.h"

// File formats.
enum TransferFormat : int {
  FORMAT_CSV = 0,
  FORMAT_TSV = 1,
  FORMAT_DBF = 2,  // listed by templates only; never read or written
  FORMAT_TEXT = 3,
  FORMAT_ADDRESS_ARCHIVE = 4,
  FORMAT_MEMO_ARCHIVE = 5,
  FORMAT_CALENDAR_ARCHIVE = 6,
  FORMAT_TODO_ARCHIVE = 7,
  FORMAT_EXPENSE_ARCHIVE = 8,
};

// Application masks (bits).
enum AppMask : int {
  MASK_ADDRESS = 1,
  MASK_MEMO = 2,
  MASK_CALENDAR = 4,
  MASK_TODO = 8,
  MASK_EXPENSE = 16,
};

// Applications of the import engine and the field dialogs.
enum AppID : int {
  APP_ADDRESS = 1,
  APP_MEMO = 2,
  APP_EXPENSE = 3,
};

// Directions of the built-in file types.
enum TransferDirection : int {
  DIRECTION_IMPORT = 1,
  DIRECTION_EXPORT = 2,
  DIRECTION_BOTH = 3,
};

enum TplError : int {
  TPL_SUCCESS = 0,
  TPL_CANNOT_OPEN = 1,  // a template file that was found cannot be read
  TPL_PAST_END = 3,     // no entry at that index
};

// One row of the built-in file-type table; the table ends with a row of direction 0.
struct FileTypeRow {
  int direction;
  int format;
  uint32_t filterStringId;
  int mask;
};
extern TRANSFERMOD_CORE_EXPORT const FileTypeRow kBuiltInFileTypes[];

// One file type: its format, its description (a filter pair "text|patterns|" for a
// built-in type, the template's own description for a template) and, for a template,
// the template file's path.
class TRANSFERMOD_CORE_EXPORT CFileTypes {
 public:
  CFileTypes();
  virtual ~CFileTypes();

  int Format() const { return m_nFormat; }
  void SetFormat(int format) { m_nFormat = format; }
  const QString& GetDesc() const { return m_strDesc; }
  void SetDesc(const QString& desc) { m_strDesc = desc; }
  const QString& GetFilename() const { return m_strFilename; }
  void SetFilename(const QString& path) { m_strFilename = path; }

 private:
  int m_nFormat = FORMAT_CSV;
  QString m_strDesc;
  QString m_strFilename;
};

// The file types of one application mask, for a file dialog's list.
class TRANSFERMOD_CORE_EXPORT CAllTemplates {
 public:
  explicit CAllTemplates(int mask = 0);
  virtual ~CAllTemplates();
  CAllTemplates(const CAllTemplates&) = delete;
  CAllTemplates& operator=(const CAllTemplates&) = delete;

  // Fills the list: the built-in types of the mask for the direction (import non-zero:
  // import and both; 0: export and both), then, when folder and extension are given, one
  // type per template file "*.<extension>" in the folder (letter case ignored, in name
  // order) whose first line names a format (CSV, TSV or DBF). A template that cannot be
  // read ends the scan with TPL_CANNOT_OPEN; the types found before it stay.
  TplError ReadTemplates(const QString& folder, const QString& extension, int import);
  // The type at an index; TPL_PAST_END (type unchanged) past the end.
  TplError GetFileType(int index, CFileTypes*& type) const;
  // The first type whose description lists "|*.<extension>" (lower case): the position
  // of that text in its description, or -1 when none does.
  int GetExtType(const QString& extension, CFileTypes*& type) const;

  // The descriptions of every type in list order, then "|": a file dialog's filter.
  QString GetFilter() const;

  int GetCount() const { return static_cast<int>(m_types.size()); }
  int GetMask() const { return m_nMask; }

 private:
  int m_nMask;
  std::vector<std::unique_ptr<CFileTypes>> m_types;
};

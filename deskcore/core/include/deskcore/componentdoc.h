#pragma once
// The base of every module's document: the archive file shown in place of the user's
// data, the undo buffer of deleted records, and the test of an export file name.
#include <QString>
#include <memory>

#include "deskcore/deskcore_core_export.h"
#include "deskcore/undodelete.h"
#include "platform/document.h"

// The Revert command.
inline constexpr uint32_t ID_FILE_REVERT = 32902;

class DESKCORE_CORE_EXPORT CComponentDoc : public platform::Document {
 public:
  CComponentDoc();
  ~CComponentDoc() override;

  // The undo buffer, made on first use.
  CUndoDeleteInfo* GetUndoObject();

  // True while an archive file is shown instead of the user's own data.
  int IsArchive() const { return !m_strArchiveFile.isEmpty(); }
  QString& GetArchiveFile() { return m_strArchiveFile; }
  const QString& GetArchiveFile() const { return m_strArchiveFile; }

  // Refuses a device name as the file's base name (message 107) and asks before an
  // existing file is replaced (108); true to go on with the export.
  int CheckExportFile(const QString& path);

  // Number of unsaved changes; the shell offers Save All and the document Revert when
  // it is not 0. The base has none.
  virtual int GetModifyCount();

  // Why the last open or save failed, naming the file and the problem, for the desktop
  // program's message; empty when nothing failed or the document does not say.
  virtual QString errorString() const;

 protected:
  std::unique_ptr<CUndoDeleteInfo> m_pUndoInfo;
  QString m_strArchiveFile;
};

// True when the path's base name (no folder, no extension) names a device.
DESKCORE_CORE_EXPORT bool IsDeviceFileName(const QString& path);

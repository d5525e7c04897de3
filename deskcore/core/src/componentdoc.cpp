/*
 * Answers for a document's commands and checks an export target before anything is written to it.
 * CheckExportFile first turns down names that IsDeviceFileName matches, then asks before an
 * existing file is replaced; 1 means go on and 0 means stop. The undo record is made on first
 * request and stays owned by the document.
 */
#include "deskcore/componentdoc.h"

#include <QFileInfo>

#include "deskcore/strings.h"
#include "platform/messagebox.h"
#include "platform/resources.h"

bool IsDeviceFileName(const QString& path) {
  static const char* const kDevices[] = {"aux",    "con",  "prn",  "lpt1", "lpt2", "lpt3",
                                         "clock$", "com1", "com2", "com3", "com4", "nul"};
  QString base = path;
  // The name starts after the last slash, backslash or colon; with none of them the index is -1
  // and the +1 keeps the whole text. "C:\out\Con.txt" becomes "Con.txt", then "Con", which matches
  // whatever its case.
  const qsizetype folder = std::max({base.lastIndexOf('/'), base.lastIndexOf('\\'), base.lastIndexOf(':')});
  base = base.mid(folder + 1);
  const qsizetype dot = base.lastIndexOf('.');
  if (dot >= 0) base.truncate(dot);
  for (const char* device : kDevices)
    if (base.compare(QLatin1String(device), Qt::CaseInsensitive) == 0) return true;
  return false;
}

CComponentDoc::CComponentDoc() {
  onUpdate(ID_FILE_REVERT, [this](platform::CommandUI& ui) { ui.Enable(GetModifyCount() != 0); });
}

CComponentDoc::~CComponentDoc() = default;

CUndoDeleteInfo* CComponentDoc::GetUndoObject() {
  if (!m_pUndoInfo) m_pUndoInfo = std::make_unique<CUndoDeleteInfo>();
  return m_pUndoInfo.get();
}

int CComponentDoc::GetModifyCount() { return 0; }

QString CComponentDoc::errorString() const { return {}; }

int CComponentDoc::CheckExportFile(const QString& path) {
  if (IsDeviceFileName(path)) {
    platform::AfxMessageBox(platform::FormatString(DeskcoreString(IDS_EXPORT_INVALID_NAME), {path}),
                            platform::MB_OK);
    return 0;
  }
  const QFileInfo info(path);
  // exists() follows links, so a link whose target is gone reads as absent; isSymLink() makes sure
  // the user is asked about it too.
  if (info.exists() || info.isSymLink()) {
    const int answer = platform::AfxMessageBox(path + DeskcoreString(IDS_EXPORT_REPLACE),
                                               platform::MB_YESNO | platform::MB_ICONEXCLAMATION);
    if (answer != platform::IDYES) return 0;
  }
  return 1;
}

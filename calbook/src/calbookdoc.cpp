/*
 * Keeps the calendar's records in one table, m_pTable, which is thrown away and built anew at each
 * load instead of being refilled. Opening, reverting and switching to an archive therefore share
 * one path: DeleteContents drops the table, OpenTable makes and loads the next, and the first view
 * is initialised again where a command caused the change. m_strDataPath keeps naming the user's
 * own file while an archive is shown, so there is a way back. Saving, reverting and exporting
 * first send kHintStoreState to the views, before the table is read or dropped. Export and import
 * copy record by record between m_pTable and a temporary table.
 */
#include "calbookdoc.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>

#include "calbookstrings.h"
#include "deskcore/archiveheader.h"
#include "deskcore/deskmessages.h"
#include "deskcore/options.h"
#include "deskcore/ui/dirdlg.h"
#include "orvocmn/support.h"
#include "platform/messagebox.h"
#include "platform/ui/application.h"
#include "platform/ui/view.h"
#include "rectables/calbook.h"
#include "transfermod/expfiledialog.h"
#include "transfermod/filetypes.h"
#include "transfermod/progressdlg.h"
#include "transfermod/transferstrings.h"

using rectables::CCalBkIterator;
using rectables::CCalBkRecord;
using rectables::CCalBkTable;

namespace {

// The name's extension (from the last "." of the file name) becomes ".dba".
QString WithArchiveExtension(const QString& path) {
  // A dot counts only after the last slash, so one in a folder name is left alone: "old.d/plans"
  // has its dot at 3 and its slash at 5 and becomes "old.d/plans.dba", while "plans.txt" becomes
  // "plans.dba". With neither character both positions are -1 and the extension is appended.
  const qsizetype slash = path.lastIndexOf(QLatin1Char('/'));
  const qsizetype dot = path.lastIndexOf(QLatin1Char('.'));
  if (dot > slash) return path.left(dot) + QStringLiteral(".dba");
  return path + QStringLiteral(".dba");
}

}  // namespace

CCalbookDoc::CCalbookDoc() {
  SetTitle(calbook::Text(calbook::IDS_MODULE_NAME));
  onCommand(ID_OPEN_ARCHIVE, [this] { OnOpenArchive(); });
  onCommand(ID_FILE_REVERT, [this] { OnRevert(); });
  onCommand(ID_CALBOOK_EXPORT, [this] { OnExport(); });
  onCommand(ID_CALBOOK_IMPORT, [this] { OnImport(); });
}

CCalbookDoc::~CCalbookDoc() = default;

QWidget* CCalbookDoc::MainWindow() const {
  platform::Application* app = platform::Application::instance();
  return app ? app->mainWindow() : nullptr;
}

// OpenTable alone takes its table from here; the temporary tables of export and import are made
// directly.
std::unique_ptr<CCalBkTable> CCalbookDoc::NewTable() const { return std::make_unique<CCalBkTable>(); }

// A failed load leaves a table object behind, so a non-null pointer alone does not mean that there
// is data.
bool CCalbookDoc::IsTableLoaded() const { return m_pTable && m_pTable->IsLoaded(); }

// The new table replaces the old one before the load, so pointers into the previous table are
// invalid whatever the result. The path is not remembered here; callers set m_strDataPath or
// m_strArchiveFile themselves.
int CCalbookDoc::OpenTable(const QString& path) {
  QApplication::setOverrideCursor(Qt::WaitCursor);
  m_pTable = NewTable();
  // Yielding is off only for the load itself. It and the cursor are both put back before a message
  // box can open.
  rectables::basetable_DisableYield(1);
  const long rc = m_pTable->OpenFrom(path, 0);
  rectables::basetable_DisableYield(0);
  QApplication::restoreOverrideCursor();
  if (rc == rectables::RT_OK || rc == rectables::RT_NEW_TABLE) return 1;
  // The file is kept as it is; the user learns which file and what is wrong with it.
  platform::AfxMessageBox(calbook::Text(calbook::IDS_OPEN_FAILED, {m_pTable->errorString()}),
                          platform::MB_OK | platform::MB_ICONEXCLAMATION);
  return 0;
}

int CCalbookDoc::SaveTable(const QString& path) {
  if (!m_pTable) return 0;
  rectables::basetable_DisableYield(1);
  const long rc = m_pTable->SaveTo(path);
  rectables::basetable_DisableYield(0);
  return rc == rectables::RT_OK ? 1 : 0;
}

// An archive on show is saved under its own name first, while its table still exists and
// m_strArchiveFile is still set. Clearing the name afterwards makes later saves go to the data
// file.
bool CCalbookDoc::OnOpenDocument(const QString& path) {
  if (IsArchive()) {
    OnSaveDocument(m_strArchiveFile);
    m_strArchiveFile.clear();
  }
  DeleteContents();
  m_strDataPath = path;
  if (m_pUndoInfo) m_pUndoInfo.reset();
  return OpenTable(m_strDataPath) != 0;
}

// From here until the next OpenTable, GetTable() returns null, which is why the other methods test
// m_pTable before using it.
void CCalbookDoc::DeleteContents() {
  m_pTable.reset();
  CComponentDoc::DeleteContents();
}

// In archive mode the path argument is ignored and m_strArchiveFile is written, and then only if
// some record has changed. Otherwise the table goes to the given path without looking for changes.
bool CCalbookDoc::OnSaveDocument(const QString& path) {
  UpdateAllViews(nullptr, kHintStoreState);
  if (!IsArchive()) return SaveTable(path) != 0;
  if (!m_pTable) return false;
  bool changed = false;
  {
    // The inner block ends this iterator and record before the purge below alters the table they
    // refer to. The scan stops at the first changed record.
    CCalBkIterator it(m_pTable.get());
    CCalBkRecord record(m_pTable.get());
    for (long rc = it.FindFirst(record, 0); rc == rectables::RT_OK && !changed; rc = it.FindNext(record, 0))
      changed = record.IsAdded() || record.IsModified() || record.IsDeleted();
  }
  // An archive is never synchronised: it keeps no deleted records and no changes.
  if (!changed) return true;
  // Purging comes before the status loop, so that the loop meets only records that stay in the
  // archive.
  m_pTable->PurgeDeletedRecords();
  CCalBkIterator it(m_pTable.get());
  CCalBkRecord record(m_pTable.get());
  for (long rc = it.FindFirst(record, 0); rc == rectables::RT_OK; rc = it.FindNext(record, 0))
    record.SetStatus(rectables::RS_NONE);
  return SaveTable(m_strArchiveFile) != 0;
}

// The cast gives null both when there is no view and when the first one is of another kind;
// nothing is refreshed then.
void CCalbookDoc::RunFirstViewInitialUpdate() {
  if (auto* view = dynamic_cast<platform::View*>(firstView())) view->OnInitialUpdate();
}

bool CCalbookDoc::IsCalendarArchive(const QString& path) const {
  // Opened for writing too: the archive is shown and changed in place.
  return deskcore::HasArchiveHeader(path, QIODevice::ReadWrite, rectables::kCalendarFileMagic);
}

void CCalbookDoc::ShowNotAnArchive(const QString& path) const {
  platform::AfxMessageBox(
      calbook::Text(calbook::IDS_NOT_AN_ARCHIVE,
                    {QDir::toNativeSeparators(path), calbook::Text(calbook::IDS_MODULE_NAME)}),
      platform::MB_OK | platform::MB_ICONEXCLAMATION);
}

// ------------------------------------------------------------------ Open Archive

void CCalbookDoc::OnOpenArchive() {
  // The steps run from harmless to final: choose, check the header, save, and only then drop the
  // current table. A cancelled dialog or a file with the wrong header leaves the document as it
  // was.
  const QString extension = calbook::Text(calbook::IDS_ARCHIVE_EXTENSION);
  CDirDlg dialog(1, extension, QStringLiteral("*.") + extension, 0,
                 calbook::Text(calbook::IDS_ARCHIVE_FILTER), nullptr);
  dialog.setWindowTitle(calbook::Text(calbook::IDS_OPEN_ARCHIVE_TITLE));
  dialog.setDirectory(QFileInfo(m_strDataPath).absolutePath());
  if (dialog.DoModal() != platform::IDOK) return;
  const QString path = dialog.GetPathName();
  if (!IsCalendarArchive(path)) {
    ShowNotAnArchive(path);
    return;
  }
  // This must come before m_strArchiveFile is cleared: if an archive is already open,
  // OnSaveDocument writes to that name and not to the path given here.
  OnSaveDocument(m_strDataPath);
  m_strArchiveFile.clear();
  DeleteContents();
  m_strArchiveFile = path;
  if (!OpenTable(path)) {
    // An archive whose body cannot be read is not shown: the user's own file comes back
    // and archive mode is not entered.
    m_strArchiveFile.clear();
    DeleteContents();
    OpenTable(m_strDataPath);
    RunFirstViewInitialUpdate();
    return;
  }
  // The call gets the address of a local copy, so the text it reads stays the same even if
  // m_strArchiveFile changes meanwhile.
  const QString shown = m_strArchiveFile;
  DeskSetArchiveMode(&shown);
  RunFirstViewInitialUpdate();
}

// ------------------------------------------------------------------ Revert

void CCalbookDoc::OnRevert() {
  // Reloads from disk whichever file is shown, archive or data file, so changes since its last
  // save are lost. Nothing is touched until the user agrees.
  const QString question =
      calbook::Text(calbook::IDS_REVERT_QUESTION, {calbook::Text(calbook::IDS_MODULE_NAME)});
  if (platform::AfxMessageBox(question, platform::MB_OKCANCEL | platform::MB_ICONQUESTION) != platform::IDOK)
    return;
  UpdateAllViews(nullptr, kHintStoreState);
  DeleteContents();
  OpenTable(IsArchive() ? m_strArchiveFile : m_strDataPath);
  RunFirstViewInitialUpdate();
}

// ------------------------------------------------------------------ Export

void CCalbookDoc::OnExport() {
  UpdateAllViews(nullptr, kHintStoreState);
  if (!m_pTable) return;
  const CDesktopOptions* options = DeskGetOptions();
  // Without options nothing counts as hidden, and private events are exported without the warning.
  const bool privateHidden = options && !options->IsShowingPrivate();
  if (privateHidden) {
    CExportNonPrivateDlg warning(MainWindow());
    if (warning.DoModal() != platform::IDOK) return;
  }
  CAllTemplates types(MASK_CALENDAR);
  types.ReadTemplates(QString(), QString(), 0);
  const QString filter = types.GetFilter();
  // Kept in a named variable because the dialog is given a raw pointer into these bytes, which
  // must stay valid while the loop uses the dialog.
  const QByteArray filterBytes = filter.toUtf8();
  CExpFileDialog dialog(0, nullptr, nullptr, 0x146, filterBytes.constData(), MainWindow(), 0);
  // Only a cancel or a finished export leaves this loop; every other outcome shows the dialog
  // again.
  for (;;) {
    if (dialog.DoModal() != platform::IDOK) return;
    const QString path = dialog.GetPathName();
    if (path.isEmpty()) {
      platform::AfxMessageBox(calbook::Text(calbook::IDS_FILENAME_INVALID),
                              platform::MB_OK | platform::MB_ICONEXCLAMATION);
      continue;
    }
    if (!CheckExportFile(path)) continue;
    CFileTypes* type = nullptr;
    // The dialog counts its filters from 1 and the templates from 0, so the first filter, 1, is
    // type 0.
    if (types.GetFileType(dialog.GetFilterIndex() - 1, type) != TPL_SUCCESS || !type ||
        type->Format() != FORMAT_CALENDAR_ARCHIVE)
      continue;
    QApplication::setOverrideCursor(Qt::WaitCursor);
    // The export is built in a table of its own, created anew at each attempt, so a failed try
    // leaves no records behind for the next one.
    CCalBkTable out;
    bool copied = true;
    {
      CCalBkIterator it(m_pTable.get());
      CCalBkRecord source(m_pTable.get());
      for (long rc = it.FindFirst(source); rc == rectables::RT_OK; rc = it.FindNext(source)) {
        if (source.IsArchived() || (privateHidden && source.IsPrivate())) continue;
        CCalBkRecord copy(&out);
        if (out.AppendBlankRecord(copy) != rectables::RT_OK) {
          copied = false;
          break;
        }
        copy.Assign(source);
      }
    }
    QString message;
    const long rc = copied ? out.ExportTo(WithArchiveExtension(path), message) : -1;
    QApplication::restoreOverrideCursor();
    if (rc == rectables::RT_OK) {
      platform::AfxMessageBox(TransferString(IDS_EXPORT_COMPLETE),
                              platform::MB_OK | platform::MB_ICONINFORMATION);
      return;
    }
    if (!message.isEmpty())
      platform::AfxMessageBox(calbook::Text(calbook::IDS_EXPORT_FAILED, {message}),
                              platform::MB_OK | platform::MB_ICONINFORMATION);
  }
}

// ------------------------------------------------------------------ Import

int CCalbookDoc::ImportArchive(const QString& path, int* added) {
  // Zeroed before the first check, so the caller reads a valid count on every return.
  if (added) *added = 0;
  if (!m_pTable) return 0;
  if (!IsCalendarArchive(path)) {
    ShowNotAnArchive(path);
    return 0;
  }
  // The archive is read completely into its own table before the first record is appended, so an
  // unreadable file changes nothing in the document.
  CCalBkTable source;
  const long rc = source.OpenFrom(path, 0);
  if (rc != rectables::RT_OK && rc != rectables::RT_NEW_TABLE) {
    // Its first bytes say archive, its body cannot be read.
    ShowNotAnArchive(path);
    return 0;
  }
  CCalBkIterator it(&source);
  CCalBkRecord record(&source);
  for (long found = it.FindFirst(record); found == rectables::RT_OK; found = it.FindNext(record)) {
    if (record.IsArchived()) continue;
    CCalBkRecord copy(m_pTable.get());
    if (m_pTable->AppendBlankRecord(copy) != rectables::RT_OK) {
      platform::AfxMessageBox(TransferString(IDS_TABLE_FULL), platform::MB_OK | platform::MB_ICONEXCLAMATION);
      return 2;
    }
    copy.Assign(record);
    // The id and status are set after Assign so that values copied from the archive cannot replace
    // them. The record then counts as newly added here.
    copy.SetRecordId(0);
    copy.SetStatus(rectables::RS_ADDED);
    if (added) ++*added;
  }
  return 1;
}

void CCalbookDoc::OnImport() {
  CAllTemplates types(MASK_CALENDAR);
  types.ReadTemplates(orvocmn::desktopRoot(), QStringLiteral("TPD"), 1);
  CDirDlg dialog(1, QString(), QString(), 0, types.GetFilter(), MainWindow());
  dialog.setWindowTitle(calbook::Text(calbook::IDS_IMPORT_TITLE));
  const QStringList filters = dialog.nameFilters();
  for (;;) {
    if (dialog.DoModal() != platform::IDOK) return;
    const QString path = dialog.GetPathName();
    if (path.isEmpty()) continue;
    QApplication::setOverrideCursor(Qt::WaitCursor);
    CImportProgressDlg progress(MainWindow());
    progress.SetText(calbook::Text(calbook::IDS_READING_FILE));
    progress.Create();
    CFileTypes* type = nullptr;
    const int chosen = static_cast<int>(filters.indexOf(dialog.selectedNameFilter()));
    // The first filter, or one not found in the list (-1), lets the file's extension decide. If
    // that gives no type, index 0 is used. A later choice such as 2 skips the extension and takes
    // type 2 directly.
    if (chosen <= 0) types.GetExtType(QFileInfo(path).suffix(), type);
    if (!type) types.GetFileType(std::max(chosen, 0), type);
    int added = 0;
    int result = 0;
    const bool archive = type && type->Format() == FORMAT_CALENDAR_ARCHIVE && m_pTable;
    if (archive) result = ImportArchive(path, &added);
    progress.close();
    QApplication::restoreOverrideCursor();
    // Result 0 does not end the loop: ImportArchive has already told the user why, and the dialog
    // opens again for another file.
    if (archive && result != 0) {
      // Also after the table filled up: what was added stays, and the views show it.
      UpdateAllViews(nullptr, kHintImported);
      platform::AfxMessageBox(calbook::Text(calbook::IDS_IMPORT_RESULT, {QString::number(added)}),
                              platform::MB_OK | platform::MB_ICONINFORMATION);
      return;
    }
    if (type && type->Format() != FORMAT_CALENDAR_ARCHIVE)
      platform::AfxMessageBox(
          calbook::Text(calbook::IDS_CANNOT_IMPORT_FORMAT, {QDir::toNativeSeparators(path)}),
          platform::MB_OK | platform::MB_ICONEXCLAMATION);
  }
}

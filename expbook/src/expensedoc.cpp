/*
 * Keeps one expense table for the views and moves it between memory and disk. The table comes from
 * the user's data file or from an archive shown in its place; m_strDataPath and m_strArchiveFile
 * hold the two paths. Opening, reverting and switching to an archive run through DeleteContents
 * and LoadTable, with tableAboutToGo emitted before the old table is destroyed. Saving first has
 * the views commit the edit in progress, then writes to whichever file is open. m_strError carries
 * the reason of a failure to the message shown.
 */
#include "expbook/expensedoc.h"

#include <QFileDialog>
#include <QFileInfo>

#include "deskcore/archiveheader.h"
#include "deskcore/deskmessages.h"
#include "deskcore/strings.h"
#include "expbook/strings.h"
#include "platform/archive.h"
#include "platform/messagebox.h"
#include "platform/resources.h"
#include "platform/ui/view.h"
#include "rectables/expense.h"
#include "waitcursor.h"

using rectables::CExpenseTable;

CExpenseDoc::CExpenseDoc() {
  platform::ResourceScope scope(&expbook::Resources());
  SetTitle(expbook::String(IDS_EXP_LAUNCHER_NAME));
  onCommand(ID_EXP_OPEN_ARCHIVE, [this] { OnOpenArchive(); });
  onCommand(ID_FILE_REVERT, [this] { OnRevert(); });
  onCommand(ID_EXP_EXPORT, [this] { OnExport(); });
  onCommand(ID_EXP_IMPORT, [this] { OnImport(); });
}

CExpenseDoc::~CExpenseDoc() = default;

// Null while no table is loaded. Fetch it again after LoadTable or DeleteContents, since the table
// it came from is then gone.
rectables::CCategoryMgr* CExpenseDoc::GetCategoryMgr() const {
  return m_pExpenseTable ? m_pExpenseTable->GetCategoryManager() : nullptr;
}

// Builds the new table in a local and moves it into the member only after a good load, so nothing
// outside sees a half-read one. A failed load leaves no table, and the reason in m_strError.
bool CExpenseDoc::LoadTable(const QString& path) {
  expbook::WaitCursor wait;
  emit tableAboutToGo();
  auto table = std::make_unique<CExpenseTable>();
  const long result = table->OpenFrom(path, 0);
  if (result != rectables::RT_OK && result != rectables::RT_NEW_TABLE) {
    // A table that did not load is never kept: a later save would write it over the file.
    m_strError = table->errorString();
    m_pExpenseTable.reset();
    return false;
  }
  m_strError.clear();
  // A new data file starts with two city categories; an archive does not get them.
  if (!IsArchive() && result == rectables::RT_NEW_TABLE) {
    platform::ResourceScope scope(&expbook::Resources());
    for (uint32_t id : {IDS_EXP_NEW_YORK, IDS_EXP_PARIS}) {
      auto category = std::make_unique<rectables::CCategory>();
      category->SetName(expbook::String(id));
      table->GetCategoryManager()->Add(category.release());
    }
  }
  table->InitializeStrings();
  m_pExpenseTable = std::move(table);
  return true;
}

bool CExpenseDoc::SaveTable(const QString& path) {
  expbook::WaitCursor wait;
  // An earlier load error is kept because it says why there is no table; the general text is used
  // only when there is none.
  if (!m_pExpenseTable) {
    if (m_strError.isEmpty())
      m_strError = QStringLiteral("No expense data is open to be saved to %1.").arg(path);
    return false;
  }
  if (m_pExpenseTable->SaveTo(path) != rectables::RT_OK) {
    m_strError = m_pExpenseTable->errorString();
    return false;
  }
  return true;
}

bool CExpenseDoc::OnOpenDocument(const QString& path) {
  // An open archive is saved to its own path first. If that fails, the new document is not opened
  // and the archive stays.
  if (IsArchive()) {
    if (!OnSaveDocument(m_strArchiveFile)) return false;
    m_strArchiveFile.clear();
  }
  DeleteContents();
  m_strDataPath = path;
  if (LoadTable(m_strDataPath)) return true;
  // The user learns which file and what is wrong with it; the file is left as it is.
  ReportLoadFailure();
  return false;
}

// One hint goes to the views and brings their answer back: a nonzero m_nValue means that an edit
// could not be stored.
bool CExpenseDoc::CommitEdits() {
  CExpenseHint hint;
  UpdateAllViews(nullptr, HINT_COMMIT_EDITS, &hint);
  return hint.m_nValue == 0;
}

// The commit comes first so that the file includes the edit in progress. With an archive open the
// path argument is ignored.
bool CExpenseDoc::OnSaveDocument(const QString& path) {
  if (!CommitEdits()) {
    m_strError = QStringLiteral("The expense being edited could not be saved (its date is not valid).");
    return false;
  }
  if (IsArchive()) {
    // Deleted records leave an archive at once; the data file keeps them for the handheld.
    if (m_pExpenseTable) m_pExpenseTable->PurgeDeletedRecords();
    return SaveTable(m_strArchiveFile);
  }
  return SaveTable(path);
}

void CExpenseDoc::DeleteContents() {
  emit tableAboutToGo();
  m_pExpenseTable.reset();
  if (m_pUndoInfo) m_pUndoInfo->Clear();
  platform::Document::DeleteContents();
}

namespace {

// After the magic every expense file holds two strings, within its first 4096 bytes.
bool twoHeaderStrings(platform::ArchiveReader& in) {
  in.readString();
  in.readString();
  return in.ok();
}

bool archiveHeader(const QString& path, QIODevice::OpenMode mode) {
  return deskcore::HasArchiveHeader(path, mode, CExpenseDoc::ARCHIVE_MAGIC, 4096, twoHeaderStrings);
}

}  // namespace

// Opened for writing too: an archive that cannot be written cannot be shown in place of
// the data file.
bool CExpenseDoc::IsExpenseArchive(const QString& path) { return archiveHeader(path, QIODevice::ReadWrite); }

bool CExpenseDoc::HasArchiveHeader(const QString& path) { return archiveHeader(path, QIODevice::ReadOnly); }

QString CExpenseDoc::ChooseArchiveFile() const {
  QString extension, filter, title;
  {
    // The inner block ends the resource scope before the dialog runs its own event loop.
    platform::ResourceScope scope(&expbook::Resources());
    extension = expbook::String(IDS_EXP_ARCHIVE_EXT);
    filter = expbook::String(IDS_EXP_ARCHIVE_FILTER);
    title = expbook::String(IDS_EXP_ARCHIVE_TITLE);
  }
  QFileDialog dialog(nullptr, title, QFileInfo(m_strDataPath).absolutePath(), filter);
  dialog.setOption(QFileDialog::DontUseNativeDialog);
  dialog.setAcceptMode(QFileDialog::AcceptOpen);
  dialog.setFileMode(QFileDialog::ExistingFile);
  dialog.setDefaultSuffix(extension);
  if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return {};
  return dialog.selectedFiles().constFirst();
}

void CExpenseDoc::OnOpenArchive() {
  const QString path = ChooseArchiveFile();
  if (!path.isEmpty()) OpenArchiveFile(path);
}

void CExpenseDoc::OpenArchiveFile(const QString& path) {
  auto notAnArchive = [&path] {
    platform::MessageBox(nullptr,
                         platform::FormatString(DeskcoreString(IDS_NOT_AN_ARCHIVE),
                                                {path, expbook::String(IDS_EXP_LAUNCHER_NAME)}),
                         platform::applicationCaption(), platform::MB_OK);
  };
  // Checked before anything is saved or dropped, so a wrong file leaves the open document as it
  // was.
  if (!IsExpenseArchive(path)) {
    notAnArchive();
    return;
  }
  // Writes to the archive if one is already open, otherwise to the data file. A failed save stops
  // the switch while the table is still in memory.
  if (!OnSaveDocument(m_strDataPath)) return;
  m_strArchiveFile.clear();
  DeleteContents();
  m_strArchiveFile = path;
  if (!LoadTable(m_strArchiveFile)) {
    // A damaged archive is never shown (a later save would write over it): the user's
    // own data comes back.
    notAnArchive();
    m_strArchiveFile.clear();
    if (!LoadTable(m_strDataPath)) ReportLoadFailure();
    InitialUpdateFirstView();
    return;
  }
  // Reached only after a good load, so a damaged file does not switch the desktop to archive mode.
  DeskSetArchiveMode(&m_strArchiveFile);
  InitialUpdateFirstView();
}

// Loads the same file again, archive or data file, which loses the changes made since the last
// save. Any answer but OK leaves the document alone.
void CExpenseDoc::OnRevert() {
  {
    platform::ResourceScope scope(&expbook::Resources());
    const QString question =
        platform::FormatString(DeskcoreString(IDS_REVERT_QUESTION), {expbook::String(IDS_EXP_REVERT_NAME)});
    if (platform::AfxMessageBox(question, platform::MB_OKCANCEL) != platform::IDOK) return;
  }
  CommitEdits();  // the answer does not matter: the edit is dropped with the rest
  DeleteContents();
  if (!LoadTable(IsArchive() ? m_strArchiveFile : m_strDataPath)) ReportLoadFailure();
  InitialUpdateFirstView();
}

void CExpenseDoc::ReportLoadFailure() const {
  platform::AfxMessageBox(expbook::FormatString(IDS_EXP_OPEN_FAILED, {m_strError}),
                          platform::MB_OK | platform::MB_ICONEXCLAMATION);
}

void CExpenseDoc::InitialUpdateFirstView() {
  if (auto* view = dynamic_cast<platform::View*>(firstView())) view->OnInitialUpdate();
}

// The expense document's Import and Export: text files through the import and export
// module's field dialogs, expense archives through the record table. Records travel in a
// temporary table; the view merges imported ones (hint 102) and hands over the selected
// ones for an export of the selection (hint 103).
#include <QDir>
#include <QFileInfo>

#include "deskcore/deskmessages.h"
#include "deskcore/options.h"
#include "deskcore/strings.h"
#include "deskcore/ui/dirdlg.h"
#include "expbook/expensedoc.h"
#include "expbook/strings.h"
#include "orvocmn/support.h"
#include "platform/messagebox.h"
#include "platform/resources.h"
#include "platform/ui/application.h"
#include "rectables/category.h"
#include "rectables/expense.h"
#include "transfermod/expfiledialog.h"
#include "transfermod/expflds.h"
#include "transfermod/filetypes.h"
#include "transfermod/impflds.h"
#include "transfermod/progressdlg.h"
#include "transfermod/transferstrings.h"
#include "waitcursor.h"

using rectables::CExpenseRecord;
using rectables::CExpenseTable;

namespace {

QWidget* mainWindow() {
  platform::Application* app = platform::Application::instance();
  return app ? app->mainWindow() : nullptr;
}

void exclamation(const QString& text) {
  platform::AfxMessageBox(text, platform::MB_OK | platform::MB_ICONEXCLAMATION);
}

void information(const QString& text) {
  platform::AfxMessageBox(text, platform::MB_OK | platform::MB_ICONINFORMATION);
}

}  // namespace

QString CExpenseDoc::ArchiveExportPath(const QString& path) {
  // Only the file's own name loses its extension: a dot in a folder name stays.
  const qsizetype slash = std::max(path.lastIndexOf(u'/'), path.lastIndexOf(u'\\'));
  // In "/a.b/trip" the last dot is at 2 and the last slash at 4, so the whole path is kept and
  // becomes "/a.b/trip.exa". "/a.b/trip.txt" gives the same result. With neither dot nor slash
  // both are -1, and the extension is simply added.
  const qsizetype dot = path.lastIndexOf(u'.');
  return (dot > slash ? path.left(dot) : path) + QStringLiteral(".exa");
}

// Asks the views through a hint whose value they may overwrite. It starts at 16, one past the last
// category index, and keeps that value if no view answers.
int CExpenseDoc::ShownCategory() {
  CExpenseHint hint;
  hint.m_nValue = 16;
  UpdateAllViews(nullptr, HINT_QUERY_CATEGORY, &hint);
  return hint.m_nValue;
}

// Makes an empty table with the document's categories, default currency and custom currencies, so
// that the indexes stored in copied records mean the same in both tables. Without a document table
// only the strings are set up.
std::unique_ptr<CExpenseTable> CExpenseDoc::MakeTransferTable() const {
  auto table = std::make_unique<CExpenseTable>();
  table->InitializeStrings();
  if (!m_pExpenseTable) return table;
  *table->GetCategoryManager() = *m_pExpenseTable->GetCategoryManager();
  table->SetDefaultCurrency(m_pExpenseTable->GetDefaultCurrency());
  const int standard = m_pExpenseTable->GetStandardCurrencyCount();
  for (int i = 0; i < rectables::kCustomCurrencyCount; ++i) {
    rectables::CCurInfo info;
    // Reading and writing count differently: custom currencies follow the standard ones when read
    // but start at 0 when set. With 10 standard currencies, index 12 is read and slot 2 is
    // written.
    m_pExpenseTable->GetCurrencyInfo(standard + i, info);
    table->SetCustomCurrency(i, info);
  }
  return table;
}

// Copies the records that are neither deleted nor archived, and private ones only on request. A
// failed append returns false with the target partly filled, so the caller must then discard it.
bool CExpenseDoc::CopyRecordsForArchive(CExpenseTable* target, CExpenseTable* source, bool includePrivate) {
  if (!target || !source) return false;
  CExpenseRecord record(source, 1);
  rectables::CExpenseIterator it(source);
  for (long rc = it.FindFirst(record, 1); rc == rectables::RT_OK; rc = it.FindNext(record, 1)) {
    if (record.IsDeleted() || record.IsArchived() || (!includePrivate && record.IsPrivate())) continue;
    CExpenseRecord copy(target, 1);
    // The blank record is added to the target first and filled by Assign afterwards.
    if (target->AppendBlankRecord(copy) != rectables::RT_OK) return false;
    copy.Assign(record);
  }
  return true;
}

// ------------------------------------------------------------------ export

bool CExpenseDoc::WriteExport(int format, QString path, CExpenseTable* table) {
  // The result tells OnExport whether to stop: false brings the file dialog back, true ends the
  // export.
  QString error;
  if (format == FORMAT_EXPENSE_ARCHIVE) {
    if (table->ExportTo(path, error) == rectables::RT_OK) {
      information(TransferString(IDS_EXPORT_COMPLETE));
      return true;
    }
    if (!error.isEmpty()) exclamation(error);
    return false;
  }
  CExpFlds fields(nullptr, format, &path, table);
  // Checked before the field dialog opens, so nobody chooses fields for a file that cannot be
  // written.
  if (!CExpFlds::CanOpenExportFile(format, path, error)) {
    exclamation(error);
    return false;
  }
  // The answer is not looked at, so cancelling the field dialog also ends the export.
  fields.DoModal();
  return true;
}

void CExpenseDoc::OnExport() {
  CommitEdits();  // a refused commit does not stop the export
  if (!m_pExpenseTable) return;
  const CDesktopOptions* options = DeskGetOptions();
  // If there are no options, private records count as shown and no warning appears.
  const bool privateHidden = options && !options->IsShowingPrivate();
  if (privateHidden) {
    CExportNonPrivateDlg warning(mainWindow());
    if (warning.DoModal() != platform::IDOK) return;
  }
  CAllTemplates types(MASK_EXPENSE);
  types.ReadTemplates(QString(), QString(), 0);
  // Kept in a variable because the dialog is given a pointer into these bytes.
  const QByteArray filter = types.GetFilter().toUtf8();
  // No overwrite prompt in the dialog: the name written (an archive's may differ from the
  // one chosen) is asked about once, by CheckExportFile below.
  CExpFileDialog dialog(0, nullptr, nullptr, 0x144, filter.constData(), mainWindow(), 1);
  for (;;) {
    if (dialog.DoModal() != platform::IDOK) return;
    QString path = dialog.GetPathName();
    if (path.isEmpty()) {
      platform::ResourceScope scope(&expbook::Resources());
      exclamation(expbook::String(IDS_EXP_FILENAME_INVALID));
      continue;
    }
    CFileTypes* type = nullptr;
    // The dialog counts its filters from 1 and the type list from 0, so filter 1 is type 0. If no
    // type is found, the file dialog opens again.
    if (types.GetFileType(dialog.GetFilterIndex() - 1, type) != TPL_SUCCESS || !type) continue;
    const int format = type->Format();
    // The name checked (device names, an existing file) is the one that is written.
    if (format == FORMAT_EXPENSE_ARCHIVE) path = ArchiveExportPath(path);
    if (!CheckExportFile(path)) continue;
    expbook::WaitCursor wait;
    bool done = false;
    if (dialog.m_nRange == 1) {
      std::unique_ptr<CExpenseTable> selected = MakeTransferTable();
      CExpenseTableHint hint(selected.get());
      // The views put their selected records into the temporary table, which is then written
      // instead of the document's own.
      UpdateAllViews(nullptr, HINT_COLLECT_SELECTED, &hint);
      done = WriteExport(format, path, selected.get());
    } else if (format == FORMAT_EXPENSE_ARCHIVE) {
      // A full archive is written from a filtered copy, which leaves out deleted and archived
      // records, and private ones while they are hidden. The other formats work on the document's
      // table directly.
      std::unique_ptr<CExpenseTable> all = MakeTransferTable();
      if (!CopyRecordsForArchive(all.get(), m_pExpenseTable.get(), !privateHidden)) continue;
      done = WriteExport(format, path, all.get());
    } else {
      done = WriteExport(format, path, m_pExpenseTable.get());
    }
    if (done) return;
  }
}

// ------------------------------------------------------------------ import

void CExpenseDoc::RemapImportedCategories(CExpenseTable* table, CExpenseTable* imported) {
  // Changes the category ids of the imported records to those of the document. If the view shows a
  // single category, say 3, every id from 0 to 15 becomes 3. Otherwise categories are matched by
  // name: if their 5 has the same name as our 2, 5 becomes 2. Names without a match go to 0.
  if (!table || !imported) return;
  const int shown = ShownCategory();
  int map[16];
  for (int i = 0; i < 16; ++i) {
    map[i] = shown == 16 ? 0 : shown;
    if (shown != 16) continue;
    rectables::CCategory* theirs = nullptr;
    if (imported->GetCategoryManager()->FindIndex(i, theirs) != rectables::CatOK || !theirs) continue;
    rectables::CCategory* ours = nullptr;
    if (table->GetCategoryManager()->FindName(theirs->GetName(), ours) == rectables::CatOK && ours)
      map[i] = ours->GetIndex();
  }
  CExpenseRecord record(imported, 1);
  rectables::CExpenseIterator it(imported);
  for (long rc = it.FindFirst(record, 0); rc == rectables::RT_OK; rc = it.FindNext(record, 0)) {
    const int c = record.GetCategoryId();
    // Each record is looked up once in the finished map, so a swap such as 1 to 2 and 2 to 1 does
    // not chain. Ids outside 0 to 15 are left alone.
    if (c >= 0 && c < 16 && c != map[c]) record.SetCategoryId(map[c]);
  }
}

// Does more than check the header: it loads the whole archive into target and remaps its
// categories, so the table is ready to merge when true is returned. Each failure has already been
// reported to the user.
bool CExpenseDoc::ReadArchiveHeader(const QString& path, CExpenseTable* target) {
  platform::ResourceScope scope(&expbook::Resources());
  if (!HasArchiveHeader(path)) {
    platform::MessageBox(
        nullptr,
        platform::FormatString(DeskcoreString(IDS_NOT_AN_ARCHIVE),
                               {QDir::toNativeSeparators(path), expbook::String(IDS_EXP_LAUNCHER_NAME)}),
        platform::applicationCaption(), platform::MB_OK);
    return false;
  }
  target->InitializeStrings();
  const long rc = target->OpenFrom(path, 0);
  // RT_NEW_TABLE is accepted as a successful open, just like RT_OK.
  if (rc != rectables::RT_OK && rc != rectables::RT_NEW_TABLE) {
    // Its first bytes say archive, its body does not read: nothing is merged.
    exclamation(expbook::FormatString(IDS_EXP_IMPORT_FAILED, {target->errorString()}));
    return false;
  }
  target->InitializeStrings();
  RemapImportedCategories(m_pExpenseTable.get(), target);
  return true;
}

void CExpenseDoc::OnImport() {
  CAllTemplates types(MASK_EXPENSE);
  types.ReadTemplates(orvocmn::desktopRoot(), QStringLiteral("TPE"), 1);
  CDirDlg dialog(1, QString(), QString(), 0x1004, types.GetFilter(), mainWindow());
  dialog.setWindowTitle(DeskcoreString(IDS_IMPORT));
  const QStringList filters = dialog.nameFilters();
  for (;;) {
    if (dialog.DoModal() != platform::IDOK) return;
    const QString path = dialog.GetPathName();
    if (path.isEmpty()) continue;
    expbook::WaitCursor wait;
    auto progress = std::make_unique<CImportProgressDlg>();
    progress->SetText(DeskcoreString(IDS_READING_FILE));
    progress->Create();
    const int chosen = static_cast<int>(filters.indexOf(dialog.selectedNameFilter()));
    CFileTypes* type = nullptr;
    // The first filter, or one not found in the list (-1), lets the file's extension decide the
    // type. A later filter is taken at its word, and it also serves when the extension gives no
    // type.
    if (chosen <= 0) types.GetExtType(QFileInfo(path).suffix(), type);
    if (!type) types.GetFileType(std::max(chosen, 0), type);
    if (!type || !m_pExpenseTable) {
      progress.reset();
      continue;
    }
    // Made anew for each attempt, so records from a file that failed or was cancelled cannot get
    // into the next merge.
    std::unique_ptr<CExpenseTable> imported = MakeTransferTable();
    if (type->Format() != FORMAT_EXPENSE_ARCHIVE) {
      const int category = ShownCategory();
      const QString templateFile = type->GetFilename();
      ImpError error = IMP_SUCCESS;
      // The file is read while this object is constructed, which is why the error is tested, and
      // the progress window closed, before DoModal.
      CImpFlds fields(nullptr, type->Format(), &templateFile, &path, imported.get(), category, error);
      progress.reset();
      if (error != IMP_SUCCESS) {
        // The engine's reason (file, line, what) follows, so the user can mend the file.
        QString text =
            platform::FormatString(DeskcoreString(IDS_IMPORT_WRONG_FORMAT), {QDir::toNativeSeparators(path)});
        if (!fields.errorText().isEmpty()) {
          platform::ResourceScope scope(&expbook::Resources());
          text += QStringLiteral("\n\n") + expbook::FormatString(IDS_EXP_IMPORT_FAILED, {fields.errorText()});
        }
        exclamation(text);
        continue;
      }
      // Cancelling the field dialog leads back to the file choice, with nothing merged.
      if (fields.DoModal() != platform::IDOK) continue;
      CExpenseTableHint hint(imported.get());
      UpdateAllViews(nullptr, HINT_MERGE_IMPORTED, &hint);
      information(platform::FormatString(DeskcoreString(IDS_RECORDS_IMPORTED),
                                         {QString::number(imported->GetRecordCount())}));
      return;
    }
    // Counted before the merge so that the message can report the growth of the document's table:
    // 40 records before and 52 after are reported as 12. The text import above reports the size of
    // the imported table instead.
    const long before = m_pExpenseTable->GetRecordCount();
    const bool read = ReadArchiveHeader(path, imported.get());
    progress.reset();
    if (!read) continue;
    CExpenseTableHint hint(imported.get());
    UpdateAllViews(nullptr, HINT_MERGE_IMPORTED, &hint);
    information(platform::FormatString(DeskcoreString(IDS_RECORDS_IMPORTED),
                                       {QString::number(m_pExpenseTable->GetRecordCount() - before)}));
    return;
  }
}

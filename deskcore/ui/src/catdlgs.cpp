/*
 * Lets the user add, delete, rename and merge categories, with small dialogs for entering a name
 * and choosing what a deletion does. The list holds names only, so the handlers find each category
 * again by name in the manager, then work with its index. Deleting and merging also change the
 * table's records and the view's undo buffer. When the category is linked, its link is changed and
 * saved first, so a failure there leaves category and records alone. m_bDeleted, m_bRenamed and
 * m_nSelectedCatID keep the outcome.
 */
#include "deskcore/ui/catdlgs.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>
#include <memory>

#include "conduitreg/conduitreg.h"
#include "deskcore/componentdoc.h"
#include "deskcore/ui/componentview.h"
#include "deskcore/ui/sortlistbox.h"
#include "deskcore/ui/uistrings.h"
#include "deskcore/undodelete.h"
#include "filelinker/filelinker.h"
#include "instqueue/instqueue.h"
#include "platform/bytes.h"
#include "platform/resources.h"
#include "rectables/basetable.h"
#include "warnbox.h"

using namespace deskcore::ui;

namespace {

constexpr int kMaxCategoryName = 15;
constexpr uint32_t kAddressCreator = platform::fourCC("addr");
constexpr uint32_t kMemoCreator = platform::fourCC("memo");
constexpr uint32_t kNameSize = 257;

// The undo buffer of the view's document, when it keeps records.
CUndoDeleteInfo* undoBufferOf(CComponentView* view) {
  // A missing view, another kind of document and an empty buffer all give null, so callers need a
  // single test.
  auto* doc = view ? dynamic_cast<CComponentDoc*>(view->GetDocument()) : nullptr;
  CUndoDeleteInfo* undo = doc ? doc->GetUndoObject() : nullptr;
  return undo && !undo->IsEmpty() ? undo : nullptr;
}

}  // namespace

// ---- Edit Categories ---------------------------------------------------------------------

CCatMgmtDlg::CCatMgmtDlg(rectables::CCategoryMgr* manager, rectables::CBaseTable* table,
                         const QString& appName, CComponentView* view)
    : CBaseDialog(kTemplateId, nullptr, 1, 0),
      m_pCatMgr(manager),
      m_pTable(table),
      m_strAppName(appName),
      m_pView(view) {
  m_list = new CSortListBox(this);
  platform::setControlId(m_list, kListId);
  // Double-clicking a row chooses that category and closes the dialog, just as OK would.
  connect(m_list, &QListWidget::itemDoubleClicked, this, [this] { OnOK(); });
  auto* buttons = new QVBoxLayout;
  buttons->addWidget(makeButton(LoadUiString(IDS_OK_BUTTON), platform::IDOK, true));
  buttons->addWidget(makeButton(LoadUiString(IDS_NEW_BUTTON), kNewId));
  buttons->addWidget(makeButton(LoadUiString(IDS_DELETE_BUTTON), kDeleteId));
  buttons->addWidget(makeButton(LoadUiString(IDS_RENAME_BUTTON), kRenameId));
  buttons->addWidget(makeButton(LoadUiString(IDS_HELP_BUTTON), IDHELP));
  buttons->addStretch();
  auto* layout = new QHBoxLayout(this);
  layout->addWidget(m_list, 1);
  layout->addLayout(buttons);
}

CCatMgmtDlg::~CCatMgmtDlg() = default;

void CCatMgmtDlg::OnInitDialog() {
  CBaseDialog::OnInitDialog();
  QString caption = LoadUiString(IDS_EDIT_APP_CATEGORIES);
  if (!m_strAppName.isEmpty()) {
    caption = platform::FormatString(caption, {m_strAppName});
  } else if (const qsizetype at = caption.indexOf(QLatin1String("%1")); at >= 0) {
    caption.remove(at, 3);  // the marker and the blank after it
  }
  if (!caption.isEmpty()) setWindowTitle(caption);
  m_list->clear();
  if (m_pCatMgr) {
    for (int i = 0; i < m_pCatMgr->GetCount(); ++i) {
      const rectables::CCategory* cat = m_pCatMgr->GetAt(i);
      // Index 0 is left out of the list because deleted categories hand their records to it; it
      // can therefore be neither deleted nor renamed here.
      if (cat->GetIndex() != 0) m_list->AddString(cat->GetName());
    }
  }
  // No row starts selected, so pressing OK at once reports kNoCategory.
  m_list->setCurrentRow(-1);
  m_list->clearSelection();
}

void CCatMgmtDlg::OnButton(int id) {
  switch (id) {
    case kNewId:
      OnBtnNew();
      break;
    case kDeleteId:
      OnBtnDelete();
      break;
    case kRenameId:
      OnBtnRename();
      break;
    default:
      CBaseDialog::OnButton(id);
  }
}

// Leaves the folder untouched when no user matches or the directory cannot be read; SubscPath
// passes an empty string and tests for that.
void CCatMgmtDlg::GetCurrentUserName(QString& folder) const {
  const int users = InstQUserCount();
  char buffer[kNameSize];
  for (int i = 0; i < users; ++i) {
    if (InstQUserName(i, buffer, kNameSize) < 0) continue;
    // User names are told apart by case: only the user of exactly this name counts.
    if (QString::fromUtf8(buffer) != m_strUserName) continue;
    // One buffer serves as input and output: the name goes in and the directory replaces it, which
    // is why the name is compared before this call.
    if (InstQUserDirectory(buffer, buffer, kNameSize) >= 0) folder = QString::fromUtf8(buffer);
    return;
  }
}

// Gives an empty path when the view is neither of the two with links, the user is not found or the
// conduit lookup fails. Callers take an empty path to mean that there is no link to care for.
QString CCatMgmtDlg::SubscPath() const {
  uint32_t creator = 0;
  if (m_nViewID == kAddressViewId) creator = kAddressCreator;
  if (m_nViewID == kMemoViewId) creator = kMemoCreator;
  if (!creator) return {};
  QString userFolder;
  GetCurrentUserName(userFolder);
  if (userFolder.isEmpty()) return {};
  char key[8];
  char folder[512];
  // Two steps: the creator code gives the conduit's key, and the key gives the folder name below
  // the user's folder.
  if (CondRegDirectoryByCode(creator, key, sizeof key) < 0 ||
      CondRegDirectory(key, folder, sizeof folder) < 0)
    return {};
  return userFolder + u'/' + QString::fromUtf8(folder) + u'/' + LoadUiString(IDS_LINK_FILE_NAME);
}

// Loads the link file into the store that the other Sub calls work on. The index found belongs to
// that loaded list, so nothing may reload it before the link is updated or removed.
bool CCatMgmtDlg::LoadAndFind(const QString& path, const QString& category, Link& link) {
  if (path.isEmpty() || SubLoadInfo(path) != 0) return false;
  link.index = SubFindInfo(category, &link.info);
  return link.index >= 0;
}

// The error text is fetched before the reload at the end, while it still belongs to the failed
// change.
void CCatMgmtDlg::LinkChangeFailed(const QString& path, const QString& before) {
  QString text =
      platform::FormatString(LoadUiString(IDS_LINKS_NOT_SAVED), {path, filelinker::lastErrorString()});
  if (!before.isEmpty()) text = before + u'\n' + text;
  platform::MessageBox(this, text, windowTitle(), platform::MB_OK | platform::MB_ICONSTOP);
  // The list in memory goes back to what the file holds.
  SubLoadInfo(path);
}

// An empty result means the user has already been told to select something, so callers simply
// return.
QString CCatMgmtDlg::SelectedNameOrSay(uint32_t messageId) {
  const QString name = m_list->SelectedText();
  if (name.isEmpty()) platform::MessageBox(this, LoadUiString(messageId), windowTitle(), platform::MB_OK);
  return name;
}

void CCatMgmtDlg::removeCurrentRow() {
  // takeItem hands the row over to the caller, so the unique_ptr is what frees it. Without a
  // current row it returns null and nothing happens.
  const std::unique_ptr<QListWidgetItem> gone(m_list->takeItem(m_list->currentRow()));
}

void CCatMgmtDlg::OnBtnNew() {
  if (!m_pCatMgr) return;
  // The manager's count is used, not the list's, so a category with index 0 takes up a place too.
  if (m_pCatMgr->GetCount() >= kMaxCategories) {
    warn(this, LoadUiString(IDS_TOO_MANY_CATEGORIES), IDS_NEW_CATEGORY);
    return;
  }
  CCatNewDialog dialog(CCatNewDialog::kTemplateId, this);
  if (dialog.DoModal() != platform::IDOK) return;
  QString name;
  dialog.GetName(name);
  rectables::CCategory* existing = nullptr;
  if (m_pCatMgr->FindName(name, existing) == rectables::CatOK) {
    warn(this, u'\'' + name + u'\'' + LoadUiString(IDS_ALREADY_A_CATEGORY), IDS_CATEGORY_EXISTS);
    return;
  }
  m_pCatMgr->Add(std::make_unique<rectables::CCategory>(name));  // the manager owns it
  // The new row is selected so that OK right afterwards returns the new category.
  m_list->setCurrentRow(m_list->AddString(name));
}

void CCatMgmtDlg::OnBtnDelete() {
  const QString name = SelectedNameOrSay(IDS_SELECT_CATEGORY_TO_DELETE);
  if (name.isEmpty() || !m_pCatMgr) return;
  const QString caption = platform::FormatString(LoadUiString(IDS_DELETE_CATEGORY_CAPTION), {name});
  const QString path = SubscPath();
  Link link;
  const bool linked = LoadAndFind(path, name, link);

  // The note about links is hidden unless a link was found.
  CCatDeleteDialog choice(caption, linked ? 0 : 1, this);
  // Moving the records is preset; deleting them takes a deliberate choice.
  choice.m_nChoice = 0;
  rectables::CCategory* cat = nullptr;
  if (choice.DoModal() == platform::IDOK && m_pCatMgr->FindName(name, cat) == rectables::CatOK) {
    // The index is kept because the records are still searched for by this number after the
    // category has been deleted.
    const int index = cat->GetIndex();
    const bool deleteRecords = choice.m_nChoice == 1;
    // The link goes first: when its file cannot be changed, the category stays.
    if (linked && (SubRemoveInfo(link.index, deleteRecords ? SubRemoveDeleteAll : SubRemoveKeepAll) != 0 ||
                   SubSaveInfo(path) != 0)) {
      LinkChangeFailed(path);
    } else {
      // Reached only when there was no link or the file has been saved without it. For category 3,
      // the choice then either marks its records as deleted or gives them category 0.
      m_pCatMgr->Delete(index);
      if (deleteRecords)
        DeleteAllInCategory(index);
      else
        ReplaceCategoryID(index, 0, 1);
      removeCurrentRow();
      m_bDeleted = 1;
    }
  }
  // Done after Cancel or a failure as well, so the next Delete or Rename needs a fresh selection.
  m_list->setCurrentRow(-1);
  m_list->clearSelection();
}

// Ends in a rename or a merge, depending on who owns the new name. With "Work" and "Home" in the
// list, "Work" to "Office" renames, "Work" to "Home" merges after a question, and "Work" entered
// again changes nothing.
void CCatMgmtDlg::OnBtnRename() {
  const QString oldName = SelectedNameOrSay(IDS_SELECT_CATEGORY_TO_RENAME);
  if (oldName.isEmpty() || !m_pCatMgr) return;
  rectables::CCategory* oldCat = nullptr;
  if (m_pCatMgr->FindName(oldName, oldCat) != rectables::CatOK) return;
  const int oldIndex = oldCat->GetIndex();
  const QString path = SubscPath();
  Link link;
  const bool linked = LoadAndFind(path, oldName, link);

  CCatRenameDialog dialog(CCatRenameDialog::kTemplateId, this);
  dialog.SetName(oldName);
  if (dialog.DoModal() != platform::IDOK) return;
  QString newName;
  dialog.GetName(newName);
  rectables::CCategory* target = nullptr;
  // The result is not tested: a target that is still null means that the name is free.
  m_pCatMgr->FindName(newName, target);

  // A name that only finds the category itself (it differs in case at most) renames it.
  if (!target || (target == oldCat && newName != oldName)) {
    if (linked) {
      if (platform::MessageBox(this, LoadUiString(IDS_RENAME_LINKED_CAUTION), windowTitle(),
                               platform::MB_OKCANCEL | platform::MB_ICONEXCLAMATION) != platform::IDOK)
        return;
      // A nonzero answer ends the rename before the link or the category has been touched.
      if (SubDupSubscCategory(newName)) return;
      // link.info is a local copy filled by LoadAndFind; it changes the store only through
      // SubUpdateInfo, and the file only through SubSaveInfo. If either fails, LinkChangeFailed
      // reloads the file and the category keeps its old name.
      link.info.m_strCategory = newName;
      link.info.m_strOldCategory = newName;
      if (SubUpdateInfo(link.index, &link.info) != 0) {
        LinkChangeFailed(path, platform::FormatString(LoadUiString(IDS_RENAME_LINK_FAILED), {newName}));
        return;
      }
      if (SubSaveInfo(path) != 0) {
        LinkChangeFailed(path);
        return;
      }
    }
    // The category keeps its index, and records refer to it by that number, so neither the table
    // nor the undo buffer needs a change.
    m_pCatMgr->Rename(oldIndex, newName);
    // The row is removed and added again because AddString decides where the new name belongs.
    removeCurrentRow();
    m_list->setCurrentRow(m_list->AddString(newName));
    m_bRenamed = 1;
    return;
  }

  // The name of another category (or the same name again): a merge into it.
  // Only the links of this module count: without a link file of its own, the store may
  // still hold another caller's links.
  Link targetLink;
  const bool targetLinked = !path.isEmpty() && SubFindInfo(newName, &targetLink.info) >= 0;
  uint32_t question = IDS_MERGE_CATEGORIES;
  if (linked)
    question = targetLinked ? IDS_MERGE_LINKED_INTO_LINKED : IDS_MERGE_LINKED;
  else if (targetLinked)
    question = IDS_MERGE_INTO_LINKED;
  if (platform::MessageBox(this, platform::FormatString(LoadUiString(question), {newName, oldName}),
                           windowTitle(),
                           platform::MB_YESNO | platform::MB_ICONQUESTION) != platform::IDYES ||
      newName == oldName)
    return;
  const int targetIndex = target->GetIndex();
  // The stored spelling is needed to select the row later: the user may have typed the name in
  // another case.
  const QString targetName = target->GetName();
  // The merged category's records stay (in the target): its link is cancelled keeping
  // them. When the link file cannot be changed, nothing is merged.
  if (linked && (SubRemoveInfo(link.index, SubRemoveKeepAll) != 0 || SubSaveInfo(path) != 0)) {
    LinkChangeFailed(path);
    return;
  }
  // Merging category 4 into 2 gives every record of 4 the number 2, so none is left pointing at
  // the index deleted next.
  ReplaceCategoryID(oldIndex, targetIndex, 1);
  m_pCatMgr->Delete(oldIndex);
  removeCurrentRow();
  m_list->SelectText(targetName);
  // A merge is reported through the same flag as a rename.
  m_bRenamed = 1;
}

// Goes through the whole table and compares each record, so the time taken depends on the table's
// size, not the category's. Without a table the undo buffer is left alone too.
void CCatMgmtDlg::ReplaceCategoryID(int oldId, int newId, int recordFlag) {
  if (!m_pTable) return;
  rectables::CBaseRecord record(m_pTable, recordFlag ? 1 : 0);
  rectables::CBaseIterator it(m_pTable);
  for (long r = it.FindFirst(record, 1); r == 0; r = it.FindNext(record, 1))
    if (record.GetCategoryId() == oldId) record.SetCategoryId(newId);
  // The records deleted earlier and kept for Undo come back in the new category.
  if (CUndoDeleteInfo* undo = undoBufferOf(m_pView)) undo->ReplaceCategoryID(oldId, newId);
}

// Records are marked with a status rather than taken out during the walk. The undo buffer gets the
// same request, so that Undo does not bring back records of a category that is gone.
void CCatMgmtDlg::DeleteAllInCategory(int id) {
  if (!m_pTable) return;
  rectables::CBaseRecord record(m_pTable, 1);
  rectables::CBaseIterator it(m_pTable);
  for (long r = it.FindFirst(record, 1); r == 0; r = it.FindNext(record, 1))
    if (record.GetCategoryId() == id) record.SetStatus(rectables::RS_DELETED);
  if (CUndoDeleteInfo* undo = undoBufferOf(m_pView)) undo->DeleteAllInCategory(id);
}

void CCatMgmtDlg::OnOK() {
  // Set first, so that an empty selection or a name the manager no longer finds leaves
  // kNoCategory.
  m_nSelectedCatID = kNoCategory;
  const QString name = m_list->SelectedText();
  rectables::CCategory* cat = nullptr;
  if (!name.isEmpty() && m_pCatMgr && m_pCatMgr->FindName(name, cat) == rectables::CatOK)
    m_nSelectedCatID = static_cast<uint16_t>(cat->GetIndex());
  EndDialog(platform::IDOK);
}

void CCatMgmtDlg::OnCancel() {
  // Nothing is taken back: Cancel only chooses no category.
  m_list->clearSelection();
  // The dialog thus ends with IDOK even on Cancel; callers must look at m_nSelectedCatID, not at
  // the return code.
  OnOK();
}

// ---- name dialogs ------------------------------------------------------------------------

CCatNewDialog::CCatNewDialog(uint32_t templateId, QWidget* parent)
    : CNameEntryDlg(templateId, parent, 0, kMaxCategoryName, 0x20000 + templateId) {
  SetTexts({LoadUiString(IDS_NEW_CATEGORY), LoadUiString(IDS_ENTER_CATEGORY_LABEL),
            LoadUiString(IDS_ENTER_NEW_CATEGORY), LoadUiString(IDS_NEW_CATEGORY)});
}

CCatRenameDialog::CCatRenameDialog(uint32_t templateId, QWidget* parent)
    : CNameEntryDlg(templateId, parent, 0, kMaxCategoryName, 0x20000 + templateId) {
  SetTexts({LoadUiString(IDS_RENAME_CATEGORY), LoadUiString(IDS_ENTER_CATEGORY_LABEL),
            LoadUiString(IDS_ENTER_RENAMED_CATEGORY), LoadUiString(IDS_RENAME_CATEGORY)});
}

// ---- delete choice -----------------------------------------------------------------------

namespace {
// The template's layout, in pixels: the note on top, the choice, the buttons.
constexpr int kWidth = 330;
constexpr int kHeight = 140;
}  // namespace

// Places everything as if the note were shown; OnInitDialog closes the gap when it is hidden.
CCatDeleteDialog::CCatDeleteDialog(const QString& caption, int hideLinkNote, QWidget* parent)
    : platform::Dialog(parent, kTemplateId), m_strCaption(caption), m_bHideLinkNote(hideLinkNote) {
  m_pNote = new QLabel(LoadUiString(IDS_DELETE_LINKED_NOTE), this);
  platform::setControlId(m_pNote, kNoteId);
  m_pNote->setWordWrap(true);
  m_pNote->setGeometry(12, 8, kWidth - 24, kNoteHeight);
  m_btnMove = new QRadioButton(LoadUiString(IDS_MOVE_TO_UNFILED), this);
  platform::setControlId(m_btnMove, kMoveId);
  m_btnMove->setGeometry(12, 8 + kNoteHeight + 6, kWidth - 24, 22);
  m_btnDelete = new QRadioButton(LoadUiString(IDS_DELETE_ALL_ITEMS), this);
  platform::setControlId(m_btnDelete, kDeleteId);
  // Both radio buttons have this dialog as parent, so Qt unchecks one when the other is checked.
  m_btnDelete->setGeometry(12, 8 + kNoteHeight + 30, kWidth - 24, 22);
  m_btnOK = makeButton(LoadUiString(IDS_OK_BUTTON), platform::IDOK, true);
  // With a width of 330, OK spans 132 to 222 and Cancel 228 to 318, which leaves 6 pixels between
  // them and 12 at the right edge.
  m_btnOK->setGeometry(kWidth - 2 * 90 - 18, kHeight - 36, 90, 26);
  m_btnCancel = makeButton(LoadUiString(IDS_CANCEL_BUTTON), platform::IDCANCEL);
  m_btnCancel->setGeometry(kWidth - 90 - 12, kHeight - 36, 90, 26);
  setFixedSize(kWidth, kHeight);
}

CCatDeleteDialog::~CCatDeleteDialog() = default;

// Reads m_nChoice to preset the buttons, so the caller must set it before DoModal.
void CCatDeleteDialog::OnInitDialog() {
  setWindowTitle(m_strCaption);
  if (m_bHideLinkNote) {
    m_pNote->clear();
    m_pNote->hide();
    for (QWidget* w : std::initializer_list<QWidget*>{m_btnOK, m_btnCancel, m_btnMove, m_btnDelete})
      w->move(w->x(), w->y() - kNoteHeight);
    // The window shrinks by the same amount as the controls moved up, which keeps the bottom
    // margin.
    setFixedSize(kWidth, kHeight - kNoteHeight);
  }
  m_btnMove->setChecked(m_nChoice == 0);
  m_btnDelete->setChecked(m_nChoice == 1);
}

void CCatDeleteDialog::OnOK() {
  // With neither button checked the choice is -1; OnBtnDelete deletes records only for 1, so -1
  // moves them like 0.
  m_nChoice = m_btnDelete->isChecked() ? 1 : (m_btnMove->isChecked() ? 0 : -1);
  EndDialog(platform::IDOK);
}

/*
 * Edits a working link, m_link, that the caller fills before DoModal and reads after OK. File and
 * category are typed into edits and reach m_link in OnOK once the checks have passed, though
 * Change Mapping also puts the file there for the conduit to read. Schedule changes go into m_link
 * as soon as the frequency dialog returns. OnOK checks the category first, then the file, then
 * asks for the field order, and any refusal keeps the dialog open.
 */
#include "modifydlg.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "binding.h"
#include "dialoglayout.h"
#include "filelinker/filelinker.h"
#include "frequencydlg.h"
#include "ids.h"
#include "linkfile.h"
#include "platform/messagebox.h"
#include "platform/resources.h"
#include "rectables/category.h"
#include "texts.h"

namespace filelinker::wizard {

CFLnkModifyDlg::CFLnkModifyDlg(QWidget* parent) : CBaseDialog(kModifyDialogId, parent, 0, 0) {
  setWindowTitle(text(kTextModifyDialog));
  m_pFile = new QLineEdit(this);
  platform::setControlId(m_pFile, IDC_FILE_EDIT);
  auto* browse = new QPushButton(text(kTextModifyBrowse), this);
  platform::setControlId(browse, IDC_MODIFY_BROWSE);
  m_pCategory = new QLineEdit(this);
  platform::setControlId(m_pCategory, IDC_CATEGORY_EDIT);
  m_pCategory->setMaxLength(rectables::kMaxCategoryName);
  m_pChangeMapping = new QPushButton(text(kTextChangeMapping), this);
  platform::setControlId(m_pChangeMapping, IDC_CHANGE_MAPPING);
  auto* frequency = new QPushButton(text(kTextModifyFrequency), this);
  platform::setControlId(frequency, IDC_MODIFY_FREQUENCY);
  auto* fileLabel = new QLabel(text(kTextModifyFilePath), this);
  fileLabel->setBuddy(m_pFile);
  auto* categoryLabel = new QLabel(text(kTextModifyCategory), this);
  categoryLabel->setBuddy(m_pCategory);

  auto* grid = new QGridLayout;
  int row = 0;
  grid->addWidget(wrapped(text(kTextFileComesFrom), this), row++, 0, 1, 3);
  grid->addWidget(fileLabel, row, 0);
  grid->addWidget(m_pFile, row, 1);
  grid->addWidget(browse, row++, 2);
  grid->addWidget(wrapped(text(kTextCategoryPlaced), this), row++, 0, 1, 3);
  grid->addWidget(categoryLabel, row, 0);
  grid->addWidget(m_pCategory, row++, 1);
  grid->addWidget(wrapped(text(kTextChangeOrder), this), row, 0, 1, 2);
  grid->addWidget(m_pChangeMapping, row++, 2);
  grid->setColumnStretch(1, 1);
  auto* fields = new QVBoxLayout;
  fields->addWidget(wrapped(text(kTextYouCanChange), this));
  fields->addLayout(grid);
  fields->addWidget(wrapped(text(kTextAdvanced), this));
  fields->addWidget(frequency, 0, Qt::AlignLeft);
  fields->addStretch();
  placeBesideButtons(this, fields);

  connect(m_pFile, &QLineEdit::textChanged, this, &CFLnkModifyDlg::fileEdited);
  connect(browse, &QPushButton::clicked, this, &CFLnkModifyDlg::browse);
  connect(frequency, &QPushButton::clicked, this, &CFLnkModifyDlg::editFrequency);
  connect(m_pChangeMapping, &QPushButton::clicked, this, &CFLnkModifyDlg::changeMapping);
}

CFLnkModifyDlg::~CFLnkModifyDlg() = default;

void CFLnkModifyDlg::OnInitDialog() {
  CBaseDialog::OnInitDialog();
  m_strCategory = m_link.m_strCategory;
  m_strFilePath = m_link.m_strFilePath;
  m_pCategory->setText(m_strCategory);
  m_pFile->setText(m_strFilePath);
  // setText raises textChanged only when the text really changes, so an empty path would leave the
  // button's state unset without this call.
  fileEdited();
}

// Only a comma-separated file has a field order to change.
void CFLnkModifyDlg::fileEdited() { m_pChangeMapping->setEnabled(IsCsvFile(m_pFile->text())); }

void CFLnkModifyDlg::browse() {
  const QString path = BrowseForLinkFile(this, m_strFilter, m_pFile->text());
  // An empty path means the user cancelled, and the edit keeps its text. Setting a new one runs
  // fileEdited through textChanged.
  if (!path.isEmpty()) m_pFile->setText(path);
}

// Passes the category as typed, which m_link does not hold until OK.
void CFLnkModifyDlg::editFrequency() { EditLinkFrequency(this, m_link, m_pCategory->text()); }

bool CFLnkModifyDlg::fileAccepted() {
  const FileProblem problem =
      CheckLinkFile(this, m_pFile->text(), m_pCategory->text(), m_strFilter, m_strAppName);
  // The focus goes to the file edit for an empty or missing file; after a wrong or absent
  // extension it stays where it was.
  if (problem == FileProblem::Empty || problem == FileProblem::Missing) m_pFile->setFocus();
  return problem == FileProblem::None;
}

// The conduit gets the whole working link, so its file path must be in m_link before this call.
// Zero means the order was accepted.
bool CFLnkModifyDlg::askFieldOrder() { return callImportData(&m_link) == 0; }

// The path goes into m_link first because askFieldOrder reads it from there. The filter may admit
// other types than comma-separated files, so the type is tested again before the conduit is asked.
void CFLnkModifyDlg::changeMapping() {
  m_link.m_strFilePath = m_pFile->text();
  if (!fileAccepted()) return;
  if (!IsCsvFile(m_link.m_strFilePath)) {
    m_pChangeMapping->setEnabled(false);
    return;
  }
  if (!askFieldOrder()) m_link.m_strFilePath = m_strFilePath;
}

void CFLnkModifyDlg::OnOK() {
  m_strCategory = m_pCategory->text();
  m_strFilePath = m_pFile->text();
  // An earlier OK may have set this and then stopped at the file; the user can since have typed
  // the old name back.
  m_bRenamed = 0;
  // An unchanged name skips the duplicate check, which would find the link's own category. m_link
  // keeps the original name until every check has passed: after "Work" is changed to "Home" and
  // the file is refused, the next OK still compares with "Work" and counts as a rename.
  if (m_strCategory != m_link.m_strCategory) {
    uint32_t refusal = 0;
    if (m_strCategory.isEmpty())
      refusal = kTextEnterCategory;
    else if (SubDuplicateCategory(m_strCategory) != 0)
      refusal = kTextCategoryExists;
    if (refusal) {
      platform::MessageBox(this, platform::FormatString(text(refusal), {m_strCategory}), text(kTextCaption),
                           platform::MB_OK | platform::MB_ICONEXCLAMATION);
      m_pCategory->setFocus();
      if (refusal == kTextCategoryExists) m_pCategory->selectAll();
      return;
    }
    m_bRenamed = 1;
  }
  if (!fileAccepted()) return;
  // The conduit is asked only about a path that differs from the one in m_link, so keeping the
  // file, or having just set its order through Change Mapping, brings no second question.
  if (m_strFilePath != m_link.m_strFilePath && IsCsvFile(m_strFilePath)) {
    // A file the conduit refused is asked about again at the next OK, never taken as it is.
    const QString accepted = m_link.m_strFilePath;
    m_link.m_strFilePath = m_strFilePath;
    if (!askFieldOrder()) {
      // Putting the former path back keeps the two paths different, which is what makes the next
      // OK ask again.
      m_link.m_strFilePath = accepted;
      return;
    }
  }
  // Reached only when nothing was refused, so the new file and category enter the link together.
  m_link.m_strFilePath = m_strFilePath;
  m_link.m_strCategory = m_strCategory;
  EndDialog(platform::IDOK);
}

// Help has no handler of its own: the platform's dialog passes it by.
void CFLnkModifyDlg::OnButton(int id) { platform::Dialog::OnButton(id); }

}  // namespace filelinker::wizard

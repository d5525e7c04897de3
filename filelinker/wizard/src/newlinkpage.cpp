/*
 * Collects the application, the outside file and the category name for a new link, and lets Next
 * through only when they pass the checks. Showing the page for the first time or picking an
 * application runs configure(), which loads that application's conduit, has it answer through
 * m_buffer and unloads it. Next runs validatePage(), which copies the edit fields into members and
 * then checks category, file and field order. The checks read those copies, so takeTexts() has to
 * run before them.
 */
#include "newlinkpage.h"

#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "dialoglayout.h"
#include "filelinker/filelinker.h"
#include "ids.h"
#include "linkfile.h"
#include "platform/messagebox.h"
#include "platform/resources.h"
#include "platform/ui/dialog.h"
#include "rectables/category.h"
#include "texts.h"
#include "wizardsheet.h"

namespace filelinker::wizard {

CFLnkNewLinkPage::CFLnkNewLinkPage(CFLnkWizardSheet* sheet) : m_pSheet(sheet) {
  setTitle(text(kTextNewLinkPage));
  m_pApplications = new QComboBox(this);
  platform::setControlId(m_pApplications, IDC_APPLICATION_COMBO);
  m_pFile = new QLineEdit(this);
  platform::setControlId(m_pFile, IDC_FILE_EDIT);
  m_pBrowse = new QPushButton(text(kTextBrowse), this);
  platform::setControlId(m_pBrowse, IDC_BROWSE);
  m_pCategory = new QLineEdit(this);
  platform::setControlId(m_pCategory, IDC_CATEGORY_EDIT);
  // The field itself stops at the limit, which is why categoryAccepted() has no length check.
  m_pCategory->setMaxLength(rectables::kMaxCategoryName);
  auto* categoryStep = wrapped(text(kTextStepCategory), this);
  platform::setControlId(categoryStep, IDC_CATEGORY_STEP);

  auto* applicationLabel = new QLabel(text(kTextApplicationName), this);
  applicationLabel->setBuddy(m_pApplications);
  auto* fileLabel = new QLabel(text(kTextFilePath), this);
  fileLabel->setBuddy(m_pFile);
  auto* categoryLabel = new QLabel(text(kTextCategoryName), this);
  categoryLabel->setBuddy(m_pCategory);

  auto* grid = new QGridLayout;
  // row moves on only with the last widget of a line, so a label and its field land in the same
  // row.
  int row = 0;
  grid->addWidget(wrapped(text(kTextStepApplication), this), row++, 0, 1, 3);
  grid->addWidget(applicationLabel, row, 0);
  grid->addWidget(m_pApplications, row++, 1, 1, 2);
  grid->addWidget(wrapped(text(kTextStepFile), this), row++, 0, 1, 3);
  grid->addWidget(fileLabel, row, 0);
  grid->addWidget(m_pFile, row, 1);
  grid->addWidget(m_pBrowse, row++, 2);
  grid->addWidget(categoryStep, row++, 0, 1, 3);
  grid->addWidget(categoryLabel, row, 0);
  grid->addWidget(m_pCategory, row++, 1);
  grid->setColumnStretch(1, 1);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(wrapped(text(kTextThreeSteps), this));
  layout->addLayout(grid);
  layout->addStretch();

  // activated is sent for the user's own picks, not for addItem() or setCurrentIndex();
  // initializePage() therefore calls configure() itself.
  connect(m_pApplications, &QComboBox::activated, this, &CFLnkNewLinkPage::applicationPicked);
  connect(m_pBrowse, &QPushButton::clicked, this, &CFLnkNewLinkPage::browse);
}

CFLnkNewLinkPage::~CFLnkNewLinkPage() = default;

// Null while m_nChosen is -1 or beyond the list. The pointer leads into the sheet's own vector, so
// it must not outlive the sheet.
const ApplicationEntry* CFLnkNewLinkPage::ChosenApplication() const {
  const std::vector<ApplicationEntry>& apps = m_pSheet->Applications();
  return m_nChosen >= 0 && size_t(m_nChosen) < apps.size() ? &apps[size_t(m_nChosen)] : nullptr;
}

void CFLnkNewLinkPage::initializePage() {
  // Qt calls this again when the page is reached after Back; without the flag the applications
  // would be added twice.
  if (m_bSetUp) return;
  m_bSetUp = true;
  for (const ApplicationEntry& app : m_pSheet->Applications()) m_pApplications->addItem(app.displayName);
  if (m_nChosen < 0) m_nChosen = 0;
  m_pApplications->setCurrentIndex(m_nChosen);
  configure();
}

// Runs on Back: what was typed is kept in the fields, and the members are brought level with it.
void CFLnkNewLinkPage::cleanupPage() { takeTexts(); }

void CFLnkNewLinkPage::applicationPicked() {
  // Applications are told apart by their display names: the last of that name.
  const QString name = m_pApplications->currentText();
  const std::vector<ApplicationEntry>& apps = m_pSheet->Applications();
  // The test comes before the decrement, so the unsigned index never wraps inside the body: with
  // two entries i is 1, then 0. An empty list skips the loop.
  for (size_t i = apps.size(); i-- > 0;) {
    if (apps[i].displayName == name) {
      m_nChosen = int(i);
      break;
    }
  }
  configure();
}

bool CFLnkNewLinkPage::configure() {
  const ApplicationEntry* app = ChosenApplication();
  if (!app) return true;
  // Must come before the call: the buffer carries the request as well as the answer.
  // validatePage() later compares its folder to notice a change of user.
  m_buffer.fill(*app);
  loadConduit(app->library);
  const int result = callConfigureSubscription(m_buffer);
  // Released on both paths, so no conduit stays loaded while the links are read or a problem is
  // reported.
  freeConduit();
  if (result == 0) {
    m_strFilter = m_buffer.filter();
    setApplicationCategories(m_buffer.categories());
    SubLoadInfo(applicationFolder(*app) + QStringLiteral("Subsc.dat"));
    return true;
  }
  if (!reportDataFileProblem(this, applicationFolder(*app), app->dataFile)) return true;
  // The end is only queued here; returning false also keeps validatePage() from letting Next go on
  // meanwhile.
  m_pSheet->EndCancelled();
  return false;
}

void CFLnkNewLinkPage::takeTexts() {
  m_strCategory = m_pCategory->text();
  m_strFilePath = m_pFile->text();
}

void CFLnkNewLinkPage::browse() {
  const QString path = BrowseForLinkFile(this, m_strFilter, m_pFile->text());
  if (!path.isEmpty()) m_pFile->setText(path);
}

bool CFLnkNewLinkPage::validatePage() {
  const ApplicationEntry* app = ChosenApplication();
  if (!app) return false;
  // Another user was chosen since the conduit was asked: ask again for this one.
  if (applicationFolder(*app) != m_buffer.folder() && !configure()) return false;
  // The && chain stops at the first refusal, so the conduit is not asked for the field order of a
  // file that was turned down.
  takeTexts();
  return categoryAccepted() && fileAccepted() && mappingAccepted();
}

bool CFLnkNewLinkPage::categoryAccepted() {
  // 0 means accepted, otherwise it is the id of the text to show. The first reason wins: an empty
  // name is told to enter one even when the list is full.
  uint32_t refusal = 0;
  if (m_strCategory.isEmpty())
    refusal = kTextEnterCategory;
  else if (applicationCategories().size() >= qsizetype(kCategorySlots))
    refusal = kTextTooManyCategories;
  else if (SubDuplicateCategory(m_strCategory) != 0)
    refusal = kTextCategoryExists;
  if (!refusal) return true;
  platform::MessageBox(this, platform::FormatString(text(refusal), {m_strCategory}), text(kTextCaption),
                       platform::MB_OK | platform::MB_ICONEXCLAMATION);
  m_pCategory->setFocus();
  if (refusal != kTextEnterCategory) m_pCategory->selectAll();
  return false;
}

// Runs only after validatePage() has found an application, so the pointer is used without a null
// test.
bool CFLnkNewLinkPage::fileAccepted() {
  const FileProblem problem =
      CheckLinkFile(this, m_strFilePath, m_strCategory, m_strFilter, ChosenApplication()->displayName);
  if (problem == FileProblem::Empty || problem == FileProblem::Missing) m_pFile->setFocus();
  return problem == FileProblem::None;
}

bool CFLnkNewLinkPage::mappingAccepted() {
  if (m_strFilePath == m_strLastProcessed) return true;
  if (IsCsvFile(m_strFilePath)) {
    // The conduit works on a probe. Its order is taken over only on result 0, so a refusal leaves
    // m_strLastProcessed as it was and the next try asks again.
    CSubInfo probe;
    probe.m_strFilePath = m_strFilePath;
    probe.m_strFieldMapping = m_strFieldMapping;
    // The conduit speaks for itself when it refuses; a conduit that does not load keeps
    // the page as it is.
    if (!loadConduit(ChosenApplication()->library)) return false;
    const int result = callImportData(&probe);
    freeConduit();
    if (result != 0) return false;
    m_strFieldMapping = probe.m_strFieldMapping;
  }
  m_strLastProcessed = m_strFilePath;
  return true;
}

int CFLnkNewLinkPage::nextId() const { return kConfirmPageId; }

}  // namespace filelinker::wizard

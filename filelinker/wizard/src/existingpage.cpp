/*
 * Lists the links of the applications whose Subsc.dat loads, and modifies or removes the selected
 * one. fill() loads these files one after another into the single process-wide list and copies
 * what is shown into m_rows, which must match the list box row for row. Because that list is
 * shared, an action first reloads the file of its row's application and finds the link again by
 * category. It then changes the link in memory, saves, and calls UpdateTables last; a failed save
 * skips that call and refills the rows from disk.
 */
#include "existingpage.h"

#include <QAbstractButton>
#include <QDir>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QResizeEvent>
#include <QVBoxLayout>

#include "filelinker/filelinker.h"
#include "ids.h"
#include "listbox.h"
#include "modifydlg.h"
#include "platform/messagebox.h"
#include "platform/resources.h"
#include "platform/ui/dialog.h"
#include "removedlg.h"
#include "texts.h"
#include "wizardsheet.h"

namespace filelinker::wizard {

namespace {

// The column labels above the list: the second and third stand at a third and two
// thirds of its width, where the list draws its columns.
class ColumnLabels : public QWidget {
 public:
  // No layout manages the labels, so the widget must claim its own height; otherwise the column
  // above it could shrink to nothing.
  explicit ColumnLabels(QWidget* parent) : QWidget(parent) {
    const int ids[3] = {IDC_CATEGORY_LABEL, IDC_APPLICATION_LABEL, IDC_FREQUENCY_LABEL};
    const uint32_t texts[3] = {kTextCategoryColumn, kTextApplicationColumn, kTextFrequencyColumn};
    for (int i = 0; i < 3; ++i) {
      m_labels[i] = new QLabel(text(texts[i]), this);
      platform::setControlId(m_labels[i], ids[i]);
    }
    setMinimumHeight(m_labels[0]->sizeHint().height());
  }
  QLabel* label(int i) const { return m_labels[i]; }

 protected:
  void resizeEvent(QResizeEvent* event) override {
    for (int i = 0; i < 3; ++i) {
      const QSize size = m_labels[i]->sizeHint();
      // Multiplies before dividing to lose less to rounding: at a width of 200 the labels start at
      // 0, 66 and 133.
      m_labels[i]->setGeometry(i * event->size().width() / 3, 0, size.width(), size.height());
    }
  }

 private:
  QLabel* m_labels[3];
};

}  // namespace

// The disabled flag wins over the frequency, and a frequency outside the four known ones, such as
// 7, also reads as disabled.
QString FrequencyText(const CSubInfo& link) {
  if (link.m_bDisabled == 1) return text(kTextDisabled);
  switch (link.m_nFrequency) {
    case SubFreqAutomatic:
      return text(kTextAutomatically);
    case SubFreqDaily:
      return text(kTextDaily);
    case SubFreqWeekly:
      return text(kTextWeekly);
    case SubFreqMonthly:
      return text(kTextMonthly);
    default:
      return text(kTextDisabled);
  }
}

CFLnkExistingPage::CFLnkExistingPage(CFLnkWizardSheet* sheet) : m_pSheet(sheet) {
  setTitle(text(kTextExistingPage));
  auto* group = new QGroupBox(text(kTextSelectLink), this);
  auto* columns = new ColumnLabels(group);
  m_pList = new CFLnkListBox(group);
  platform::setControlId(m_pList, IDC_LINK_LIST);
  // Lets the category label's shortcut key move the focus to the list.
  columns->label(0)->setBuddy(m_pList);
  m_pModify = new QPushButton(text(kTextModify), group);
  platform::setControlId(m_pModify, IDC_MODIFY);
  m_pRemove = new QPushButton(text(kTextRemove), group);
  platform::setControlId(m_pRemove, IDC_REMOVE);

  auto* list = new QVBoxLayout;
  list->setSpacing(0);
  list->addWidget(columns);
  list->addWidget(m_pList, 1);
  auto* buttons = new QVBoxLayout;
  buttons->addWidget(m_pModify);
  buttons->addWidget(m_pRemove);
  buttons->addStretch();
  auto* inGroup = new QHBoxLayout(group);
  inGroup->addLayout(list, 1);
  inGroup->addLayout(buttons);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(group);

  connect(m_pModify, &QPushButton::clicked, this, &CFLnkExistingPage::onModify);
  connect(m_pRemove, &QPushButton::clicked, this, &CFLnkExistingPage::onRemove);
  connect(m_pList, &QListWidget::itemDoubleClicked, this, &CFLnkExistingPage::onModify);
}

CFLnkExistingPage::~CFLnkExistingPage() = default;

void CFLnkExistingPage::initializePage() { fill(); }

void CFLnkExistingPage::MakeModifyDefault() {
  // button() returns a QAbstractButton, which has no default state, hence the cast. Finish gives
  // up the default so that Enter goes to Modify.
  if (auto* done = qobject_cast<QPushButton*>(wizard()->button(QWizard::FinishButton)))
    done->setDefault(false);
  m_pModify->setDefault(true);
}

// The name is appended without a separator, so applicationFolder() has to end in one.
QString CFLnkExistingPage::linksPath(const ApplicationEntry& application) const {
  return applicationFolder(application) + QStringLiteral("Subsc.dat");
}

// Leaves the process-wide list holding the last file loaded, not that of the selected row;
// findLink() makes up for this before an action.
void CFLnkExistingPage::fill() {
  m_pList->clear();
  m_rows.clear();
  const std::vector<ApplicationEntry>& apps = m_pSheet->Applications();
  for (size_t i = 0; i < apps.size(); ++i) {
    // A list that does not load whole shows nothing of that application.
    if (SubLoadInfo(linksPath(apps[i])) != 0) continue;
    CSubInfo link;
    for (int found = SubGetFirstSubscription(&link, 0); found == 0; found = SubGetNextSubscription(&link, 0))
      m_rows.push_back({link.m_strCategory, apps[i].displayName, FrequencyText(link), int(i)});
  }
  for (size_t i = 0; i < m_rows.size(); ++i)
    m_pList->InsertRow(int(i), m_rows[i].category, m_rows[i].application, m_rows[i].frequency);
  if (!m_rows.empty()) m_pList->setCurrentRow(0);
  rowsChanged();
}

void CFLnkExistingPage::rowsChanged() {
  const bool any = !m_rows.empty();
  m_pModify->setEnabled(any);
  m_pRemove->setEnabled(any);
  // With both buttons disabled, the focus goes to the one that can still be used.
  if (!any) wizard()->button(QWizard::FinishButton)->setFocus();
}

// Besides returning the index, or a negative value when there is no such link, this leaves the
// row's application loaded. The later update or remove and SubSaveInfo() work on that list.
int CFLnkExistingPage::findLink(const LinkRow& row, CSubInfo* link) {
  if (SubLoadInfo(linksPath(m_pSheet->Applications()[size_t(row.applicationIndex)])) != 0) return -1;
  return SubFindInfo(row.category, link);
}

void CFLnkExistingPage::tellNotSaved(const QString& path) {
  platform::MessageBox(
      this,
      platform::FormatString(text(kTextLinksNotSaved), {QDir::toNativeSeparators(path), lastErrorString()}),
      text(kTextCaption), platform::MB_OK | platform::MB_ICONEXCLAMATION);
}

void CFLnkExistingPage::onRemove() {
  const int position = m_pList->currentRow();
  if (position < 0 || size_t(position) >= m_rows.size()) return;
  // A copy, because the entry in m_rows is erased further down.
  const LinkRow row = m_rows[size_t(position)];
  const ApplicationEntry& app = m_pSheet->Applications()[size_t(row.applicationIndex)];
  CSubInfo link;
  const int index = findLink(row, &link);
  if (index < 0) return;
  CFLnkRemoveDlg dialog(this);
  dialog.m_strCategory = row.category;
  if (dialog.DoModal() != platform::IDOK) return;
  if (platform::MessageBox(this, text(kTextRemoveQuestion), text(kTextCaption),
                           platform::MB_YESNO | platform::MB_ICONQUESTION) != platform::IDYES) {
    m_pList->setCurrentRow(position);
    return;
  }
  // The index counts in the list that findLink() loaded, so no other file may be loaded between
  // the two.
  SubRemoveInfo(index, dialog.m_nChoice);
  if (SubSaveInfo(linksPath(app)) != 0) {
    // Nothing changed on disk: the list shows what is there, and the conduit hears
    // nothing.
    tellNotSaved(linksPath(app));
    fill();
    return;
  }
  // Both removals use the same position; with one missing, later selections would act on the wrong
  // link.
  m_rows.erase(m_rows.begin() + position);
  m_pList->RemoveRow(position);
  if (!m_rows.empty()) m_pList->setCurrentRow(0);
  if (loadConduit(app.library)) {
    m_buffer.fill(app);
    callUpdateTables(m_buffer);
  }
  freeConduit();
  rowsChanged();
}

void CFLnkExistingPage::onModify() {
  const int position = m_pList->currentRow();
  if (position < 0 || size_t(position) >= m_rows.size()) return;
  // A reference, so that the new texts below land in m_rows. fill() clears that vector, which is
  // why the failure path returns right after it.
  LinkRow& row = m_rows[size_t(position)];
  const ApplicationEntry& app = m_pSheet->Applications()[size_t(row.applicationIndex)];
  CSubInfo link;
  const int index = findLink(row, &link);
  if (index < 0) return;
  // The conduit stays loaded while the dialog is open: it is asked for field orders.
  if (!loadConduit(app.library)) {
    m_pList->setCurrentRow(position);
    return;
  }
  m_buffer.fill(app);
  if (callConfigureSubscription(m_buffer) == 0) {
    m_strFilter = m_buffer.filter();
    setApplicationCategories(m_buffer.categories());
  } else {
    reportDataFileProblem(this, applicationFolder(app), app.dataFile);
  }
  CFLnkModifyDlg dialog(this);
  // The dialog edits its own copy, so Cancel leaves the link as it was read.
  dialog.m_link.Copy(link);
  dialog.m_strFilter = m_strFilter;
  dialog.m_strAppName = app.displayName;
  if (dialog.DoModal() == platform::IDOK) {
    // Takes over just the fields listed here; the last update, the link id and the log file name
    // stay as stored. The rename flag is set but not cleared, so a link already marked 1 stays
    // marked when this edit keeps its name.
    link.m_strFilePath = dialog.m_link.m_strFilePath;
    link.m_strCategory = dialog.m_link.m_strCategory;
    link.m_nFrequency = dialog.m_link.m_nFrequency;
    link.m_bForceUpdate = dialog.m_link.m_bForceUpdate;
    link.m_bDisabled = dialog.m_link.m_bDisabled;
    link.m_strFieldMapping = dialog.m_link.m_strFieldMapping;
    // The old name stays, so that the conduit can rename its category.
    if (dialog.m_bRenamed) link.m_bRenamed = 1;
    SubUpdateInfo(index, &link);
    if (SubSaveInfo(linksPath(app)) != 0) {
      freeConduit();
      tellNotSaved(linksPath(app));
      fill();
      return;
    }
    row.category = link.m_strCategory;
    row.frequency = FrequencyText(link);
    // The row is replaced by removing and inserting it at the same position, and the selection is
    // restored at the end.
    m_pList->RemoveRow(position);
    m_pList->InsertRow(position, row.category, row.application, row.frequency);
    callUpdateTables(m_buffer);
  }
  freeConduit();
  m_pList->setCurrentRow(position);
}

}  // namespace filelinker::wizard

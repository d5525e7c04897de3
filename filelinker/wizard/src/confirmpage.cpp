/*
 * Turns the choices of the new-link page into a link, shows them, and on acceptance stores the
 * link before the conduit is called. m_link is the working copy: it is rebuilt with defaults
 * whenever the page is initialized, handed to the frequency dialog, and copied into the
 * process-wide list only by save(). A failed save keeps the wizard on the page and the conduit
 * uncalled.
 */
#include "confirmpage.h"

#include <QDir>
#include <QFileInfo>
#include <QFormLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "binding.h"
#include "dialoglayout.h"
#include "filelinker/filelinker.h"
#include "frequencydlg.h"
#include "ids.h"
#include "newlinkpage.h"
#include "platform/localtime.h"
#include "platform/messagebox.h"
#include "platform/resources.h"
#include "platform/ui/dialog.h"
#include "texts.h"
#include "wizardsheet.h"

namespace filelinker::wizard {

namespace {

// Plain text keeps a path or category that contains markup characters from being shown as rich
// text.
QLabel* valueLabel(int id, QWidget* parent) {
  auto* label = new QLabel(parent);
  platform::setControlId(label, id);
  label->setTextFormat(Qt::PlainText);
  return label;
}

// Reads lastErrorString() when called, so it belongs directly after the call that failed.
void tell(QWidget* owner, uint32_t id, const QString& path) {
  platform::MessageBox(owner,
                       platform::FormatString(text(id), {QDir::toNativeSeparators(path), lastErrorString()}),
                       text(kTextCaption), platform::MB_OK | platform::MB_ICONEXCLAMATION);
}

}  // namespace

CFLnkConfirmPage::CFLnkConfirmPage(CFLnkWizardSheet* sheet) : m_pSheet(sheet) {
  setTitle(text(kTextConfirmPage));
  m_pUser = valueLabel(IDC_USER_TEXT, this);
  m_pApplication = valueLabel(IDC_APPLICATION_TEXT, this);
  m_pFile = valueLabel(IDC_FILE_TEXT, this);
  m_pCategory = valueLabel(IDC_CATEGORY_TEXT, this);
  m_pFrequency = new QPushButton(text(kTextUpdateFrequency), this);
  platform::setControlId(m_pFrequency, IDC_UPDATE_FREQUENCY);

  auto* link = new QFormLayout;
  link->addRow(text(kTextUser), m_pUser);
  link->addRow(text(kTextSendTo), m_pApplication);
  link->addRow(text(kTextGetFrom), m_pFile);
  link->addRow(text(kTextPutIn), m_pCategory);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(wrapped(text(kTextLinkSetUp), this));
  layout->addLayout(link);
  layout->addWidget(wrapped(text(kTextCheckExplained), this));
  layout->addWidget(wrapped(text(kTextAdvanced), this));
  layout->addWidget(m_pFrequency, 0, Qt::AlignLeft);
  layout->addStretch();
  connect(m_pFrequency, &QPushButton::clicked, this, &CFLnkConfirmPage::editFrequency);
}

CFLnkConfirmPage::~CFLnkConfirmPage() = default;

void CFLnkConfirmPage::initializePage() {
  const CFLnkNewLinkPage* newLink = m_pSheet->NewLinkPage();
  const ApplicationEntry* app = newLink->ChosenApplication();
  m_pUser->setText(currentUserName());
  m_pApplication->setText(app ? app->displayName : QString());
  m_pFile->setText(newLink->FilePath());
  m_pCategory->setText(newLink->Category());
  setDefaults();
}

void CFLnkConfirmPage::setDefaults() {
  const CFLnkNewLinkPage* newLink = m_pSheet->NewLinkPage();
  CSubInfo fresh;
  fresh.m_strCategory = newLink->Category();
  fresh.m_nFrequency = SubFreqAutomatic;
  fresh.m_timeLastUpdate = platform::currentTime() - 86400;
  fresh.m_strFilePath = newLink->FilePath();
  fresh.m_strFieldMapping = newLink->FieldMapping();
  fresh.m_bForceUpdate = 1;
  fresh.m_bDisabled = 0;
  fresh.m_nRemoveMode = SubActive;
  fresh.m_strOldCategory = newLink->Category();
  // Copying a new CSubInfo also puts the fields not set above, such as the log file name, back to
  // their initial values. Copy() leaves the position alone, so that is set separately.
  m_link.Copy(fresh);
  m_link.m_nIndex = 0;
}

void CFLnkConfirmPage::editFrequency() { EditLinkFrequency(this, m_link, m_link.m_strCategory); }

bool CFLnkConfirmPage::validatePage() {
  CFLnkNewLinkPage* newLink = m_pSheet->NewLinkPage();
  const ApplicationEntry* app = newLink->ChosenApplication();
  if (!app || !save()) return false;
  // A conduit that does not load counts as a failed update. The page still closes after the
  // report: the link is already on disk, and a second Done would append it again.
  const int result = loadConduit(app->library) ? callUpdateTables(newLink->Buffer()) : -1;
  freeConduit();
  if (result != 0) reportDataFileProblem(this, applicationFolder(*app), app->dataFile);
  return true;
}

bool CFLnkConfirmPage::save() {
  const QString path = applicationFolder(*m_pSheet->NewLinkPage()->ChosenApplication()) + "Subsc.dat";
  // The links on disk, not whatever list the process holds now: a file that cannot be
  // read whole is never written over, so no link after its damage is lost.
  const int loaded = SubLoadInfo(path);
  // 2 is also the answer for a missing file or one without links, where the first link may be
  // saved; it stops the save only if the file exists and an error text was left.
  if (loaded == 1 || (loaded == 2 && QFileInfo::exists(path) && !lastErrorString().isEmpty())) {
    tell(this, kTextLinksUnreadable, path);
    return false;
  }
  CSubInfo link;
  link.Copy(m_link);
  SubAppendInfo(&link);
  // After a failure the appended link remains in memory, but the next attempt reloads the list
  // first, so it is not added twice.
  if (SubSaveInfo(path) != 0) {
    tell(this, kTextLinksNotSaved, path);
    return false;
  }
  return true;
}

}  // namespace filelinker::wizard

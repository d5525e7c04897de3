/*
 * Asks how old events must be to be purged and whether to archive them; it purges nothing itself.
 * The public members carry the answers: OnInitDialog copies the caller's presets into the
 * controls, so they must be set before the dialog runs, and OnOK copies the controls back. Without
 * OnOK the members stay as they were, and m_nAgeIndex keeps its initial -1.
 */
#include "purgeeventsdlg.h"

#include <QCheckBox>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "calbookstrings.h"
#include "deskcore/ui/bitmaps.h"
#include "deskcore/ui/uistrings.h"

using calbook::Text;
using deskcore::ui::LoadUiString;

CPurgeEventsDlg::CPurgeEventsDlg(QWidget* parent) : CBaseDialog(kTemplateId, parent, 1, 0) {
  setWindowTitle(Text(calbook::IDS_DLG_PURGE_EVENTS));
  auto* icon = new QLabel(this);
  icon->setPixmap(LoadResourceBitmap(kDeskcoreModule, kIconBitmap));
  icon->setAlignment(Qt::AlignTop);
  auto* label = new QLabel(Text(calbook::IDS_DLG_PURGE_OLDER), this);
  m_pAges = new QComboBox(this);
  platform::setControlId(m_pAges, kAgeListId);
  label->setBuddy(m_pAges);
  m_pArchive = new QCheckBox(Text(calbook::IDS_DLG_PURGE_ARCHIVE), this);
  platform::setControlId(m_pArchive, kArchiveId);
  auto* fields = new QVBoxLayout;
  auto* age = new QHBoxLayout;
  age->addWidget(label);
  age->addWidget(m_pAges);
  age->addStretch();
  fields->addLayout(age);
  fields->addWidget(m_pArchive);
  fields->addStretch();
  auto* buttons = new QVBoxLayout;
  buttons->addWidget(makeButton(LoadUiString(deskcore::ui::IDS_OK_BUTTON), platform::IDOK, true));
  buttons->addWidget(makeButton(LoadUiString(deskcore::ui::IDS_CANCEL_BUTTON), platform::IDCANCEL));
  buttons->addWidget(makeButton(LoadUiString(deskcore::ui::IDS_HELP_BUTTON), kHelpId));
  buttons->addStretch();
  auto* layout = new QHBoxLayout(this);
  layout->addWidget(icon);
  layout->addLayout(fields, 1);
  layout->addLayout(buttons);
}

CPurgeEventsDlg::~CPurgeEventsDlg() = default;

void CPurgeEventsDlg::OnInitDialog() {
  if (m_bHideArchive) m_pArchive->hide();
  CBaseDialog::OnInitDialog();
  m_pArchive->setChecked(m_bArchive != 0);
  // The order of this list is the meaning of m_nAgeIndex, 0 for one week up to 3 for one month, so
  // moving an entry changes what callers read.
  for (uint32_t id : {calbook::IDS_PURGE_ONE_WEEK, calbook::IDS_PURGE_TWO_WEEKS,
                      calbook::IDS_PURGE_THREE_WEEKS, calbook::IDS_PURGE_ONE_MONTH})
    m_pAges->addItem(Text(id));
  m_pAges->setCurrentIndex(0);
}

void CPurgeEventsDlg::OnOK() {
  m_nAgeIndex = m_pAges->currentIndex();
  // While the box is hidden the user had no say, so the caller's preset is left as it is.
  if (!m_bHideArchive) m_bArchive = m_pArchive->isChecked() ? 1 : 0;
  CBaseDialog::OnOK();
}

void CPurgeEventsDlg::OnButton(int id) {
  if (id == kHelpId)
    OnHelp();
  else
    CBaseDialog::OnButton(id);
}

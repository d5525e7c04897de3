/*
 * Runs the modal dialog that edits a link's schedule. EditLinkFrequency copies the link's values
 * into the dialog's public members, shows it and copies three of them back. In between,
 * OnInitDialog carries the members into the controls and OnOK carries the controls into the
 * members. Because the three returned values are written only in OnOK, a cancelled dialog hands
 * back what it was given.
 */
#include "frequencydlg.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include "dialoglayout.h"
#include "filelinker/filelinker.h"
#include "ids.h"
#include "platform/messagebox.h"
#include "platform/resources.h"
#include "texts.h"

namespace filelinker::wizard {

namespace {

// The position in this table is the value kept in m_nFrequency, so 2 stands for the weekly button.
// kFrequencyTexts must keep the same order, or a button would store a different frequency from the
// one it names.
constexpr int kFrequencyIds[4] = {IDC_AUTOMATIC, IDC_DAILY, IDC_WEEKLY, IDC_MONTHLY};
constexpr uint32_t kFrequencyTexts[4] = {kTextAutomaticRadio, kTextDailyRadio, kTextWeeklyRadio,
                                         kTextMonthlyRadio};
// The controls the switched-off box disables with the schedule.
constexpr int kScheduleIds[] = {
    IDC_FORCE,           IDC_AUTOMATIC,         IDC_DAILY,      IDC_WEEKLY, IDC_MONTHLY,
    IDC_FREQUENCY_GROUP, IDC_NEXT_UPDATE_LABEL, IDC_NEXT_UPDATE};

}  // namespace

CFLnkFrequencyDlg::CFLnkFrequencyDlg(QWidget* parent) : CBaseDialog(kFrequencyDialogId, parent, 0, 0) {
  setWindowTitle(text(kTextFrequencyDialog));
  auto* group = new QGroupBox(text(kTextHowOften), this);
  platform::setControlId(group, IDC_FREQUENCY_GROUP);
  auto* radios = new QVBoxLayout(group);
  for (int i = 0; i < 4; ++i) {
    m_pFrequencies[i] = new QRadioButton(text(kFrequencyTexts[i]), group);
    platform::setControlId(m_pFrequencies[i], kFrequencyIds[i]);
    radios->addWidget(m_pFrequencies[i]);
    // clicked comes from the user only; setChecked in OnInitDialog does not raise it, which is why
    // OnInitDialog shows the first date itself. The index is captured by value because the loop
    // variable is gone when the button is pressed.
    connect(m_pFrequencies[i], &QRadioButton::clicked, this, [this, i] { showNextUpdate(i); });
  }
  auto* nextLabel = new QLabel(text(kTextNextUpdate), this);
  platform::setControlId(nextLabel, IDC_NEXT_UPDATE_LABEL);
  m_pNextUpdate = new QLabel(this);
  platform::setControlId(m_pNextUpdate, IDC_NEXT_UPDATE);
  m_pCategory = new QLabel(this);
  // Category names are the user's text: without this, a name that looks like rich text would be
  // rendered instead of shown as typed.
  m_pCategory->setTextFormat(Qt::PlainText);
  platform::setControlId(m_pCategory, IDC_CATEGORY_NAME);
  m_pForce = new QCheckBox(text(kTextForce), this);
  platform::setControlId(m_pForce, IDC_FORCE);
  m_pDisable = new QCheckBox(text(kTextDisable), this);
  platform::setControlId(m_pDisable, IDC_DISABLE);
  // The box itself is not in kScheduleIds, so it stays usable and the user can switch the link on
  // again.
  connect(m_pDisable, &QCheckBox::clicked, this, [this](bool checked) { enableSchedule(!checked); });

  auto* category = new QHBoxLayout;
  category->addWidget(new QLabel(text(kTextSettingsFor), this));
  category->addWidget(m_pCategory, 1);
  auto* next = new QHBoxLayout;
  next->addWidget(nextLabel);
  next->addWidget(m_pNextUpdate, 1);
  auto* fields = new QVBoxLayout;
  fields->addLayout(category);
  fields->addWidget(group);
  fields->addLayout(next);
  fields->addWidget(m_pForce);
  fields->addWidget(m_pDisable);
  fields->addStretch();
  placeBesideButtons(this, fields);
}

CFLnkFrequencyDlg::~CFLnkFrequencyDlg() = default;

void CFLnkFrequencyDlg::OnInitDialog() {
  CBaseDialog::OnInitDialog();
  // Kept so that OnOK can tell a force flag set in this session from one that was already there.
  m_bForcedAtStart = m_bForceUpdate;
  // A frequency outside 0 to 3 checks no button; chosenFrequency then returns it unchanged unless
  // the user picks one.
  if (m_nFrequency >= 0 && m_nFrequency < 4) m_pFrequencies[m_nFrequency]->setChecked(true);
  m_pForce->setChecked(m_bForceUpdate == 1);
  m_pDisable->setChecked(m_bDisabled == 1);
  m_pCategory->setText(m_strCategory);
  showNextUpdate(m_nFrequency);
  if (m_bDisabled == 1) enableSchedule(false);
}

// Fills a temporary link and lets SubGetNextUpdate work out the text, so trying out the buttons
// changes none of the dialog's members.
void CFLnkFrequencyDlg::showNextUpdate(int frequency) {
  // The link as it stands, with the frequency shown: the date counts from its last
  // update, not from now.
  CSubInfo link;
  link.m_strCategory = m_strCategory;
  link.m_nFrequency = frequency;
  link.m_timeLastUpdate = m_timeLastUpdate;
  link.m_bForceUpdate = m_bForceUpdate;
  link.m_nRemoveMode = SubActive;
  link.m_bRenamed = 0;
  QString next;
  SubGetNextUpdate(&link, next);
  m_pNextUpdate->setText(next);
}

// Controls are found by id, so each entry of kScheduleIds needs a control given that id in the
// constructor.
void CFLnkFrequencyDlg::enableSchedule(bool enable) {
  for (int id : kScheduleIds) GetDlgItem(id)->setEnabled(enable);
}

int CFLnkFrequencyDlg::chosenFrequency() const {
  for (int i = 0; i < 4; ++i)
    if (m_pFrequencies[i]->isChecked()) return i;
  return m_nFrequency;
}

void CFLnkFrequencyDlg::OnOK() {
  m_nFrequency = chosenFrequency();
  m_bForceUpdate = m_pForce->isChecked() ? 1 : 0;
  m_bDisabled = m_pDisable->isChecked() ? 1 : 0;
  // The notice appears only when the force flag goes from 0 to 1 on a link that is switched on. A
  // link that was already forced, or is being switched off, closes without it.
  if (m_bDisabled == 0 && m_bForceUpdate == 1 && m_bForcedAtStart == 0)
    platform::MessageBox(this, platform::FormatString(text(kTextForcedNotice), {m_strCategory}),
                         text(kTextCaption), platform::MB_OK | platform::MB_ICONINFORMATION);
  EndDialog(platform::IDOK);
}

// Help has no handler of its own: the platform's dialog passes it by.
void CFLnkFrequencyDlg::OnButton(int id) { platform::Dialog::OnButton(id); }

// The result of DoModal is not needed, since after Cancel the members still hold the link's own
// values. The category is for display only and is not written back to the link.
void EditLinkFrequency(QWidget* parent, CSubInfo& link, const QString& category) {
  CFLnkFrequencyDlg dialog(parent);
  dialog.m_nFrequency = link.m_nFrequency;
  dialog.m_strCategory = category;
  dialog.m_timeLastUpdate = link.m_timeLastUpdate;
  dialog.m_bForceUpdate = link.m_bForceUpdate;
  dialog.m_bDisabled = link.m_bDisabled;
  dialog.DoModal();
  link.m_nFrequency = dialog.m_nFrequency;
  link.m_bForceUpdate = dialog.m_bForceUpdate;
  link.m_bDisabled = dialog.m_bDisabled;
}

}  // namespace filelinker::wizard

/*
 * Asks what happens to a category's records when its link goes. The caller sets m_strCategory and
 * m_nChoice before running the dialog; OnInitDialog() carries them into the controls and OnOK()
 * writes the checked button back, so cancelling leaves m_nChoice as given.
 */
#include "removedlg.h"

#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include "dialoglayout.h"
#include "ids.h"
#include "platform/resources.h"
#include "texts.h"

namespace filelinker::wizard {

namespace {

// Both tables share one index, which is also the value of m_nChoice: reordering them changes which
// removal mode a button stands for.
constexpr int kChoiceIds[3] = {IDC_KEEP_ALL, IDC_KEEP_MODIFIED, IDC_DELETE_ALL};
constexpr uint32_t kChoiceTexts[3] = {kTextKeepAll, kTextKeepModified, kTextDeleteAll};

}  // namespace

CFLnkRemoveDlg::CFLnkRemoveDlg(QWidget* parent) : CBaseDialog(kRemoveDialogId, parent, 0, 0) {
  setWindowTitle(text(kTextRemoveDialog));
  m_pText = new QLabel(this);
  m_pText->setWordWrap(true);
  // The text contains a name the user typed; plain text shows it as typed, even if it looks like
  // markup.
  m_pText->setTextFormat(Qt::PlainText);
  platform::setControlId(m_pText, IDC_REMOVE_TEXT);
  auto* group = new QGroupBox(text(kTextRecordsQuestion), this);
  auto* radios = new QVBoxLayout(group);
  for (int i = 0; i < 3; ++i) {
    m_pChoices[i] = new QRadioButton(text(kChoiceTexts[i]), group);
    platform::setControlId(m_pChoices[i], kChoiceIds[i]);
    radios->addWidget(m_pChoices[i]);
  }
  auto* fields = new QVBoxLayout;
  fields->addWidget(m_pText);
  fields->addWidget(group);
  fields->addStretch();
  placeBesideButtons(this, fields);
}

CFLnkRemoveDlg::~CFLnkRemoveDlg() = default;

void CFLnkRemoveDlg::OnInitDialog() {
  CBaseDialog::OnInitDialog();
  m_pText->setText(platform::FormatString(text(kTextRemoveExplained), {m_strCategory}));
  // A value outside 0 to 2 checks no button.
  if (m_nChoice >= 0 && m_nChoice < 3) m_pChoices[m_nChoice]->setChecked(true);
}

void CFLnkRemoveDlg::OnOK() {
  for (int i = 0; i < 3; ++i)
    if (m_pChoices[i]->isChecked()) m_nChoice = i;
  EndDialog(platform::IDOK);
}

// Help has no handler of its own: the platform's dialog passes it by.
void CFLnkRemoveDlg::OnButton(int id) { platform::Dialog::OnButton(id); }

}  // namespace filelinker::wizard

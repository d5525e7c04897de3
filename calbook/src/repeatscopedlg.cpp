/*
 * Holds two small dialogs that return their answers in different ways. CRepeatScopeDlg ends with
 * the id of the button pressed as its result, while CMonthlyRepeatDlg keeps its answer in
 * m_nChoice, shown as a radio button by OnInitDialog and read back by OnOK. The question's text,
 * the disabled button and the preset choice are applied in OnInitDialog, so a caller can still
 * change those members after construction.
 */
#include "repeatscopedlg.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include "calbookstrings.h"
#include "deskcore/ui/bitmaps.h"
#include "deskcore/ui/uistrings.h"

using calbook::Text;

CRepeatScopeDlg::CRepeatScopeDlg(uint32_t messageId, int disableAll, QWidget* parent)
    : CBaseDialog(kTemplateId, parent, 1, 0), m_strMessage(Text(messageId)), m_bDisableAll(disableAll) {
  setWindowTitle(Text(calbook::IDS_DLG_REPEATING_EVENT));
  auto* icon = new QLabel(this);
  icon->setPixmap(LoadResourceBitmap(kDeskcoreModule, kIconBitmap));
  icon->setAlignment(Qt::AlignTop);
  m_pMessage = new QLabel(this);
  m_pMessage->setWordWrap(true);
  m_pMessage->setMinimumWidth(220);
  platform::setControlId(m_pMessage, kMessageId);
  auto* top = new QHBoxLayout;
  top->addWidget(icon);
  top->addWidget(m_pMessage, 1);
  auto* buttons = new QHBoxLayout;
  buttons->addStretch();
  m_pAll = makeButton(Text(calbook::IDS_DLG_REPEAT_ALL), kAllId, true);
  buttons->addWidget(m_pAll);
  buttons->addWidget(makeButton(Text(calbook::IDS_DLG_REPEAT_CURRENT), kCurrentId));
  buttons->addWidget(
      makeButton(deskcore::ui::LoadUiString(deskcore::ui::IDS_CANCEL_BUTTON), platform::IDCANCEL));
  auto* layout = new QVBoxLayout(this);
  layout->addLayout(top);
  layout->addLayout(buttons);
}

CRepeatScopeDlg::~CRepeatScopeDlg() = default;

void CRepeatScopeDlg::OnInitDialog() {
  CBaseDialog::OnInitDialog();
  m_pMessage->setText(m_strMessage);
  if (m_bDisableAll) m_pAll->setEnabled(false);
}

void CRepeatScopeDlg::OnButton(int id) {
  // Both answers close the dialog with their own id, so the caller compares the result with kAllId
  // and kCurrentId; other buttons, Cancel among them, go to the base class.
  if (id == kAllId || id == kCurrentId)
    EndDialog(id);
  else
    CBaseDialog::OnButton(id);
}

CMonthlyRepeatDlg::CMonthlyRepeatDlg(QWidget* parent) : CBaseDialog(kTemplateId, parent, 1, 0) {
  setWindowTitle(Text(calbook::IDS_DLG_MONTHLY_REPEAT));
  auto* question = new QLabel(Text(calbook::IDS_DLG_MONTHLY_QUESTION), this);
  question->setWordWrap(true);
  // The two radio buttons share this dialog as parent, which makes Qt treat them as one exclusive
  // group: checking one clears the other.
  m_pFourth = new QRadioButton(Text(calbook::IDS_DLG_FOURTH_WEEK), this);
  platform::setControlId(m_pFourth, kFourthId);
  m_pLast = new QRadioButton(Text(calbook::IDS_DLG_LAST_WEEK), this);
  platform::setControlId(m_pLast, kLastId);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(question);
  layout->addWidget(m_pFourth);
  layout->addWidget(m_pLast);
  auto* buttons = new QHBoxLayout;
  buttons->addStretch();
  buttons->addWidget(
      makeButton(deskcore::ui::LoadUiString(deskcore::ui::IDS_OK_BUTTON), platform::IDOK, true));
  buttons->addStretch();
  layout->addLayout(buttons);
}

CMonthlyRepeatDlg::~CMonthlyRepeatDlg() = default;

// Any preset other than 1 shows the fourth week.
void CMonthlyRepeatDlg::OnInitDialog() {
  CBaseDialog::OnInitDialog();
  (m_nChoice == 1 ? m_pLast : m_pFourth)->setChecked(true);
}

// Looking at one button is enough, because the pair is exclusive and OnInitDialog has checked one
// of them.
void CMonthlyRepeatDlg::Exchange() { m_nChoice = m_pLast->isChecked() ? 1 : 0; }

void CMonthlyRepeatDlg::OnOK() {
  Exchange();
  CBaseDialog::OnOK();
}

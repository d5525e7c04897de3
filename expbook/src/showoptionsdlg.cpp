/*
 * Lets the user choose the sort order, the distance unit and whether currencies are shown. The
 * caller fills the members before DoModal, OnInitDialog copies them into the controls, and OnOK
 * copies the controls back before it closes the dialog. Cancel leaves the controls' state unread.
 */
#include "expbook/showoptionsdlg.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "expbook/strings.h"
#include "platform/resources.h"

CShowOptionsDlg::CShowOptionsDlg(QWidget* parent) : CBaseDialog(kTemplateId, parent, 1, 0) {
  platform::ResourceScope scope(&expbook::Resources());
  setWindowTitle(expbook::String(IDS_EXP_SHOW_CAPTION));
  m_sort = new QComboBox(this);
  platform::setControlId(m_sort, kSortComboId);
  m_distance = new QComboBox(this);
  platform::setControlId(m_distance, kDistanceComboId);
  m_showCurrency = new QCheckBox(expbook::String(IDS_EXP_SHOW_CURRENCIES), this);
  platform::setControlId(m_showCurrency, kShowCurrencyId);
  auto* group = new QGroupBox(expbook::String(IDS_EXP_SHOW_GROUP), this);
  auto* form = new QFormLayout(group);
  form->addRow(expbook::String(IDS_EXP_SHOW_SORT_BY), m_sort);
  form->addRow(expbook::String(IDS_EXP_SHOW_DISTANCE), m_distance);
  form->addRow(m_showCurrency);
  auto* buttons = new QVBoxLayout;
  buttons->addWidget(makeButton(expbook::String(IDS_EXP_BUTTON_OK), platform::IDOK, true));
  buttons->addWidget(makeButton(expbook::String(IDS_EXP_BUTTON_CANCEL), platform::IDCANCEL));
  buttons->addWidget(makeButton(expbook::String(IDS_EXP_BUTTON_HELP), IDHELP));
  buttons->addStretch();
  auto* layout = new QHBoxLayout(this);
  layout->addWidget(group, 1);
  layout->addLayout(buttons);
}

CShowOptionsDlg::~CShowOptionsDlg() = default;

void CShowOptionsDlg::OnInitDialog() {
  platform::ResourceScope scope(&expbook::Resources());
  m_sort->clear();
  m_sort->addItem(expbook::String(IDS_EXP_SORT_DATE));
  m_sort->addItem(expbook::String(IDS_EXP_SORT_TYPE));
  // The stored value is the row itself, so Date must stay entry 0 and Type entry 1.
  m_sort->setCurrentIndex(m_nSortBy);
  m_distance->clear();
  m_distance->addItem(expbook::String(IDS_EXP_KILOMETERS));
  // The count before adding is the row Miles will get, here 1. Unit 0 thus selects row 1, Miles,
  // and other units select row 0, Kilometers.
  m_nMilesIndex = m_distance->count();
  m_distance->addItem(expbook::String(IDS_EXP_MILES));
  // The unit becomes the index of its entry.
  if (m_nDistance == 0)
    m_nDistance = m_nMilesIndex;
  else
    m_nDistance = m_nMilesIndex == 0 ? 1 : 0;
  m_distance->setCurrentIndex(m_nDistance);
  m_showCurrency->setChecked(m_bShowCurrency != 0);
  CBaseDialog::OnInitDialog();
}

void CShowOptionsDlg::OnOK() {
  m_nSortBy = m_sort->currentIndex();
  // Still a row and not the unit that was passed in: Miles gives 1 here although its unit is 0.
  m_nDistance = m_distance->currentIndex();
  m_bShowCurrency = m_showCurrency->isChecked() ? 1 : 0;
  EndDialog(platform::IDOK);
}

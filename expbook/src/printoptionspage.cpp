/*
 * Builds the expense print page and moves its choices to and from a shared ExpensePrintOptions.
 * The constructor creates the controls, fills them from the options and resets notes and print
 * mode to their starting values. modeChosen then keeps the enabled state in step with the mode,
 * and Accept writes the final choices back. The options object is held by pointer, so it must
 * outlive the page's use of it.
 */
#include "printoptionspage.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QRadioButton>
#include <QVBoxLayout>

#include "deskcore/ui/orvocombo.h"
#include "expbook/strings.h"
#include "platform/resources.h"
#include "platform/ui/dialog.h"

CExpensePrintOptionsPage::CExpensePrintOptionsPage(ExpensePrintOptions* options, QWidget* parent)
    : QWidget(parent), m_pOptions(options) {
  platform::ResourceScope scope(&expbook::Resources());
  setWindowTitle(expbook::String(IDS_EXP_PRINT_CAPTION));
  auto radio = [this](uint32_t text, int id) {
    auto* button = new QRadioButton(expbook::String(text), this);
    platform::setControlId(button, id);
    return button;
  };
  auto* range = new QGroupBox(expbook::String(IDS_EXP_PRINT_RANGE), this);
  m_viewed = radio(IDS_EXP_PRINT_VIEWED, kViewedId);
  m_selection = radio(IDS_EXP_PRINT_SELECTION, kSelectionId);
  auto* rangeLayout = new QVBoxLayout(range);
  rangeLayout->addWidget(m_viewed);
  rangeLayout->addWidget(m_selection);

  auto* group = new QGroupBox(expbook::String(IDS_EXP_PRINT_OPTIONS), this);
  platform::setControlId(group, kGroupId);
  m_notes = new QCheckBox(expbook::String(IDS_EXP_PRINT_NOTES), group);
  platform::setControlId(m_notes, kNotesId);
  m_summary = radio(IDS_EXP_PRINT_SUMMARY, kSummaryId);
  m_details = radio(IDS_EXP_PRINT_DETAILS, kDetailsId);
  m_both = radio(IDS_EXP_PRINT_BOTH, kBothId);
  m_convert = new QCheckBox(expbook::String(IDS_EXP_PRINT_CONVERT), group);
  platform::setControlId(m_convert, kConvertId);
  m_currency = new COrvoComboBox(group);
  m_currency->SetSort(true);
  platform::setControlId(m_currency, kCurrencyId);
  auto* optionsLayout = new QVBoxLayout(group);
  optionsLayout->addWidget(m_notes);
  for (QRadioButton* mode : {m_summary, m_details, m_both}) {
    // Radio buttons exclude each other among siblings. Sharing the group as parent makes these
    // three one set, apart from the two range buttons.
    mode->setParent(group);
    optionsLayout->addWidget(mode);
    connect(mode, &QRadioButton::clicked, this, [this] { modeChosen(); });
  }
  optionsLayout->addWidget(m_convert);
  optionsLayout->addWidget(m_currency);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(range);
  layout->addWidget(group);
  layout->addStretch();

  // Every dialog starts with the summary, notes on; conversion as last chosen.
  m_viewed->setChecked(m_pOptions->m_bSelection == 0);
  m_selection->setChecked(m_pOptions->m_bSelection != 0);
  m_notes->setChecked(true);
  m_pOptions->m_bPrintNotes = 1;
  m_summary->setChecked(true);
  m_pOptions->m_nPrintMode = 1;
  m_convert->setChecked(m_pOptions->m_bConvert != 0);
  for (int i = 0; i < m_pOptions->m_strlCurrencies.size(); ++i) {
    if (m_pOptions->m_strlCurrencies[i].isEmpty()) continue;
    const int row = m_currency->AddString(m_pOptions->m_strlCurrencies[i]);
    // The index into m_strlCurrencies is kept as item data because sorting and skipped empty
    // strings make combo rows differ from it. For "$", "", "DM" the last entry carries 2 although
    // the combo has only two rows.
    if (row >= 0) m_currency->setItemData(row, i);
  }
  // The target is always a currency with a symbol: the default one when the stored
  // one is none.
  int row = m_currency->findData(m_pOptions->m_nConvertCurrency);
  if (row < 0) row = m_currency->findData(m_pOptions->m_nDefaultCurrency);
  if (row < 0 && m_currency->count() > 0) row = 0;
  m_currency->setCurrentIndex(row);
  // The clicked signal does not fire for setChecked, so the enabled state has to be set once by
  // hand.
  modeChosen();
}

// A summary has no use for notes and details alone none for conversion; with both chosen,
// everything is enabled.
void CExpensePrintOptionsPage::modeChosen() {
  const bool details = m_details->isChecked();
  m_notes->setEnabled(!m_summary->isChecked());
  m_convert->setEnabled(!details);
  m_currency->setEnabled(!details);
}

void CExpensePrintOptionsPage::Accept() {
  m_pOptions->m_bPrintNotes = m_notes->isChecked() ? 1 : 0;
  // The stored mode is 1 for summary, 0 for details and 2 for both.
  m_pOptions->m_nPrintMode = m_summary->isChecked() ? 1 : m_details->isChecked() ? 0 : 2;
  const int target = m_currency->currentIndex() >= 0 ? m_currency->currentData().toInt() : -1;
  // Conversion is stored only if it applies to the mode and a currency is selected. With an empty
  // combo the target is -1, and the earlier m_nConvertCurrency is kept.
  m_pOptions->m_bConvert = m_convert->isChecked() && !m_details->isChecked() && target >= 0 ? 1 : 0;
  if (target >= 0) m_pOptions->m_nConvertCurrency = target;
  m_pOptions->m_bSelection = m_selection->isChecked() ? 1 : 0;
}

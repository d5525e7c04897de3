/*
 * Runs two modal dialogs over an expense document: one edits four custom currency texts and picks
 * the default currency, the other asks for a rate between two currencies. The constructors only
 * lay out widgets; OnInitDialog then copies members into the controls, so a caller's texts or rate
 * must be set before that. While the dialogs run, combo and focus events keep the members in step
 * with what is shown. OnOK reads the controls back and closes the dialog. The default currency
 * goes straight into the expense table, while the custom texts and the rate stay in members for
 * the caller.
 */
#include "expbook/currencydlgs.h"

#include <QEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "deskcore/currency.h"
#include "deskcore/ui/orvocombo.h"
#include "deskcore/ui/orvoedit.h"
#include "expbook/amountedit.h"
#include "expbook/expensedoc.h"
#include "expbook/strings.h"
#include "platform/messagebox.h"
#include "platform/resources.h"
#include "rectables/expense.h"
#include "viewcombos.h"

namespace {

// The caller decides on the Help button: the custom currencies dialog asks for it, the conversion
// rate dialog does not. The stretch at the end keeps the buttons together at the top of the
// column.
QVBoxLayout* buttonColumn(platform::Dialog* dialog, bool help) {
  auto* buttons = new QVBoxLayout;
  buttons->addWidget(dialog->makeButton(expbook::String(IDS_EXP_BUTTON_OK), platform::IDOK, true));
  buttons->addWidget(dialog->makeButton(expbook::String(IDS_EXP_BUTTON_CANCEL), platform::IDCANCEL));
  if (help) buttons->addWidget(dialog->makeButton(expbook::String(IDS_EXP_BUTTON_HELP), IDHELP));
  buttons->addStretch();
  return buttons;
}

COrvoEdit* makeEdit(QWidget* parent, int id, int limit) {
  auto* edit = new COrvoEdit(parent);
  platform::setControlId(edit, id);
  edit->SetMaxChars(limit);
  return edit;
}

}  // namespace

// ------------------------------------------------------------------ custom currencies

CCustomCurrenciesDlg::CCustomCurrenciesDlg(CExpenseDoc* doc, QWidget* parent)
    : CBaseDialog(kTemplateId, parent, 1, 0), m_pDoc(doc) {
  platform::ResourceScope scope(&expbook::Resources());
  setWindowTitle(expbook::String(IDS_EXP_CUSTOM_CAPTION));
  auto* grid = new QGridLayout;
  for (int i = 0; i < 4; ++i) {
    // The label texts are found by adding the row number to the first string id, so the four
    // country strings, and likewise the four symbol strings, must have consecutive ids.
    auto* countryLabel = new QLabel(expbook::String(IDS_EXP_CUSTOM_COUNTRY1 + i), this);
    platform::setControlId(countryLabel, 18730 + i);
    m_country[i] = makeEdit(this, kCountryEditFirst + i, kCountryLimit);
    auto* symbolLabel = new QLabel(expbook::String(IDS_EXP_CUSTOM_SYMBOL1 + i), this);
    platform::setControlId(symbolLabel, 18720 + i);
    m_symbol[i] = makeEdit(this, kSymbolEditFirst + i, kSymbolLimit);
    // The symbol edit may grow no wider than five capital W in its own font.
    m_symbol[i]->setMaximumWidth(m_symbol[i]->fontMetrics().horizontalAdvance(u'W') * 5);
    grid->addWidget(countryLabel, i, 0);
    grid->addWidget(m_country[i], i, 1);
    grid->addWidget(symbolLabel, i, 2);
    grid->addWidget(m_symbol[i], i, 3);
    // Leaving an edit refreshes the default currency combo with what it now holds.
    m_country[i]->installEventFilter(this);
    m_symbol[i]->installEventFilter(this);
  }
  auto* defaultLabel = new QLabel(expbook::String(IDS_EXP_CUSTOM_DEFAULT), this);
  platform::setControlId(defaultLabel, 18750);
  auto* combo = new expbook::DropDownCombo<COrvoComboBox>(this);
  // Dropped down, the list names the countries; closed, it shows the symbols alone.
  combo->onDropDown = [this](bool open) { FillCombo(open); };
  m_combo = combo;
  platform::setControlId(m_combo, kDefaultComboId);
  // The signal comes only from a choice by the user, not from clear() or setCurrentIndex(), so
  // refilling the combo cannot overwrite m_nDefaultCurrency. The item data, not the row, gives the
  // currency index.
  QObject::connect(m_combo, &QComboBox::activated, this, [this](int row) {
    if (row >= 0) m_nDefaultCurrency = m_combo->itemData(row).toInt();
  });
  grid->addWidget(defaultLabel, 4, 0);
  grid->addWidget(m_combo, 4, 1, 1, 3);
  auto* layout = new QHBoxLayout(this);
  layout->addLayout(grid, 1);
  layout->addLayout(buttonColumn(this, true));
}

CCustomCurrenciesDlg::~CCustomCurrenciesDlg() = default;

void CCustomCurrenciesDlg::SetCustomTexts(int i, const QString& country, const QString& symbol) {
  // An index outside 0 to 3 is ignored here, and the getters answer it with an empty string.
  if (i < 0 || i > 3) return;
  m_strCountry[i] = country;
  m_strSymbol[i] = symbol;
}

QString CCustomCurrenciesDlg::GetCustomCountry(int i) const {
  return i >= 0 && i < 4 ? m_strCountry[i] : QString();
}

QString CCustomCurrenciesDlg::GetCustomSymbol(int i) const {
  return i >= 0 && i < 4 ? m_strSymbol[i] : QString();
}

// Rebuilds the list from the table's standard currencies followed by the four custom ones, then
// selects the row of m_nDefaultCurrency again, because clear() has dropped the selection. Without
// a table the combo stays empty.
void CCustomCurrenciesDlg::FillCombo(bool withCountries) {
  m_combo->clear();
  const rectables::CExpenseTable* table = m_pDoc ? m_pDoc->GetExpenseTable() : nullptr;
  if (!table) return;
  const int standard = table->GetStandardCurrencyCount();
  // Custom currencies are numbered straight after the standard ones. With 10 standard currencies
  // the loop runs from 0 to 13, and index 12 reads m_strCountry[2] and m_strSymbol[2].
  for (int i = 0; i <= standard + 3; ++i) {
    QString country, symbol;
    if (i < standard) {
      rectables::CCurInfo info;
      if (table->GetCurrencyInfo(i, info) != rectables::RT_OK) continue;
      country = info.GetCountryString();
      symbol = info.GetSymbolString();
    } else {
      country = m_strCountry[i - standard];
      symbol = m_strSymbol[i - standard];
    }
    // A currency without a country is left out of the opened list only; the closed combo still
    // gets a row for it.
    if (withCountries && country.isEmpty()) continue;
    QString text = symbol;
    if (withCountries) text += QStringLiteral(" (") + country + u')';
    const int row = m_combo->AddString(text);
    if (row < 0) continue;
    // Skipped currencies make row numbers fall behind currency indexes, so each row carries its
    // own index. If index 3 is skipped, index 4 sits in row 3.
    m_combo->setItemData(row, i);
    if (i == m_nDefaultCurrency) m_combo->setCurrentIndex(row);
  }
}

void CCustomCurrenciesDlg::OnInitDialog() {
  for (int i = 0; i < 4; ++i) {
    m_country[i]->SetWindowText(m_strCountry[i]);
    m_symbol[i]->SetWindowText(m_strSymbol[i]);
  }
  if (const rectables::CExpenseTable* table = m_pDoc ? m_pDoc->GetExpenseTable() : nullptr)
    m_nDefaultCurrency = table->GetDefaultCurrency();
  // Must follow the reading of the default currency, since FillCombo selects the row that matches
  // m_nDefaultCurrency.
  FillCombo(false);
  CBaseDialog::OnInitDialog();
}

bool CCustomCurrenciesDlg::eventFilter(QObject* watched, QEvent* event) {
  // The event is only observed: it still goes on to the base class, so the edit handles its loss
  // of focus as usual.
  if (event->type() == QEvent::FocusOut)
    if (auto* edit = qobject_cast<COrvoEdit*>(watched)) editLeft(edit);
  return CBaseDialog::eventFilter(watched, event);
}

// Finds which of the eight stored texts belongs to the edit by comparing pointers, and refills the
// combo only when that text has changed. Names typed for a custom currency thus reach the list
// before OK.
void CCustomCurrenciesDlg::editLeft(COrvoEdit* edit) {
  for (int i = 0; i < 4; ++i) {
    QString* stored = edit == m_country[i]  ? &m_strCountry[i]
                      : edit == m_symbol[i] ? &m_strSymbol[i]
                                            : nullptr;
    if (!stored) continue;
    const QString text = edit->GetWindowText();
    if (text == *stored) return;
    *stored = text;
    FillCombo(false);
    return;
  }
}

// The edits are read again here because the one that still has the focus has not passed through
// editLeft. The custom texts are not written to the table; they wait in the members for
// GetCustomCountry and GetCustomSymbol.
void CCustomCurrenciesDlg::OnOK() {
  for (int i = 0; i < 4; ++i) {
    m_strCountry[i] = m_country[i]->GetWindowText();
    m_strSymbol[i] = m_symbol[i]->GetWindowText();
  }
  rectables::CExpenseTable* table = m_pDoc ? m_pDoc->GetExpenseTable() : nullptr;
  // With an empty combo there is no choice to store, and the table keeps its default currency.
  if (table && m_combo->currentIndex() >= 0) {
    m_nDefaultCurrency = m_combo->currentData().toInt();
    table->SetDefaultCurrency(m_nDefaultCurrency);
  }
  EndDialog(platform::IDOK);
}

// ------------------------------------------------------------------ conversion rate

CConversionRateDlg::CConversionRateDlg(CExpenseDoc* doc, int currencyA, int currencyB, QWidget* parent)
    : CBaseDialog(kTemplateId, parent, 1, 0), m_pDoc(doc), m_nCurrencyB(currencyB), m_nCurrencyA(currencyA) {
  platform::ResourceScope scope(&expbook::Resources());
  setWindowTitle(expbook::String(IDS_EXP_RATE_CAPTION));
  m_prompt = new QLabel(this);
  m_prompt->setWordWrap(true);
  platform::setControlId(m_prompt, kPromptId);
  auto* combo = new expbook::DropDownCombo<COrvoComboBox>(this);
  combo->onDropDown = [this](bool open) {
    if (!open) showUnitSymbol();
  };
  m_unit = combo;
  platform::setControlId(m_unit, kUnitComboId);
  QObject::connect(m_unit, &QComboBox::activated, this, [this] { showUnitSymbol(); });
  auto* equals = new QLabel(expbook::String(IDS_EXP_RATE_EQUALS), this);
  platform::setControlId(equals, kEqualsId);
  m_rate = new CAmountEdit(this);
  platform::setControlId(m_rate, kRateEditId);
  m_unitSymbol = new QLabel(this);
  platform::setControlId(m_unitSymbol, kUnitSymbolId);
  auto* row = new QHBoxLayout;
  row->addWidget(m_unit, 1);
  row->addWidget(equals);
  row->addWidget(m_rate, 1);
  row->addWidget(m_unitSymbol);
  auto* left = new QVBoxLayout;
  left->addWidget(m_prompt);
  left->addLayout(row);
  left->addStretch();
  auto* layout = new QHBoxLayout(this);
  layout->addLayout(left, 1);
  layout->addLayout(buttonColumn(this, false));
}

CConversionRateDlg::~CConversionRateDlg() = default;

void CConversionRateDlg::OnInitDialog() {
  platform::ResourceScope scope(&expbook::Resources());
  m_rate->SetMaxChars(kRateLimit);
  const rectables::CExpenseTable* table = m_pDoc ? m_pDoc->GetExpenseTable() : nullptr;
  // Returns "symbol (country)" for the prompt and, as a side effect, stores the symbol in the
  // member passed in. Both calls must therefore come before the unit rows and showUnitSymbol,
  // which use those symbols.
  auto describe = [table](int index, QString& symbol) {
    rectables::CCurInfo info;
    if (table) table->GetCurrencyInfo(index, info);
    symbol = info.GetSymbolString();
    return symbol + QStringLiteral(" (") + info.GetCountryString() + u')';
  };
  const QString textA = describe(m_nCurrencyA, m_strSymbolA);
  const QString textB = describe(m_nCurrencyB, m_strSymbolB);
  m_strPrompt = expbook::FormatString(IDS_EXP_RATE_PROMPT, {textA, textB});
  m_prompt->setText(m_strPrompt);
  m_unit->clear();
  // Row 0 is one unit of currency B and row 1 one unit of currency A, so the row number is also
  // the value of m_nDirection.
  m_unit->addItem(csGetLocaleCurrencyFormat(LOCALE_USER_DEFAULT, m_strSymbolB, QStringLiteral("1.00"), 0, 1),
                  0);
  m_unit->addItem(csGetLocaleCurrencyFormat(LOCALE_USER_DEFAULT, m_strSymbolA, QStringLiteral("1.00"), 0, 1),
                  1);
  QString rate = m_strRate;
  // A leading minus marks the direction, not a negative rate. "-1.25" selects row 1 and shows
  // 1.25, read as one A equals 1.25 B; "0.80" selects row 0, read as one B equals 0.80 A.
  if (rate.startsWith(u'-')) {
    m_nDirection = 1;
    rate.remove(0, 1);
  } else {
    m_nDirection = 0;
  }
  m_unit->setCurrentIndex(m_nDirection);
  m_rate->SetWindowText(expbook::AmountForEdit(rate));
  // Needed because setCurrentIndex does not emit activated, so the symbol after the rate would
  // otherwise stay blank.
  showUnitSymbol();
  CBaseDialog::OnInitDialog();
  m_rate->setFocus();
}

// The symbol shown is that of the currency opposite to the chosen unit. Anything but row 1, even
// no selection, counts as direction 0.
void CConversionRateDlg::showUnitSymbol() {
  m_nDirection = m_unit->currentIndex() == 1 ? 1 : 0;
  m_unitSymbol->setText(m_nDirection == 1 ? m_strSymbolB : m_strSymbolA);
}

void CConversionRateDlg::OnOK() {
  // A rate of nothing would print every converted amount wrong: it is asked for again.
  QString rate = m_rate->GetWindowText();
  rate.replace(CAmountEdit::DecimalSeparator(), u'.');
  bool ok = false;
  const double value = rate.toDouble(&ok);
  // Written as a negated comparison so that a NaN is refused along with zero and negative values.
  // Empty text already fails through ok.
  if (!ok || !(value > 0)) {
    platform::MessageBeep(0);
    {
      platform::ResourceScope scope(&expbook::Resources());
      platform::AfxMessageBox(expbook::String(IDS_EXP_RATE_REFUSED),
                              platform::MB_OK | platform::MB_ICONEXCLAMATION);
    }
    m_rate->setFocus();
    m_rate->selectAll();
    return;
  }
  // The rate is kept with a point and without the direction's minus; the direction stays apart in
  // m_nDirection, which the next call takes from the combo once more.
  m_strRate = rate;
  showUnitSymbol();
  EndDialog(platform::IDOK);
}

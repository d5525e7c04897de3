// The expense view in the component view's print cycle: the expense options in the
// print dialog, what is printed (the report's rows, or the list rows in the details),
// the item per index, the page header, one or two columns, the report fonts, and the
// switch from the report to the details in a job that prints both.
#include <QPaintDevice>
#include <QPainter>

#include "deskcore/deskmessages.h"
#include "deskcore/options.h"
#include "deskcore/ui/categorycombo.h"
#include "expbook/currencydlgs.h"
#include "expbook/expensedoc.h"
#include "expbook/expensereport.h"
#include "expbook/expenseview.h"
#include "platform/messagebox.h"
#include "printitems.h"
#include "printoptionspage.h"
#include "rectables/category.h"
#include "rectables/expense.h"

namespace {

// The rate prompt of a print job: the Conversion Rate dialog.
class RateDialogPrompt : public expbook::RatePrompt {
 public:
  RateDialogPrompt(CExpenseDoc* doc, QWidget* parent) : m_pDoc(doc), m_pParent(parent) {}
  // The rate passed in is what the dialog proposes, and it stays unchanged on cancel. Direction 1
  // is carried as a leading minus: "1.25" comes back as "-1.25".
  bool AskRate(int source, int target, QString& rate) override {
    CConversionRateDlg dialog(m_pDoc, source, target, m_pParent);
    dialog.m_strRate = rate;
    if (dialog.DoModal() != platform::IDOK) return false;
    rate = (dialog.m_nDirection == 1 ? QStringLiteral("-") : QString()) + dialog.m_strRate;
    return true;
  }

 private:
  CExpenseDoc* m_pDoc;
  QWidget* m_pParent;
};

}  // namespace

void CExpenseView::CustomizePrintDlg(platform::PrintInfo& info) {
  rectables::CExpenseTable* table = hasTable() ? GetDocument()->GetExpenseTable() : nullptr;
  m_printOptions.m_strlCurrencies.clear();
  if (table) {
    // The bound is inclusive, so a standard count of 10 gives indexes 0 to 13, fourteen symbols.
    // The place in the list equals the currency index.
    for (int i = 0; i <= table->GetStandardCurrencyCount() + 3; ++i) {
      rectables::CCurInfo currency;
      table->GetCurrencyInfo(i, currency);
      m_printOptions.m_strlCurrencies << currency.GetSymbolString();
    }
    m_printOptions.m_nDefaultCurrency = table->GetDefaultCurrency();
  }
  const CDesktopOptions* options = DeskGetOptions();
  m_nWeekStart = options && options->GetWorkWeekBegins() == 1 ? 1 : 0;
  info.makeOptionPages = [this]() -> QList<QWidget*> {
    auto* page = new CExpensePrintOptionsPage(&m_printOptions);
    m_pOptionsPage = page;
    return {page};
  };
  info.acceptOptionPages = [this] {
    // The page is made only when the dialog asks for it, so there may be none to accept.
    if (m_pOptionsPage) static_cast<CExpensePrintOptionsPage*>(m_pOptionsPage.data())->Accept();
  };
}

// A result of 0 means there is nothing to print. What m_printItems holds depends on the mode: list
// rows in mode 0, indexes into the report's rows otherwise. GetRecordPrintItem must therefore run
// under the mode the items were built for.
int CExpenseView::InitItemsToPrint(platform::PrintInfo*) {
  m_printItems.clear();
  m_printRows.clear();
  if (m_printOptions.m_bSelection) {
    m_printRows = m_list->GetSelectedRows();
    if (m_printRows.empty()) return 0;
  } else {
    for (int row = 0; row < m_list->GetCount(); ++row) m_printRows.push_back(row);
  }
  if (m_printOptions.m_nPrintMode == 0) {
    for (int row : m_printRows)
      if (m_list->GetRecord(row)) m_printItems.push_back(unsigned(row));
    return 1;
  }
  CExpenseDoc* doc = GetDocument();
  m_report = std::make_unique<expbook::ExpenseReport>(doc ? doc->GetExpenseTable() : nullptr);
  m_report->m_nWeekStart = m_nWeekStart;
  m_report->m_bConvert = m_printOptions.m_bConvert != 0;
  m_report->m_nTarget = m_printOptions.m_nConvertCurrency;
  // A new report may show its rates once again.
  m_bRateBlockPlaced = false;
  std::vector<const rectables::CExpenseRecord*> records;
  for (int row : m_printRows) records.push_back(m_list->GetRecord(row));
  RateDialogPrompt prompt(doc, this);
  // A report that cannot be built leaves m_printItems empty.
  if (!m_report->Build(records, &prompt)) return 0;
  for (size_t i = 0; i < m_report->Rows().size(); ++i) m_printItems.push_back(unsigned(i));
  return 1;
}

int CExpenseView::TwoColumnPrintFormat() { return m_printOptions.m_nPrintMode == 0 ? 1 : 0; }

std::unique_ptr<CRecordPrintItem> CExpenseView::GetRecordPrintItem(int index) {
  if (index < 0 || index >= int(m_printItems.size())) return nullptr;
  PrintFonts* fonts = GetPrintFonts();
  if (!fonts) return nullptr;
  CExpenseDoc* doc = GetDocument();
  rectables::CExpenseTable* table = doc ? doc->GetExpenseTable() : nullptr;
  if (m_printOptions.m_nPrintMode != 0) {
    if (!m_report || size_t(index) >= m_report->Rows().size()) return nullptr;
    const auto& rows = m_report->Rows();
    // The rates go with the first report item asked for after InitItemsToPrint, and only when
    // amounts are converted. Later items get 0.
    const bool showRates = !m_bRateBlockPlaced && m_printOptions.m_bConvert;
    m_bRateBlockPlaced = true;
    return std::make_unique<CExpenseRowPrintItem>(
        &m_reportFont, &m_reportBoldFont, &fonts->large, &rows[size_t(index)],
        index > 0 ? &rows[size_t(index) - 1] : nullptr, m_report.get(), table, showRates ? 1 : 0,
        m_report->m_nTarget, m_nWeekStart);
  }
  const rectables::CExpenseRecord* record = m_list->GetRecord(int(m_printItems[size_t(index)]));
  if (!record) return nullptr;
  // This is the record printed before, not the list row above: with items 2 and 5, index 1 prints
  // row 5 with row 2 as its previous one.
  const rectables::CExpenseRecord* previous =
      index > 0 ? m_list->GetRecord(int(m_printItems[size_t(index) - 1])) : nullptr;
  // The name stays empty when the category is not found.
  QString category;
  rectables::CCategory* found = nullptr;
  if (doc && doc->GetCategoryMgr() &&
      doc->GetCategoryMgr()->FindIndex(record->GetCategoryId(), found) == rectables::CatOK && found)
    category = found->GetName();
  return std::make_unique<CExpenseRecordPrintItem>(&fonts->text, &fonts->textBold, &fonts->large, record,
                                                   previous, table, m_printOptions.m_bPrintNotes,
                                                   m_list->m_nListBy, category);
}

std::unique_ptr<CPageHeader> CExpenseView::GetPageHeader() {
  PrintFonts* fonts = GetPrintFonts();
  if (!fonts) return nullptr;
  return std::make_unique<CExpensePageHeader>(&fonts->title, &fonts->subTitle, m_showCategory->currentText());
}

// Adding 36 before dividing by 72 rounds to the nearest pixel: at 300 dpi (2700 + 36) / 72 is 38.
// At least 1 is kept, because Qt does not accept a pixel size of 0.
void CExpenseView::OnBeginPrinting(QPainter& painter, platform::PrintInfo& info) {
  // Arial 9 point (the system's sans serif where there is no Arial), for this printer.
  const int pixels = std::max(1, (9 * painter.device()->logicalDpiY() + 36) / 72);
  for (QFont* font : {&m_reportFont, &m_reportBoldFont}) {
    *font = QFont(QStringLiteral("Arial"));
    font->setStyleHint(QFont::SansSerif, QFont::PreferOutline);
    font->setPixelSize(pixels);
  }
  // The weight is set after the loop, which replaces both fonts.
  m_reportBoldFont.setWeight(QFont::Bold);
  CComponentView::OnBeginPrinting(painter, info);
}

// The base class runs first, since the test below reads continuePrinting after it has had its
// turn.
void CExpenseView::OnPrepareDC(QPainter& painter, platform::PrintInfo* info) {
  CComponentView::OnPrepareDC(painter, info);
  if (!info || info->continuePrinting || m_bPrintContinues) return;
  // The report is done: a job that prints both goes on with the details, from a new page.
  if (m_printOptions.m_nPrintMode != 2) return;
  // The mode must change before InitItemsToPrint, which then lists rows instead of building
  // another report. It also turns on two columns, and keeps this switch from happening twice.
  m_printOptions.m_nPrintMode = 0;
  // The index and the item at hand belong to the report, so both are dropped before the details
  // begin.
  m_nPrintIndex = 0;
  m_pPrintItem.reset();
  InitItemsToPrint(info);
  // Without detail rows the job ends here instead of adding an empty page.
  info->continuePrinting = !m_printItems.empty();
}

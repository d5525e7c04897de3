// The component view's printing: print preparation, the page loop and the filling of
// columns with record items.
#include <QDateTime>
#include <QPaintDevice>
#include <QPainter>
#include <QPrinter>
#include <QPrinterInfo>

#include "deskcore/componentdoc.h"
#include "deskcore/deskmessages.h"
#include "deskcore/strings.h"
#include "deskcore/ui/componentview.h"
#include "platform/messagebox.h"
#include "platform/ui/printfile.h"

namespace {

// How many columns in a row one record may continue into from the top of an empty
// column before it is cut short: a record that never finishes must not print forever.
constexpr int kMaxContinuedColumns = 500;

// a * b / c rounded to the nearest, as the platform's multiply-divide does.
int mulDiv(int a, int b, int c) {
  if (c == 0) return -1;
  const long long p = static_cast<long long>(a) * b;
  const long long half = (c > 0 ? c : -c) / 2;
  return static_cast<int>((p >= 0 ? p + half : p - half) / c);
}

QFont makePrintFont(QPainter* dc, int points, bool bold) {
  QFont font(QStringLiteral("Arial"));
  font.setStyleHint(QFont::SansSerif, QFont::PreferOutline);
  font.setPixelSize(std::max(1, mulDiv(points, dc->device()->logicalDpiY(), 72)));
  font.setWeight(bold ? QFont::Bold : QFont::Normal);
  return font;
}

// The printer, paper and orientation that the shell's Page Setup chose.
void applyPageSetup(const PAGESETUPDLG& setup, QPrinter& printer) {
  if (!setup.printerName.isEmpty() && !QPrinterInfo::printerInfo(setup.printerName).isNull())
    printer.setPrinterName(setup.printerName);
  if (setup.paperSize >= 0 && setup.paperSize < QPageSize::LastPageSize)
    printer.setPageSize(QPageSize(static_cast<QPageSize::PageSizeId>(setup.paperSize)));
  if (setup.orientation == 1) printer.setPageOrientation(QPageLayout::Portrait);
  if (setup.orientation == 2) printer.setPageOrientation(QPageLayout::Landscape);
}

}  // namespace

void CComponentView::CustomizePrintDlg(platform::PrintInfo&) {}

int CComponentView::InitItemsToPrint(platform::PrintInfo*) {
  m_printItems.clear();
  return 1;
}

int CComponentView::TwoColumnPrintFormat() { return 1; }

QFont* CComponentView::printFont(QFont PrintFonts::*font) {
  return m_printFonts ? &((*m_printFonts).*font) : nullptr;
}

std::unique_ptr<CRecordPrintItem> CComponentView::GetRecordPrintItem(int) {
  return std::make_unique<CRecordPrintItem>(printFont(&PrintFonts::text), printFont(&PrintFonts::textBold),
                                            printFont(&PrintFonts::large));
}

std::unique_ptr<CPageHeader> CComponentView::GetPageHeader() {
  return std::make_unique<CPageHeader>(printFont(&PrintFonts::title), printFont(&PrintFonts::subTitle));
}

std::unique_ptr<CPageFooter> CComponentView::GetPageFooter(int page) {
  QString title;
  if (auto* doc = dynamic_cast<CComponentDoc*>(GetDocument())) title = doc->GetArchiveFile();
  return std::make_unique<CPageFooter>(printFont(&PrintFonts::small), CIntlTime(m_timePrintStart), page,
                                       title);
}

QString CComponentView::GetPrintRangeLabelForRec(int, eBriefOption) { return {}; }

void CComponentView::CreatePrintFonts(QPainter* dc) {
  m_printFonts = PrintFonts{
      makePrintFont(dc, 18, true), makePrintFont(dc, 12, true), makePrintFont(dc, 8, false),
      makePrintFont(dc, 8, true),  makePrintFont(dc, 14, true), makePrintFont(dc, 10, false),
      makePrintFont(dc, 10, true),
  };
}

bool CComponentView::OnPreparePrinting(platform::PrintInfo& info) {
  // The view may refuse to print now (it stores pending edits first, or cannot).
  CVetoHint veto;
  OnUpdate(this, kHintStoreState, &veto);
  if (veto.m_nVeto) return false;

  CustomizePrintDlg(info);

  // The record's margins are the only ones: the page is drawn from the paper's edge.
  if (info.printer) info.printer->setFullPage(true);
  if (const PAGESETUPDLG* setup = DeskGetPageSetup()) {
    m_rcMargins = setup->rtMargin;
    if (info.printer) applyPageSetup(*setup, *info.printer);
  }
  // Without an installed printer the job goes to a PDF file named after the document.
  if (info.printer)
    platform::proposePrintFile(*info.printer, GetDocument() ? GetDocument()->GetTitle() : QString());

  for (;;) {
    if (!DoPreparePrinting(info)) return false;
    m_printItems.clear();
    if (InitItemsToPrint(&info)) break;
  }
  if (!m_printItems.empty()) return true;
  platform::MessageBox(this, DeskcoreString(IDS_PRINT_NO_ITEMS), DeskcoreString(IDS_PRINT_CAPTION),
                       platform::MB_OK | platform::MB_ICONINFORMATION);
  return false;
}

void CComponentView::OnBeginPrinting(QPainter& painter, platform::PrintInfo& info) {
  m_nPrintIndex = 0;
  m_bPrintContinues = 0;
  m_nContinuedColumns = 0;
  m_pPrintItem.reset();
  CreatePrintFonts(&painter);
  m_timePrintStart = QDateTime::currentSecsSinceEpoch();
  platform::View::OnBeginPrinting(painter, info);
}

void CComponentView::OnEndPrinting(QPainter& painter, platform::PrintInfo& info) {
  // The item borrows the fonts: it goes first.
  m_pPrintItem.reset();
  m_printFonts.reset();
  platform::View::OnEndPrinting(painter, info);
}

void CComponentView::OnPrepareDC(QPainter& painter, platform::PrintInfo* info) {
  platform::View::OnPrepareDC(painter, info);
  if (info)
    info->continuePrinting =
        !m_printItems.empty() && m_nPrintIndex <= static_cast<int>(m_printItems.size()) - 1;
}

void CComponentView::OnPrint(QPainter& painter, platform::PrintInfo& info) {
  QPainter* dc = &painter;
  const int dpiX = dc->device()->logicalDpiX();
  const int dpiY = dc->device()->logicalDpiY();
  CRect page(info.drawRect);
  page.top += 5;
  page.bottom -= 10;
  page.left += m_rcMargins.left * dpiX / 1000;
  page.top += m_rcMargins.top * dpiY / 1000;
  page.right -= m_rcMargins.right * dpiX / 1000;
  page.bottom -= m_rcMargins.bottom * dpiY / 1000;

  const std::unique_ptr<CPageFooter> footer = GetPageFooter(info.currentPage);
  const std::unique_ptr<CPageHeader> header = GetPageHeader();
  const bool twoColumns = TwoColumnPrintFormat() != 0;
  const int last = static_cast<int>(m_printItems.size()) - 1;
  // A label asked for a record of the list (never past its end).
  auto label = [&](int index, eBriefOption option) {
    return GetPrintRangeLabelForRec(std::clamp(index, 0, std::max(last, 0)), option);
  };
  if (twoColumns && header) {
    header->SetRangeBeginText(label(m_nPrintIndex, FULL_LABEL));
    header->SetRangeBeginTextBrief(label(m_nPrintIndex, BRIEF_LABEL));
  }

  CRect area = page, used;
  CRect footerUsed, headerUsed;
  if (footer) footer->Measure(dc, area, footerUsed);
  if (header) header->Measure(dc, area, headerUsed);
  if (twoColumns) {
    area.top += headerUsed.Height();
    area.bottom -= footerUsed.Height();
  }

  painter.save();
  if (twoColumns) {
    const int middle = area.left + (area.right - area.left) / 2;
    const int gap = dpiX * 3 / 16;
    QPen pen(Qt::black);
    pen.setWidth(2);
    painter.setPen(pen);
    painter.drawLine(middle, area.top, middle, area.bottom);
    CRect left(area.left, area.top, middle - gap, area.bottom);
    CRect right(middle + gap, area.top, area.right, area.bottom);
    for (CRect* column : {&left, &right}) {
      painter.setClipRect(column->ToQRect());
      PrintRecords(dc, *column);
    }
  } else {
    painter.setClipRect(area.ToQRect());
    PrintRecords(dc, area);
  }
  painter.restore();

  area = page;
  painter.save();
  painter.setClipRect(area.ToQRect());
  if (footer) footer->Print(dc, area, used, 0);
  if (twoColumns && header) {
    const int end = m_bPrintContinues ? m_nPrintIndex : std::max(m_nPrintIndex - 1, 0);
    header->SetRangeEndText(label(end, FULL_LABEL));
    header->SetRangeEndTextBrief(label(end, BRIEF_LABEL));
  }
  if (header) header->Print(dc, area, used, 0);
  painter.restore();
}

void CComponentView::PrintRecords(QPainter* dc, CRect& area) {
  const CRect remembered = area;
  CRect used;
  bool first = true;
  long result = 0;
  const int last = static_cast<int>(m_printItems.size()) - 1;

  // A record too big even for an empty column is printed in its short form and done
  // with, whatever that form answers: the next record then starts, so that every page
  // makes progress.
  auto printShort = [&](CRecordPrintItem* item) {
    area = remembered;
    const long shortResult = item->PrintTruncated(dc, area, used);
    m_nContinuedColumns = 0;
    return shortResult == 1 ? 1L : 0L;
  };

  if (m_bPrintContinues && m_pPrintItem) {
    result = m_pPrintItem->Print(dc, area, used, 0);
    if (result == 2 || (result == 1 && ++m_nContinuedColumns > kMaxContinuedColumns))
      result = printShort(m_pPrintItem.get());
    if (result == 0) {
      ++m_nPrintIndex;
      m_nContinuedColumns = 0;
    }
    first = false;
  }
  while (result == 0) {
    m_pPrintItem.reset();
    if (m_nPrintIndex > last) {
      ++m_nPrintIndex;
      break;
    }
    m_pPrintItem = GetRecordPrintItem(m_nPrintIndex);
    if (!m_pPrintItem) {
      ++m_nPrintIndex;
      continue;
    }
    m_pPrintItem->SetIsTopItem(first ? 1 : 0);
    result = m_pPrintItem->Print(dc, area, used, 0);
    if (result == 2 && !first) {
      // The column is full: the same record starts the next one.
      m_bPrintContinues = 0;
      return;
    }
    if (result == 2) result = printShort(m_pPrintItem.get());
    first = false;
    if (result == 0) ++m_nPrintIndex;
  }
  m_bPrintContinues = result == 1 ? 1 : 0;
}

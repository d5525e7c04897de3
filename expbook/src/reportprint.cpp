// The expense report on paper: the page header, the rows with their boxed cells, the
// week headers and the exchange-rate block.
#include <QFontMetrics>
#include <QPainter>
#include <algorithm>
#include <limits>

#include "deskcore/currency.h"
#include "deskcore/intltime.h"
#include "expbook/strings.h"
#include "platform/resources.h"
#include "printitems.h"
#include "rectables/expense.h"

using expbook::ExpenseReportRow;
using expbook::Money;

namespace {

// Neither wrapped nor clipped, text drawn with this runs past its rectangle when it is too long.
// Calls that must stay inside their cell use Qt::TextSingleLine alone.
constexpr int kSingleLine = Qt::TextSingleLine | Qt::TextDontClip;

// Without args the string comes back as stored. With them the first goes to %1 and the second to
// %2, so a caller must pass them in that order.
QString text(uint32_t id, const QStringList& args = {}) {
  platform::ResourceScope scope(&expbook::Resources());
  return args.isEmpty() ? expbook::String(id) : expbook::FormatString(id, args);
}

// Measured for the device being painted on: a printer's resolution differs from the screen's, and
// heights taken for the screen would not match the printed text.
QFontMetrics metricsOf(QPainter* dc, const QFont& font) { return QFontMetrics(font, dc->device()); }

// A line of the report: the font's height and a quarter of it.
int lineHeight(QPainter* dc, const QFont& font) {
  // Whole numbers throughout: a height of 42 gives 42 + 10 = 52.
  const int h = metricsOf(dc, font).height();
  return h + h / 4;
}

QPen blackPen(int width) {
  QPen pen(Qt::black);
  pen.setWidth(width);
  pen.setJoinStyle(Qt::MiterJoin);
  return pen;
}

// Leaves its own pen and brush set on the painter, so callers choose black again before they write
// text. The default of no brush lets a second box be drawn over a filled one without covering the
// fill.
void box(QPainter* dc, const QRect& r, int penWidth = 2, const QBrush& brush = Qt::NoBrush) {
  dc->setPen(blackPen(penWidth));
  dc->setBrush(brush);
  dc->drawRect(r);
}

// A heading centred in its cell; one wider than the cell (a long date format, a long day
// name) is drawn in a font made smaller until it fits, so that headings never run into
// their neighbours.
void drawFitted(QPainter* dc, const QRect& cell, const QString& heading) {
  // One pixel is kept free on each side, and a very narrow cell still counts as 1, so the scale
  // below stays above zero. A 40 pixel font whose heading is 200 wide in a room of 150 becomes 40
  // * 150 / 200 = 30.
  const int room = std::max(cell.width() - 2, 1);
  const int wide = metricsOf(dc, dc->font()).horizontalAdvance(heading);
  if (wide <= room) {
    dc->drawText(cell, Qt::AlignCenter | kSingleLine, heading);
    return;
  }
  // The smaller font must not stay on the painter, or the next heading would be measured and
  // shrunk from it.
  dc->save();
  QFont smaller = dc->font();
  // QFont gives a pixel size of -1 when the font was set in points, so each kind is scaled in its
  // own unit.
  if (smaller.pixelSize() > 0)
    smaller.setPixelSize(std::max(1, smaller.pixelSize() * room / wide));
  else
    smaller.setPointSizeF(smaller.pointSizeF() * room / wide);
  dc->setFont(smaller);
  // Rounding may leave it a little wide: the rest is cut at the cell's edge.
  dc->drawText(cell, Qt::AlignCenter | Qt::TextSingleLine, heading);
  dc->restore();
}

// The short date of a day in the user's format.
QString shortDate(platform::TimeValue t) {
  CIntlTime date(t);
  return date.FormatDate(SHORT_DATE);
}

// The label takes a sixth of the width and eight equal columns share the rest: 0 to 6 are the
// days, 7 is the sub total. A width of 1200 gives a label of 200 and columns of 125, so x(8) is
// the right edge. With 1000 it is 166 and 104, and the last 2 pixels stay empty. The week header
// and the rows both use this, which keeps them in line.
struct Columns {
  int left, label, width;
  Columns(const CRect& r) : left(r.left), label(r.Width() / 6), width((r.Width() - r.Width() / 6) / 8) {}
  int x(int k) const { return left + label + k * width; }
};

}  // namespace

// ------------------------------------------------------------------ page header

CExpensePageHeader::CExpensePageHeader(QFont* leftFont, QFont* rightFont, const QString& category)
    : CPageHeader(leftFont, rightFont), m_strCategory(category) {}

QString CExpensePageHeader::GetLeftText(eBriefOption option) {
  const QString user = GetUserNameString();
  return option == FULL_LABEL ? text(IDS_EXP_PRINT_LIST_FOR, {user}) : user;
}

QString CExpensePageHeader::GetRightText(eBriefOption option) {
  return option == FULL_LABEL ? m_strCategory + u' ' + text(IDS_EXP_PRINT_ITEMS) : m_strCategory;
}

// ------------------------------------------------------------------ week header

CWeekHeader::CWeekHeader(QFont* font) : CGroupHeader(font) {}

// Needs three lines: the week, the day names, the dates. Returns 0 when they fit and 2 when they
// don't. In the second case avail is used up, so nothing more goes on this page. Measuring and
// drawing move avail by the same amount.
long CWeekHeader::Print(QPainter* dc, CRect& avail, CRect& used, int measureOnly) {
  if (avail.Height() <= 0) return 2;
  const int l = lineHeight(dc, *m_pFont);
  const CRect band(avail.left, avail.top, avail.right, avail.top + 3 * l);
  if (band.bottom > avail.bottom) {
    avail.top = avail.bottom;
    return 2;
  }
  if (!measureOnly) {
    dc->save();
    // The grey fill goes first, since it would cover the frame of the top line and the texts.
    box(dc, band.ToQRect(), 2, QBrush(Qt::lightGray));
    box(dc, QRect(band.left, band.top, band.Width(), l));
    dc->setFont(*m_pFont);
    dc->setPen(Qt::black);
    platform::TimeValue first = 0, last = 0;
    expbook::GetWeekBounds(m_tDate, m_nWeekStart, first, last);
    dc->drawText(QRect(band.left, band.top, band.Width(), l), Qt::AlignCenter | kSingleLine,
                 text(IDS_EXP_PRINT_WEEK_OF, {shortDate(first), shortDate(last)}));
    // The left edge and width of avail don't change while items are printed, so these columns
    // match those of the rows below.
    const Columns cols(avail);
    const int line3 = band.top + 2 * l;
    dc->drawText(QRect(cols.left, line3, cols.label, l), Qt::AlignCenter | kSingleLine,
                 text(IDS_EXP_SORT_TYPE));
    dc->drawText(QRect(cols.x(7), line3, cols.width, l), Qt::AlignCenter | kSingleLine,
                 text(IDS_EXP_PRINT_SUB_TOTAL));
    // Column 0 is the first day that GetWeekBounds found for m_nWeekStart, and the names and dates
    // follow from it. The date sits one line under its day name.
    for (int d = 0; d < 7; ++d) {
      const platform::TimeValue dayTime = platform::addDays(first, d);
      const QRect cell2(cols.x(d), band.top + l, cols.width, l);
      CIntlTime date(dayTime);
      drawFitted(dc, cell2, date.FormatDate(QStringLiteral("dddd")));
      drawFitted(dc, cell2.translated(0, l), shortDate(dayTime));
    }
    dc->restore();
  }
  used = CRect(avail.left, avail.top, avail.right, band.bottom);
  avail.top = band.bottom + 1;
  return 0;
}

// ------------------------------------------------------------------ exchange rates

CExchangeRateHeader::CExchangeRateHeader(QFont* font, const expbook::ExpenseReport* report, int target,
                                         int ratesAsked, rectables::CExpenseTable* table)
    : CGroupHeader(font), m_pReport(report), m_nTarget(target), m_nRatesAsked(ratesAsked), m_pTable(table) {}

// Draws as it goes and tests the height at the end, so a caller that wants nothing drawn on a page
// that is too short must measure first, as CExpenseRowPrintItem::Print does.
long CExchangeRateHeader::Print(QPainter* dc, CRect& avail, CRect& used, int measureOnly) {
  if (avail.Height() <= 0 || !m_pReport) return 2;
  const int l = lineHeight(dc, *m_pFont);
  const int w = avail.Width();
  const QFontMetrics fm = metricsOf(dc, *m_pFont);
  const int minimum = fm.horizontalAdvance(QStringLiteral("WWW WWWW.WWW = WWW WWWW.WWW")) + 12;
  // One line for all rates if the cells stay wide enough, otherwise as many as fit. With w = 2000,
  // a minimum of 500 and 6 rates, 333 is too narrow, so 2000 / 4 = 500 is used. A page narrower
  // than the minimum gets one cell per line.
  int cellWidth = w / std::max(m_nRatesAsked, 1);
  if (cellWidth < minimum) cellWidth = w / std::max(w / minimum, 1);
  if (!measureOnly) {
    dc->save();
    box(dc, QRect(avail.left, avail.top, w, l), 2, QBrush(Qt::lightGray));
    dc->setFont(*m_pFont);
    dc->setPen(Qt::black);
    dc->drawText(QRect(avail.left, avail.top, w, l), Qt::AlignCenter | kSingleLine,
                 text(IDS_EXP_PRINT_EXCHANGE_RATES));
    dc->restore();
  }
  // These advance in the measuring pass too, so both passes come to the same height. Currencies
  // without a rate and the target itself take no cell.
  int x = avail.left, y = avail.top + l;
  bool any = false;
  const QString targetSymbol = m_pReport->Symbol(m_nTarget);
  for (int c = 0; c < m_pReport->ReportCurrencyCount(); ++c) {
    const expbook::Rate rate = m_pReport->RateOf(c);
    if (!rate.IsSet() || c == m_nTarget) continue;
    if (any && x + cellWidth > avail.right) {
      x = avail.left;
      y += l;
    }
    any = true;
    // A cell below the page is not drawn but still counted, so that bottom ends beyond avail and
    // the block is reported as not fitting.
    if (!measureOnly && y < avail.bottom) {
      dc->save();
      box(dc, QRect(x, y, cellWidth, l));
      dc->setFont(*m_pFont);
      dc->setPen(Qt::black);
      // Reads as one unit of the currency against its worth in the target. The rate passes its own
      // number of decimals: 0.8515 has 6 characters with the point at index 1, so 6 - 1 - 1 = 4.
      const QString cell =
          csGetLocaleCurrencyFormat(LOCALE_USER_DEFAULT, m_pReport->Symbol(c), QStringLiteral("1.00"), 3, 1) +
          QStringLiteral(" = ") +
          csGetLocaleCurrencyFormat(LOCALE_USER_DEFAULT, targetSymbol, rate.Text(),
                                    int(rate.Text().size()) - int(rate.Text().indexOf(u'.')) - 1, 1);
      dc->drawText(QRect(x, y, cellWidth, l), Qt::AlignCenter | kSingleLine, cell);
      dc->restore();
    }
    x += cellWidth;
  }
  const int bottom = y + l;
  if (bottom > avail.bottom) {
    avail.top = avail.bottom;
    return 2;
  }
  used = CRect(avail.left, avail.top, avail.right, bottom);
  avail.top = bottom + 1;
  return 0;
}

// ------------------------------------------------------------------ report rows

CExpenseRowPrintItem::CExpenseRowPrintItem(QFont* normal, QFont* bold, QFont* large,
                                           const ExpenseReportRow* row, const ExpenseReportRow* previous,
                                           const expbook::ExpenseReport* report,
                                           rectables::CExpenseTable* table, int showRates, int target,
                                           int weekStart)
    : CRecordPrintItem(normal, bold, large),
      m_pRow(row),
      m_pPrevRow(previous),
      m_pReport(report),
      m_pTable(table),
      m_weekHeader(bold),
      m_rateBlock(normal, report, target, report ? report->RatesAsked() : 0, table),
      m_bShowRates(showRates) {
  m_weekHeader.m_tDate = row ? row->m_tDate : 0;
  m_weekHeader.m_nWeekStart = weekStart;
  // A total belongs to no week. For other rows the first days of the two weeks are compared, not
  // the dates, so several rows of one week share a header. Without a previous row, date 0 stands
  // in for it.
  if (row && row->m_nKind != expbook::REPORT_TOTAL) {
    platform::TimeValue mine = 0, theirs = 0, last = 0;
    expbook::GetWeekBounds(row->m_tDate, weekStart, mine, last);
    expbook::GetWeekBounds(previous ? previous->m_tDate : 0, weekStart, theirs, last);
    m_bNewWeek = mine != theirs ? 1 : 0;
  }
}

// A zero amount leaves its cell blank. The row's currency is an index within the report and must
// be turned into the table's index before the lookup. The symbol is passed empty because the label
// cell already shows it.
QString CExpenseRowPrintItem::amountText(Money amount) const {
  if (amount == 0) return {};
  rectables::CCurInfo info;
  if (m_pTable) m_pTable->GetCurrencyInfo(m_pReport->TableCurrency(m_pRow->m_nCurrency), info);
  return csGetLocaleCurrencyFormat(unsigned(info.GetLangID()), QString(), expbook::MoneyText(amount, 6), -1,
                                   1);
}

// The one path for measuring and drawing: rates, week header, then the row, each taking its space
// from the top of avail. It stops with 2 at the first part that doesn't fit. Keeping both passes
// in here makes sure they agree on the height.
long CExpenseRowPrintItem::sequence(QPainter* dc, CRect& avail, CRect& used, bool draw) {
  if (!m_pRow || !m_pReport) return 0;
  const int measure = draw ? 0 : 1;
  CRect blank;
  if (m_bShowRates && m_pReport->RatesAsked() > 0) {
    if (AddBlankLine(dc, avail, blank) != 0) return 2;
    if (m_rateBlock.Print(dc, avail, used, measure) != 0) return 2;
  }
  // The week header is repeated at the top of a page, even in the middle of a week. Totals get
  // just the blank line.
  if (m_bNewWeek || IsTopItem()) {
    if (m_pRow->m_nKind != expbook::REPORT_TOTAL) {
      if (AddBlankLine(dc, avail, blank) != 0) return 2;
      if (m_weekHeader.Print(dc, avail, used, measure) != 0) return 2;
    }
    if (AddBlankLine(dc, avail, blank) != 0) return 2;
  }
  const int l = lineHeight(dc, *m_pFont1);
  // Starts two pixels higher so that borders of neighbouring rows merge. With avail.top = 100 and
  // l = 50 the box runs from 98 to 150, and the next one begins at 149.
  const QRect line(avail.left, avail.top - 2, avail.Width(), l + 2);
  int bottom = avail.top + l;
  const bool subTotal = m_pRow->m_nKind == expbook::REPORT_SUBTOTAL;
  // Adds an empty gap below a week's totals; the boxes keep their normal height.
  if (subTotal) bottom += metricsOf(dc, *m_pFont1).height();
  if (draw) {
    dc->save();
    dc->setFont(*m_pFont1);
    const Columns cols(avail);
    const QFontMetrics fm = metricsOf(dc, *m_pFont1);
    // The label cell: the currency at the right, the label left of it.
    const QRect labelCell(cols.left, line.top(), cols.label, line.height());
    box(dc, labelCell);
    const QString symbol = QStringLiteral("(%1)").arg(m_pReport->Symbol(m_pRow->m_nCurrency));
    const QRect inner = labelCell.adjusted(6, 0, -6, 0);
    dc->setPen(Qt::black);
    dc->drawText(inner, Qt::AlignRight | Qt::AlignVCenter | kSingleLine, symbol);
    // In a run of total rows the first alone carries the word, unless a later one opens a page.
    // For an expense row the kind is its type.
    QString label;
    if (m_pRow->m_nKind == expbook::REPORT_SUBTOTAL)
      label = text(IDS_EXP_PRINT_WEEK_TOTALS);
    else if (m_pRow->m_nKind == expbook::REPORT_TOTAL)
      label = m_pPrevRow && m_pPrevRow->m_nKind == expbook::REPORT_TOTAL && !IsTopItem()
                  ? QString()
                  : text(IDS_EXP_PRINT_TOTALS);
    else if (m_pTable)
      label = m_pTable->GetExpenseTypeString(m_pRow->m_nKind);
    // The symbol's width is taken off first, and this text is clipped, so a long type name is cut
    // short before it reaches the currency.
    const QRect labelRoom = inner.adjusted(0, 0, -fm.horizontalAdvance(symbol), 0);
    dc->drawText(labelRoom, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, label);
    for (int k = 0; k < 8; ++k) {
      const QRect cell(cols.x(k), line.top(), cols.width + 1, line.height());
      box(dc, cell);
      QString amount = amountText(m_pRow->m_dAmount[k]);
      // A cut amount could be read as a smaller one, so one that is too wide becomes asterisks. A
      // room of 90 with an asterisk 20 wide gives 4, and there is at least one.
      const int room = cell.width() - 12 - 12;
      if (!amount.isEmpty() && fm.horizontalAdvance(amount) > room)
        amount = QString(std::max(room / std::max(fm.horizontalAdvance(u'*'), 1), 1), u'*');
      dc->setPen(Qt::black);
      dc->drawText(cell.adjusted(6, 0, -6, 0), Qt::AlignRight | Qt::AlignVCenter | kSingleLine, amount);
    }
    // The thick frame comes last, or the thin cell borders would be drawn over it.
    if (subTotal) box(dc, QRect(cols.left, line.top(), cols.x(8) + 1 - cols.left, line.height()), 6);
    dc->restore();
  }
  if (bottom > avail.bottom) {
    avail.top = avail.bottom;
    return 2;
  }
  // Counted from m_rect, because avail.top has moved past any rates and week header printed above
  // the row.
  used = CRect(m_rect.left, m_rect.top, avail.right, bottom);
  avail.top = bottom + 1;
  return 0;
}

// Two passes: the first finds out whether everything fits, the second draws from the same starting
// place. An item that doesn't fit therefore leaves no half-drawn row behind.
long CExpenseRowPrintItem::Print(QPainter* dc, CRect& avail, CRect& used, int measureOnly) {
  if (avail.Height() <= 0) return 2;
  CRecordPrintItem::Print(dc, avail, used, measureOnly);
  const CRect remembered = avail;
  const long measured = sequence(dc, avail, used, false);
  if (measured == 2 || measureOnly) return measured;
  avail = remembered;
  return sequence(dc, avail, used, true);
}

// Takes the whole remaining page and reports success, so the item counts as printed even though
// its lower part is cut off. Half the largest int leaves space to add heights without overflow.
long CExpenseRowPrintItem::PrintTruncated(QPainter* dc, CRect& avail, CRect& used) {
  CRecordPrintItem::Print(dc, avail, used, 0);
  dc->save();
  dc->setClipRect(avail.ToQRect());
  CRect room = avail;
  room.bottom = std::numeric_limits<int>::max() / 2;  // drawn whole, clipped at the page
  sequence(dc, room, used, true);
  dc->restore();
  used = avail;
  avail.top = avail.bottom;
  return 0;
}

// The group header band and the record items: a record's header line and its labelled
// fields, with word-wrapped data that a field may spill over pages.
#include <QPaintDevice>
#include <QPainter>
#include <algorithm>

#include "deskcore/ui/printitems.h"
#include "deskcore/ui/textfit.h"
#include "printdraw.h"

using printdraw::metricsOf;

namespace {

// Line breaks in a text count as spaces under the single-line flag, so a label or header cannot
// grow downwards into the next item.
constexpr int kSingleLine = Qt::TextSingleLine | Qt::TextExpandTabs;

// The label cut to its column with "..." and drawn on one line.
void drawLabel(QPainter* dc, const QFont& font, QString label, const CRect& rect) {
  const QFontMetrics fm = metricsOf(dc, font);
  // The label is a copy, so cutting it leaves the item's own m_strLabel whole for a later pass. A
  // label exactly as wide as its column is drawn uncut.
  if (fm.horizontalAdvance(label) > rect.Width()) TruncateText(label, fm, rect.Width(), 1);
  dc->setFont(font);
  dc->drawText(rect.ToQRect(), kSingleLine | Qt::AlignLeft | Qt::AlignTop, label);
}

}  // namespace

// ---- group header ------------------------------------------------------------------------

CGroupHeader::CGroupHeader(QFont* font) : m_pFont(font) {}

// Returns 0 when the band has its place and 2 when it does not fit. The space is taken before
// measureOnly is looked at, so a measuring pass and a drawing pass book the same height.
long CGroupHeader::Print(QPainter* dc, CRect& avail, CRect& used, int measureOnly) {
  m_rect = avail;
  if (avail.IsRectEmpty()) return 2;
  const QFontMetrics fm = metricsOf(dc, *m_pFont);
  if (!printdraw::takeBand(avail, used, printdraw::bandHeight(fm))) return 2;
  if (measureOnly) return 0;

  dc->save();
  printdraw::drawBand(dc, used);
  dc->setPen(Qt::black);
  dc->setBackgroundMode(Qt::TransparentMode);
  dc->setFont(*m_pFont);
  const QString text = FitPrintText(m_strHeader, m_strHeaderBrief, fm, used.Width());
  // Moving only the top down by the leading makes the text centre in what is left of the band.
  // With a band 20 high and a leading of 4, the text centres in the lower 16, which is 2 below the
  // middle.
  const CRect textRect(used.left, used.top + printdraw::leadingOf(fm, *m_pFont), used.right, used.bottom);
  dc->drawText(textRect.ToQRect(), kSingleLine | Qt::AlignHCenter | Qt::AlignVCenter, text);
  dc->restore();
  return 0;
}

// ---- record header -----------------------------------------------------------------------

CRecHeaderPrintItem::CRecHeaderPrintItem(QFont* dataFont, QFont* labelFont, eLabelOption label)
    : m_bShowLabel(label == SHOW_LABEL ? 1 : 0), m_pDataFont(dataFont), m_pLabelFont(labelFont) {}

// At 96 dots per inch the label takes 0 to 96 and the data starts at 108. CRecFieldPrintItem also
// starts its data at 9/8 inch, so the data of headers and fields lines up; change both together.
void CRecHeaderPrintItem::GetIndentationInfo(QPainter* dc, int& labelIndent, int& labelWidth,
                                             int& dataIndent) {
  const int inch = dc->device()->logicalDpiX();
  labelIndent = 0;
  labelWidth = inch;
  dataIndent = inch * 9 / 8;
}

// Returns 0 when the header is done and 2 when it has to be tried again in a new space. The space
// used is reported by moving avail.top, in a measuring pass as well.
long CRecHeaderPrintItem::Print(QPainter* dc, CRect& avail, CRect&, int measureOnly) {
  m_rect = avail;
  if (avail.IsRectEmpty()) return 2;
  const QFontMetrics labelMetrics = metricsOf(dc, *m_pLabelFont);
  // Half a line before every record, when there is room for it.
  if (labelMetrics.height() < avail.Height()) avail.top += labelMetrics.height() / 2;
  // This test comes after the half line is taken, so a record with an empty header still stands
  // apart from the one before it.
  if (IsDataEmpty()) return 0;

  int labelIndent = 0, labelWidth = 0, dataIndent = 0;
  GetIndentationInfo(dc, labelIndent, labelWidth, dataIndent);
  // Without a label the data takes the label's place: its font and its indent, so it starts at the
  // left edge.
  const QFont& dataFont = m_bShowLabel ? *m_pDataFont : *m_pLabelFont;
  const int dataLeft = avail.left + (m_bShowLabel ? dataIndent : labelIndent);
  const printdraw::WrappedText data(dc, dataFont, m_strData, avail.right - dataLeft);
  m_rectData = CRect(dataLeft, avail.top, avail.right, avail.top + data.height());
  int bottom = m_rectData.bottom;
  // The gap has already come off avail.top. In a space of 100 with a label font 20 high, the data
  // may be 90 high but not 91.
  bool fits = avail.Height() >= m_rectData.Height();
  if (m_bShowLabel) {
    m_rectLabel = CRect(avail.left + labelIndent, avail.top, avail.left + labelIndent + labelWidth,
                        avail.top + labelMetrics.height());
    bottom = std::max(bottom, m_rectLabel.bottom);
    fits = fits && avail.Height() >= m_rectLabel.Height();
  }
  if (!fits) {
    // Nothing is drawn: the whole header starts the next column or page.
    avail.top = avail.bottom;
    return 2;
  }
  if (!measureOnly) {
    dc->save();
    dc->setPen(Qt::black);
    if (m_bShowLabel) drawLabel(dc, *m_pLabelFont, m_strLabel, m_rectLabel);
    data.draw(dc, m_rectData.left, m_rectData.top, data.lineCount());
    dc->restore();
  }
  // The next item starts one unit below the taller of label and data. After an exact fit avail.top
  // lies one past avail.bottom.
  avail.top = bottom + 1;
  return 0;
}

// ---- record field ------------------------------------------------------------------------

CRecFieldPrintItem::CRecFieldPrintItem(QFont* dataFont, QFont* boldLabelFont, eLabelOption label,
                                       eBoldLabelOption boldLabel, eSpillOverPages spill)
    : m_bShowLabel(label == SHOW_LABEL ? 1 : 0),
      m_bBoldLabel(boldLabel == BOLD_LABEL ? 1 : 0),
      m_bSpill(spill == SPILL_OVER_PAGES ? 1 : 0),
      m_pDataFont(dataFont),
      m_pBoldLabelFont(boldLabelFont) {}

// At 96 dots per inch the label runs from 24 to 96 and the data starts at 108. The label sits a
// quarter inch further in than a record header's but ends at the same place.
void CRecFieldPrintItem::GetIndentationInfo(QPainter* dc, int& labelIndent, int& labelWidth,
                                            int& dataIndent) {
  const int inch = dc->device()->logicalDpiX();
  labelIndent = inch / 4;
  labelWidth = inch * 3 / 4;
  dataIndent = inch * 9 / 8;
}

// Returns 0 when all the remaining data is placed, 1 when only a part is, and 2 when none is. A
// drawing pass that returns 1 removes the drawn characters from m_strData, so the next call goes
// on from there. A measuring pass leaves m_strData as it was.
long CRecFieldPrintItem::Print(QPainter* dc, CRect& avail, CRect&, int measureOnly) {
  m_rect = avail;
  if (avail.IsRectEmpty()) return 2;
  if (IsDataEmpty()) return 0;

  int labelIndent = 0, labelWidth = 0, dataIndent = 0;
  GetIndentationInfo(dc, labelIndent, labelWidth, dataIndent);
  const QFont& labelFont = m_bBoldLabel ? *m_pBoldLabelFont : *m_pDataFont;
  const int dataLeft = avail.left + (m_bShowLabel ? dataIndent : labelIndent);
  const printdraw::WrappedText data(dc, *m_pDataFont, m_strData, avail.right - dataLeft);
  CRect dataRect(dataLeft, avail.top, avail.right, avail.top + data.height());
  CRect labelRect;
  bool wholeFits = avail.Height() >= dataRect.Height();
  bool lineFits;
  if (m_bShowLabel) {
    const int labelHeight = metricsOf(dc, labelFont).height();
    labelRect = CRect(avail.left + labelIndent, avail.top, avail.left + labelIndent + labelWidth,
                      avail.top + labelHeight);
    wholeFits = wholeFits && avail.Height() >= labelHeight;
    // With a label, the label's height decides whether a first line can be placed; without one,
    // the height of a data line does.
    lineFits = avail.Height() >= labelHeight;
  } else {
    lineFits = avail.Height() >= data.lineHeight();
  }

  if (wholeFits) {
    if (!measureOnly) {
      dc->save();
      dc->setPen(Qt::black);
      // The label appears only with the first part of the data. Later parts keep the data's
      // indent, because dataLeft does not depend on m_bPartiallyPrinted.
      if (m_bShowLabel && !m_bPartiallyPrinted) drawLabel(dc, labelFont, m_strLabel, labelRect);
      data.draw(dc, dataRect.left, dataRect.top, data.lineCount());
      dc->restore();
    }
    avail.top = (m_bShowLabel ? std::max(labelRect.bottom, dataRect.bottom) : dataRect.bottom) + 1;
    return 0;
  }

  // Only part of the data fits: the whole lines above the bottom of the space left.
  const int lines = lineFits && m_bSpill ? std::min(avail.Height() / data.lineHeight(), data.lineCount()) : 0;
  const int drawn = data.charactersIn(lines);
  avail.top = avail.bottom;
  // A field that cannot draw a single character has not begun: it does not fit (and a
  // page without progress is not asked for again).
  if (drawn == 0) return 2;
  if (!measureOnly) {
    dc->save();
    dc->setPen(Qt::black);
    if (m_bShowLabel && !m_bPartiallyPrinted) drawLabel(dc, labelFont, m_strLabel, labelRect);
    data.draw(dc, dataRect.left, dataRect.top, lines);
    dc->restore();
    // This happens only when drawing; cutting the data in a measuring pass would lose text that
    // was never printed.
    m_strData = m_strData.mid(drawn);
    m_bPartiallyPrinted = m_strData.isEmpty() ? 0 : 1;
  }
  return 1;
}

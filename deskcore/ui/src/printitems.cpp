/*
 * Lays out and paints the items of a printed page, chiefly a header band at the top and a footer
 * line at the bottom. Items share one protocol: avail is the free area, which an item shrinks by
 * what it takes, used receives the part taken, and the result is 0 on success or 2 when there is
 * no room. With measureOnly set, header and footer change avail and used just as in a real print
 * but paint nothing, so a measuring pass gives the same layout.
 */
#include "deskcore/ui/printitems.h"

#include <QFont>
#include <QFontMetrics>
#include <QPainter>

#include "deskcore/deskmessages.h"
#include "deskcore/strings.h"
#include "printdraw.h"

namespace {

constexpr int kPageString = 448;  // "Page "
constexpr int kSingleLine = Qt::TextSingleLine | Qt::TextExpandTabs;

using printdraw::bandHeight;
using printdraw::drawBand;
using printdraw::leadingOf;
using printdraw::metricsOf;

}  // namespace

QString FitPrintText(const QString& full, const QString& brief, const QFontMetrics& metrics, int width) {
  if (metrics.horizontalAdvance(full) <= width) return full;
  QString text = brief;
  // Each round drops one character and turns the last three into dots: "Meeting" becomes "Mee...",
  // then "Me...", then "M...". It stops at four characters, so the result may still be wider than
  // width.
  while (metrics.horizontalAdvance(text) > width && text.size() >= 5) {
    text.chop(1);
    text.replace(text.size() - 3, 3, QStringLiteral("..."));
  }
  return text;
}

CPrintItem::~CPrintItem() = default;

long CPrintItem::Print(QPainter*, CRect& avail, CRect&, int) {
  // The base item records the area and takes none of it.
  m_rect = avail;
  return 0;
}

CRecordPrintItem::CRecordPrintItem(QFont* font1, QFont* font2, QFont* font3)
    : m_pFont1(font1), m_pFont2(font2), m_pFont3(font3) {}

long CRecordPrintItem::Print(QPainter* dc, CRect& avail, CRect& used, int measureOnly) {
  return CPrintItem::Print(dc, avail, used, measureOnly);
}

long CRecordPrintItem::PrintTruncated(QPainter*, CRect&, CRect&) { return 0; }

long CRecordPrintItem::AddBlankLine(QPainter* dc, CRect& avail, CRect& used) {
  const int h = metricsOf(dc, *m_pFont1).height();
  // A line exactly as high as the area still fits here, unlike a band, and no gap is left below
  // it.
  if (avail.Height() < h) return 2;
  used = CRect(avail.left, avail.top, avail.right, avail.top + h);
  avail.top += h;
  return 0;
}

CPageHeader::CPageHeader(QFont* leftFont, QFont* rightFont)
    : m_pLeftFont(leftFont), m_pRightFont(rightFont) {}

QString CPageHeader::GetLeftText(eBriefOption) { return {}; }

QString CPageHeader::GetUserNameString() { return DeskGetCurrentUserName(); }

QString CPageHeader::GetRightText(eBriefOption) { return {}; }

long CPageHeader::Print(QPainter* dc, CRect& avail, CRect& used, int measureOnly) {
  // Stored before takeBand moves avail.top, so m_rect holds the whole area offered, not the band.
  m_rect = avail;
  if (avail.IsRectEmpty()) return 2;
  const QFontMetrics left = metricsOf(dc, *m_pLeftFont);
  // Set even when only measuring, since it comes from the font alone.
  m_nMargin = left.averageCharWidth() / 2;
  if (!printdraw::takeBand(avail, used, bandHeight(left))) return 2;
  if (measureOnly) return 0;

  dc->save();
  drawBand(dc, used);
  dc->setPen(Qt::black);
  dc->setBackgroundMode(Qt::TransparentMode);

  const int leftStart = used.left + m_nMargin;
  // The left text is fitted first and may use the full width between the margins; the right text
  // gets what it leaves.
  const QString leftText = FitPrintText(GetLeftText(FULL_LABEL), GetLeftText(BRIEF_LABEL), left,
                                        used.right - m_nMargin - leftStart);
  const int leftEnd = leftStart + left.horizontalAdvance(leftText);
  // The top is lowered by the leading, so the rectangle covers the characters rather than the
  // blank space over them.
  m_rectLeft = CRect(leftStart, used.top + leadingOf(left, *m_pLeftFont), leftEnd, used.bottom);
  dc->setFont(*m_pLeftFont);
  dc->drawText(m_rectLeft.ToQRect(), kSingleLine | Qt::AlignLeft | Qt::AlignVCenter, leftText);

  const QFontMetrics right = metricsOf(dc, *m_pRightFont);
  // In a band from 0 to 200 with margin 3 and a left text 80 wide, the left text ends at 83, the
  // right one starts at 89 and has 197 - 89 = 108 units.
  const int rightStart = leftEnd + 2 * m_nMargin;
  const QString rightText = FitPrintText(GetRightText(FULL_LABEL), GetRightText(BRIEF_LABEL), right,
                                         used.right - m_nMargin - rightStart);
  m_rectRight = CRect(rightStart, used.top, used.right - m_nMargin, used.bottom);
  // FitPrintText trims no further than four characters, so a text cut down to something like
  // "M..." is left out.
  if (rightText.size() > 4) {
    dc->setFont(*m_pRightFont);
    dc->drawText(m_rectRight.ToQRect(), kSingleLine | Qt::AlignRight | Qt::AlignVCenter, rightText);
  }
  dc->restore();
  return 0;
}

CPageFooter::CPageFooter(QFont* font, const CIntlTime& printTime, int page, const QString& title)
    : m_pFont(font), m_nPage(page), m_timePrint(printTime), m_strTitle(title) {}

long CPageFooter::Print(QPainter* dc, CRect& avail, CRect& used, int measureOnly) {
  m_rect = avail;
  if (avail.IsRectEmpty()) return 2;
  const QFontMetrics fm = metricsOf(dc, *m_pFont);
  const int line = bandHeight(fm);
  if (line >= avail.Height()) {
    // Using up the area makes later items find it empty and answer 2 as well.
    avail.top = avail.bottom;
    return 2;
  }
  used = CRect(avail.left, avail.bottom - line, avail.right, avail.bottom);
  // The footer takes its space from the bottom: with avail from 0 to 100 and a line of 20, used is
  // 80 to 100 and avail ends at 79.
  avail.bottom = avail.bottom - line - 1;
  if (measureOnly) return 0;

  dc->save();
  QPen pen(Qt::black);
  pen.setWidth(2);
  dc->setPen(pen);
  // One unit down, so that the 2-wide pen stays inside the band's top edge.
  dc->drawLine(used.left, used.top + 1, used.right, used.top + 1);
  dc->setPen(Qt::black);
  dc->setBackgroundMode(Qt::TransparentMode);
  dc->setFont(*m_pFont);
  const QRect r = used.ToQRect();
  CIntlTime time = m_timePrint;
  // Both formatters answer in one buffer of the time object: copy each in turn.
  const QString date = time.FormatDate(SHORT_DATE);
  const QString clock = time.FormatTime();
  const QString when = date + QStringLiteral(" ") + clock;
  dc->drawText(r, kSingleLine | Qt::AlignLeft | Qt::AlignBottom, when);
  dc->drawText(r, kSingleLine | Qt::AlignRight | Qt::AlignBottom,
               DeskcoreString(kPageString) + QString::number(m_nPage));
  if (!m_strTitle.isEmpty()) dc->drawText(r, kSingleLine | Qt::AlignHCenter | Qt::AlignBottom, m_strTitle);
  dc->restore();
  return 0;
}

/*
 * Measures and draws the pieces of a printed calendar: the page header, the footer and the events
 * of the list. Month pages use the header for a centred month title and the footer for the user's
 * name, while list and addendum pages keep the base classes' layout. An event is put together from
 * a day heading, a line with its time and description, and an optional note that may run over
 * pages. Each piece takes its space off the top of the available area and reports what it used,
 * and a result of 2 means there was no room. The same code serves for measuring and drawing, so
 * both arrive at the same positions.
 */
#include "calbookprintitems.h"

#include <QFontMetrics>
#include <QPaintDevice>
#include <QPainter>
#include <QPolygon>

#include "calbookstrings.h"
#include "printrange.h"
#include "rectables/calbook.h"

namespace {

QFontMetrics MetricsOn(QPainter* dc, const QFont& font) { return QFontMetrics(font, dc->device()); }

}  // namespace

// ------------------------------------------------------------------ page header

CCalbookPageHeader::CCalbookPageHeader(QFont* large, QFont* medium, int monthFormat, int addendum, int month,
                                       int year)
    : CPageHeader(large, medium),
      m_bMonthFormat(monthFormat),
      m_bAddendum(addendum),
      m_month(year, month >= 1 && month <= 12 ? month : 1, 1, 0, 0, 0) {}

// An addendum is named as such whatever the length asked for; otherwise the brief form drops the
// title and keeps the user's name.
QString CCalbookPageHeader::GetLeftText(eBriefOption brief) {
  if (m_bAddendum) return calbook::Text(calbook::IDS_PRINT_ADDENDUM);
  if (brief == BRIEF_LABEL) return GetUserNameString();
  return calbook::Text(calbook::IDS_PRINT_TITLE) + GetUserNameString();
}

QString CCalbookPageHeader::GetRightText(eBriefOption brief) {
  if (m_bAddendum && brief == FULL_LABEL) {
    // The month and year of the long date: its first three digits or commas left out.
    QString text;
    int skipped = 0;
    for (const QChar c : GetRangeBeginText()) {
      if (skipped < 3 && (c.isDigit() || c == QLatin1Char(','))) {
        ++skipped;
        continue;
      }
      text += c;
    }
    return text;
  }
  const QString& begin = brief == BRIEF_LABEL ? GetRangeBeginTextBrief() : GetRangeBeginText();
  const QString& end = brief == BRIEF_LABEL ? GetRangeEndTextBrief() : GetRangeEndText();
  // A range of one date, or one without an end text, shows that date once instead of "date -
  // date".
  if (end.isEmpty() || end == begin) return begin;
  return begin + QStringLiteral(" - ") + end;
}

long CCalbookPageHeader::Print(QPainter* dc, CRect& avail, CRect& used, int measureOnly) {
  if (!m_bMonthFormat || m_bAddendum) return CPageHeader::Print(dc, avail, used, measureOnly);
  m_rect = avail;
  const QString title = m_month.FormatDate(QStringLiteral("MMMM yyyy"));
  const int h = MetricsOn(dc, *m_pLeftFont).height();
  // The title needs its height and one more pixel as a gap, so a height of 50 doesn't fit into an
  // area of 50. The area is left unchanged then.
  if (h >= avail.Height()) return 2;
  used = CRect(avail.left, avail.top, avail.right, avail.top + h);
  avail.top += h + 1;
  // The space is already taken off the area at this point, so a measuring call reserves the same
  // band that drawing fills.
  if (measureOnly) return 0;
  dc->save();
  dc->setFont(*m_pLeftFont);
  dc->setBackgroundMode(Qt::TransparentMode);
  dc->drawText(used.ToQRect(), Qt::AlignCenter | Qt::TextSingleLine, title);
  dc->restore();
  return 0;
}

// ------------------------------------------------------------------ page footer

CCalbookPageFooter::CCalbookPageFooter(int monthFormat, QFont* font, const CIntlTime& printTime, int page,
                                       const QString& title)
    : CPageFooter(font, printTime, page, title), m_bMonthFormat(monthFormat) {}

long CCalbookPageFooter::Print(QPainter* dc, CRect& avail, CRect& used, int measureOnly) {
  // The base class may change the area while printing, so the original is kept to place the user's
  // name at its bottom edge.
  const CRect before = avail;
  const long result = CPageFooter::Print(dc, avail, used, measureOnly);
  if (m_bMonthFormat && result == 0 && !measureOnly) {
    dc->save();
    dc->setFont(*m_pFont);
    dc->setPen(Qt::black);
    dc->setBackgroundMode(Qt::TransparentMode);
    dc->drawText(before.ToQRect(), Qt::AlignHCenter | Qt::AlignBottom | Qt::TextSingleLine,
                 CPageHeader::GetUserNameString());
    dc->restore();
  }
  return result;
}

// ------------------------------------------------------------------ event header

CEventHeaderPrintItem::CEventHeaderPrintItem(QFont* dataFont, QFont* labelFont, eLabelOption label)
    : CRecHeaderPrintItem(dataFont, labelFont, label) {}

void CEventHeaderPrintItem::GetIndentationInfo(QPainter* dc, int& labelIndent, int& labelWidth,
                                               int& dataIndent) {
  const int inch = dc->device()->logicalDpiX();
  labelIndent = 0;
  // Multiplying before dividing keeps the fraction of an inch: at 600 dots the label is 637 wide
  // and the data begins at 675, leaving a gap of 38. 17 / 16 on its own would be 1.
  labelWidth = inch * 17 / 16;
  dataIndent = inch * 9 / 8;
}

long CEventHeaderPrintItem::Print(QPainter* dc, CRect& avail, CRect& used, int measureOnly) {
  // The base class has to print first, because the diamond is placed in the label rectangle it
  // leaves behind.
  const long result = CRecHeaderPrintItem::Print(dc, avail, used, measureOnly);
  if (!m_bUntimed || result != 0 || measureOnly || IsDataEmpty()) return result;
  // The time column of an event without a time: a small black diamond.
  const QFontMetrics label = MetricsOn(dc, *m_pLabelFont);
  const int centre = (m_rectLabel.left + m_rectLabel.right) / 2;
  const int half = label.averageCharWidth() / 2;
  const int t = m_rectLabel.top;
  // Half the diamond's height, about a third of the label's: a label 30 high gives 10, so the
  // diamond reaches from its top down to 20.
  const int s = (2 * m_rectLabel.Height() / 3) / 2;
  dc->save();
  dc->setPen(Qt::black);
  dc->setBrush(Qt::black);
  dc->setFont(*m_pLabelFont);
  dc->drawPolygon(QPolygon({QPoint(centre, t), QPoint(centre + half, t + s), QPoint(centre, t + 2 * s),
                            QPoint(centre - half, t + s)}));
  dc->restore();
  return result;
}

// ------------------------------------------------------------------ event item

QString CEventPrintItem::TimeLabel(platform::TimeValue start, platform::TimeValue end) {
  // Blanks go and the text is cut at the "m", so "9:05 AM" becomes "9:05a". A time without an "m",
  // such as "14:05", stays whole. Two of them give "9:05a - 10:30a:".
  auto part = [](platform::TimeValue t) {
    QString text = CIntlTime(t).FormatTime();
    text.remove(QLatin1Char(' '));
    text = text.toLower();
    const qsizetype m = text.indexOf(QLatin1Char('m'));
    return m < 0 ? text : text.left(m);
  };
  return part(start) + QStringLiteral(" - ") + part(end) + QLatin1Char(':');
}

// The item keeps the two entry pointers, so both entries must outlive it. The entry must not be
// null; the previous one is null for the first item.
CEventPrintItem::CEventPrintItem(QFont* normal, QFont* bold, QFont* large, const calbook::PrintEntry* entry,
                                 const calbook::PrintEntry* previous, int printNotes)
    : CRecordPrintItem(normal, bold, large),
      m_pEntry(entry),
      m_pPrevious(previous),
      m_heading(large),
      m_header(normal, bold, SHOW_LABEL),
      m_note(normal, bold, SHOW_LABEL, PLAIN_LABEL, SPILL_OVER_PAGES),
      m_bPrintNotes(printNotes) {
  const platform::LocalParts day = platform::splitLocal(entry->start);
  const platform::LocalParts before = platform::splitLocal(previous ? previous->start : 0);
  // Only the calendar day counts: a second event on the same day gets no heading. Without a
  // previous entry the moment 0 is compared, which gives the first event of the list its heading.
  if (day.year != before.year || day.month != before.month || day.day != before.day) {
    m_bHeading = 1;
    CIntlTime date(entry->start);
    const QString brief = date.FormatDate(SHORT_DATE);
    const QString weekday = date.GetDayName(date.GetDayOfWeek(), 0);
    m_heading.SetHeaderText(weekday + QLatin1Char(' ') + brief);
    m_heading.SetHeaderTextBrief(brief);
  }
  const rectables::CCalBkRecord* record = entry->record.get();
  if (!record) return;
  if (record->IsUnTimed())
    m_header.m_bUntimed = 1;
  else
    m_header.SetLabel(TimeLabel(entry->start, entry->start + entry->duration));
  const QString description = record->GetDescription();
  const QString note = record->GetNote();
  if (!description.isEmpty()) {
    m_header.SetData(description);
  } else if (!note.isEmpty()) {
    // The note stands for the description; it is not printed twice.
    m_header.SetData(note);
    m_bPrintNotes = 0;
  }
  // The note is filled in even when notes are not wanted; AllParts decides whether it is printed.
  m_note.SetLabel(calbook::Text(calbook::IDS_PRINT_NOTE_LABEL));
  m_note.SetData(note);
}

long CEventPrintItem::AllParts(QPainter* dc, CRect& avail, CRect& used, int measureOnly) {
  // A note that began on an earlier page goes on alone, without its heading and description being
  // repeated.
  if (m_note.IsPartiallyPrinted()) return m_note.Print(dc, avail, used, measureOnly);
  if (m_bHeading) {
    // A blank line separates a new day from the events above it. It is left out at the top of a
    // column or page, and when there is no height left for it.
    if (!IsTopItem()) {
      const int blank = MetricsOn(dc, *m_pFont1).height();
      if (blank <= avail.Height()) avail.top += blank;
    }
    m_heading.Print(dc, avail, used, measureOnly);
  }
  long result = m_header.Print(dc, avail, used, measureOnly);
  if (m_bPrintNotes) result = m_note.Print(dc, avail, used, measureOnly);
  return result;
}

// Runs the parts twice: first only to measure, then from the same starting area to draw, so
// nothing is drawn when the measuring pass reports no room.
long CEventPrintItem::Print(QPainter* dc, CRect& avail, CRect& used, int measureOnly) {
  if (avail.Height() == 0) return 2;
  CRecordPrintItem::Print(dc, avail, used, measureOnly);
  const CRect stored = avail;
  long result = AllParts(dc, avail, used, 1);
  if (result != 2 && !measureOnly) {
    avail = stored;
    result = AllParts(dc, avail, used, 0);
  }
  // The parts each overwrite the used rectangle, so it is set again here to span the whole item,
  // from the original top to where the area now begins.
  used = CRect(stored.left, stored.top, stored.right, avail.top);
  return result;
}

// Draws what it can without measuring first and reports success whatever the parts return, so the
// caller doesn't treat the item as waiting for more room.
long CEventPrintItem::PrintTruncated(QPainter* dc, CRect& avail, CRect& used) {
  const CRect stored = avail;
  AllParts(dc, avail, used, 0);
  used = CRect(stored.left, stored.top, stored.right, avail.top);
  return 0;
}

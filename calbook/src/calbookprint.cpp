// The view's printing: the print dialog's range section, the entries of the range, the
// list in two columns with the calendar's print items, and month pages drawn by the view
// with an addendum list for each month's events that did not fit their day.
#include "calbookprint.h"

#include <QPaintDevice>
#include <QPainter>
#include <algorithm>

#include "calbookdoc.h"
#include "calbookprintitems.h"
#include "calbookstrings.h"
#include "calbookview.h"
#include "calendarevents.h"
#include "datehelpers.h"
#include "deskcore/calendar.h"
#include "deskcore/componentdoc.h"
#include "deskcore/deskmessages.h"
#include "deskcore/intltime.h"
#include "deskcore/options.h"
#include "deskcore/strings.h"
#include "deskcore/textutil.h"
#include "module.h"
#include "platform/messagebox.h"
#include "rectables/calbook.h"

using platform::TimeValue;
using rectables::CCalBkRecord;

namespace {

// Metrics are taken for the painter's own device, so text is measured in the resolution it will be
// drawn in and widths match on the printer as well as on screen.
QFontMetrics MetricsOn(QPainter* dc, const QFont& font) { return QFontMetrics(font, dc->device()); }

}  // namespace

namespace calbook {

namespace {

bool SameDay(TimeValue t, int day, int month, int year) {
  const platform::LocalParts p = platform::splitLocal(t);
  return p.day == day && p.month == month && p.year == year;
}

// The occurrence's date with the record's start time of day.
TimeValue OnDateAtStart(TimeValue date, const CCalBkRecord& record) {
  const platform::LocalParts d = platform::splitLocal(date);
  const platform::LocalParts t = platform::splitLocal(record.GetStartTime());
  return platform::makeLocal(d.year, d.month, d.day, t.hour, t.minute, t.second);
}

// The hour is on a 12-hour clock without its half of the day: 0:15 gives "12:15" and 13:05 gives
// "1:05". With brief, 13:00 becomes just "1".
QString ShortTime(TimeValue t, bool brief) {
  const platform::LocalParts p = platform::splitLocal(t);
  const int hour = p.hour % 12 == 0 ? 12 : p.hour % 12;
  QString text = QStringLiteral("%1:%2").arg(hour).arg(p.minute, 2, 10, QLatin1Char('0'));
  if (brief && text.endsWith(QLatin1String(":00"))) text.chop(3);
  return text;
}

}  // namespace

// A null table or an end before the start gives an empty list, not an error.
std::vector<PrintEntry> CollectPrintEntries(rectables::CCalBkTable* table, TimeValue start, TimeValue end,
                                            bool hidePrivate) {
  std::vector<PrintEntry> entries;
  if (!table || end < start) return entries;
  const TimeValue firstDay = platform::localMidnight(start);
  // The walk counts whole days from the first midnight, and the added one takes in the day of the
  // end: 3 March to 5 March differ by two days but need three.
  const int days = platform::daysBetween(firstDay, end) + 1;
  for (const auto& day : CalendarEvents::Occurrences(table, firstDay, days, hidePrivate)) {
    for (const auto& o : day) {
      const CCalBkRecord& record = *o.record;
      // The length comes from the record, because an occurrence of a series has its own date but
      // shares the record's times.
      const TimeValue duration = record.GetEndTime() - record.GetStartTime();
      if (!record.IsRepeatingEvt()) {
        // The walk covers whole days, so a single event on the first day before the start moment,
        // or on the last day after the end moment, is dropped here.
        if (o.start < start || o.start > end) continue;
        entries.push_back({o.start, duration, o.record, 1});
      } else {
        entries.push_back({OnDateAtStart(o.start, record), duration, o.record, o.ownsRecord ? 1 : 0});
      }
    }
  }
  // Untimed events first among equal starts; otherwise the walk's order stays.
  std::stable_sort(entries.begin(), entries.end(), [](const PrintEntry& a, const PrintEntry& b) {
    // Two untimed events, or two timed ones, of the same start compare as equal both ways. That
    // keeps the ordering strict, as the sort requires, and leaves such pairs in their order.
    if (a.start != b.start) return a.start < b.start;
    return a.record->IsUnTimed() && !b.record->IsUnTimed();
  });
  return entries;
}

// The time part has to be free of blanks up to its end, because PrintCellLine takes everything
// through the first blank as the bold part.
QString EventTimeText(const CCalBkRecord& record, bool brief) {
  if (record.IsUnTimed()) return QStringLiteral("*");
  const TimeValue start = record.GetStartTime(), end = record.GetEndTime();
  CIntlTime clock(start);
  if (clock.Is24HrFormat()) {
    auto locale = [brief](TimeValue t) {
      QString text = CIntlTime(t).FormatTime();
      if (brief && text.endsWith(QLatin1String(":00"))) text.chop(3);
      return text;
    };
    return locale(start) + QLatin1Char('-') + locale(end);
  }
  // Only the end's half of the day is named: 11:00 to 13:30 in brief form gives "11-1:30p ".
  const bool morning = platform::splitLocal(end).hour < 12;
  return ShortTime(start, brief) + QLatin1Char('-') + ShortTime(end, brief) +
         (morning ? QStringLiteral("a ") : QStringLiteral("p "));
}

// The text is both input and output: a caller repeats the call with what is left until it is
// empty. The painter's font is restored afterwards, so calls don't affect each other.
void PrintCellLine(QPainter* dc, const CRect& lineRect, QString& text, bool first, const QFont& normal,
                   const QFont& bold) {
  CRect line = lineRect;
  const int flags = Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine;
  dc->save();
  if (first) {
    // A text without a blank counts wholly as time and leaves nothing over. "9-10:30a  Dentist"
    // splits into a bold "9-10:30a " and " Dentist", whose leading blank is removed below.
    const qsizetype blank = text.indexOf(QLatin1Char(' '));
    const QString timePart = blank < 0 ? text : text.left(blank + 1);
    text = blank < 0 ? QString() : text.mid(blank + 1);
    const int width = MetricsOn(dc, bold).horizontalAdvance(timePart);
    dc->setFont(bold);
    dc->drawText(QRect(line.left, line.top, width, line.Height()), flags, timePart);
    line.left += width;
  }
  const QFontMetrics metrics = MetricsOn(dc, normal);
  QString shown = text;
  while (shown.startsWith(QLatin1Char(' '))) shown.remove(0, 1);
  // Words come off the end one by one, so each is put in front of those already taken. "Call the
  // bank" first leaves "bank" and then "the bank" for the next line, in reading order.
  QString rest;
  // The last words wait for the next line until the line fits.
  while (metrics.horizontalAdvance(shown) > line.Width() && shown.contains(QLatin1Char(' '))) {
    QString word;
    GetLastWord(shown, word);
    word = word.trimmed();
    if (!word.isEmpty()) rest = rest.isEmpty() ? word : word + QLatin1Char(' ') + rest;
  }
  if (metrics.horizontalAdvance(shown) > line.Width()) {
    // Not even one word fits: it is cut with "...", and the rest of it is dropped.
    QString cut = shown;
    // The dots count towards the width while characters are cut. If not even one character fits
    // beside them, nothing is drawn. Words already moved to the rest are kept for the next line,
    // and the text still gets shorter, so the caller's loop ends.
    while (!cut.isEmpty() && metrics.horizontalAdvance(cut + QStringLiteral("...")) > line.Width())
      cut.chop(1);
    shown = cut.isEmpty() ? QString() : cut + QStringLiteral("...");
  }
  dc->setFont(normal);
  dc->drawText(line.ToQRect(), flags, shown);
  dc->restore();
  while (rest.startsWith(QLatin1Char(' '))) rest.remove(0, 1);
  text = rest;
}

}  // namespace calbook

// ------------------------------------------------------------------ the print job

void CCalbookView::CustomizePrintDlg(platform::PrintInfo& info) {
  // The range starts from the pane and date now shown, and the addendum and retry states of an
  // earlier job are cleared before the dialog opens.
  m_printRange.pane = m_nPaneId;
  m_printRange.viewDate = m_timeCurrent;
  m_printRange.addendum = 0;
  m_printRange.retry = 0;
  m_printRange.months = 0;
  info.copies = 1;
  // The section is made when the dialog asks for its pages, and its pointer is kept so that the
  // check below can question it. Without a section the check passes.
  info.makeOptionPages = [this]() -> QList<QWidget*> {
    CDllResourceHandler resources(calbook::Resources());
    auto* section = new calbook::CPrintRangeSection(m_printRange, platform::currentTime());
    m_pRangeSection = section;
    return {section};
  };
  info.checkOptionPages = [this] { return !m_pRangeSection || m_pRangeSection->Check(); };
}

// Returns 0 with the retry flag set when the range is reversed, and 1 once the entries, their
// print order and the month counters are ready for the first page.
int CCalbookView::InitItemsToPrint(platform::PrintInfo*) {
  if (m_printRange.rangeStart > m_printRange.rangeEnd) {
    platform::AfxMessageBox(calbook::Text(calbook::IDS_END_BEFORE_START),
                            platform::MB_OK | platform::MB_ICONEXCLAMATION);
    m_printRange.retry = 1;
    return 0;
  }
  m_printRange.retry = 0;
  const CDesktopOptions* options = DeskGetOptions();
  // Private events are hidden only when the options exist and say so; without options they are
  // printed.
  const bool hidePrivate = options && !options->IsShowingPrivate();
  m_printEntries =
      calbook::CollectPrintEntries(GetTable(), m_printRange.rangeStart, m_printRange.rangeEnd, hidePrivate);
  // An empty range still prints one page.
  if (m_printEntries.empty()) m_printEntries.push_back({});
  // The print order holds indexes into the entries, at first 0, 1, 2 and so on. An addendum can
  // then append an event a second time without copying it, and dropping the addendum is a plain
  // resize.
  m_printItems.clear();
  for (size_t i = 0; i < m_printEntries.size(); ++i) m_printItems.push_back(static_cast<unsigned>(i));
  m_printOverflow.clear();
  m_printRange.addendum = 0;
  // This flag makes the first page header of a month job set the month to start with, which the
  // month page then reads.
  m_bJobStart = 1;
  m_nMonthsLeft = m_printRange.monthFormat ? m_printRange.months : 0;
  return 1;
}

int CCalbookView::TwoColumnPrintFormat() { return m_printRange.monthFormat ? 0 : 1; }

// The index is a place in the print order, not in the entries. The placeholder of an empty range
// has no record and yields no item. The item gets pointers into m_printEntries, so that vector
// must not be changed while items are in use.
std::unique_ptr<CRecordPrintItem> CCalbookView::GetRecordPrintItem(int index) {
  PrintFonts* fonts = GetPrintFonts();
  if (!fonts || index < 0 || index >= static_cast<int>(m_printItems.size())) return nullptr;
  const calbook::PrintEntry& entry = m_printEntries[m_printItems[static_cast<size_t>(index)]];
  if (!entry.record) return nullptr;
  const calbook::PrintEntry* previous =
      index > 0 ? &m_printEntries[m_printItems[static_cast<size_t>(index - 1)]] : nullptr;
  return std::make_unique<CEventPrintItem>(&fonts->text, &fonts->textBold, &fonts->large, &entry, previous,
                                           m_printRange.printNotes);
}

// Besides making the header, the first call of a month job sets the month and year to print from
// the range's start. It therefore has to come before PrintMonthPage, which draws that month.
std::unique_ptr<CPageHeader> CCalbookView::GetPageHeader() {
  PrintFonts* fonts = GetPrintFonts();
  if (!fonts) return nullptr;
  if (m_printRange.monthFormat && m_bJobStart) {
    const platform::LocalParts start = platform::splitLocal(m_printRange.rangeStart);
    m_nPrintMonth = start.month;
    m_nPrintYear = start.year;
    m_nEndYear = platform::splitLocal(m_printRange.rangeEnd).year;
    m_nSavedOrderSize = m_printItems.size();
    m_bJobStart = 0;
  }
  return std::make_unique<CCalbookPageHeader>(&fonts->title, &fonts->subTitle, m_printRange.monthFormat,
                                              m_printRange.addendum, m_nPrintMonth, m_nPrintYear);
}

std::unique_ptr<CPageFooter> CCalbookView::GetPageFooter(int page) {
  PrintFonts* fonts = GetPrintFonts();
  if (!fonts) return nullptr;
  // The title stays empty when the document is not a CComponentDoc.
  QString title;
  if (auto* doc = dynamic_cast<CComponentDoc*>(GetDocument())) title = doc->GetArchiveFile();
  return std::make_unique<CCalbookPageFooter>(m_printRange.monthFormat, &fonts->small,
                                              CIntlTime(m_timePrintStart), page, title);
}

// The first item is labelled with the range's start and the last with its end, not with their own
// dates; those between use their event's start. With five items, index 0 gives the range start, 2
// its own date and 4 the range end. A single item gives the range start.
QString CCalbookView::GetPrintRangeLabelForRec(int index, eBriefOption option) {
  const int last = static_cast<int>(m_printItems.size()) - 1;
  index = std::min(index, last);
  TimeValue date = m_printRange.rangeStart;
  if (index == last && index > 0)
    date = m_printRange.rangeEnd;
  else if (index > 0)
    date = m_printEntries[m_printItems[static_cast<size_t>(index)]].start;
  CIntlTime when(date);
  if (option == BRIEF_LABEL) return when.FormatDate(SHORT_DATE);
  // The long date without its weekday.
  QString picture = CIntlTime().GetDateFormatA(LONG_DATE);
  // The separator goes along with the weekday. "dddd, MMMM d" loses five characters. In "dddd', 'd
  // MMMM" the comma stands inside a quoted literal, so the place of the comma is overwritten with
  // a new opening quote, giving "' 'd MMMM" with its quotes still paired.
  if (picture.contains(QLatin1String("dddd"))) {
    if (picture.size() > 4 && picture[4] == QLatin1Char(',')) {
      picture.remove(0, 5);
    } else if (picture.size() > 5 && picture[4] == QLatin1Char('\'') && picture[5] == QLatin1Char(',')) {
      picture.remove(0, 5);
      picture[0] = QLatin1Char('\'');
    } else {
      picture.remove(0, 4);
    }
  }
  return when.FormatDate(picture);
}

// For a plain list the base class's decision about further pages stands. Month pages and their
// addenda decide it here, before each page.
void CCalbookView::OnPrepareDC(QPainter& painter, platform::PrintInfo* info) {
  CComponentView::OnPrepareDC(painter, info);
  if (!info || (!m_printRange.monthFormat && !m_printRange.addendum)) return;
  const int last = static_cast<int>(m_printItems.size()) - 1;
  // The addendum is finished only when the index has passed the last item and no item is still
  // being continued from the page before.
  if (m_printRange.addendum && m_nPrintIndex > last && !m_bPrintContinues) {
    // The month's overflow list is done: the month pages go on where they stopped.
    m_printItems.resize(m_nSavedOrderSize);
    // With 10 items and 3 overflowing, the list grew to 13 and the index went to 10. Once it
    // passes 12, the list is back at 10 items and the index returns to the first event of the next
    // month.
    m_nPrintIndex = m_nSavedPosition;
    m_printRange.addendum = 0;
    m_printRange.monthFormat = 1;
  }
  // An addendum keeps the job going even after the last month, when no months are left to count.
  info->continuePrinting = m_printRange.addendum || m_nMonthsLeft > 0;
}

void CCalbookView::PrintRecords(QPainter* dc, CRect& area) {
  if (m_printRange.monthFormat)
    PrintMonthPage(dc, area);
  else
    CComponentView::PrintRecords(dc, area);
}

void CCalbookView::PrintMonthPage(QPainter* dc, CRect& area) {
  PrintFonts* fonts = GetPrintFonts();
  if (!fonts) return;
  // The page's title and footer keep their bands.
  CRect page = area, used;
  // Header and footer are only measured here, on a copy of the area, which leaves the space
  // between their bands for the grid. They have to use the same fonts and month format as the real
  // ones.
  CCalbookPageHeader(&fonts->title, &fonts->subTitle, 1, 0, m_nPrintMonth, m_nPrintYear)
      .Measure(dc, page, used);
  CCalbookPageFooter(1, &fonts->small, CIntlTime(m_timePrintStart), 0, QString()).Measure(dc, page, used);

  CCalendar calendar(m_nPrintMonth, m_nPrintYear, static_cast<short>(calbook::WeekStart()));
  const QFontMetrics small = MetricsOn(dc, fonts->small);
  const int h = small.height() + small.height() / 2;
  const int w = page.Width() / 7;
  dc->save();
  dc->setFont(fonts->small);
  dc->setPen(Qt::black);
  // The names come from the dates of the first seven cells, so they follow the calendar's first
  // day of the week without a table of their own.
  for (int c = 0; c < 7; ++c) {
    int day = 1, month = 1, year = 1970;
    calendar.GetDayAt(c, day, month, year);
    const QString name = CIntlTime(year, month, day, 0, 0, 0).FormatDate(QStringLiteral("dddd"));
    dc->drawText(QRect(page.left + c * w, page.top, w - 1, h), Qt::AlignCenter | Qt::TextSingleLine, name);
  }
  const int top = page.top + h + 1;
  // The division drops a remainder, which the last row takes up: a height of 1000 gives rows of
  // 166, together 996, and the sixth row reaches the remaining 4 down to the page's bottom.
  const int rowHeight = (page.bottom - top) / 6;
  QPen pen(Qt::black);
  pen.setWidth(2);
  dc->setPen(pen);
  dc->setBackgroundMode(Qt::TransparentMode);
  // Six weeks of seven days hold any month wherever it begins. The boxes must be drawn in date
  // order, because each one takes its events from the shared print index and leaves it at the next
  // day's.
  for (int i = 0; i < 42; ++i) {
    const int r = i / 7, c = i % 7;
    int day = 1, month = 1, year = 1970;
    calendar.GetDayAt(i, day, month, year);
    CRect box(page.left + c * w, top + r * rowHeight, page.left + c * w + w - 1,
              top + (r + 1) * rowHeight - 1);
    if (r == 5) box.bottom = page.bottom;
    m_bOutsideMonth = month != m_nPrintMonth ? 1 : 0;
    PrintDayBox(dc, box, m_nPrintMonth, day, month, year);
  }
  dc->restore();

  if (!m_printOverflow.empty()) {
    // The events that did not fit their day follow as a list on addendum pages.
    m_nSavedPosition = m_nPrintIndex;
    // The size is saved before the overflow is appended, since it marks both where the addendum
    // starts and where the list is cut off again.
    m_nSavedOrderSize = m_printItems.size();
    m_printItems.insert(m_printItems.end(), m_printOverflow.begin(), m_printOverflow.end());
    m_printOverflow.clear();
    m_nPrintIndex = static_cast<int>(m_nSavedOrderSize);
    // Turning the month format off sends the next pages through the base class's two-column list,
    // until OnPrepareDC turns it on again.
    m_printRange.monthFormat = 0;
    m_printRange.addendum = 1;
  }
  if (m_nMonthsLeft > 0) --m_nMonthsLeft;
  // The month moves on even when an addendum comes first, as the addendum prints from the list and
  // not from this month. December 2023 is followed by January 2024.
  if (m_nMonthsLeft > 0) {
    if (++m_nPrintMonth > 12) {
      m_nPrintMonth = 1;
      ++m_nPrintYear;
    }
  } else {
    m_bJobStart = 1;
  }
}

// Draws one day and consumes its events from m_nPrintIndex on. Afterwards the index stands past
// the day's events, whether they were printed in the box or put into the overflow.
void CCalbookView::PrintDayBox(QPainter* dc, const CRect& box, int printedMonth, int day, int month,
                               int year) {
  PrintFonts* fonts = GetPrintFonts();
  if (!fonts) return;
  dc->save();
  dc->setBrush(month == printedMonth ? QColor(255, 255, 255) : QColor(220, 220, 220));
  // The added one puts the right and bottom edges onto the left and top edges of the neighbouring
  // boxes, so the grid has single lines.
  dc->drawRect(QRect(box.left, box.top, box.Width() + 1, box.Height() + 1));
  const CRect inner(box.left + 12, box.top + 4, box.right - 12, box.bottom - 4);
  const platform::LocalParts now = platform::splitLocal(platform::currentTime());
  const bool today = day == now.day && month == now.month && year == now.year;
  const QFont& numberFont = today ? fonts->textBold : fonts->text;
  dc->setFont(numberFont);
  dc->setPen(Qt::black);
  dc->drawText(inner.ToQRect(), Qt::AlignRight | Qt::AlignTop | Qt::TextSingleLine, QString::number(day));
  // Days of the neighbouring months show only their number and leave the print index alone; their
  // events belong to those months' own pages.
  if (month != printedMonth) {
    dc->restore();
    return;
  }
  // The bold font sets the line height for both fonts, and the text begins below the day's number.
  const int lineHeight = MetricsOn(dc, fonts->smallBold).height();
  int y = inner.top + MetricsOn(dc, numberFont).height();
  const int last = static_cast<int>(m_printItems.size()) - 1;
  auto entryAt = [this](int index) -> const calbook::PrintEntry& {
    return m_printEntries[m_printItems[static_cast<size_t>(index)]];
  };
  while (m_nPrintIndex <= last) {
    const calbook::PrintEntry& entry = entryAt(m_nPrintIndex);
    if (!entry.record) {
      ++m_nPrintIndex;
      continue;
    }
    // Entries are sorted by start, so the first one of another day ends this box. A line that
    // would just touch the inner bottom doesn't fit either: with the bottom at 100 and lines of
    // 20, y may be 79 but not 80.
    if (!calbook::SameDay(entry.start, day, month, year) || y + lineHeight >= inner.bottom) break;
    QString text =
        calbook::EventTimeText(*entry.record, true) + QLatin1Char(' ') + entry.record->GetDescription();
    bool first = true, whole = true;
    // The outer loop takes the description's own lines, the inner one wraps each to the box. Only
    // the first line printed carries the bold time.
    while (whole && !text.isEmpty()) {
      QString part;
      GetFirstLine(text, part);
      while (!part.isEmpty()) {
        if (y + lineHeight >= inner.bottom) {
          whole = false;
          break;
        }
        calbook::PrintCellLine(dc, CRect(inner.left, y, inner.right, y + lineHeight), part, first,
                               fonts->small, fonts->smallBold);
        first = false;
        y += lineHeight;
      }
    }
    // The index stays on an event that was cut off, so the addendum prints it again in full.
    if (!whole) break;
    ++m_nPrintIndex;
  }
  if (m_nPrintIndex <= last && entryAt(m_nPrintIndex).record &&
      calbook::SameDay(entryAt(m_nPrintIndex).start, day, month, year)) {
    const QString more = calbook::Text(calbook::IDS_PRINT_MORE);
    const QFontMetrics bold = MetricsOn(dc, fonts->smallBold);
    const int width = bold.horizontalAdvance(more);
    dc->setFont(fonts->smallBold);
    dc->drawText(QRect(box.right - width, box.bottom - bold.height(), width, bold.height()),
                 Qt::AlignRight | Qt::TextSingleLine, more);
    // All the day's remaining events go to the overflow. The index has to pass them, or the next
    // box would meet an event of the wrong day and print nothing.
    while (m_nPrintIndex <= last && entryAt(m_nPrintIndex).record &&
           calbook::SameDay(entryAt(m_nPrintIndex).start, day, month, year))
      m_printOverflow.push_back(m_printItems[static_cast<size_t>(m_nPrintIndex++)]);
  }
  dc->restore();
}

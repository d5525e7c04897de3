// Printing: the print dialog's range section, the entries of a range, the day boxes'
// texts and lines, the print items, whole jobs on an image device (lists, month pages
// with their addendum pages), a PDF through the print command and the preview.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QPainter>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <QPushButton>
#include <QRadioButton>

#include "calbookprint.h"
#include "calbookprintitems.h"
#include "deskcore/intltime.h"
#include "deskcore/ui/editdate.h"
#include "gridtest.h"
#include "platform/commands.h"
#include "platform/ui/dialog.h"
#include "testsupport/messageboxscript.h"
#include "testsupport/modal.h"
#include "testsupport/render.h"

using namespace gridtest;
using calbook::CPrintRangeSection;

namespace {

// A whole job drawn page by page into images of an A4 page at 100 dpi.
struct Job {
  // Runs parallel to kinds: RunJob adds one image and one letter per turn, so pages[2] is the page
  // that kinds[2] names.
  std::vector<QImage> pages;
  // Per page: 'M' a month page, 'A' an addendum page, 'L' a list page.
  std::string kinds;
};

// Stands in for the print framework and keeps its call order: InitItemsToPrint, OnBeginPrinting,
// then OnPrepareDC and OnPrint for each page, then OnEndPrinting. When InitItemsToPrint returns 0
// the result is an empty Job, with no pages and no letters.
Job RunJob(CCalbookView* view) {
  Job job;
  platform::PrintInfo info;
  QImage first(827, 1169, QImage::Format_RGB32);
  // 3937 dots per metre times 0.0254 metres per inch is 100 dpi, which makes 827 by 1169 pixels
  // 8.27 by 11.69 inches. Copies of this image keep the resolution, so the pages have the same
  // scale as the painter used for the setup calls.
  first.setDotsPerMeterX(3937);
  first.setDotsPerMeterY(3937);
  first.fill(Qt::white);
  QPainter painter(&first);
  if (!view->InitItemsToPrint(&info)) return job;
  view->OnBeginPrinting(painter, info);
  // The upper bound ends the test run even if continuePrinting stays set: at most 39 pages are
  // drawn.
  for (int page = 1; page < 40; ++page) {
    info.currentPage = page;
    // Has to come before the page is drawn, because it settles through continuePrinting whether
    // there is such a page at all. The turn that finds the job finished adds neither an image nor
    // a letter.
    view->OnPrepareDC(painter, &info);
    if (!info.continuePrinting) break;
    QImage image = first.copy();
    image.fill(Qt::white);
    QPainter pagePainter(&image);
    info.drawRect = image.rect();
    const calbook::PrintRangeRecord& range = view->PrintRange();
    // Read after OnPrepareDC and before OnPrint, so the letter describes the page about to be
    // drawn. monthFormat is tested first, so an addendum page of a month job counts as 'A' only
    // while the view has monthFormat at 0.
    job.kinds += range.monthFormat ? 'M' : range.addendum ? 'A' : 'L';
    view->OnPrint(pagePainter, info);
    // The painter must let go of the image before the image is stored.
    pagePainter.end();
    job.pages.push_back(image);
  }
  view->OnEndPrinting(painter, info);
  return job;
}

// Writes straight into the view's own record, past the dialog, and leaves its other fields, such
// as pane and retry, as they were. The view works on this same record while it prints, so set the
// range anew before each job. The end is meant inclusively, hence the 23:59:59 in the callers.
void SetRange(CCalbookView* view, TimeValue start, TimeValue end, int monthFormat, int months,
              int notes = 1) {
  calbook::PrintRangeRecord& range = view->PrintRange();
  range.rangeStart = start;
  range.rangeEnd = end;
  range.monthFormat = monthFormat;
  range.months = months;
  range.printNotes = notes;
}

// Counts page objects in the raw bytes of the file. The character after "/Page" is part of each
// pattern so that the "/Type /Pages" node of the page tree is not counted. A file that cannot be
// opened gives -1, which differs from a document with 0 pages.
int PdfPages(const QString& path) {
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) return -1;
  const QByteArray data = file.readAll();
  return int(data.count("/Type /Page\n") + data.count("/Type /Page\r") + data.count("/Type /Page>") +
             data.count("/Type /Page "));
}

// Counts the pixels with a grey value under 100. The area is first clipped to the image, so
// pixel() gets valid coordinates, and an area wholly outside gives 0.
int Dark(const QImage& image, const QRect& area) {
  int n = 0;
  const QRect r = area.intersected(image.rect());
  for (int y = r.top(); y <= r.bottom(); ++y)
    for (int x = r.left(); x <= r.right(); ++x) n += qGray(image.pixel(x, y)) < 100;
  return n;
}

}  // namespace

TEST(PrintRange, TheSectionStartsFromThePaneAndReadsTheChoice) {
  ShownWeek week;  // weeks from Monday
  struct Initial {
    int pane;
    TimeValue viewDate, from, to;
  };
  // The results are midnights of whole days: the 15:00 of the day view falls away, Sunday 17 March
  // belongs to the week begun on Monday the 11th, and February of the leap year 2024 ends on the
  // 29th.
  const Initial initial[] = {
      {kDayPaneId, makeLocal(2024, 3, 13, 15, 0), makeLocal(2024, 3, 13), makeLocal(2024, 3, 13)},
      {kWeekPaneId, makeLocal(2024, 3, 17), makeLocal(2024, 3, 11), makeLocal(2024, 3, 17)},
      {kMonthPaneId, makeLocal(2024, 2, 10), makeLocal(2024, 2, 1), makeLocal(2024, 2, 29)},
  };
  for (const Initial& c : initial) {
    TimeValue from = 0, to = 0;
    CPrintRangeSection::InitialRange(c.pane, c.viewDate, from, to);
    EXPECT_EQ(from, c.from) << c.pane;
    EXPECT_EQ(to, c.to) << c.pane;
  }

  calbook::PrintRangeRecord record;
  record.pane = kMonthPaneId;
  record.viewDate = makeLocal(2030, 11, 20);
  // The section keeps working on the record it is given: the values expected below reach it
  // through Check(), not through the fields themselves.
  CPrintRangeSection months(record, makeLocal(2024, 3, 12));
  auto* notes = platform::findControl<QCheckBox>(&months, CPrintRangeSection::kNotesId);
  EXPECT_TRUE(platform::findControl<QRadioButton>(&months, CPrintRangeSection::kMonthsId)->isChecked());
  EXPECT_FALSE(notes->isEnabled());
  platform::findControl<CEditDate>(&months, CPrintRangeSection::kToId)->SetDate(2031, 2, 14);
  ASSERT_TRUE(months.Check());
  EXPECT_EQ(record.monthFormat, 1);
  // November, December, January and February all count, though the end typed is only 14 February.
  // The range is widened to match, from the first of November to the last second of 28 February.
  EXPECT_EQ(record.months, 4);
  EXPECT_EQ(record.rangeStart, makeLocal(2030, 11, 1));
  EXPECT_EQ(record.rangeEnd, makeLocal(2031, 2, 28, 23, 59, 59));
  // Dates: notes come back checked; a field that does not read keeps the dialog open.
  platform::findControl<QRadioButton>(&months, CPrintRangeSection::kDatesId)->click();
  EXPECT_TRUE(notes->isEnabled() && notes->isChecked());
  auto* from = platform::findControl<CEditDate>(&months, CPrintRangeSection::kFromId);
  from->setPlainText(QStringLiteral("not a date"));
  testsupport::MessageBoxScript boxes;
  boxes.expect(QStringLiteral("Invalid date entered."));
  EXPECT_FALSE(months.Check());
  // A false Check() alone would not prove that the user was told; nothing left pending shows that
  // the expected message did come up.
  EXPECT_EQ(boxes.pending(), 0);

  // The Day pane on today offers Today; typing a date then chooses the list of dates.
  calbook::PrintRangeRecord dayRecord;
  dayRecord.pane = kDayPaneId;
  dayRecord.viewDate = makeLocal(2024, 3, 12, 10, 0);
  // Viewed at 10:00 and opened at 18:00: the two times differ, yet they fall on one date, and that
  // is enough for Today to be offered.
  CPrintRangeSection day(dayRecord, makeLocal(2024, 3, 12, 18, 0));
  auto* today = platform::findControl<QRadioButton>(&day, CPrintRangeSection::kTodayId);
  EXPECT_TRUE(today->isChecked());
  ASSERT_TRUE(day.Check());
  EXPECT_EQ(dayRecord.rangeStart, makeLocal(2024, 3, 12));
  EXPECT_EQ(dayRecord.rangeEnd, makeLocal(2024, 3, 12, 23, 59, 59));
  platform::findControl<CEditDate>(&day, CPrintRangeSection::kToId)
      ->setPlainText(QStringLiteral("3/20/2024"));
  EXPECT_TRUE(platform::findControl<QRadioButton>(&day, CPrintRangeSection::kDatesId)->isChecked());
}

// The refusal is handed on through retry in the view's record. InitItemsToPrint sets it to 1, and
// the next section built on that record opens on Dates and puts it back to 0, so it works for one
// dialog only.
TEST(PrintRange, ARangeEndingBeforeItBeginsIsRefusedAndTheNextDialogOpensOnDates) {
  ShownWeek week;
  CCalbookView* view = week.fixture->view();
  SetRange(view, makeLocal(2024, 3, 20), makeLocal(2024, 3, 10, 23, 59, 59), 0, 0);
  testsupport::MessageBoxScript boxes;
  boxes.expect(QStringLiteral("The end date must occur after the start date."));
  EXPECT_EQ(view->InitItemsToPrint(nullptr), 0);
  EXPECT_EQ(view->PrintRange().retry, 1);
  // On its own the Month pane would open the section on Months, as in the test above, so Dates
  // being chosen can only come from retry.
  view->PrintRange().pane = kMonthPaneId;
  CPrintRangeSection again(view->PrintRange(), platform::currentTime());
  EXPECT_TRUE(platform::findControl<QRadioButton>(&again, CPrintRangeSection::kDatesId)->isChecked());
  EXPECT_EQ(view->PrintRange().retry, 0);
}

// Each event tests one rule of the collection within a range of two days, 11 and 12 March. The
// private one at 8:00 lies inside the range and would sort second if it were let through.
TEST(PrintEntries, UntimedFirstSeriesWithAnExceptionFirstAndPrivateLeftOut) {
  ShownWeek week;
  week.Add(QStringLiteral("timed at nine"), makeLocal(2024, 3, 12, 9), makeLocal(2024, 3, 12, 10));
  // Same start as the timed event and added after it, so neither time nor order of adding can put
  // it first; only the untimed flag does.
  auto untimed =
      week.Add(QStringLiteral("untimed at nine"), makeLocal(2024, 3, 12, 9), makeLocal(2024, 3, 12, 9));
  untimed->SetUnTimed(1);
  week.Add(QStringLiteral("secret"), makeLocal(2024, 3, 12, 8), makeLocal(2024, 3, 12, 9))->SetPrivate(1);
  auto series = week.Add(QStringLiteral("series"), makeLocal(2024, 3, 1, 7), makeLocal(2024, 3, 1, 7, 30));
  // 1 March 2024 is a Friday, weekday 5. The daily series reaches both days of the range, and the
  // exception on the 11th leaves just the occurrence of the 12th.
  series->SetRepDaily(rectables::CDayName(5, 1, rectables::maxDate(), 1));
  series->AddException(makeLocal(2024, 3, 11));
  const auto entries = calbook::CollectPrintEntries(week.table(), makeLocal(2024, 3, 11),
                                                    makeLocal(2024, 3, 12, 23, 59, 59), true);
  QStringList texts;
  for (const auto& e : entries) texts << e.record->GetDescription();
  EXPECT_EQ(texts, (QStringList{"series", "untimed at nine", "timed at nine"}));
  // An entry carries the start of its occurrence, not the 1 March of the series' record. The
  // duration is in seconds: 7:00 to 7:30 is 1800.
  EXPECT_EQ(entries[0].start, makeLocal(2024, 3, 12, 7));
  EXPECT_EQ(entries[0].duration, 1800);
  EXPECT_EQ(entries[0].ownsRecord, 1);
}

TEST(PrintText, EventTimesAndTheLinesOfADayBox) {
  testsupport::ZoneGuard zone("Europe/Berlin");
  struct Case {
    const char* locale;
    int startHour, startMinute, endHour, endMinute;
    bool untimed;
    const char* brief;
  };
  // The brief form drops ":00" and writes one letter, that of the end time: 11:15 in the morning
  // to 12:45 becomes "11:15-12:45p ". An untimed event gives a bare asterisk without a trailing
  // blank.
  const Case cases[] = {
      {"en_US", 9, 0, 10, 30, false, "9-10:30a "},
      {"en_US", 14, 0, 15, 0, false, "2-3p "},
      {"en_US", 11, 15, 12, 45, false, "11:15-12:45p "},
      {"en_US", 9, 0, 9, 0, true, "*"},
  };
  for (const Case& c : cases) {
    testsupport::LocaleGuard locale(c.locale);
    rectables::CCalBkTable table;
    rectables::CCalBkRecord record(&table);
    table.AppendBlankRecord(record);
    record.SetStartTime(makeLocal(2024, 3, 12, c.startHour, c.startMinute));
    record.SetEndTime(makeLocal(2024, 3, 12, c.endHour, c.endMinute));
    record.SetUnTimed(c.untimed);
    EXPECT_EQ(calbook::EventTimeText(record, true), QString::fromLatin1(c.brief)) << c.brief;
  }
  {
    testsupport::LocaleGuard locale("de_DE");
    rectables::CCalBkTable table;
    rectables::CCalBkRecord record(&table);
    table.AppendBlankRecord(record);
    record.SetStartTime(makeLocal(2024, 3, 12, 14, 0));
    record.SetEndTime(makeLocal(2024, 3, 12, 15, 30));
    // The expected text is built with FormatTime, so the test checks how the two times are joined
    // and does not depend on how the locale data writes an hour.
    const QString start = CIntlTime(makeLocal(2024, 3, 12, 14, 0)).FormatTime();
    EXPECT_EQ(calbook::EventTimeText(record, false),
              start + QLatin1Char('-') + CIntlTime(makeLocal(2024, 3, 12, 15, 30)).FormatTime());
    EXPECT_FALSE(calbook::EventTimeText(record, true).contains(QStringLiteral(":00")));
  }

  // Lines: words that do not fit wait for the next line; a word too long is cut.
  calbook::testkit::PinModuleFonts();
  QImage image(400, 100, QImage::Format_RGB32);
  image.fill(Qt::white);
  QPainter painter(&image);
  QFont normal(QStringLiteral("Arial"));
  normal.setPixelSize(11);
  QFont bold = normal;
  bold.setBold(true);
  // Measured against the image being painted on, so that the widths below agree with the painter's
  // own.
  const QFontMetrics nm(normal, &image), bm(bold, &image);
  const int timeWidth = bm.horizontalAdvance(QStringLiteral("9-10a "));
  struct Line {
    const char* text;
    bool first;
    int width;  // beyond the time part on a first line
    const char* rest;
  };
  // Widths come from the words themselves plus a pixel or two, so the cases hold whatever the
  // font's real widths are. With room for "Team meeting", the word "room" is left over.
  // "Extraordinarily" is cut to fit with dots and its tail is lost, so only "long" remains.
  const Line lines[] = {
      {"9-10a Team meeting", true, nm.horizontalAdvance(QStringLiteral("Team meeting")) + 2, ""},
      {"9-10a Team meeting room", true, nm.horizontalAdvance(QStringLiteral("Team meeting")) + 2, "room"},
      {"  meeting room two", false, nm.horizontalAdvance(QStringLiteral("meeting")) + 2, "room two"},
      {"Extraordinarily long", false, nm.horizontalAdvance(QStringLiteral("Extra...")) + 1, "long"},
  };
  for (const Line& l : lines) {
    QString text = QString::fromLatin1(l.text);
    // The time on a first line is drawn in bold and needs its own room on top of the
    // description's.
    const int width = l.width + (l.first ? timeWidth : 0);
    // The text is passed by reference and comes back holding what the next line still has to draw;
    // an empty text means that all of it fitted.
    calbook::PrintCellLine(&painter, CRect(0, 0, width, 20), text, l.first, normal, bold);
    EXPECT_EQ(text, QString::fromLatin1(l.rest)) << l.text;
  }
}

TEST(PrintItems, HeaderFooterAndEventItems) {
  ShownWeek week;
  QImage image(827, 1169, QImage::Format_RGB32);
  image.setDotsPerMeterX(3937);
  image.setDotsPerMeterY(3937);
  image.fill(Qt::white);
  QPainter painter(&image);
  QFont text(QStringLiteral("Arial")), bold(QStringLiteral("Arial")), large(QStringLiteral("Arial"));
  text.setPixelSize(14);
  bold.setPixelSize(14);
  bold.setBold(true);
  large.setPixelSize(19);
  large.setBold(true);

  // The two flags after the fonts are month format and addendum: 0, 0 is a list page, 0, 1 an
  // addendum and 1, 0 a month page.
  CCalbookPageHeader list(&large, &bold, 0, 0, 3, 2024);
  EXPECT_EQ(list.GetLeftText(FULL_LABEL), QStringLiteral("Zizu Vore for Tester"));
  EXPECT_EQ(list.GetLeftText(BRIEF_LABEL), QStringLiteral("Tester"));
  list.SetRangeBeginText(QStringLiteral("March 12, 2024"));
  list.SetRangeEndText(QStringLiteral("March 12, 2024"));
  EXPECT_EQ(list.GetRightText(FULL_LABEL), QStringLiteral("March 12, 2024")) << "one date once";
  list.SetRangeEndText(QStringLiteral("March 14, 2024"));
  EXPECT_EQ(list.GetRightText(FULL_LABEL), QStringLiteral("March 12, 2024 - March 14, 2024"));
  CCalbookPageHeader addendum(&large, &bold, 0, 1, 6, 1998);
  EXPECT_EQ(addendum.GetLeftText(FULL_LABEL), QStringLiteral(" Addendum"));
  addendum.SetRangeBeginText(QStringLiteral("June 03, 1998"));
  EXPECT_EQ(addendum.GetRightText(FULL_LABEL), QStringLiteral("June  1998"));

  // A month page's header is the month's title alone, and its footer carries the user.
  CCalbookPageHeader month(&large, &bold, 1, 0, 3, 2024);
  CRect avail(0, 0, 800, 1100), used;
  EXPECT_EQ(month.Measure(&painter, avail, used), 0);
  // The available rectangle is passed in and out: an item takes its height off the top, so the
  // next one starts right below it.
  EXPECT_EQ(avail.top, used.bottom + 1);
  CRect tiny(0, 0, 800, 5);
  // Print answers 0 when the item is complete, 1 when a part of it is still to come and 2 when
  // nothing fitted. After a 2 the rectangle is untouched, so the item can be offered again on a
  // new page.
  EXPECT_EQ(month.Print(&painter, tiny, used, 0), 2);
  EXPECT_EQ(tiny, CRect(0, 0, 800, 5));
  // Both copies start out the same and get the same footer except for its first argument, so any
  // difference in dark pixels comes from the user's name.
  QImage plain = image.copy(), withUser = image.copy();
  {
    QPainter p(&plain);
    CRect a(0, 0, 800, 1100), u;
    CCalbookPageFooter(0, &text, CIntlTime(makeLocal(2024, 3, 1)), 1, QString()).Print(&p, a, u, 0);
    QPainter q(&withUser);
    CRect b(0, 0, 800, 1100);
    CCalbookPageFooter(1, &text, CIntlTime(makeLocal(2024, 3, 1)), 1, QString()).Print(&q, b, u, 0);
  }
  // Both draw the footer's line across the page; only the month page's has the name
  // centred under it.
  const QRect middle(300, 1060, 200, 40);
  // The rectangle spans 300 to 499 across, round the centre 400 of the 800 wide area. The margin
  // of 20 pixels keeps small differences in drawing from passing as a name.
  EXPECT_GT(Dark(withUser, middle), Dark(plain, middle) + 20);

  // Event items: the day's heading once; untimed with a diamond; a note carried over.
  auto untimedRecord =
      week.Add(QStringLiteral("Holiday"), makeLocal(2024, 3, 12), makeLocal(2024, 3, 12), true);
  auto timedRecord =
      week.Add(QStringLiteral("Meeting"), makeLocal(2024, 3, 12, 8), makeLocal(2024, 3, 12, 9, 30));
  QString longNote;
  // Forty lines in a 14 pixel font need some 560 pixels: too many for the 200 of the short column
  // below, yet well within the 1080 of the next page.
  for (int i = 0; i < 40; ++i) longNote += QStringLiteral("Line %1 of the note\r\n").arg(i);
  timedRecord->SetNote(longNote);
  const calbook::PrintEntry first{makeLocal(2024, 3, 12), 0, untimedRecord, 1};
  // 8:00 to 9:30 is 90 minutes, 5400 seconds.
  const calbook::PrintEntry second{makeLocal(2024, 3, 12, 8), 5400, timedRecord, 1};
  CEventPrintItem opening(&text, &bold, &large, &first, nullptr, 1);
  // The entry before it is passed along because the heading depends on it: with the same day there
  // is none, while the null given to the first item brings one.
  CEventPrintItem following(&text, &bold, &large, &second, &first, 1);
  EXPECT_EQ(opening.HasHeading(), 1);
  EXPECT_EQ(following.HasHeading(), 0);
  EXPECT_EQ(CEventPrintItem::TimeLabel(makeLocal(2024, 3, 12, 8), makeLocal(2024, 3, 12, 9, 30)),
            QStringLiteral("8:00a - 9:30a:"));
  image.fill(Qt::white);
  opening.SetIsTopItem(1);
  CRect column(20, 20, 400, 1100);
  EXPECT_EQ(opening.Print(&painter, column, used, 0), 0);
  // The diamond sits in the time column of the untimed event.
  EXPECT_GT(Dark(image, QRect(20, used.top, 100, used.Height())), 4);
  // Printing the first item moved column.top down, so this column begins under it.
  CRect shortColumn(20, column.top, 400, column.top + 200);
  EXPECT_EQ(following.Print(&painter, shortColumn, used, 0), 1) << "the note goes on on the next page";
  CRect nextPage(20, 20, 400, 1100);
  // It has to be the same item as before: it remembers how far its note got and prints only the
  // rest here.
  EXPECT_EQ(following.Print(&painter, nextPage, used, 0), 0);
  // A note alone stands for the description and is not printed twice.
  auto noteOnly = week.Add(QString(), makeLocal(2024, 3, 13, 9), makeLocal(2024, 3, 13, 10));
  noteOnly->SetNote(QStringLiteral("only a note"));
  const calbook::PrintEntry third{makeLocal(2024, 3, 13, 9), 3600, noteOnly, 1};
  CEventPrintItem notePrinted(&text, &bold, &large, &third, &second, 1);
  EXPECT_EQ(notePrinted.PrintsNotes(), 0);
  EXPECT_EQ(notePrinted.Header().m_strData, QStringLiteral("only a note"));
}

TEST(PrintJob, ListsMonthPagesAndTheirAddenda) {
  ShownWeek week;
  CCalbookView* view = week.fixture->view();
  // An empty range prints one page.
  SetRange(view, makeLocal(2024, 3, 12), makeLocal(2024, 3, 12, 23, 59, 59), 0, 0);
  EXPECT_EQ(RunJob(view).kinds, "L");

  // Four months without events: four month pages.
  SetRange(view, makeLocal(2030, 11, 1), makeLocal(2031, 2, 28, 23, 59, 59), 1, 4);
  Job empty = RunJob(view);
  EXPECT_EQ(empty.kinds, "MMMM");

  // A December day with more events than its box holds: " more ", then the addendum, then
  // the months after it.
  for (int i = 0; i < 14; ++i)
    week.Add(QStringLiteral("Party planning %1").arg(i), makeLocal(2030, 12, 10, 8, i * 2),
             makeLocal(2030, 12, 10, 9, i * 2));
  week.Add(QStringLiteral("January trip"), makeLocal(2031, 1, 15), makeLocal(2031, 1, 15), true);
  SetRange(view, makeLocal(2030, 11, 1), makeLocal(2031, 2, 28, 23, 59, 59), 1, 4);
  Job busy = RunJob(view);
  // At least five pages: November, December, one or more addendum pages, January and February. How
  // many addendum pages there are depends on the layout, so only the two ends and the third page
  // are checked. The assertion also guards the access to pages[1] and pages[2] below.
  ASSERT_GE(busy.kinds.size(), 5u);
  EXPECT_EQ(busy.kinds.substr(0, 2), "MM");
  EXPECT_EQ(busy.kinds[2], 'A');
  EXPECT_EQ(busy.kinds.substr(busy.kinds.size() - 2), "MM");
  const QString artifacts = testsupport::artifactDir();
  // QImage::save does not create directories, so the folder must exist first.
  QDir().mkpath(artifacts);
  busy.pages[1].save(artifacts + QStringLiteral("/calbook_print_month_page.png"));
  busy.pages[2].save(artifacts + QStringLiteral("/calbook_print_addendum_page.png"));

  // The list of the same days in two columns.
  SetRange(view, makeLocal(2030, 12, 9), makeLocal(2030, 12, 16, 23, 59, 59), 0, 0);
  Job list = RunJob(view);
  ASSERT_FALSE(list.pages.empty());
  EXPECT_EQ(list.kinds.find('M'), std::string::npos);
  list.pages[0].save(artifacts + QStringLiteral("/calbook_print_list_page.png"));
}

TEST(PrintJob, APdfThroughThePrintCommandAndThePreview) {
  ShownWeek week;
  CCalbookView* view = week.fixture->view();
  week.Add(QStringLiteral("Review"), makeLocal(2030, 12, 2, 10), makeLocal(2030, 12, 2, 11));
  const QString artifacts = testsupport::artifactDir();
  QDir().mkpath(artifacts);
  const QString pdf = artifacts + QStringLiteral("/calbook_four_months.pdf");
  // A file left by an earlier run could pass the page count. With it gone, a job that writes
  // nothing gives -1.
  QFile::remove(pdf);
  int copies = 0;
  // Takes the place of the print dialog: it fills in the range section as a user would, and its
  // return value stands for OK or Cancel.
  auto previous = platform::setPrintDialogRunner([&](QPrinter& printer, platform::PrintInfo& info, QWidget*) {
    copies = info.copies;
    const QList<QWidget*> pages = info.makeOptionPages();
    // The section is owned here and must outlive checkOptionPages(), which needs the choices made
    // in it.
    std::unique_ptr<QWidget> section(pages.front());
    platform::findControl<QRadioButton>(section.get(), CPrintRangeSection::kMonthsId)->click();
    platform::findControl<CEditDate>(section.get(), CPrintRangeSection::kFromId)->SetDate(2030, 11, 5);
    // 5 November to 5 February is widened to whole months, which gives the four pages counted at
    // the end.
    platform::findControl<CEditDate>(section.get(), CPrintRangeSection::kToId)->SetDate(2031, 2, 5);
    if (!info.checkOptionPages()) return false;
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(pdf);
    return true;
  });
  platform::ExecuteCommand(view, platform::ID_FILE_PRINT);
  // The runner refers to local variables of this test, so it must not stay installed after the
  // test returns.
  platform::setPrintDialogRunner(previous);
  // The count started at 0, so this also proves that the runner was called.
  EXPECT_EQ(copies, 1);
  EXPECT_EQ(PdfPages(pdf), 4);

  // The preview: the range section alone first, then the preview window of a month job.
  view->SetCurrentDate(makeLocal(2030, 12, 2));
  // With the Month pane showing, the range section opens on Months, which the first handler relies
  // on.
  view->SwitchPane(kMonthPaneId);
  bool previewShown = false;
  testsupport::onNextModal([&](QWidget* options) {
    EXPECT_TRUE(platform::findControl<QRadioButton>(options, CPrintRangeSection::kMonthsId)->isChecked());
    // Registered before OK is clicked, since that click leads to the preview window, and a modal
    // window without a handler would hold up the test.
    testsupport::onNextModal([&](QWidget* preview) {
      previewShown = qobject_cast<QPrintPreviewDialog*>(preview) != nullptr;
      preview->close();
    });
    platform::findControl<QPushButton>(options, platform::IDOK)->click();
  });
  platform::ExecuteCommand(view, platform::ID_FILE_PRINT_PREVIEW);
  // Set only in the inner handler, so it stays false if the preview never opens or if another kind
  // of window comes up.
  EXPECT_TRUE(previewShown);
  EXPECT_EQ(view->PrintRange().monthFormat, 1);
}

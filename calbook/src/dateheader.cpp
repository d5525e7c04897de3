/*
 * Builds one line of heading text from a stored date and style bits and paints it centred.
 * SetHeaderDate stores the date, paintEvent asks HeaderText for the text on each repaint, and
 * HeaderText turns to WeekText for a week. For a week heading the stored date must be the week's
 * first day, because the last day and the week number are counted from it.
 */
#include "dateheader.h"

#include <QFontMetrics>
#include <QPainter>

#include "calbookstrings.h"
#include "datehelpers.h"
#include "deskcore/ui/rect3d.h"
#include "deskcore/ui/windowclass.h"
#include "module.h"

CDateHeader::CDateHeader(QWidget* parent, unsigned style) : QWidget(parent), m_dwStyle(style) {
  setAutoFillBackground(false);
  m_rectClient = CRect(rect());
  // Bold "Arial" of 10 points (9 on narrow screens) at the screen's resolution.
  const int points = calbook::ScreenNarrowerThan(800) ? 9 : 10;
  // Adding 36 before dividing by 72 rounds to the nearest pixel: 10 points at 96 dpi give 996 / 72
  // = 13. The minus sign makes MakeLogFont take this as the pixel size and not as a cell height to
  // search for.
  m_font = calbook::MakeLogFont(QStringLiteral("Arial"), -(points * logicalDpiY() + 36) / 72, 700);
}

CDateHeader::~CDateHeader() = default;

bool CDateHeader::RegisterDateHeaderClass() {
  return deskcore::ui::RegisterWindowClass(QStringLiteral("DateHeader"),
                                           [](QWidget* parent) { return new CDateHeader(parent); });
}

void CDateHeader::SetHeaderDate(int year, int month, int day, int today) {
  m_bToday = today;
  m_date = platform::makeLocal(year, month, day);
  m_dateCopy = CIntlTime(year, month, day, 0, 0, 0);
}

void CDateHeader::SetHeaderWidth(int left, int right) {
  m_nWidth = right - left;
  if (m_rectClient.IsRectEmpty()) m_rectClient = CRect(rect());
  resize(m_nWidth, m_rectClient.Height());
}

QString CDateHeader::WeekText() const {
  CIntlTime first(m_date);
  QString picture = CIntlTime().GetDateFormatA(LONG_DATE, 0);
  // The last day: six calendar days on, and for the week of 1 January 1970 the end of
  // that first, shortened week.
  int days = 6;
  const platform::LocalParts d = platform::splitLocal(m_date);
  if (d.year == 1970 && d.month == 1 && d.day == 1) days = calbook::WeekStart() == 0 ? 2 : 3;
  CIntlTime last(platform::addDays(m_date, days));
  QString text;
  if (picture.contains(QStringLiteral("dddd"))) {
    if (picture.size() > 4 && picture[4] == QLatin1Char(',')) {
      picture.remove(0, 5);
    } else if (picture.size() > 5 && picture[4] == QLatin1Char('\'') && picture[5] == QLatin1Char(',')) {
      // Removing "dddd'" also takes the opening quote of the literal, so the comma left in front
      // is overwritten with a new one: "dddd', 'd" becomes "' 'd", with its quotes still in pairs.
      picture.remove(0, 5);
      picture[0] = QLatin1Char('\'');
    } else {
      picture.remove(0, 4);
    }
    QString from = first.FormatDate(picture);
    while (from.endsWith(QLatin1Char(' '))) from.chop(1);
    QString to = last.FormatDate(picture);
    while (to.startsWith(QLatin1Char(' '))) to.remove(0, 1);
    text = from + QStringLiteral(" - ") + to;
  } else {
    text = first.FormatDate(LONG_DATE) + QStringLiteral(" - ") + last.FormatDate(LONG_DATE);
  }
  // The number is that of the day four days in, so a week across New Year can take the new year's
  // number: the week from Monday 29 December 2014 is numbered by 2 January 2015, which gives 1.
  const int week = calbook::WeekOfYear(CIntlTime(platform::addDays(m_date, 4)));
  return text + QLatin1Char(' ') + calbook::Text(calbook::IDS_WEEK_NUMBER, {QString::number(week)});
}

QString CDateHeader::HeaderText() const {
  CIntlTime date(m_date);
  QString text;
  if (m_dwStyle & kDayStyle)
    text = date.FormatDate(LONG_DATE);
  else if (m_dwStyle & kWeekStyle)
    text = WeekText();
  else
    text = date.FormatDate(QStringLiteral("MMMM, yyyy"));
  // The frame takes one pixel on each side, as in paintEvent's text rectangle. Only a week heading
  // is shortened to this room.
  const int room = width() - 2;
  if ((m_dwStyle & kWeekStyle) && QFontMetrics(m_font).horizontalAdvance(text) > room)
    calbook::FitHeaderText(text, QFontMetrics(m_font), room);
  return text;
}

void CDateHeader::paintEvent(QPaintEvent*) {
  if (platform::currentTime() == -1) return;
  QPainter painter(this);
  CRect3D frame(rect(), 1, CRect3D::kInset | CRect3D::kWindowFill);
  frame.Draw(&painter);
  painter.setFont(m_font);
  painter.setPen(m_bToday ? QColor(255, 0, 0) : palette().color(QPalette::Text));
  painter.drawText(rect().adjusted(1, 1, -1, -1), Qt::AlignCenter | Qt::TextSingleLine, HeaderText());
}

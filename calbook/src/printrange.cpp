/*
 * Builds the controls that choose a print range and turns their state into a PrintRangeRecord. The
 * constructor fills the date fields from the pane's dates and selects a radio button; from then on
 * signal handlers keep the weekday labels, the notes box and the radio buttons in step with the
 * user. The chosen range reaches the record only in Check, which reads the date fields again
 * instead of relying on values kept along the way. The record is held by reference and must
 * outlive the widget.
 */
#include "printrange.h"

#include <QCheckBox>
#include <QLabel>
#include <QRadioButton>
#include <QTimer>

#include "calbookpane.h"
#include "calbookstrings.h"
#include "datehelpers.h"
#include "deskcore/intltime.h"
#include "deskcore/ui/bitmapbutton.h"
#include "deskcore/ui/daypickerdlg.h"
#include "deskcore/ui/editdate.h"
#include "deskcore/ui/uistrings.h"
#include "module.h"
#include "platform/messagebox.h"
#include "platform/ui/dialog.h"

namespace calbook {

using platform::TimeValue;

namespace {

// Builds the time from the calendar date instead of adding a day's worth of seconds, so a day with
// a clock change also ends at 23:59:59.
TimeValue EndOfDay(TimeValue date) {
  const platform::LocalParts d = platform::splitLocal(date);
  return platform::makeLocal(d.year, d.month, d.day, 23, 59, 59);
}

}  // namespace

// Both ends come out as midnights; Check later moves the end to the last second of its day.
void CPrintRangeSection::InitialRange(int pane, TimeValue viewDate, TimeValue& from, TimeValue& to) {
  const TimeValue day = platform::localMidnight(viewDate);
  const platform::LocalParts d = platform::splitLocal(day);
  switch (pane) {
    case kWeekPaneId:
      // Goes back one day at a time to the first day of the user's week: with a Monday start, a
      // Wednesday takes two steps, and the range then ends on the Sunday six days after that
      // Monday.
      from = day;
      while (platform::splitLocal(from).weekday != WeekStart()) from = platform::addDays(from, -1);
      to = platform::addDays(from, 6);
      return;
    case kMonthPaneId:
      from = platform::makeLocal(d.year, d.month, 1);
      to = platform::makeLocal(d.year, d.month, DaysInMonth(d.month, d.year));
      return;
    // The day pane comes here, as does any pane id not named above.
    default:
      from = to = day;
      return;
  }
}

CPrintRangeSection::CPrintRangeSection(PrintRangeRecord& record, TimeValue today, QWidget* parent)
    : QWidget(parent), m_record(record), m_timeToday(platform::localMidnight(today)) {
  setWindowTitle(Text(IDS_PRINT_RANGE));
  // The font has to be set before the first call of units, which converts dialog units by the
  // widget's current font.
  setFont(ViewFont(1));
  auto units = [this](int x, int y, int cx, int cy) {
    return platform::dialogUnitsToPixels(font(), QRect(x, y, cx, cy));
  };
  auto radio = [this](int id, uint32_t text, const QRect& r) {
    auto* button = new QRadioButton(Text(text), this);
    platform::setControlId(button, id);
    button->setGeometry(r);
    return button;
  };
  m_pToday = radio(kTodayId, IDS_PRINT_TODAY, units(8, 6, 150, 10));
  m_pDates = radio(kDatesId, IDS_PRINT_DATES, units(8, 20, 150, 10));
  m_pMonths = radio(kMonthsId, IDS_PRINT_MONTHS, units(8, 34, 150, 10));
  auto field = [this](int id, const QRect& r) {
    auto* edit = new CEditDate(this);
    platform::setControlId(edit, id);
    edit->AllowBlank(0);
    edit->setGeometry(r);
    return edit;
  };
  auto label = [this](int id, const QRect& r) {
    auto* day = new QLabel(this);
    platform::setControlId(day, id);
    day->setGeometry(r);
    return day;
  };
  auto picker = [this](int id, const QRect& r) {
    auto* button = new COrvoBitmapButton(this);
    platform::setControlId(button, id);
    button->LoadBitmaps(QStringLiteral("calbook"), kPickBitmap, 0, 0, kPickDisabledBitmap);
    button->setGeometry(r);
    return button;
  };
  m_pFrom = field(kFromId, units(20, 50, 60, 12));
  m_pFromPick = picker(kFromPickId, units(82, 50, 14, 12));
  m_pFromDay = label(kFromDayId, units(100, 52, 60, 10));
  m_pTo = field(kToId, units(20, 66, 60, 12));
  m_pToPick = picker(kToPickId, units(82, 66, 14, 12));
  m_pToDay = label(kToDayId, units(100, 68, 60, 10));
  m_pNotes = new QCheckBox(Text(IDS_PRINT_NOTES), this);
  platform::setControlId(m_pNotes, kNotesId);
  m_pNotes->setGeometry(units(8, 84, 150, 10));
  setMinimumSize(units(0, 0, 170, 100).size());

  TimeValue from = 0, to = 0;
  InitialRange(m_record.pane, m_record.viewDate, from, to);
  m_pFrom->SetDate(from);
  m_pTo->SetDate(to);
  ShowWeekday(m_pFrom, m_pFromDay);
  ShowWeekday(m_pTo, m_pToDay);
  // The starting texts are remembered before textChanged is connected, so FieldEdited can tell a
  // real edit from a signal that leaves the text the same.
  m_strFromSeen = m_pFrom->toPlainText();
  m_strToSeen = m_pTo->toPlainText();

  const bool monthPane = m_record.pane == kMonthPaneId;
  // A retry goes back to the list of dates whatever the pane is, since the dates are what has to
  // be corrected.
  if (m_record.retry) {
    m_pDates->setChecked(true);
    m_pNotes->setChecked(!monthPane);
    m_pNotes->setEnabled(!monthPane);
  } else if (monthPane) {
    m_pMonths->setChecked(true);
    m_pNotes->setEnabled(false);
  } else if (m_record.pane == kDayPaneId && platform::localMidnight(m_record.viewDate) == m_timeToday) {
    m_pToday->setChecked(true);
    m_pNotes->setChecked(true);
  } else {
    m_pDates->setChecked(true);
    m_pNotes->setChecked(true);
  }
  // After a range that ended before it began, the from field takes the focus.
  m_bFocusFrom = m_record.retry != 0;
  // Cleared once m_bFocusFrom has taken its value, so a later section over the same record does
  // not start as a retry.
  m_record.retry = 0;

  // The radio buttons are connected through clicked, which setChecked does not emit. The initial
  // selection above and the one made in FieldEdited therefore leave the notes box alone.
  QObject::connect(m_pMonths, &QRadioButton::clicked, this, [this] { ChooseMonths(true); });
  QObject::connect(m_pToday, &QRadioButton::clicked, this, [this] { ChooseMonths(false); });
  QObject::connect(m_pDates, &QRadioButton::clicked, this, [this] { ChooseMonths(false); });
  QObject::connect(m_pFromPick, &QAbstractButton::clicked, this, [this] { PickDay(m_pFrom, m_pFromDay); });
  QObject::connect(m_pToPick, &QAbstractButton::clicked, this, [this] { PickDay(m_pTo, m_pToDay); });
  QObject::connect(m_pFrom, &CEditDate::dateEntered, this, [this] { ShowWeekday(m_pFrom, m_pFromDay); });
  QObject::connect(m_pTo, &CEditDate::dateEntered, this, [this] { ShowWeekday(m_pTo, m_pToDay); });
  QObject::connect(m_pFrom, &CEditDate::textChanged, this, [this] { FieldEdited(m_pFrom); });
  QObject::connect(m_pTo, &CEditDate::textChanged, this, [this] { FieldEdited(m_pTo); });
}

CPrintRangeSection::~CPrintRangeSection() = default;

void CPrintRangeSection::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  if (!m_bFocusFrom) return;
  // Cleared at once so that only the first showing moves the focus; showing the widget again
  // leaves it where the user put it.
  m_bFocusFrom = false;
  // The zero timer puts the focus change off until control is back in the event loop, after the
  // show event has been handled. Giving the field as context drops the call if the field is
  // destroyed first.
  QTimer::singleShot(0, m_pFrom, [edit = m_pFrom] {
    edit->setFocus(Qt::OtherFocusReason);
    edit->selectAll();
  });
}

// Month grids go without notes, so the box is cleared and disabled for them. Choosing today or
// dates enables it and ticks it, even if the user had cleared it earlier.
void CPrintRangeSection::ChooseMonths(bool months) {
  m_pNotes->setEnabled(!months);
  m_pNotes->setChecked(!months);
}

void CPrintRangeSection::ShowWeekday(CEditDate* field, QLabel* label) {
  TimeValue date = 0;
  // A field that does not read as a date, or gives zero or less, clears the label, so no weekday
  // of an earlier date stays beside it.
  if (field->GetDateEntered(date) == 1 && date > 0)
    label->setText(CIntlTime(date).FormatDate(DAY_NAME));
  else
    label->clear();
}

void CPrintRangeSection::FieldEdited(CEditDate* field) {
  // Each field has its own remembered text, found by comparing pointers; any field other than
  // m_pFrom counts as the to field.
  QString& seen = field == m_pFrom ? m_strFromSeen : m_strToSeen;
  const QString text = field->toPlainText();
  if (text == seen) return;
  seen = text;
  // Typing a date chooses the list of dates, unless months are chosen.
  if (!m_pMonths->isChecked()) m_pDates->setChecked(true);
}

void CPrintRangeSection::PickDay(CEditDate* field, QLabel* label) {
  TimeValue date = -1;
  // Resets the value after a failed read, so the dialog receives either a usable date or -1 and
  // nothing in between.
  if (field->GetDateEntered(date) != 1 || date <= 0) date = -1;
  CDayPickerDlg dialog(date, this);
  if (dialog.DoModal() != platform::IDOK) return;
  field->SetDate(dialog.m_nYear, dialog.m_nMonth, dialog.m_nDay);
  ShowWeekday(field, label);
}

bool CPrintRangeSection::Check() {
  // Notes and month format are written before the dates are tested, so they change in the record
  // even when false is returned.
  m_record.printNotes = m_pNotes->isChecked() ? 1 : 0;
  m_record.monthFormat = 0;
  // Today does not look at the date fields, so unreadable text in them cannot hold up OK.
  if (m_pToday->isChecked()) {
    m_record.rangeStart = m_timeToday;
    m_record.rangeEnd = EndOfDay(m_timeToday);
    return true;
  }
  TimeValue from = 0, to = 0;
  // The from field is tested first and the first failure returns, so the user sees one message at
  // a time and has the focus in the field it concerns.
  for (CEditDate* field : {m_pFrom, m_pTo}) {
    TimeValue& value = field == m_pFrom ? from : to;
    if (field->GetDateEntered(value) == 1 && value > 0) continue;
    field->setFocus(Qt::OtherFocusReason);
    platform::AfxMessageBox(deskcore::ui::LoadUiString(deskcore::ui::IDS_INVALID_DATE),
                            platform::MB_OK | platform::MB_ICONEXCLAMATION);
    return false;
  }
  // The order of the two dates is not tested here: a range that ends before it begins is stored
  // and true is returned.
  if (!m_pMonths->isChecked()) {
    m_record.rangeStart = platform::localMidnight(from);
    m_record.rangeEnd = EndOfDay(to);
    return true;
  }
  const platform::LocalParts f = platform::splitLocal(from), t = platform::splitLocal(to);
  // Months are printed whole, so both ends are widened: 15 November 2023 to 3 February 2024
  // becomes 1 November to 29 February, 23:59:59.
  m_record.rangeStart = platform::makeLocal(f.year, f.month, 1);
  m_record.rangeEnd = platform::makeLocal(t.year, t.month, DaysInMonth(t.month, t.year), 23, 59, 59);
  m_record.monthFormat = 1;
  // Counts both end months: for November 2023 to February 2024 this is 2 - 11 + 1 + 12 = 4.
  m_record.months = t.month - f.month + 1 + 12 * (t.year - f.year);
  return true;
}

}  // namespace calbook

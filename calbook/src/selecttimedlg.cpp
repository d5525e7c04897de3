/*
 * Edits a start and an end time through one pair of lists. A click on a list arrives as a
 * selection change, goes to OnHourChanged or OnMinuteChanged, and is written to the field that
 * m_nTarget names; the other field is then adjusted where needed. The two fields themselves hold
 * the current times, with hour -1 for no time, and the constructor's values serve only to fill
 * them in OnInitDialog. Rows set by code go through SelectRow, which keeps the lists silent, so
 * that showing a time does not edit it.
 */
#include "selecttimedlg.h"

#include <algorithm>

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalBlocker>
#include <QVBoxLayout>

#include "calbookstrings.h"
#include "deskcore/intltime.h"
#include "deskcore/ui/uistrings.h"
#include "platform/messagebox.h"
#include "timeedit.h"

using calbook::Text;

namespace {

// The latest time a field takes, as hour x 100 + minute.
constexpr int kLatest = 2355;

// Turns an edit field into a plain display: it takes no mouse input and no focus, so times change
// only through the lists and the No Time button.
void MakeDisplay(CTimeEdit* field) {
  field->SetBlockMouse(1);
  // They read as labels: the face colour, the arrow cursor.
  QPalette colours = field->palette();
  colours.setColor(QPalette::Base, colours.color(QPalette::Button));
  field->setPalette(colours);
  field->viewport()->setCursor(Qt::ArrowCursor);
  field->setFocusPolicy(Qt::NoFocus);
}

}  // namespace

CSelectTimeDlg::CSelectTimeDlg(int startHour, int startMinute, int endHour, int endMinute, int dayStartHour,
                               QWidget* parent)
    : CBaseDialog(kTemplateId, parent, 1, 0),
      m_nStartHour(startHour),
      m_nStartMinute(startMinute),
      m_nEndHour(endHour),
      m_nEndMinute(endMinute),
      m_nDayStart(dayStartHour) {
  setWindowTitle(Text(calbook::IDS_DLG_SELECT_TIME));
  m_pHours = new QListWidget(this);
  platform::setControlId(m_pHours, kHourListId);
  m_pHours->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  m_pMinutes = new QListWidget(this);
  platform::setControlId(m_pMinutes, kMinuteListId);
  m_pMinutes->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  m_pStart = new CTimeEdit(dayStartHour, 1, this);
  platform::setControlId(m_pStart, kStartFieldId);
  m_pEnd = new CTimeEdit(dayStartHour, 1, this);
  platform::setControlId(m_pEnd, kEndFieldId);
  m_pStartRadio = new QRadioButton(this);
  platform::setControlId(m_pStartRadio, kStartRadioId);
  m_pEndRadio = new QRadioButton(this);
  platform::setControlId(m_pEndRadio, kEndRadioId);
  auto* startLabel = new QLabel(Text(calbook::IDS_DLG_START_TIME), this);
  platform::setControlId(startLabel, kStartLabelId);
  auto* endLabel = new QLabel(Text(calbook::IDS_DLG_END_TIME), this);
  platform::setControlId(endLabel, kEndLabelId);
  // Alt with a label's letter clicks its radio button.
  startLabel->setBuddy(m_pStartRadio);
  endLabel->setBuddy(m_pEndRadio);
  m_pNoTime = makeButton(Text(calbook::IDS_DLG_NO_TIME), kNoTimeId);

  auto* lists = new QHBoxLayout;
  lists->addWidget(m_pHours);
  lists->addWidget(m_pMinutes);
  auto* times = new QGridLayout;
  times->addWidget(m_pStartRadio, 0, 0);
  times->addWidget(startLabel, 0, 1);
  times->addWidget(m_pStart, 1, 1);
  times->addWidget(m_pEndRadio, 2, 0);
  times->addWidget(endLabel, 2, 1);
  times->addWidget(m_pEnd, 3, 1);
  auto* buttons = new QVBoxLayout;
  buttons->addWidget(
      makeButton(deskcore::ui::LoadUiString(deskcore::ui::IDS_OK_BUTTON), platform::IDOK, true));
  buttons->addWidget(
      makeButton(deskcore::ui::LoadUiString(deskcore::ui::IDS_CANCEL_BUTTON), platform::IDCANCEL));
  buttons->addWidget(m_pNoTime);
  buttons->addLayout(times);
  buttons->addStretch();
  auto* layout = new QHBoxLayout(this);
  layout->addLayout(lists);
  layout->addLayout(buttons);

  // Choices are selections: a list that only takes the focus (and with it a current row)
  // chooses nothing.
  connect(m_pHours, &QListWidget::itemSelectionChanged, this,
          [this] { OnHourChanged(SelectedRow(m_pHours)); });
  connect(m_pMinutes, &QListWidget::itemSelectionChanged, this,
          [this] { OnMinuteChanged(SelectedRow(m_pMinutes)); });
  connect(m_pStartRadio, &QRadioButton::clicked, this, [this] { ChooseTarget(0); });
  connect(m_pEndRadio, &QRadioButton::clicked, this, [this] { ChooseTarget(1); });
  // A scroll area receives its mouse presses on the viewport, so the filter has to sit there and
  // not on the field itself.
  m_pStart->viewport()->installEventFilter(this);
  m_pEnd->viewport()->installEventFilter(this);
}

CSelectTimeDlg::~CSelectTimeDlg() = default;

void CSelectTimeDlg::OnInitDialog() {
  CBaseDialog::OnInitDialog();
  MakeDisplay(m_pStart);
  MakeDisplay(m_pEnd);
  const bool hours24 = CIntlTime().Is24HrFormat() != 0;
  // In both formats the row number is the hour, and the other methods rely on that. A 12-hour list
  // reads 12a, 1 to 11, 12p, 1 to 11, so row 15 shows "3".
  for (int h = 0; h < 24; ++h) {
    QString row;
    if (hours24)
      row = QStringLiteral("%1").arg(h, 2, 10, QLatin1Char('0'));
    else if (h == 0)
      row = QStringLiteral("12a");
    else if (h == 12)
      row = QStringLiteral("12p");
    else
      row = QString::number(h < 12 ? h : h - 12);
    m_pHours->addItem(row);
  }
  // Row number times 5 is the minute: twelve rows, 00 to 55.
  for (int m = 0; m < 60; m += 5) m_pMinutes->addItem(QStringLiteral("%1").arg(m, 2, 10, QLatin1Char('0')));
  // An hour outside 0 to 23 has no item to scroll to, so it is clamped first.
  const int dayStart = std::clamp(m_nDayStart, 0, 23);
  m_pHours->scrollToItem(m_pHours->item(dayStart), QAbstractItemView::PositionAtTop);
  SelectRow(m_pHours, m_nStartHour > 0 ? m_nStartHour : dayStart);
  // A minute between two steps selects the row below it: 37 / 5 is row 7, which shows 35, while
  // the field still shows 37.
  SelectRow(m_pMinutes, m_nStartMinute / 5);
  m_pStartRadio->setChecked(true);
  // This comes after the selections above because ClearTimes has to undo them. It also moves the
  // focus to the No Time button, which the last line of this method takes back.
  if (m_nStartHour == -1) {
    ClearTimes();
  } else {
    SetTime(m_pStart, m_nStartHour, m_nStartMinute);
    SetTime(m_pEnd, m_nEndHour, m_nEndMinute);
  }
  m_pHours->setFocus();
}

// Selects a row without telling the dialog: with the signals blocked, neither OnHourChanged nor
// OnMinuteChanged runs. A row outside the list clears the selection.
void CSelectTimeDlg::SelectRow(QListWidget* list, int row) {
  const QSignalBlocker quiet(list);
  if (row < 0 || row >= list->count()) {
    list->setCurrentRow(-1);
    // The current row and the selection are separate in Qt, and SelectedRow reads the selection,
    // so both are cleared.
    list->clearSelection();
    return;
  }
  list->setCurrentRow(row);
}

int CSelectTimeDlg::SelectedRow(const QListWidget* list) {
  const QList<QListWidgetItem*> selected = list->selectedItems();
  return selected.isEmpty() ? -1 : list->row(selected.first());
}

void CSelectTimeDlg::SetTime(CTimeEdit* field, int hour, int minute) {
  field->SetHourMinute(hour, minute, true);
  field->m_bValid = 1;
}

// Applies a chosen hour. Moving the start keeps its minute and takes the end along; moving the end
// never moves a start that is already set, except that the new end is held at or after it.
void CSelectTimeDlg::OnHourChanged(int h) {
  if (h < 0) return;
  // An hour picked with no minute selected counts as a full hour, so 00 is shown, silently.
  if (SelectedRow(m_pMinutes) < 0) SelectRow(m_pMinutes, 0);
  CTimeEdit* start = m_pStart;
  CTimeEdit* end = m_pEnd;
  if (m_nTarget == 0) {
    // The first hour sets both fields, one hour apart: 9 gives 9:00 to 10:00, and 23 gives 23:00
    // to 23:55.
    if (start->m_nHour == -1) {
      SetTime(start, h, 0);
      if (h + 1 > 23)
        SetTime(end, 23, 55);
      else
        SetTime(end, h + 1, 0);
    } else {
      // The old start must be read before SetTime overwrites it; AdjustEnd works out the event's
      // length from it.
      const int oldHour = start->m_nHour, oldMinute = start->m_nMinutes;
      SetTime(start, h, oldMinute);
      AdjustEnd(oldHour, oldMinute, h, oldMinute);
    }
    start->update();
    return;
  }
  // With no times yet, an end of 14 gives 13:00 to 14:00. Hour 0 has no hour before it, so both
  // fields become 0:00.
  if (end->m_nHour == -1) {
    SetTime(end, h, 0);
    SetTime(start, h <= 1 ? 0 : h - 1, 0);
  } else if (start->m_nHour < h) {
    SetTime(end, h, end->m_nMinutes);
  } else if (start->m_nHour == h) {
    // In the start's own hour the later minute wins: with 9:30 to 11:10, picking 9 gives an end of
    // 9:30, not 9:10.
    SetTime(end, h, std::max(end->m_nMinutes, start->m_nMinutes));
  } else {
    SelectRow(m_pHours, end->m_nHour);  // an end before the start is refused
  }
}

void CSelectTimeDlg::OnMinuteChanged(int row) {
  if (row < 0) return;
  const int m = 5 * row;
  CTimeEdit* start = m_pStart;
  CTimeEdit* end = m_pEnd;
  if (start->m_nHour == -1 || end->m_nHour == -1) {
    // An hour comes first.
    platform::MessageBeep(0xFFFFFFFF);
    SelectRow(m_pMinutes, -1);
    return;
  }
  if (m_nTarget == 1) {
    // An end minute before the start is raised to the start's: with a start of 9:30, picking 10 in
    // hour 9 selects row 6 and sets 9:30.
    if (end->m_nHour == start->m_nHour && m < start->m_nMinutes) {
      SelectRow(m_pMinutes, start->m_nMinutes / 5);
      SetTime(end, end->m_nHour, start->m_nMinutes);
    } else {
      SetTime(end, end->m_nHour, m);
    }
    return;
  }
  const int oldHour = start->m_nHour, oldMinute = start->m_nMinutes;
  SetTime(start, oldHour, m);
  AdjustEnd(oldHour, oldMinute, oldHour, m);
}

// Keeps the event's length when the start moves, by adding the old distance between start and end
// to the new start. It must run while the end still holds its old time. For 9:30 to 10:15 moved to
// 11:50, the distance is 0 hours 45 minutes; 50 + 45 passes the hour, so it becomes 1 hour less 15
// minutes and the end is 12:35.
void CSelectTimeDlg::AdjustEnd(int oldHour, int oldMinute, int hour, int minute) {
  CTimeEdit* end = m_pEnd;
  if (hour >= 24 || minute >= 56) {
    end->m_bValid = 1;
    return;
  }
  // With no end yet the event gets one hour. A start of 22:55 still fits and ends at 23:55; 23:00
  // would end at 24:00 and is cut to 23:55.
  if (end->m_nHour == -1) {
    int eh = hour + 1, em = minute;
    if (eh * 100 + em > kLatest) eh = 23, em = 55;
    SetTime(end, eh, em);
    return;
  }
  int dh = end->m_nHour - oldHour;
  int dm = end->m_nMinutes - oldMinute;
  if (dm < 0) dm += 60, dh -= 1;
  if (minute + dm >= 60) dm -= 60, dh += 1;
  // An end of 23:55 stands for the end of the day.
  if (end->m_nHour == 23 && dm == 55 && hour != 23) dm = 60;
  int eh = hour + dh, em = 0;
  // An end past midnight is cut to 23:55, and the lost length is not remembered: 20:00 to 22:00
  // moved to 23:00 becomes 23:00 to 23:55, and moving back to 20:00 then gives an end of 21:00.
  if (eh >= 24) {
    eh = 23;
    em = 55;
  } else {
    em = minute + dm;
    if (em >= 60) eh += 1, em -= 60;
    if (eh > 23) eh = 23;
  }
  SetTime(end, eh, em);
}

void CSelectTimeDlg::ClearTimes() {
  for (CTimeEdit* field : {m_pStart, m_pEnd}) {
    field->SetNoTime();
    // Hour -1 is the mark by which the handlers and ChooseTarget recognise an empty pair, so it is
    // written into both fields.
    field->m_nHour = -1;
    field->m_nMinutes = -1;
  }
  SelectRow(m_pHours, -1);
  SelectRow(m_pMinutes, -1);
  m_pNoTime->setFocus();
}

// Switches the field the lists edit and shows its time in them. Both the radio buttons and a press
// in a field lead here; setChecked does not emit clicked, so this does not call itself again.
void CSelectTimeDlg::ChooseTarget(int target) {
  m_nTarget = target;
  (target == 0 ? m_pStartRadio : m_pEndRadio)->setChecked(true);
  const CTimeEdit* field = target == 0 ? m_pStart : m_pEnd;
  if (field->m_nHour == -1) {
    SelectRow(m_pHours, -1);
    SelectRow(m_pMinutes, -1);
  } else {
    SelectRow(m_pHours, field->m_nHour);
    SelectRow(m_pMinutes, field->m_nMinutes / 5);
  }
  m_pHours->setFocus();
}

void CSelectTimeDlg::OnButton(int id) {
  if (id == kNoTimeId)
    ClearTimes();
  else
    CBaseDialog::OnButton(id);
}

bool CSelectTimeDlg::eventFilter(QObject* watched, QEvent* event) {
  // The press only switches the target; it is not consumed and still goes on to the base filter.
  if (event->type() == QEvent::MouseButtonPress) {
    if (watched == m_pStart->viewport()) ChooseTarget(0);
    if (watched == m_pEnd->viewport()) ChooseTarget(1);
  }
  return CBaseDialog::eventFilter(watched, event);
}

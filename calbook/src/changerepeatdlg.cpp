/*
 * Edits a repeat rule held in the public members, which start from the constructor's arguments and
 * are rewritten as the user changes the controls. The kind is 0 for none, 1 daily, 2 weekly, 3
 * monthly by weekday, 4 monthly by date and 5 yearly. Each change ends in a kind handler, and
 * these all go through ShowKind, which shows the matching controls and rebuilds the texts. The end
 * date is the exception: it stays in its field until OnOK checks it and stores it for EndDate().
 */
#include "changerepeatdlg.h"

#include <QComboBox>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>

#include "calbookstrings.h"
#include "deskcore/ui/bitmapbutton.h"
#include "deskcore/ui/daypickerdlg.h"
#include "deskcore/ui/editdate.h"
#include "deskcore/ui/uistrings.h"
#include "module.h"
#include "numericedit.h"
#include "pickdays.h"
#include "platform/messagebox.h"
#include "rectables/calbook.h"
#include "repeattext.h"

using calbook::Text;
using platform::TimeValue;

namespace {

// An end on 2031-12-31 (or the tables' no-end value, whatever day it falls on locally)
// means no end.
bool OnLastDay(TimeValue date) {
  if (date >= rectables::maxDate()) return true;
  const platform::LocalParts p = platform::splitLocal(date);
  return p.year == 2031 && p.month == 12 && p.day == 31;
}

// The read-only lines of the calendar's dialogs: they take the focus but refuse typing,
// on the button face.
void MakeDisplay(COrvoEdit* edit) {
  edit->SetBlockMouse(1);
  QPalette colours = edit->palette();
  colours.setColor(QPalette::Base, colours.color(QPalette::Button));
  edit->setPalette(colours);
}

// The shared flag selects the string table: the common user interface strings or this module's
// own. The focus moves once the message box has closed, and the text is selected so that typing
// replaces it.
void WarnAndFocus(uint32_t textId, QWidget* field, bool shared = false) {
  platform::AfxMessageBox(shared ? deskcore::ui::LoadUiString(textId) : Text(textId),
                          platform::MB_OK | platform::MB_ICONEXCLAMATION);
  field->setFocus(Qt::OtherFocusReason);
  if (auto* edit = qobject_cast<COrvoEdit*>(field)) edit->selectAll();
}

}  // namespace

CChangeRepeatDlg::CChangeRepeatDlg(int kind, int interval, uint8_t weekdayMask, TimeValue startDate,
                                   TimeValue endDate, int monthlyWeek, QWidget* parent)
    : CBaseDialog(kTemplateId, parent, 1, 0),
      m_nKind(kind),
      m_nWeekdayMask(weekdayMask),
      m_lStartDate(startDate),
      m_lEndDate(endDate),
      m_nMonthlyWeek(monthlyWeek),
      m_strUnit(Text(calbook::IDS_UNIT_DAY)),
      m_nInterval(interval) {
  setWindowTitle(Text(calbook::IDS_DLG_CHANGE_REPEAT));
  // The font has to be set before any geometry, since dialog units are converted to pixels with
  // it.
  setFont(calbook::ViewFont(1));
  setFixedSize(platform::dialogUnitsToPixels(font(), 236, 120));
  auto du = [this](int x, int y, int cx, int cy) {
    return platform::dialogUnitsToPixels(font(), QRect(x, y, cx, cy));
  };
  const uint32_t kindTexts[] = {calbook::IDS_DLG_KIND_NONE, calbook::IDS_DLG_KIND_DAILY,
                                calbook::IDS_DLG_KIND_WEEKLY, calbook::IDS_DLG_KIND_MONTHLY,
                                calbook::IDS_DLG_KIND_YEARLY};
  for (int i = 0; i < 5; ++i) {
    m_pKinds[i] = new QRadioButton(Text(kindTexts[i]), this);
    platform::setControlId(m_pKinds[i], kNoneId + i);
    m_pKinds[i]->setGeometry(du(8, 8 + 16 * i, 50, 12));
    // clicked is emitted for user actions but not for setChecked, so ShowKind can check a button
    // without calling its handler again.
    connect(m_pKinds[i], &QRadioButton::clicked, this, [this, i] {
      switch (i) {
        case 0:
          OnNone();
          break;
        case 1:
          OnDaily();
          break;
        case 2:
          OnWeekly();
          break;
        case 3:
          OnMonthly();
          break;
        default:
          OnYearly();
          break;
      }
    });
  }
  auto label = [this, &du](uint32_t text, int id, QRect at) {
    auto* l = new QLabel(text ? Text(text) : QString(), this);
    platform::setControlId(l, id);
    l->setGeometry(at);
    return l;
  };
  // The hint shares its place with the interval row, and the weekday picker shares one with the
  // by-list. ShowKind must never show both of a pair.
  m_pHint = label(calbook::IDS_DLG_REPEAT_HINT, kHintId, du(66, 10, 110, 40));
  m_pHint->setWordWrap(true);
  m_pEvery = label(calbook::IDS_DLG_EVERY, kEveryLabelId, du(66, 10, 30, 10));
  m_pInterval = new CNumericEdit(this);
  platform::setControlId(m_pInterval, kIntervalId);
  m_pInterval->setMaxLength(2);
  m_pInterval->setGeometry(du(98, 8, 28, 12));
  m_pSpin = new CUpDown(this);
  platform::setControlId(m_pSpin, kSpinId);
  m_pSpin->SetBuddy(m_pInterval);
  m_pSpin->SetRange(1, 99);
  m_pUnit = label(0, kUnitLabelId, du(130, 10, 40, 10));
  m_pDaysLabel = label(calbook::IDS_DLG_DAYS, kDaysLabelId, du(66, 28, 30, 10));
  m_pDays = new CPickDays(this);
  m_pDays->setGeometry(du(98, 26, 90, 14));
  m_pByLabel = label(calbook::IDS_DLG_BY, kByLabelId, du(66, 28, 30, 10));
  m_pBy = new QComboBox(this);
  platform::setControlId(m_pBy, kByListId);
  m_pBy->setGeometry(du(98, 26, 50, 12));
  m_pEndLabel = label(calbook::IDS_DLG_END_ON, kEndLabelId, du(66, 46, 30, 10));
  m_pEndDate = new CEditDate(this);
  platform::setControlId(m_pEndDate, kEndDateId);
  m_pEndDate->setGeometry(du(98, 44, 70, 12));
  m_pEndButton = new COwnerDrawButton(this);
  m_pEndButton->Create(kEndButtonId, du(170, 44, 14, 12), this, QString(), kDateButtonBitmap,
                       QStringLiteral("calbook"));
  m_pEndButton->installEventFilter(this);
  connect(m_pEndButton, &QAbstractButton::clicked, this, [this] { OnEndDateButton(); });
  m_pDescription = new COrvoEdit(this);
  platform::setControlId(m_pDescription, kDescriptionId);
  m_pDescription->setGeometry(du(66, 66, 164, 24));
  m_pDescription->SetMultiLine(true);
  makeButton(deskcore::ui::LoadUiString(deskcore::ui::IDS_OK_BUTTON), platform::IDOK, true)
      ->setGeometry(du(130, 100, 48, 14));
  makeButton(deskcore::ui::LoadUiString(deskcore::ui::IDS_CANCEL_BUTTON), platform::IDCANCEL)
      ->setGeometry(du(182, 100, 48, 14));

  // The list matters only to a monthly rule. For other kinds a change of index must not switch the
  // rule to monthly.
  connect(m_pBy, &QComboBox::currentIndexChanged, this, [this] {
    if (m_nKind == 3 || m_nKind == 4) OnMonthly();
  });
  // The picker's change arrives as a posted message would.
  connect(
      m_pDays, &CPickDays::daysChanged, this, [this](uint8_t mask) { OnDaysChanged(mask); },
      Qt::QueuedConnection);
  // textChanged also fires when the program sets the text, which is why ShowInterval raises a flag
  // around its own change.
  connect(m_pInterval, &QLineEdit::textChanged, this, [this] { OnIntervalChanged(); });
}

CChangeRepeatDlg::~CChangeRepeatDlg() = default;

void CChangeRepeatDlg::OnInitDialog() {
  m_pEndDate->SetBlankString(Text(calbook::IDS_NO_END_DATE));
  m_pEndDate->AllowBlank(1);
  CBaseDialog::OnInitDialog();
  MakeDisplay(m_pDescription);
  ShowInterval();
  m_bInitialised = 1;
  m_pDays->SetDays(m_nWeekdayMask);
  {
    // Adding the first item moves the index from -1 to 0 and would signal a change. For kind 4
    // that would run OnMonthly with index 0 and turn the rule into kind 3 before the right entry
    // is selected.
    const QSignalBlocker quiet(m_pBy);
    m_pBy->addItem(Text(calbook::IDS_UNIT_DAY));
    m_pBy->addItem(Text(calbook::IDS_BY_DATE));
    // Every kind but 3 preselects the by-date entry, so a daily rule switched to Monthly starts as
    // kind 4.
    m_pBy->setCurrentIndex(m_nKind == 3 ? 0 : 1);
  }
  if (m_lEndDate <= 0 || OnLastDay(m_lEndDate))
    m_pEndDate->SetBlank();
  else
    m_pEndDate->SetDate(m_lEndDate);
  // Runs last, because the monthly handler reads the list filled above.
  RunKindHandler();
}

void CChangeRepeatDlg::ShowInterval() {
  const QString text = QString::number(m_nInterval);
  // Leaving matching text alone keeps the cursor and selection in place while the user types.
  if (m_pInterval->text() == text) return;
  m_bShowingInterval = true;
  m_pInterval->setText(text);
  m_bShowingInterval = false;
}

void CChangeRepeatDlg::RunKindHandler() {
  // Kinds 3 and 4 share a handler, which takes the actual kind from the list. An unknown kind
  // falls back to none.
  switch (m_nKind) {
    case 1:
      OnDaily();
      break;
    case 2:
      OnWeekly();
      break;
    case 3:
    case 4:
      OnMonthly();
      break;
    case 5:
      OnYearly();
      break;
    default:
      OnNone();
      break;
  }
}

// The kind and the button index differ from 4 upwards: kinds 3 and 4 both belong to button 3, and
// kind 5 to button 4.
void CChangeRepeatDlg::ShowKind(int kind, int kindButton) {
  m_nKind = kind;
  m_nKindButton = kindButton;
  m_pKinds[kindButton]->setChecked(true);
  const bool any = kind != 0;
  m_pHint->setVisible(!any);
  for (QWidget* w : std::initializer_list<QWidget*>{m_pEvery, m_pInterval, m_pSpin, m_pUnit, m_pEndLabel,
                                                    m_pEndDate, m_pEndButton})
    w->setVisible(any);
  m_pDays->setVisible(kind == 2);
  m_pDaysLabel->setVisible(kind == 2);
  m_pBy->setVisible(kind == 3 || kind == 4);
  m_pByLabel->setVisible(kind == 3 || kind == 4);
  m_strUnit = calbook::RepeatUnitLabel(kind, m_nInterval);
  m_pUnit->setText(m_strUnit);
  // The description is built from the members, so callers must update the interval, weekday mask
  // and monthly week before they get here.
  m_strDescription = calbook::DescribeRepeat(kind, m_nInterval, m_nWeekdayMask, m_nMonthlyWeek, m_lStartDate,
                                             calbook::WeekStart());
  m_pDescription->SetWindowText(m_strDescription);
  ShowInterval();
}

void CChangeRepeatDlg::OnNone() { ShowKind(0, 0); }
void CChangeRepeatDlg::OnDaily() { ShowKind(1, 1); }
void CChangeRepeatDlg::OnWeekly() { ShowKind(2, 2); }
void CChangeRepeatDlg::OnYearly() { ShowKind(5, 4); }

void CChangeRepeatDlg::OnMonthly() {
  const int kind = m_pBy->currentIndex() == 0 ? 3 : 4;
  // A week of 3 or more is kept as it is; a lower one is worked out again from the start date.
  // This comes before ShowKind because the description uses it.
  if (kind == 3 && m_nMonthlyWeek < 3) {
    bool fourthIsLast = false;
    m_nMonthlyWeek = calbook::MonthlyWeekOf(m_lStartDate, &fourthIsLast);
    if (fourthIsLast) m_bAskFourthOrLast = 1;
  }
  ShowKind(kind, 3);
}

void CChangeRepeatDlg::OnDaysChanged(uint8_t mask) {
  // The mask is stored first so that the weekly description already names the new days.
  m_nWeekdayMask = mask;
  OnWeekly();
}

void CChangeRepeatDlg::OnIntervalChanged() {
  if (m_bShowingInterval) return;
  // An emptied field turns into a selected 1, so the next digit replaces it: deleting the text and
  // typing 4 gives 4, not 14.
  if (m_pInterval->text().isEmpty()) {
    m_nInterval = 1;
    ShowInterval();
    m_pInterval->selectAll();
  }
  if (!m_bInitialised) return;
  int value = 0;
  // Text that isn't a whole number leaves the last good interval in force.
  if (!m_pInterval->GetWholeNumber(value)) return;
  m_nInterval = value;
  if (m_nInterval == 0) {
    m_nInterval = 1;
    ShowInterval();
  }
  // With no repeat the interval is still remembered, but there is nothing to redraw.
  if (m_nKind != 0) RunKindHandler();
}

void CChangeRepeatDlg::OnEndDateButton() {
  // Without an end date the picker opens on the start date. The choice goes only into the field,
  // where OnOK reads it.
  const TimeValue opensOn = OnLastDay(m_lEndDate) || m_lEndDate <= 0 ? m_lStartDate : m_lEndDate;
  CDayPickerDlg picker(opensOn);
  if (picker.DoModal() != platform::IDOK) return;
  m_pEndDate->SetDate(picker.m_nYear, picker.m_nMonth, picker.m_nDay);
}

bool CChangeRepeatDlg::eventFilter(QObject* watched, QEvent* event) {
  // Enter on the date button opens the picker. Returning true consumes the key, so it doesn't
  // travel on and act on the dialog as well.
  if (watched == m_pEndButton && event->type() == QEvent::KeyPress) {
    const int key = static_cast<QKeyEvent*>(event)->key();
    if (key == Qt::Key_Return || key == Qt::Key_Enter) {
      OnEndDateButton();
      return true;
    }
  }
  return CBaseDialog::eventFilter(watched, event);
}

// Each failed check returns before the base class is called, which keeps the dialog open. The
// interval is checked only when there is a repeat, as its field is hidden otherwise.
void CChangeRepeatDlg::OnOK() {
  int interval = 0;
  if (m_nKind != 0 && !m_pInterval->GetWholeNumber(interval)) return;
  if (m_nKind != 0) m_nInterval = std::max(interval, 1);
  // An emptied field means no end, as it shows once the focus leaves it.
  if (m_pEndDate->GetWindowText().trimmed().isEmpty()) m_pEndDate->SetBlank();
  TimeValue end = 0;
  if (!m_pEndDate->GetDateEntered(end)) {
    WarnAndFocus(deskcore::ui::IDS_INVALID_DATE, m_pEndDate, true);
    return;
  }
  // Compared with midnight of the start date, because an end date carries no time of day. An event
  // at 14:00 on 5 May may end on 5 May, although 00:00 that day is earlier than its start.
  if (end < platform::localMidnight(m_lStartDate)) {
    WarnAndFocus(calbook::IDS_END_BEFORE_START, m_pEndDate);
    return;
  }
  m_lChosenEnd = end;
  // The no-end value is not written back, so the field keeps its blank text.
  if (end != rectables::maxDate()) m_pEndDate->SetDate(end);
  CBaseDialog::OnOK();
}

/*
 * Lets the user edit one event's text, times, date, alarm, note and repeat rule, and holds the
 * result in members without writing to the event. The constructor copies the event's plain values
 * and builds the controls; OnInitDialog then fills in times, date and repeat rule. While the user
 * works, the event filter sends focus changes to handlers that parse the times and keep the end in
 * step with the start. An hour of -1 means no time throughout, and m_bFilling silences the
 * handlers while code writes to the fields. OnOK runs the checks in a fixed order and closes only
 * when they pass.
 */
#include "editeventdlg.h"

#include <QApplication>
#include <QCheckBox>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QShortcut>

#include "alarmcontrols.h"
#include "calbookstrings.h"
#include "changerepeatdlg.h"
#include "deskcore/deskmessages.h"
#include "deskcore/intltime.h"
#include "deskcore/options.h"
#include "deskcore/textutil.h"
#include "deskcore/ui/bitmapbutton.h"
#include "deskcore/ui/daypickerdlg.h"
#include "deskcore/ui/editdate.h"
#include "deskcore/ui/noteeditdlg.h"
#include "deskcore/ui/orvocombo.h"
#include "deskcore/ui/uistrings.h"
#include "eventitem.h"
#include "module.h"
#include "numericedit.h"
#include "platform/messagebox.h"
#include "rectables/calbook.h"
#include "repeatscopedlg.h"
#include "repeattext.h"
#include "selecttimedlg.h"
#include "timeedit.h"

using calbook::Text;
using platform::TimeValue;

namespace {

constexpr int kLatest = 2355;  // 23:55 as hour x 100 + minute

// One of these letters in either case is enough, so "None" and "no" count as no time while "10:30"
// and an empty text do not.
bool ShowsNone(const QString& text) {
  const QString upper = text.toUpper();
  return upper.contains(u'N') || upper.contains(u'O') || upper.contains(u'E');
}

// Weekday 3 gives 1 << 3, or 8, the same form as the weekly rule's mask.
uint8_t WeekdayBitOf(TimeValue date) {
  return static_cast<uint8_t>(1u << platform::splitLocal(date).weekday);
}

// The read-only displays: they keep the focus but refuse typing, on the button face,
// with the arrow cursor.
void MakeDisplay(COrvoEdit* edit) {
  // The display stays enabled so that it can still show and scroll its text; only its look and its
  // response to the mouse change.
  edit->SetBlockMouse(1);
  QPalette colours = edit->palette();
  colours.setColor(QPalette::Base, colours.color(QPalette::Button));
  edit->setPalette(colours);
  edit->viewport()->setCursor(Qt::ArrowCursor);
}

}  // namespace

// The event is borrowed and may be null, in which case the members keep their defaults. Times and
// repeat rule are not read here but in OnInitDialog.
CEditEventDlg::CEditEventDlg(CEventItem* event, int existing, QWidget* parent)
    : CBaseDialog(kTemplateId, parent, 1, 0), m_pEvent(event), m_bExisting(existing) {
  if (event) {
    m_strDescription = event->GetDescription();
    m_bAlarm = event->IsAlarmSet();
    m_bPrivate = event->IsPrivate();
    m_strNote = event->GetNote();
    m_nAlarmAdvance = event->GetAlarmAdvTime();
    m_nAlarmUnit = event->GetAlarmAdvUnit();
  }
  // The maximum date stands for a repeat without an end.
  m_lRepeatEndDate = rectables::maxDate();
  setWindowTitle(Text(calbook::IDS_DLG_EDIT_EVENT));
  // The font must be set before the sizes are worked out, because dialog units are converted to
  // pixels from it.
  setFont(calbook::ViewFont(1));
  setFixedSize(platform::dialogUnitsToPixels(font(), 262, 150));
  auto du = [this](int x, int y, int cx, int cy) {
    return platform::dialogUnitsToPixels(font(), QRect(x, y, cx, cy));
  };
  // Labels with a letter move the focus to their field (Alt and the letter).
  auto label = [this](uint32_t text, QRect at) {
    auto* l = new QLabel(Text(text), this);
    l->setGeometry(at);
    return l;
  };
  QLabel* descriptionLabel = label(calbook::IDS_DLG_DESCRIPTION, du(8, 8, 50, 10));
  m_pDescription = new COrvoEdit(this);
  platform::setControlId(m_pDescription, kDescriptionId);
  m_pDescription->SetMultiLine(true);
  m_pDescription->setGeometry(du(60, 6, 140, 24));
  descriptionLabel->setBuddy(m_pDescription);
  connect(m_pDescription, &COrvoEdit::fieldFull, this, [] { platform::MessageBeep(0xFFFFFFFF); });

  const int dayStart = calbook::DayStart();
  QLabel* timeLabel = label(calbook::IDS_DLG_TIME, du(8, 36, 50, 10));
  m_pStart = new CTimeEdit(dayStart, 1, this);
  platform::setControlId(m_pStart, kStartId);
  m_pStart->setGeometry(du(60, 34, 40, 12));
  timeLabel->setBuddy(m_pStart);
  m_pEnd = new CTimeEdit(dayStart, 0, this);
  platform::setControlId(m_pEnd, kEndId);
  m_pEnd->setGeometry(du(104, 34, 40, 12));
  m_pTimeButton = new COwnerDrawButton(this);
  m_pTimeButton->Create(kTimeButtonId, du(148, 34, 14, 12), this, QString(), kTimeBitmap,
                        QStringLiteral("calbook"));

  QLabel* dateLabel = label(calbook::IDS_DLG_DATE, du(8, 52, 50, 10));
  m_pDate = new CEditDate(this);
  platform::setControlId(m_pDate, kDateId);
  m_pDate->setGeometry(du(60, 50, 56, 12));
  dateLabel->setBuddy(m_pDate);
  m_pDateButton = new COwnerDrawButton(this);
  m_pDateButton->Create(kDateButtonId, du(118, 50, 14, 12), this, QString(), kDateBitmap,
                        QStringLiteral("calbook"));
  m_pWeekday = new COrvoEdit(this);
  platform::setControlId(m_pWeekday, kWeekdayId);
  m_pWeekday->setGeometry(du(136, 50, 64, 12));

  m_alarm = std::make_unique<calbook::AlarmControls>(this, calbook::IDS_DLG_ALARM, du(8, 68, 48, 12),
                                                     du(60, 68, 28, 12), du(92, 68, 70, 12));
  QLabel* repeatLabel = label(calbook::IDS_DLG_REPEAT, du(8, 86, 50, 10));
  m_pRepeat = makeButton(QString(), kRepeatButtonId);
  repeatLabel->setBuddy(m_pRepeat);
  m_pRepeat->setGeometry(du(60, 84, 60, 14));
  m_pPrivate = new QCheckBox(Text(calbook::IDS_DLG_PRIVATE), this);
  platform::setControlId(m_pPrivate, kPrivateId);
  // Right-to-left layout puts the box behind its text, in line with the other fields that follow
  // their labels.
  m_pPrivate->setLayoutDirection(Qt::RightToLeft);
  m_pPrivate->setGeometry(du(8, 102, 62, 12));

  label(calbook::IDS_DLG_NOTE, du(8, 120, 50, 10));
  m_pNote = new COrvoEdit(this);
  platform::setControlId(m_pNote, kNoteId);
  m_pNote->SetMultiLine(true);
  m_pNote->setGeometry(du(60, 118, 140, 26));
  m_pNoteButton = new COwnerDrawButton(this);
  m_pNoteButton->Create(kNoteButtonId, du(204, 118, 14, 12), this, QString(), kNoteBitmap,
                        QStringLiteral("calbook"));

  makeButton(deskcore::ui::LoadUiString(deskcore::ui::IDS_OK_BUTTON), platform::IDOK, true)
      ->setGeometry(du(208, 6, 48, 14));
  m_pCancel = makeButton(deskcore::ui::LoadUiString(deskcore::ui::IDS_CANCEL_BUTTON), platform::IDCANCEL);
  m_pCancel->setGeometry(du(208, 24, 48, 14));
  makeButton(deskcore::ui::LoadUiString(deskcore::ui::IDS_HELP_BUTTON), kHelpId)
      ->setGeometry(du(208, 42, 48, 14));

  connect(m_pTimeButton, &QAbstractButton::clicked, this, [this] { OnTimeButton(); });
  connect(m_pDateButton, &QAbstractButton::clicked, this, [this] { OnDateButton(); });
  connect(m_pNoteButton, &QAbstractButton::clicked, this, [this] { OnNoteButton(); });
  // clicked reports the user's clicks and not setChecked, so ShowControls can set the box without
  // coming back here. textChanged below does fire for changes made by code, which is why its
  // handlers test m_bFilling.
  connect(m_alarm->check, &QCheckBox::clicked, this, [this] { OnAlarmClicked(); });
  connect(m_pStart, &QPlainTextEdit::textChanged, this, [this] { OnStartTextChanged(); });
  connect(m_pEnd, &QPlainTextEdit::textChanged, this, [this] { OnEndTextChanged(); });
  connect(m_pDate, &CEditDate::dateEntered, this, [this] { OnDateEntered(); });
  // Mouse events of a text edit arrive at its viewport, so for the note the viewport is watched
  // and not the edit.
  for (QObject* watched : std::initializer_list<QObject*>{m_pStart, m_pEnd, m_pDate, m_pTimeButton,
                                                          m_pNoteButton, m_pDateButton, m_pNote->viewport()})
    watched->installEventFilter(this);
  // The shortcut letter comes from the string table; an empty string leaves the note without a
  // shortcut.
  const QString noteKey = Text(calbook::IDS_NOTE_KEY).left(1);
  if (!noteKey.isEmpty()) {
    auto* shortcut = new QShortcut(QKeySequence(QStringLiteral("Alt+") + noteKey), this);
    connect(shortcut, &QShortcut::activated, this, [this] { OnNoteButton(); });
  }
}

CEditEventDlg::~CEditEventDlg() = default;

// For an existing event this is the day of the item that was opened, which in a series can differ
// from the stored start that OnOK reads through GetStartTime.
TimeValue CEditEventDlg::OccurrenceDate() const {
  if (!m_bExisting || !m_pEvent) return platform::localMidnight(m_lNewEventDate);
  return platform::localMidnight(m_pEvent->m_timeStart);
}

// Gives -1 both for a date that cannot be read and for the maximum date, so callers test for a
// negative value.
TimeValue CEditEventDlg::EnteredDate() const {
  TimeValue date = -1;
  return m_pDate->GetDateEntered(date) == 1 && date != rectables::maxDate() ? date : -1;
}

int CEditEventDlg::StartHour() const { return m_pStart->m_nHour; }

// Needs a valid entered date, which OnOK makes sure of before it closes. Without a start time the
// result is midnight of that day.
TimeValue CEditEventDlg::Start() const {
  const platform::LocalParts d = platform::splitLocal(EnteredDate());
  if (m_pStart->m_nHour == -1) return platform::makeLocal(d.year, d.month, d.day);
  return platform::makeLocal(d.year, d.month, d.day, m_pStart->m_nHour, m_pStart->m_nMinutes);
}

TimeValue CEditEventDlg::End() const {
  const platform::LocalParts d = platform::splitLocal(EnteredDate());
  // The start decides here too: an event without a start time has no end time, and both functions
  // return the same midnight.
  if (m_pStart->m_nHour == -1) return platform::makeLocal(d.year, d.month, d.day);
  return platform::makeLocal(d.year, d.month, d.day, m_pEnd->m_nHour, m_pEnd->m_nMinutes);
}

// The hour and minute are set to -1 after the field shows its text, since the other methods test
// the hour to tell whether there is a time.
void CEditEventDlg::ShowNone(CTimeEdit* field) {
  field->SetNoTime();
  field->m_nHour = -1;
  field->m_nMinutes = -1;
}

void CEditEventDlg::SetTime(CTimeEdit* field, int hour, int minute) {
  field->SetHourMinute(hour, minute, true);
  // Marks the field as already parsed, so OnOK does not replace an end that was set by code.
  field->m_bValid = 1;
}

void CEditEventDlg::OnInitDialog() {
  // Filling the fields fires their change signals and moves the focus. The flag stays up to the
  // last line so that this is not taken for the user's typing.
  m_bFilling = true;
  CBaseDialog::OnInitDialog();
  MakeDisplay(m_pNote);
  MakeDisplay(m_pWeekday);
  m_pDescription->SetWindowText(m_strDescription);
  m_pNote->SetWindowText(m_strNote);
  m_pPrivate->setChecked(m_bPrivate != 0);
  TimeValue date = OccurrenceDate();
  // These values describe an event that does not repeat, and they stand when no rule is found
  // below.
  m_nRepeatKind = 0;
  m_nInterval = 1;
  m_lRepeatEndDate = rectables::maxDate();
  m_nMonthlyWeek = 0;
  if (!m_bExisting || !m_pEvent || m_pEvent->IsUntimed()) {
    ShowNone(m_pStart);
    ShowNone(m_pEnd);
  } else {
    const platform::LocalParts s = platform::splitLocal(m_pEvent->m_timeStart);
    const platform::LocalParts e = platform::splitLocal(m_pEvent->m_timeEnd);
    SetTime(m_pStart, s.hour, s.minute);
    SetTime(m_pEnd, e.hour, e.minute);
  }
  m_pDate->SetDate(date);
  // A starting value from the date; a weekly rule replaces it with its own set of days.
  m_nWeekdayMask = WeekdayBitOf(date);
  const rectables::CRepeateDayInfo* rule = nullptr;
  if (m_bExisting && m_pEvent && m_pEvent->IsRepeating() &&
      m_pEvent->GetRepeatInfo(rule) == rectables::RT_OK && rule) {
    // The casts below depend on the kind, so it must be read first and each cast made for its own
    // kind alone.
    m_nRepeatKind = rule->GetMyBrand();
    if (m_nRepeatKind == rectables::eRepWeekly)
      m_nWeekdayMask = static_cast<const rectables::CWeekly*>(rule)->GetWeekDays();
    if (m_nRepeatKind == rectables::eRepMonthlyByDay)
      m_nMonthlyWeek = static_cast<const rectables::CDayOfMonth*>(rule)->GetWeekNum();
    m_nInterval = rule->GetInterval();
    m_lRepeatEndDate = rule->GetEndDate();
  }
  ShowWeekday();
  ShowRepeatCaption();
  // The unit serves as an index into three choices, so a stored value outside 0 to 2 becomes the
  // first.
  if (m_nAlarmUnit < 0 || m_nAlarmUnit > 2) m_nAlarmUnit = 0;
  ShowControls();
  m_alarm->advance->setMaxLength(2);
  m_pDescription->setFocus();
  if (m_bSelectAllOnOpen) {
    m_pDescription->selectAll();
  } else {
    QTextCursor caret = m_pDescription->textCursor();
    caret.movePosition(QTextCursor::End);
    m_pDescription->setTextCursor(caret);
  }
  m_bFilling = false;
}

void CEditEventDlg::ShowControls() {
  m_alarm->Show(m_bAlarm, m_nAlarmAdvance, m_nAlarmUnit);
  m_alarm->Update(m_nAlarmUnit);
  m_pPrivate->setChecked(m_bPrivate != 0);
  m_pNote->SetWindowText(m_strNote);
}

// Copies the controls into the members, the alarm advance last. When that is not a whole number
// the result is false, with the other members already updated and the old advance kept.
bool CEditEventDlg::ReadControls() {
  m_strDescription = m_pDescription->GetWindowText();
  m_strNote = m_pNote->GetWindowText();
  m_bAlarm = m_alarm->check->isChecked() ? 1 : 0;
  m_bPrivate = m_pPrivate->isChecked() ? 1 : 0;
  // An empty unit list would report index -1, so the stored unit is kept then.
  if (m_alarm->unitBox->count() > 0) m_nAlarmUnit = m_alarm->unitBox->currentIndex();
  int advance = 0;
  if (!m_alarm->advance->GetWholeNumber(advance)) return false;
  m_nAlarmAdvance = advance;
  return true;
}

void CEditEventDlg::ShowWeekday() {
  TimeValue date = -1;
  const int read = m_pDate->GetDateEntered(date);
  // An unreadable or open date has no weekday, and the old name must not stay beside it.
  if (read != 1 || date == rectables::maxDate()) {
    m_pWeekday->SetWindowText(QString());
    return;
  }
  CIntlTime day(date);
  m_pWeekday->SetWindowText(day.FormatDate(DAY_NAME));
}

void CEditEventDlg::ShowRepeatCaption() {
  // Indexed by the repeat kind. Kinds 3 and 4 are both monthly and share a caption; a kind outside
  // 0 to 5 shows the caption for none.
  static const uint32_t captions[] = {calbook::IDS_REPEAT_NONE_BUTTON,    calbook::IDS_REPEAT_DAILY_BUTTON,
                                      calbook::IDS_REPEAT_WEEKLY_BUTTON,  calbook::IDS_REPEAT_MONTHLY_BUTTON,
                                      calbook::IDS_REPEAT_MONTHLY_BUTTON, calbook::IDS_REPEAT_YEARLY_BUTTON};
  const int kind = m_nRepeatKind >= 0 && m_nRepeatKind <= 5 ? m_nRepeatKind : 0;
  m_pRepeat->setText(Text(captions[kind]));
}

// ------------------------------------------------------------------ times

bool CEditEventDlg::FocusGoesToCancel() const { return QApplication::focusWidget() == m_pCancel; }

// Remembers the start as it was before editing, so EndKeepingLength can work out how long the
// event lasted. An invalid start leaves the earlier values in place.
void CEditEventDlg::OnStartFocusIn() {
  if (m_pStart->m_bValid) {
    m_nStartHourAtFocus = m_pStart->m_nHour;
    m_nStartMinuteAtFocus = m_pStart->m_nMinutes;
  }
  m_pStart->selectAll();
}

void CEditEventDlg::EndFromStartPlusHour() {
  const int h = m_pStart->m_nHour + 1, m = m_pStart->m_nMinutes;
  // A start of 22:50 gives 2350 and an end of 23:50. From 22:58 it would be 2358, past the limit,
  // so the end becomes 23:55 and stays within the day.
  if (h * 100 + m > kLatest)
    SetTime(m_pEnd, 23, 55);
  else
    SetTime(m_pEnd, h, m);
}

void CEditEventDlg::EndKeepingLength() {
  // Without an old end or an old start there is no length to keep, so one hour is used.
  if (m_pEnd->m_nHour == -1 || m_nStartHourAtFocus < 0) {
    EndFromStartPlusHour();
    return;
  }
  // Moving 9:30-11:15 to 10:30: the differences are 2 hours and -15 minutes, borrowed to 1 hour
  // 45. Added to the new start that is 11 hours 75 minutes, carried to 12:15.
  int dh = m_pEnd->m_nHour - m_nStartHourAtFocus;
  int dm = m_pEnd->m_nMinutes - m_nStartMinuteAtFocus;
  if (dm < 0) dm += 60, dh -= 1;
  int h = m_pStart->m_nHour + dh, m = m_pStart->m_nMinutes + dm;
  if (m >= 60) m -= 60, h += 1;
  if (h >= 24)
    SetTime(m_pEnd, 23, 55);
  else
    SetTime(m_pEnd, h, m);
}

void CEditEventDlg::OnStartFocusOut() {
  // A user on the way to Cancel must not have the times parsed and rewritten. The flag is used up
  // here, so it covers one loss of focus.
  if (FocusGoesToCancel() || m_bCancelPressed) {
    m_bCancelPressed = 0;
    return;
  }
  if (ShowsNone(m_pStart->GetWindowText())) {
    ShowNone(m_pStart);
  } else {
    m_pStart->ParseTime();
    // Text that is not a time marks the field invalid and leaves the end alone. The user is not
    // held in the field; OnOK parses it again and reports it.
    if (!m_pStart->ShowTime()) {
      m_pStart->m_bValid = 0;
    } else {
      // An end hour before the new start is replaced by start plus one hour, not by the old
      // length: 9:00-12:00 with the start set to 14:00 ends at 15:00. A missing end, with its hour
      // of -1, comes this way as well.
      if (m_pEnd->m_nHour < m_pStart->m_nHour) {
        const int h = m_pStart->m_nHour + 1;
        if (h >= 24)
          SetTime(m_pEnd, 23, 55);
        else
          SetTime(m_pEnd, h, m_pStart->m_nMinutes);
      } else {
        EndKeepingLength();
      }
      m_pStart->m_bValid = 1;
    }
  }
  // Undoes the selection made on focus, which would otherwise stay visible in a field the user has
  // left.
  QTextCursor caret = m_pStart->textCursor();
  caret.clearSelection();
  m_pStart->setTextCursor(caret);
}

void CEditEventDlg::OnEndFocusOut() {
  if (FocusGoesToCancel() || m_bCancelPressed) {
    m_bCancelPressed = 0;
    return;
  }
  if (ShowsNone(m_pEnd->GetWindowText())) {
    ShowNone(m_pEnd);
  } else {
    m_pEnd->ParseTime();
    if (m_pEnd->ShowTime()) m_pEnd->m_bValid = 1;
    // An end alone gets a start one hour earlier, so 15:30 gives 14:30. In the hour after midnight
    // there is no earlier hour on that day, and the start equals the end.
    if (m_pStart->m_nHour == -1 && m_pEnd->m_nHour != -1)
      SetTime(m_pStart, m_pEnd->m_nHour == 0 ? 0 : m_pEnd->m_nHour - 1, m_pEnd->m_nMinutes);
  }
  QTextCursor caret = m_pEnd->textCursor();
  caret.clearSelection();
  m_pEnd->setTextCursor(caret);
}

void CEditEventDlg::OnStartTextChanged() {
  // Emptying the start removes both times, as an end cannot stand alone. ShowNone changes the text
  // and would call this handler again, hence the flag.
  if (m_bFilling || !m_pStart->GetWindowText().isEmpty()) return;
  m_bFilling = true;
  ShowNone(m_pStart);
  ShowNone(m_pEnd);
  m_bFilling = false;
}

void CEditEventDlg::OnEndTextChanged() {
  // With a start present, an emptied end is left as it is, so the user can clear the field and
  // type a new time.
  if (m_bFilling || !m_pEnd->GetWindowText().isEmpty() || m_pStart->m_nHour != -1) return;
  m_bFilling = true;
  ShowNone(m_pEnd);
  m_bFilling = false;
}

void CEditEventDlg::OnTimeButton() {
  // What was typed so far is read first, because ShowControls at the end writes the members back
  // over the note, the private mark and the alarm.
  if (!ReadControls()) return;
  CSelectTimeDlg picker(m_pStart->m_nHour, m_pStart->m_nMinutes, m_pEnd->m_nHour, m_pEnd->m_nMinutes,
                        calbook::DayStart());
  if (picker.DoModal() != platform::IDOK) return;
  m_bFilling = true;
  // No start in the picker means an event without times, whatever its end field holds.
  if (picker.StartField()->m_nHour == -1) {
    ShowNone(m_pStart);
    ShowNone(m_pEnd);
  } else {
    SetTime(m_pStart, picker.StartField()->m_nHour, picker.StartField()->m_nMinutes);
    SetTime(m_pEnd, picker.EndField()->m_nHour, picker.EndField()->m_nMinutes);
  }
  m_bFilling = false;
  ShowControls();
}

// ------------------------------------------------------------------ date

void CEditEventDlg::OnDateFocusIn() {
  TimeValue date = -1;
  // Kept for OnDateEntered, which compares with it to tell a real change from the same date
  // entered again.
  m_lDateAtFocus = m_pDate->GetDateEntered(date) == 1 ? date : -1;
}

void CEditEventDlg::OnDateEntered() {
  ShowWeekday();
  const TimeValue date = EnteredDate();
  if (date < 0) return;
  // A weekly rule has its own days and keeps them when the date moves; the other kinds follow the
  // new date.
  if (m_nRepeatKind != rectables::eRepWeekly) m_nWeekdayMask = WeekdayBitOf(date);
  if (date != m_lDateAtFocus && !m_bFilling) m_bDateChanged = 1;
}

void CEditEventDlg::OnDateButton() {
  // The picker needs a date to open on, so an unreadable one is first replaced by the event's own.
  if (EnteredDate() < 0) m_pDate->SetDate(OccurrenceDate());
  const TimeValue before = EnteredDate();
  CDayPickerDlg picker(before);
  if (picker.DoModal() != platform::IDOK) return;
  m_pDate->SetDate(picker.m_nYear, picker.m_nMonth, picker.m_nDay);
  const TimeValue date = EnteredDate();
  if (date >= 0) {
    if (m_nRepeatKind != rectables::eRepWeekly) m_nWeekdayMask = WeekdayBitOf(date);
    if (m_nRepeatKind == rectables::eRepMonthlyByDay) {
      bool fourthIsLast = false;
      // The rule counts weeks within the month, so a new date needs a new week number. When the
      // fourth such weekday is also the last, the date cannot tell which is meant, and OnOK asks.
      m_nMonthlyWeek = calbook::MonthlyWeekOf(date, &fourthIsLast);
      if (fourthIsLast) m_bAskFourthOrLast = 1;
    }
    if (date != before) m_bDateChanged = 1;
  }
  ShowWeekday();
}

// ------------------------------------------------------------------ note, alarm, repeat

void CEditEventDlg::OnNoteButton() {
  // Reads the controls first for the same reason as OnTimeButton. Leaving the editor without OK
  // keeps the old note.
  if (!ReadControls()) return;
  CNoteEditDlg editor;
  editor.m_strNote = m_strNote;
  if (editor.DoModal() != platform::IDOK) return;
  m_strNote = editor.m_strNote;
  ShowControls();
}

void CEditEventDlg::OnAlarmClicked() {
  // The result is ignored on purpose of the flow: a bad advance must not stop the box from being
  // switched. Switching on then loads the advance and unit from the options, replacing what was
  // typed.
  ReadControls();
  m_bAlarm = m_alarm->check->isChecked() ? 1 : 0;
  if (m_bAlarm) {
    if (const CDesktopOptions* options = DeskGetOptions()) {
      m_nAlarmAdvance = options->GetAlarmAdvance();
      m_nAlarmUnit = options->GetAlarmAdvUnit();
    }
  }
  if (m_nAlarmUnit < 0 || m_nAlarmUnit > 2) m_nAlarmUnit = 0;
  ShowControls();
}

void CEditEventDlg::OnRepeatButton() {
  TimeValue date = EnteredDate();
  if (date < 0) {
    platform::AfxMessageBox(deskcore::ui::LoadUiString(deskcore::ui::IDS_INVALID_DATE),
                            platform::MB_OK | platform::MB_ICONEXCLAMATION);
    // The field is given a usable date before the user returns to it: OccurrenceDate for an event
    // with a stored start, and today when nothing better is found.
    TimeValue reset = platform::localMidnight(platform::currentTime());
    TimeValue held = -1;
    if (m_pEvent && m_pEvent->GetStartTime() > 0)
      reset = OccurrenceDate();
    else if (m_pDate->GetDateEntered(held) == 1 && held > 0 && held != rectables::maxDate())
      reset = held;
    m_pDate->SetDate(reset);
    ShowWeekday();
    m_pDate->setFocus();
    m_pDate->selectAll();
    return;
  }
  CChangeRepeatDlg dialog(m_nRepeatKind, m_nInterval, m_nWeekdayMask, date, m_lRepeatEndDate, m_nMonthlyWeek);
  if (dialog.DoModal() != platform::IDOK) return;
  const TimeValue end =
      dialog.EndDate() > 0 ? platform::localMidnight(dialog.EndDate()) : rectables::maxDate();
  // Compared before the members are overwritten below. An event without a repeat so far has
  // nothing to change, so choosing its first rule sets neither flag.
  if (m_nRepeatKind != 0) {
    if (dialog.m_nInterval != m_nInterval || dialog.m_nWeekdayMask != m_nWeekdayMask ||
        dialog.m_nKind != m_nRepeatKind)
      m_bRepeatChanged = 1;
    if (end != m_lRepeatEndDate) m_bEndDateChanged = 1;
  }
  m_nRepeatKind = dialog.m_nKind;
  ShowRepeatCaption();
  m_bAskFourthOrLast = dialog.m_bAskFourthOrLast;
  m_nInterval = dialog.m_nInterval;
  m_nWeekdayMask = dialog.m_nWeekdayMask;
  m_nMonthlyWeek = dialog.m_nMonthlyWeek;
  m_lRepeatEndDate = end;
}

void CEditEventDlg::OnButton(int id) {
  if (id == kRepeatButtonId)
    OnRepeatButton();
  else if (id == kHelpId)
    OnHelp();
  else
    CBaseDialog::OnButton(id);
}

// ------------------------------------------------------------------ OK and Cancel

void CEditEventDlg::Fail(uint32_t textId, QWidget* field, bool select, bool shared) {
  platform::AfxMessageBox(shared ? deskcore::ui::LoadUiString(textId) : Text(textId),
                          platform::MB_OK | platform::MB_ICONEXCLAMATION);
  // The focus moves after the message box has closed, since the box takes the focus while it is
  // open. Fields that are not text edits get the focus without a selection.
  field->setFocus(Qt::OtherFocusReason);
  if (auto* edit = qobject_cast<COrvoEdit*>(field); edit && select) edit->selectAll();
}

// Stops at the first check that fails, with a message in most cases and the dialog left open.
// Later steps rely on earlier ones: the repeat end is tested against a valid date, and the times
// are compared after both were parsed.
void CEditEventDlg::OnOK() {
  // 1.
  if (!ReadControls()) return;
  // 2.
  TimeValue date = EnteredDate();
  if (date < 0) {
    m_pDate->SetDate(OccurrenceDate());
    Fail(deskcore::ui::IDS_INVALID_DATE, m_pDate, true, true);
    return;
  }
  // 3. The date rewritten; a moved series keeps its length in calendar days.
  m_pDate->SetDate(date);
  // A series stored from 1 to 31 March spans 30 days, so moving it to 5 March puts its end on 4
  // April. An end the user chose is left alone, and so is a series without an end.
  if (date != OccurrenceDate() && m_pEvent && m_pEvent->IsRepeating() && !m_bEndDateChanged) {
    const TimeValue storedEnd = platform::localMidnight(m_pEvent->GetRepeatEndDate());
    const TimeValue storedStart = platform::localMidnight(m_pEvent->GetStartTime());
    if (storedEnd < platform::localMidnight(rectables::maxDate()) && date != storedStart) {
      TimeValue end = date;
      IncrDate(end, platform::daysBetween(storedStart, storedEnd));
      m_lRepeatEndDate = end;
    }
  }
  // 4.
  if (date > m_lRepeatEndDate) {
    // Tested after the shift above, so a moved series is measured against its new end.
    Fail(calbook::IDS_REPEAT_END_BEFORE_START, m_pDate);
    return;
  }
  // 5.
  m_bFilling = true;
  // An end that was never confirmed is replaced by start plus one hour when the start is good. The
  // remembered start is renewed with it, so a later EndKeepingLength measures from matching times.
  if (!m_pEnd->m_bValid) {
    m_pEnd->ParseTime();
    if (m_pStart->m_bValid && m_pStart->m_nHour != -1) {
      EndFromStartPlusHour();
      m_nStartHourAtFocus = m_pStart->m_nHour;
      m_nStartMinuteAtFocus = m_pStart->m_nMinutes;
    }
  }
  m_bFilling = false;
  // 6.
  if (m_pEnd->m_nHour != -1 && !m_pEnd->ShowTime()) {
    Fail(calbook::IDS_INVALID_END_TIME, m_pEnd);
    return;
  }
  // 7.
  if (!(m_pEnd->m_bValid && m_pEnd->m_nHour != -1 && m_pStart->m_bValid) &&
      !ShowsNone(m_pStart->GetWindowText()))
    m_pStart->ParseTime();
  // 8.
  if (m_pStart->m_nHour != -1 && !m_pStart->ShowTime()) {
    Fail(calbook::IDS_INVALID_START_TIME, m_pStart);
    return;
  }
  // 9. An end equal to the start passes.
  if (m_pStart->m_nHour != -1 &&
      m_pEnd->m_nHour * 100 + m_pEnd->m_nMinutes < m_pStart->m_nHour * 100 + m_pStart->m_nMinutes) {
    // A missing end counts as -101 and therefore also fails against a start such as 900.
    // EndKeepingLength then offers an end for the user to confirm, in that case one hour after the
    // start.
    platform::AfxMessageBox(Text(calbook::IDS_END_BEFORE_START_TIME),
                            platform::MB_OK | platform::MB_ICONEXCLAMATION);
    EndKeepingLength();
    m_pEnd->setFocus(Qt::OtherFocusReason);
    m_pEnd->selectAll();
    return;
  }
  // 10. A note alone is enough.
  if (m_strDescription.isEmpty() && m_strNote.isEmpty()) {
    Fail(calbook::IDS_NO_DESCRIPTION, m_pDescription, false);
    return;
  }
  // 11.
  if (m_bAskFourthOrLast) {
    // Choice 0 gives week 3 and choice 1 gives week 4. How the question was closed is not looked
    // at, so OK goes on with the choice it holds.
    CMonthlyRepeatDlg question;
    question.DoModal();
    m_nMonthlyWeek = 3 + question.m_nChoice;
  }
  // 12.
  CBaseDialog::OnOK();
}

void CEditEventDlg::OnCancel() {
  // Set before the dialog closes, because closing takes the focus from a time field and its
  // handler would otherwise parse the text.
  m_bCancelPressed = 1;
  CBaseDialog::OnCancel();
}

// ------------------------------------------------------------------ keys and mouse

bool CEditEventDlg::eventFilter(QObject* watched, QEvent* event) {
  const QEvent::Type type = event->type();
  if (type == QEvent::FocusIn) {
    if (watched == m_pStart) OnStartFocusIn();
    if (watched == m_pEnd) m_pEnd->selectAll();
    if (watched == m_pDate) OnDateFocusIn();
  } else if (type == QEvent::FocusOut && !m_bFilling) {
    if (watched == m_pStart) OnStartFocusOut();
    if (watched == m_pEnd) OnEndFocusOut();
  } else if (type == QEvent::KeyPress) {
    // Enter on one of the small buttons opens its dialog. The key is swallowed, as it would
    // otherwise go on to the dialog and could press the default button.
    const int key = static_cast<QKeyEvent*>(event)->key();
    const bool enter = key == Qt::Key_Return || key == Qt::Key_Enter;
    if (enter && watched == m_pNoteButton) {
      OnNoteButton();
      return true;
    }
    if (enter && watched == m_pTimeButton) {
      OnTimeButton();
      return true;
    }
    if (enter && watched == m_pDateButton) {
      OnDateButton();
      return true;
    }
  } else if (watched == m_pNote->viewport()) {
    // Returning true keeps the press from the read-only note, so no caret or selection starts
    // there. A double click opens the editor.
    if (type == QEvent::MouseButtonPress) {
      // The first click only moves the focus to the note button.
      m_pNoteButton->setFocus(Qt::MouseFocusReason);
      return true;
    }
    if (type == QEvent::MouseButtonDblClick) {
      OnNoteButton();
      return true;
    }
  }
  // Focus events are passed on as well, so the fields still do their own handling after the
  // methods above have run.
  return CBaseDialog::eventFilter(watched, event);
}

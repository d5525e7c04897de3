// The Edit Event and Change Repeat dialogs over real records: the time rules, the OK
// checks in their order, the repeat end kept in calendar days, the fourth-or-last
// question, the alarm preset, the note editor, new-event defaults, and the Change Repeat
// dialog's groups, interval field, end dates and descriptions.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>

#include "alarmcontrols.h"
#include "calbookstrings.h"
#include "changerepeatdlg.h"
#include "deskcore/intltime.h"
#include "deskcore/ui/datepicker.h"
#include "deskcore/ui/daypickerdlg.h"
#include "deskcore/ui/editdate.h"
#include "deskcore/ui/noteeditdlg.h"
#include "deskcore/ui/orvocombo.h"
#include "editeventdlg.h"
#include "eventitem.h"
#include "module.h"
#include "modulehost.h"
#include "numericedit.h"
#include "pickdays.h"
#include "rectables/calbook.h"
#include "repeatscopedlg.h"
#include "testkit.h"
#include "testsupport/messageboxscript.h"
#include "testsupport/modal.h"
#include "testsupport/render.h"
#include "testsupport/testenv.h"
#include "testsupport/zoneguard.h"
#include "timeedit.h"

using platform::makeLocal;
using platform::TimeValue;

namespace {

// A table with one event, an item on one of its occurrences, the desktop options and a
// 24-hour locale in the Berlin zone.
struct EventWorld {
  // The zone and locale guards are set up before any time is made or field is formatted. The alarm
  // options, 5 with unit 1, are the preset that the alarm test expects to find in the dialog.
  EventWorld() : zone("Europe/Berlin"), locale("de_DE") {
    host.options.SetWorkDayBegins(8);
    host.options.SetAlarmAdvance(5);
    host.options.SetAlarmAdvUnit(1);
    calbook::SetWeekSettings(1, 8);
    calbook::testkit::PinModuleFonts();
  }
  // The week settings belong to the whole process and not to this object. Put back here, they do
  // not reach a test that runs later with other expectations.
  ~EventWorld() { calbook::SetWeekSettings(0, 0); }

  // An event from start to end; the item shows the occurrence on `shown` (the first by
  // default).
  CEventItem* Event(TimeValue start, TimeValue end, bool untimed = false, TimeValue shown = -1) {
    // The record is shared by the fixture and the item, so a test can still give it a repeat rule
    // or an alarm after this call. That has to happen before Open, as the dialog is built from the
    // item.
    record = std::make_shared<rectables::CCalBkRecord>(&table);
    table.AppendBlankRecord(*record);
    record->SetDescription(QStringLiteral("Meeting"));
    record->SetStartTime(start);
    record->SetEndTime(end);
    record->SetUnTimed(untimed);
    item = std::make_unique<CEventItem>(&table, record);
    const TimeValue on = shown == -1 ? start : shown;
    // The occurrence is found in calendar days and both times are moved by that count. For an
    // event on the 12th shown on the 14th the shift is 2 days, and the clock times stay the same
    // even if the offset changes in between.
    const int days = platform::daysBetween(start, on);
    item->m_timeStart = platform::addDays(start, days);
    item->m_timeEnd = platform::addDays(end, days);
    item->m_bUntimed = untimed;
    return item.get();
  }
  // Opens the dialog on the item, shown and active.
  CEditEventDlg& Open(int existing = 1, TimeValue newDate = 0) {
    // The item must exist by now, since the dialog receives a plain pointer to it. The date for a
    // new event is set between construction and Create, so that it is known when the fields are
    // filled.
    dialog = std::make_unique<CEditEventDlg>(item.get(), existing);
    dialog->m_lNewEventDate = newDate;
    EXPECT_TRUE(dialog->Create());
    dialog->activateWindow();
    // The tests depend on keyboard focus, which a window has only when it is active. Without the
    // wait, keys could be sent before the fields react to focus.
    EXPECT_TRUE(QTest::qWaitForWindowActive(dialog.get()));
    return *dialog;
  }
  template <typename T>
  T* Item(int id) const {
    return dialog->item<T>(id);
  }
  CNumericEdit* Advance(int id) const { return dynamic_cast<CNumericEdit*>(dialog->GetDlgItem(id)); }
  // Types into a field as a person does: focus, select all, type, leave to the
  // description.
  // (A text that starts with "!" is put in whole, as a paste would.)
  void Type(int id, const QString& text) {
    Activate();
    QWidget* field = dialog->GetDlgItem(id);
    field->setFocus(Qt::TabFocusReason);
    // Null for a field of another class, such as the numeric ones. Those get no selectAll here,
    // and a text with "!" would be typed with its mark, so the paste form works only for COrvoEdit
    // fields.
    auto* edit = qobject_cast<COrvoEdit*>(field);
    if (edit) edit->selectAll();
    if (text.startsWith(u'!') && edit)
      edit->SetWindowText(text.mid(1));
    else if (text.isEmpty())
      QTest::keyClick(field, Qt::Key_Delete);
    else
      QTest::keyClicks(field, text);
    // Leaving the field is part of the input: the field's rules for what was typed apply when the
    // focus goes. For the description itself this line changes nothing, as the focus is already
    // there.
    dialog->GetDlgItem(CEditEventDlg::kDescriptionId)->setFocus(Qt::TabFocusReason);
  }
  // The dialog active again (a modal run over it takes the activation away).
  void Activate() {
    if (QApplication::activeWindow() == dialog.get()) return;
    dialog->activateWindow();
    EXPECT_TRUE(QTest::qWaitForWindowActive(dialog.get()));
  }
  // An hour below zero is how a field stores None. Hours are written without a leading zero and
  // minutes with two digits, so 9 and 5 give "9:05"; the expected texts in the tests follow this
  // form.
  QString Times() const {
    auto t = [](const CTimeEdit* f) {
      return f->m_nHour < 0
                 ? QStringLiteral("none")
                 : QStringLiteral("%1:%2").arg(f->m_nHour).arg(f->m_nMinutes, 2, 10, QLatin1Char('0'));
    };
    return t(dialog->StartField()) + "-" + t(dialog->EndField());
  }
  void PressOk() { QTest::mouseClick(Item<QPushButton>(platform::IDOK), Qt::LeftButton); }
  // OK only hides the dialog; the object stays alive in the fixture. The tests rely on this when
  // they read its members after it has closed.
  bool Ended() const { return !dialog->isVisible(); }
  int Focused() const { return platform::controlId(QApplication::focusWidget()); }

  // Members are destroyed from the last to the first, so the dialog goes before the item it points
  // to, and the item before the record and table. Keep this order when adding members.
  testsupport::TestEnvironment env;
  testsupport::ZoneGuard zone;
  testsupport::LocaleGuard locale;
  modulehost::TestDeskHost host;
  rectables::CCalBkTable table;
  std::shared_ptr<rectables::CCalBkRecord> record;
  std::unique_ptr<CEventItem> item;
  std::unique_ptr<CEditEventDlg> dialog;
};

// ------------------------------------------------------------------ times

TEST(EditEventDlg, TimeRules) {
  struct Case {
    const char* what;
    int sh, sm, eh, em;  // the event (sh -1: untimed)
    int field;
    const char* typed;
    const char* times;
  };
  // A start moved within reach keeps the length: 10:00-11:30 is 90 minutes, so 9:00 gives 10:30.
  // If the old end hour lies before the new start, the end becomes one hour after the start: 13:00
  // gives 14:00. Past midnight it is held at 23:55, as for 23:00 and 23:30. The two fields are not
  // alike when emptied: None in the end leaves the start, an empty start clears both.
  const Case cases[] = {
      {"start 9:00 keeps the length", 10, 0, 11, 30, CEditEventDlg::kStartId, "9:00", "9:00-10:30"},
      {"start 11:00", 10, 0, 11, 30, CEditEventDlg::kStartId, "11:00", "11:00-12:30"},
      {"start 13:00: the end hour lies before it", 10, 0, 11, 30, CEditEventDlg::kStartId, "13:00",
       "13:00-14:00"},
      {"start 23:00: at most 23:55", 10, 0, 11, 30, CEditEventDlg::kStartId, "23:00", "23:00-23:55"},
      {"22:30 without an end", -1, 0, -1, 0, CEditEventDlg::kStartId, "22:30", "22:30-23:30"},
      {"23:30 without an end", -1, 0, -1, 0, CEditEventDlg::kStartId, "23:30", "23:30-23:55"},
      {"end 9:00 without a start", -1, 0, -1, 0, CEditEventDlg::kEndId, "9:00", "8:00-9:00"},
      {"end 0:30 without a start", -1, 0, -1, 0, CEditEventDlg::kEndId, "0:30", "0:30-0:30"},
      {"a pasted text with an O shows None", 10, 0, 11, 30, CEditEventDlg::kEndId, "!nOne", "10:00-none"},
      {"a pasted text with an e shows None", 10, 0, 11, 30, CEditEventDlg::kStartId, "!9e", "none-11:30"},
      {"emptying the start empties both", 10, 0, 11, 30, CEditEventDlg::kStartId, "", "none-none"},
  };
  for (const Case& c : cases) {
    // A new world for each row, because one typed time changes both fields and would alter the
    // starting point of the next.
    EventWorld w;
    const bool untimed = c.sh < 0;
    // An untimed row has hour -1 in the table, which would fall on the day before, so midnight is
    // used instead.
    w.Event(makeLocal(2024, 3, 12, untimed ? 0 : c.sh, c.sm),
            makeLocal(2024, 3, 12, untimed ? 0 : c.eh, c.em), untimed);
    w.Open();
    w.Type(c.field, QString::fromLatin1(c.typed));
    EXPECT_EQ(w.Times(), QString::fromLatin1(c.times)) << c.what;
  }
}

TEST(EditEventDlg, OkChecksInOrder) {
  struct Case {
    const char* what;
    std::function<void(EventWorld&)> setUp;
    const char* message;  // null: OK closes the dialog
    int focus;
  };
  // Apart from what the row spoils, the event is a valid one from 10:00 to 11:00, so the message
  // tells which check stopped OK. The rows follow the checks: date, alarm advance, repeat end, end
  // time, order of the times, description.
  const Case cases[] = {
      {"an invalid date", [](EventWorld& w) { w.Type(CEditEventDlg::kDateId, "31.02.2024"); },
       "Invalid date entered.", CEditEventDlg::kDateId},
      {"a year after 2031", [](EventWorld& w) { w.Type(CEditEventDlg::kDateId, "01.01.2040"); },
       "Invalid date entered.", CEditEventDlg::kDateId},
      {"an empty alarm advance",
       [](EventWorld& w) {
         // The click fills the advance with the preset 5, so it has to be emptied afterwards to
         // reach the check.
         w.Item<QCheckBox>(CEditEventDlg::kAlarmId)->click();
         w.Advance(CEditEventDlg::kAdvanceId)->clear();
       },
       "Please enter a whole number.", CEditEventDlg::kAdvanceId},
      {"a pasted advance that is no number",
       [](EventWorld& w) {
         w.Item<QCheckBox>(CEditEventDlg::kAlarmId)->click();
         // setText puts the letters in without key presses, so the field's filter for typed
         // characters does not see them.
         w.Advance(CEditEventDlg::kAdvanceId)->setText(QStringLiteral("x1"));
       },
       "Please enter a whole number.", CEditEventDlg::kAdvanceId},
      {"a repeating event dated after its changed end",
       [](EventWorld& w) {
         // The members are set directly, as if Change Repeat had been used. The changed flag
         // matters: without it the end date would move along with the event and would not lie
         // before the 25th.
         w.dialog->m_lRepeatEndDate = makeLocal(2024, 3, 20);
         w.dialog->m_bEndDateChanged = 1;
         w.Type(CEditEventDlg::kDateId, CIntlTime(makeLocal(2024, 3, 25)).FormatDate(SHORT_DATE));
       },
       "You cannot enter a repeating event which has an end date before the start date",
       CEditEventDlg::kDateId},
      {"an end time that cannot be shown",
       [](EventWorld& w) {
         // Hour 25 does not exist, and the field is then marked valid by hand, so that OK's own
         // check has to find the bad time.
         w.dialog->EndField()->SetHourMinute(25, 0, false);
         w.dialog->EndField()->m_bValid = 1;
       },
       "Invalid end time.", CEditEventDlg::kEndId},
      {"an end before the start",
       [](EventWorld& w) {
         // Both times have the same hour, so a check that compared only hours would let 10:30 to
         // 10:15 through.
         w.dialog->StartField()->SetHourMinute(10, 30, true);
         w.dialog->EndField()->SetHourMinute(10, 15, true);
       },
       "end time less than the start time", CEditEventDlg::kEndId},
      {"no description and no note", [](EventWorld& w) { w.Type(CEditEventDlg::kDescriptionId, ""); },
       "You have not entered a description", CEditEventDlg::kDescriptionId},
      {"an end equal to the start passes",
       [](EventWorld& w) {
         w.dialog->StartField()->SetHourMinute(10, 30, true);
         w.dialog->EndField()->SetHourMinute(10, 30, true);
       },
       nullptr, 0},
      {"an advance of 0 typed by hand passes",
       [](EventWorld& w) {
         w.Item<QCheckBox>(CEditEventDlg::kAlarmId)->click();
         w.Type(CEditEventDlg::kAdvanceId, "0");
       },
       nullptr, 0},
  };
  for (const Case& c : cases) {
    EventWorld w;
    w.Event(makeLocal(2024, 3, 12, 10), makeLocal(2024, 3, 12, 11));
    w.Open();
    c.setUp(w);
    {
      // With nothing expected, the script stands for a silent OK. It lives in its own block so
      // that it has finished before the results are compared.
      testsupport::MessageBoxScript boxes;
      if (c.message) boxes.expect(QString::fromLatin1(c.message));
      w.PressOk();
    }
    EXPECT_EQ(w.Ended(), c.message == nullptr) << c.what;
    if (c.message) {
      // After the message the focus must be in the field that caused it, so that the user can
      // correct it at once.
      EXPECT_EQ(w.Focused(), c.focus) << c.what;
    }
  }
}

TEST(EditEventDlg, RepeatEndAfterTheDateMoved) {
  struct Case {
    const char* what;
    int fromDay, toDay;  // March / April 2024 days (day > 31: April)
    int endDay;
    bool changeEnd;  // the end date is changed in Change Repeat during the run
    int expectedEnd;
  };
  // Moving the event by two days moves its end by two: the 20th becomes the 22nd. Day 30 to 32 is
  // 30 March to 1 April, only 47 hours long in Berlin because the clocks go forward between them,
  // and the end still goes from 10 to 12 April. In the last row the chosen 25 March stays and does
  // not become the 27th.
  const Case cases[] = {
      {"10th to 12th", 10, 12, 20, false, 22},
      {"across the spring change: two days, not one", 30, 32, 41, false, 43},
      {"not kept after a Change Repeat end change", 10, 12, 20, true, 25},
  };
  // Days count on from March, so 32 is 1 April and 43 is 12 April. This lets the table show a
  // shift across the month's end as a plain difference.
  auto date = [](int day) { return day > 31 ? makeLocal(2024, 4, day - 31) : makeLocal(2024, 3, day); };
  for (const Case& c : cases) {
    EventWorld w;
    w.Event(date(c.fromDay) + 9 * 3600, date(c.fromDay) + 10 * 3600);
    w.record->SetRepDaily(
        rectables::CDayName(platform::splitLocal(date(c.fromDay)).weekday, 1, date(c.endDay), 1));
    w.Open();
    if (c.changeEnd) {
      testsupport::onNextModal([&](QWidget* m) {
        auto* end = platform::findControl<CEditDate>(m, CChangeRepeatDlg::kEndDateId);
        end->SetDate(date(25));
        QTest::mouseClick(platform::findControl<QPushButton>(m, platform::IDOK), Qt::LeftButton);
      });
      // The click returns only when the Change Repeat dialog has closed, so the changed flag can
      // be read straight after it. The hook above must already be set by then.
      QTest::mouseClick(w.Item<QPushButton>(CEditEventDlg::kRepeatButtonId), Qt::LeftButton);
      EXPECT_TRUE(w.dialog->m_bEndDateChanged);
    }
    CIntlTime to(date(c.toDay));
    w.Type(CEditEventDlg::kDateId, to.FormatDate(SHORT_DATE));
    EXPECT_TRUE(w.dialog->m_bDateChanged) << c.what;
    w.PressOk();
    EXPECT_TRUE(w.Ended()) << c.what;
    EXPECT_EQ(w.dialog->m_lRepeatEndDate, date(c.expectedEnd)) << c.what;
  }
}

TEST(EditEventDlg, MonthlyByWeekdayMovedToAFourthThatIsLastAsks) {
  // Runs the same move twice, since the answer decides what is stored: 0 keeps the fourth Friday,
  // 1 chooses the last.
  for (int answer : {0, 1}) {
    EventWorld w;
    // The 2nd Friday of each month, moved to Friday 22 March 2024... no: 22 March has a
    // 5th Friday after it; 26 April 2024 is the 4th and last Friday of April.
    w.Event(makeLocal(2024, 3, 8, 9), makeLocal(2024, 3, 8, 10));
    // The week counts from 0, so 1 is the second, and 5 is Friday: 8 March 2024 is the second
    // Friday of its month.
    w.record->SetRepMonthlyByDay(rectables::CDayOfMonth(1, 5, 1, rectables::maxDate(), 1));
    w.Open();
    EXPECT_EQ(w.dialog->m_nRepeatKind, 3);
    EXPECT_EQ(w.dialog->m_nMonthlyWeek, 1);
    testsupport::onNextModal([](QWidget* m) {
      auto* picker = dynamic_cast<CDayPickerDlg*>(m);
      ASSERT_NE(picker, nullptr);
      // The Fridays of April 2024 are the 5th, 12th, 19th and 26th, so the 26th is both the fourth
      // and the last, and the date alone cannot tell which is meant.
      picker->Picker()->SetSelection(2024, 4, 26, 1);
      QTest::mouseClick(platform::findControl<QPushButton>(m, platform::IDOK), Qt::LeftButton);
    });
    QTest::mouseClick(w.Item<QWidget>(CEditEventDlg::kDateButtonId), Qt::LeftButton);
    // Picking the date only notes that the question is needed. It is asked when OK is pressed,
    // which is why its hook is set after these checks.
    EXPECT_TRUE(w.dialog->m_bAskFourthOrLast);
    EXPECT_TRUE(w.dialog->m_bDateChanged);
    testsupport::onNextModal([answer](QWidget* m) {
      EXPECT_NE(dynamic_cast<CMonthlyRepeatDlg*>(m), nullptr);
      if (answer) platform::findControl<QRadioButton>(m, CMonthlyRepeatDlg::kLastId)->click();
      QTest::mouseClick(platform::findControl<QPushButton>(m, platform::IDOK), Qt::LeftButton);
    });
    w.PressOk();
    EXPECT_TRUE(w.Ended());
    // Counted from 0, the fourth week is 3 and the last is 4, so the answer can be added directly.
    EXPECT_EQ(w.dialog->m_nMonthlyWeek, 3 + answer);
  }
}

// ------------------------------------------------------------------ alarm, note, new events

TEST(EditEventDlg, AlarmBoxTakesThePreset) {
  EventWorld w;
  w.Event(makeLocal(2024, 3, 12, 10), makeLocal(2024, 3, 12, 11));
  w.Open();
  auto* advance = w.Advance(CEditEventDlg::kAdvanceId);
  auto* unit = w.Item<QComboBox>(CEditEventDlg::kUnitId);
  // The advance stays hidden until the alarm is switched on, and only then does it show the preset
  // from the options.
  EXPECT_FALSE(advance->isVisible());
  w.Item<QCheckBox>(CEditEventDlg::kAlarmId)->click();
  EXPECT_TRUE(advance->isVisible());
  EXPECT_EQ(advance->text(), QStringLiteral("5"));
  EXPECT_EQ(unit->currentText(), QStringLiteral("Hours before"));
  EXPECT_EQ(unit->count(), 3);
  w.PressOk();
  // OK copies the fields into these members, so they show the result even though the dialog is no
  // longer on the screen.
  EXPECT_EQ(w.dialog->m_bAlarm, 1);
  EXPECT_EQ(w.dialog->m_nAlarmAdvance, 5);
  EXPECT_EQ(w.dialog->m_nAlarmUnit, 1);
}

TEST(EditEventDlg, NoteEditorByButtonDoubleClickAndAltE) {
  EventWorld w;
  w.Event(makeLocal(2024, 3, 12, 10), makeLocal(2024, 3, 12, 11));
  w.Open();
  auto* display = w.Item<COrvoEdit>(CEditEventDlg::kNoteId);
  // All three ways must lead to the same editor. The double click goes to the viewport, because
  // that is the widget that receives the mouse in a scrolling text field. Alt+E is sent to the
  // description, to show that it works while another field has the focus.
  const std::function<void()> ways[] = {
      [&] { QTest::mouseClick(w.Item<QWidget>(CEditEventDlg::kNoteButtonId), Qt::LeftButton); },
      [&] { QTest::mouseDClick(display->viewport(), Qt::LeftButton); },
      [&] {
        QTest::keyClick(w.dialog->GetDlgItem(CEditEventDlg::kDescriptionId), Qt::Key_E, Qt::AltModifier);
      },
  };
  int n = 0;
  for (const auto& open : ways) {
    w.Activate();
    // A different text in each round, so a note left by the way before cannot pass for the result
    // of this one.
    const QString text = QStringLiteral("note %1").arg(++n);
    testsupport::onNextModal([text](QWidget* m) {
      auto* editor = dynamic_cast<CNoteEditDlg*>(m);
      ASSERT_NE(editor, nullptr);
      editor->Edit()->SetWindowText(text);
      QTest::mouseClick(platform::findControl<QPushButton>(m, platform::IDOK), Qt::LeftButton);
    });
    open();
    EXPECT_EQ(display->GetWindowText(), text);
  }
  // A single click on the display only moves the focus to the note button.
  w.Activate();
  QTest::mouseClick(display->viewport(), Qt::LeftButton);
  EXPECT_EQ(w.Focused(), CEditEventDlg::kNoteButtonId);
}

TEST(EditEventDlg, NewEventDefaultsAndPictures) {
  EventWorld w;
  testsupport::LocaleGuard english("en_US");
  // An item without a record, together with 0 for "existing", is how the dialog is asked for a new
  // event. The date then comes only from the value passed to Open.
  w.item = std::make_unique<CEventItem>(&w.table, nullptr);
  CEditEventDlg& d = w.Open(0, makeLocal(2024, 3, 14));
  EXPECT_EQ(d.StartField()->GetWindowText(), QStringLiteral("None"));
  EXPECT_EQ(d.EndField()->GetWindowText(), QStringLiteral("None"));
  EXPECT_EQ(w.Item<QPushButton>(CEditEventDlg::kRepeatButtonId)->text(), QStringLiteral("None..."));
  EXPECT_EQ(w.Item<COrvoEdit>(CEditEventDlg::kWeekdayId)->GetWindowText(), QStringLiteral("Thursday"));
  // In the mask bit 0 is Sunday, so Thursday is bit 4, 0x10. The new event takes the weekday of
  // its date, 14 March 2024.
  EXPECT_EQ(d.m_nWeekdayMask, 0x10);
  EXPECT_EQ(d.m_lRepeatEndDate, rectables::maxDate());
  testsupport::renderWidget(&d, QStringLiteral("calbook_edit_event_new"));
  // An existing weekly event with an alarm.
  EventWorld weekly;
  weekly.Event(makeLocal(2024, 3, 12, 9), makeLocal(2024, 3, 12, 10, 30));
  // 0x14 is 0x04 plus 0x10, Tuesday and Thursday. The event itself is on a Tuesday, so a mask
  // built only from its date would be 0x04; the dialog must show the stored one.
  weekly.record->SetRepWeekly(rectables::CWeekly(0x14, 1, rectables::maxDate(), 1));
  weekly.record->SetAlarm(1);
  weekly.record->SetAlarmAdvance(15);
  weekly.record->SetAlarmUnit(0);
  CEditEventDlg& e = weekly.Open();
  EXPECT_EQ(weekly.Item<QPushButton>(CEditEventDlg::kRepeatButtonId)->text(), QStringLiteral("&Weekly..."));
  EXPECT_EQ(e.m_nWeekdayMask, 0x14);
  testsupport::renderWidget(&e, QStringLiteral("calbook_edit_event_weekly"));
}

// ------------------------------------------------------------------ Change Repeat

struct RepeatWorld {
  // The start is fixed at Tuesday, 12 March 2024, and the expected descriptions and date limits
  // follow from it. The guards are declared before the dialog, so the zone and the English locale
  // are in force when it is created.
  RepeatWorld(int kind, int interval, uint8_t mask, TimeValue end, int week = 0)
      : zone("Europe/Berlin"), locale("en_US") {
    calbook::SetWeekSettings(1, 8);
    dialog = std::make_unique<CChangeRepeatDlg>(kind, interval, mask, makeLocal(2024, 3, 12), end, week);
    EXPECT_TRUE(dialog->Create());
  }
  ~RepeatWorld() { calbook::SetWeekSettings(0, 0); }
  QString Description() const {
    return dialog->item<COrvoEdit>(CChangeRepeatDlg::kDescriptionId)->GetWindowText();
  }
  bool Shown(int id) const { return dialog->GetDlgItem(id)->isVisible(); }
  testsupport::ZoneGuard zone;
  testsupport::LocaleGuard locale;
  std::unique_ptr<CChangeRepeatDlg> dialog;
};

TEST(ChangeRepeatDlg, GroupsPerKind) {
  struct Case {
    int button;
    bool hint, interval, days, by;
    const char* unit;
  };
  // The unit is in the singular because the interval is 1 throughout. Weekday cells belong only to
  // the weekly choice and the by-date list only to the monthly one; None shows the hint and
  // nothing else.
  const Case cases[] = {{0, true, false, false, false, ""},
                        {1, false, true, false, false, "Day"},
                        {2, false, true, true, false, "Week"},
                        {3, false, true, false, true, "Month"},
                        {4, false, true, false, false, "Year"}};
  // One dialog serves all rows, so each click must also hide what the choice before it had shown.
  RepeatWorld r(0, 1, 0x04, rectables::maxDate());
  for (const Case& c : cases) {
    // The radio buttons have consecutive ids, so the row's number is the distance from the None
    // button.
    r.dialog->item<QRadioButton>(CChangeRepeatDlg::kNoneId + c.button)->click();
    EXPECT_EQ(r.Shown(CChangeRepeatDlg::kHintId), c.hint) << c.button;
    for (int id :
         {CChangeRepeatDlg::kIntervalId, CChangeRepeatDlg::kEndDateId, CChangeRepeatDlg::kEveryLabelId})
      EXPECT_EQ(r.Shown(id), c.interval) << c.button << " " << id;
    EXPECT_EQ(r.Shown(CPickDays::kControlId), c.days) << c.button;
    EXPECT_EQ(r.Shown(CChangeRepeatDlg::kByListId), c.by) << c.button;
    if (c.interval) {
      EXPECT_EQ(r.dialog->item<QLabel>(CChangeRepeatDlg::kUnitLabelId)->text(), QString::fromLatin1(c.unit));
    }
  }
  // By date and by weekday switch between the monthly kinds.
  r.dialog->item<QRadioButton>(CChangeRepeatDlg::kNoneId + 3)->click();
  // Button 3 does not mean kind 3: Monthly starts with the kind by date, 4, and the first entry of
  // the list switches to the kind by weekday, 3. 12 March is also the second Tuesday, after the
  // 5th, which gives the other description.
  EXPECT_EQ(r.dialog->m_nKind, 4);
  EXPECT_EQ(r.Description(), QStringLiteral("The 12th of every month"));
  r.dialog->item<QComboBox>(CChangeRepeatDlg::kByListId)->setCurrentIndex(0);
  EXPECT_EQ(r.dialog->m_nKind, 3);
  EXPECT_EQ(r.Description(), QStringLiteral("The 2nd Tuesday of every month"));
  testsupport::renderWidget(r.dialog.get(), QStringLiteral("calbook_change_repeat_monthly"));
}

TEST(ChangeRepeatDlg, IntervalEmptiedZeroOrPasted) {
  RepeatWorld r(1, 3, 0x04, rectables::maxDate());
  auto* interval = dynamic_cast<CNumericEdit*>(r.dialog->GetDlgItem(CChangeRepeatDlg::kIntervalId));
  EXPECT_EQ(r.Description(), QStringLiteral("Every 3rd day"));
  // The dialog reacts to the empty field at once by putting in 1. It is selected, so that the next
  // digit typed replaces it: a 5 then gives 5 and not 15.
  interval->clear();
  EXPECT_EQ(interval->text(), QStringLiteral("1"));
  EXPECT_EQ(interval->selectedText(), QStringLiteral("1"));
  EXPECT_EQ(r.Description(), QStringLiteral("Every day"));
  // Zero is no usable interval and is replaced by 1 as well, without a message.
  interval->setText(QStringLiteral("0"));
  EXPECT_EQ(interval->text(), QStringLiteral("1"));
  interval->setText(QStringLiteral("2"));
  EXPECT_EQ(r.Description(), QStringLiteral("Every other day"));
  // The unit follows the number and turns plural from 2 on.
  EXPECT_EQ(r.dialog->item<QLabel>(CChangeRepeatDlg::kUnitLabelId)->text(), QStringLiteral("Days"));
  {
    // Pasted letters are not filtered; reading the number says so.
    testsupport::MessageBoxScript boxes;
    boxes.expect(QStringLiteral("Please enter a whole number."));
    interval->setText(QStringLiteral("4x"));
  }
  // Pressing OK reads the number again, so the message is expected a second time, and the dialog
  // must stay open with the bad text in it.
  testsupport::MessageBoxScript boxes;
  boxes.expect(QStringLiteral("Please enter a whole number."));
  QTest::mouseClick(r.dialog->item<QPushButton>(platform::IDOK), Qt::LeftButton);
  EXPECT_TRUE(r.dialog->isVisible());
}

TEST(ChangeRepeatDlg, EndDates) {
  // The dates in the table are made before any RepeatWorld exists, so the zone has to be set here
  // too. Otherwise they would be midnights of the machine's own zone and would not match the
  // dialog's.
  testsupport::ZoneGuard zone("Europe/Berlin");
  struct Case {
    const char* what;
    const char* typed;  // null: left as opened
    TimeValue openedWith;
    const char* message;
    TimeValue end;
  };
  // The limit is the start, 12 March: the same day passes, the 11th does not. A blank field means
  // no end and is stored as the greatest date, even though that row opens with 1 April. The last
  // day of 2031 is read as having no end and comes back as the greatest date.
  const Case cases[] = {
      {"blank passes", "", makeLocal(2024, 4, 1), nullptr, rectables::maxDate()},
      {"one day before the start", "3/11/2024", rectables::maxDate(), "The end date must occur after", 0},
      {"the same day passes", "3/12/2024", rectables::maxDate(), nullptr, makeLocal(2024, 3, 12)},
      {"no date", "3/44/2024", rectables::maxDate(), "Invalid date entered.", 0},
      {"2031-12-31 reopens as No End Date", nullptr, makeLocal(2031, 12, 31), nullptr, rectables::maxDate()},
  };
  for (const Case& c : cases) {
    // Each row needs its own dialog, because an accepted date closes it and the opening date
    // differs.
    RepeatWorld r(1, 1, 0x04, c.openedWith);
    auto* field = r.dialog->item<CEditDate>(CChangeRepeatDlg::kEndDateId);
    if (!c.typed) {
      EXPECT_EQ(field->GetWindowText(), QStringLiteral("No End Date")) << c.what;
    }
    if (c.typed) field->SetWindowText(QString::fromLatin1(c.typed));
    testsupport::MessageBoxScript boxes;
    if (c.message) boxes.expect(QString::fromLatin1(c.message));
    QTest::mouseClick(r.dialog->item<QPushButton>(platform::IDOK), Qt::LeftButton);
    // Only a row with a message keeps the dialog open; in the others the end date is read after it
    // has closed.
    EXPECT_EQ(r.dialog->isVisible(), c.message != nullptr) << c.what;
    if (!c.message) {
      EXPECT_EQ(r.dialog->EndDate(), c.end) << c.what;
    }
  }
}

TEST(ChangeRepeatDlg, PickerMessageRebuildsTheDescription) {
  RepeatWorld r(2, 1, 0x04, rectables::maxDate());
  EXPECT_EQ(r.Description(), QStringLiteral("Every Tuesday"));
  auto* picker = r.dialog->item<CPickDays>(CPickDays::kControlId);
  // Thursday is the fourth cell in a week that starts on Monday.
  CRect cell;
  picker->GetCellRect(4, cell);
  // Clicks the middle of the cell's width, five pixels below the control's upper edge, so the hit
  // does not depend on how wide the cells are.
  QTest::mouseClick(picker, Qt::LeftButton, {}, QPoint((cell.left + cell.right) / 2, 5));
  // The change arrives as a posted message.
  EXPECT_EQ(r.Description(), QStringLiteral("Every Tuesday"));
  // Delivers the posted change. Until then the dialog still shows its old description, as the
  // check before this line confirms.
  QCoreApplication::processEvents();
  EXPECT_EQ(r.dialog->m_nWeekdayMask, 0x14);
  // Thursday adds 0x10 to 0x04. A single day is written with its full name, several with their
  // short ones, so the whole text is built anew and not just extended.
  EXPECT_EQ(r.Description(), QStringLiteral("Every Tue, and Thu"));
  testsupport::renderWidget(r.dialog.get(), QStringLiteral("calbook_change_repeat_weekly"));
}

}  // namespace

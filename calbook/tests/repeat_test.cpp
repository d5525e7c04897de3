// The repeating-event rules against a real calendar table, with the questions answered
// from a script: drags, the Edit Event, note and alarm flows, and the failure paths.
#include <gtest/gtest.h>

#include <QTest>

#include "calbookdialogs.h"
#include "deskcore/ui/noteeditdlg.h"
#include "deskcore/ui/orvoedit.h"
#include "eventedit.h"
#include "gridtest.h"
#include "testsupport/messageboxscript.h"
#include "testsupport/modal.h"

using namespace gridtest;
using calbook::ID_REPEAT_ALL;
using calbook::ID_REPEAT_CURRENT;
using rectables::CCalBkRecord;

namespace {

TimeValue EndOf(const CCalBkRecord& record) {
  const rectables::CRepeateDayInfo* rule = nullptr;
  return record.GetRepeateInfo(rule) == rectables::RT_OK && rule ? rule->GetEndDate() : rectables::maxDate();
}

constexpr uint8_t kMon = 0x02, kWed = 0x08;

std::shared_ptr<CCalBkRecord> Daily(ShownWeek& week, const QString& text, TimeValue start, TimeValue end) {
  auto record = week.Add(text, start, end);
  record->SetRepDaily(rectables::CDayName(platform::splitLocal(start).weekday, 1, rectables::maxDate(), 1));
  return record;
}

// The box of a series on a day of the shown week (Monday 11 March 2024 is day 0).
CEventItem* BoxOn(ShownWeek& week, const QString& text, int day) {
  for (const auto& item : week.grid()->Items())
    if (item->m_pColumn == week.column(day) && item->GetDescription() == text) return item.get();
  return nullptr;
}

// A move of a box by whole slots and columns, as a drag ends it.
void Move(ShownWeek& week, CEventItem* box, int hours, int columns = 0) {
  const QPoint from = ShownWeek::Centre(box);
  const QPoint to =
      from + QPoint(columns * week.column(0)->Rect().Width(), hours * week.grid()->SlotHeight());
  Drag(week.grid(), {from, from + QPoint(0, 2), to});
}

TimeValue Day(int y, int m, int d) { return makeLocal(y, m, d); }

}  // namespace

TEST(RepeatRules, DragsOfOccurrencesWithTheAnswers) {
  ShownWeek week;
  calbook::testkit::DialogScope dialogs;

  // "All" on a later occurrence: the series ends the day before, a new one starts there
  // with the new time; the earlier occurrences keep theirs.
  auto series = Daily(week, "standup", makeLocal(2024, 3, 1, 9), makeLocal(2024, 3, 1, 10));
  series->AddException(Day(2024, 3, 5));
  week.Reload();
  dialogs->repeatAnswers = {ID_REPEAT_ALL};
  Move(week, BoxOn(week, "standup", 2), 2);
  EXPECT_EQ(dialogs->asked, (std::vector<uint32_t>{6547}));
  EXPECT_EQ(EndOf(*series), Day(2024, 3, 12));
  auto records = week.Records();
  ASSERT_EQ(records.size(), 2u);
  EXPECT_EQ(records[1]->GetStartTime(), makeLocal(2024, 3, 13, 11));
  EXPECT_EQ(records[1]->GetEndTime(), makeLocal(2024, 3, 13, 12));
  EXPECT_TRUE(records[1]->IsRepeatingEvt());
  EXPECT_EQ(BoxOn(week, "standup", 1)->m_timeStart, makeLocal(2024, 3, 12, 9));
  EXPECT_EQ(BoxOn(week, "standup", 4)->m_timeStart, makeLocal(2024, 3, 15, 11));
  EXPECT_EQ(week.Boxes("standup"), 7);

  // "Current": a single copy on that date, the date an exception of the series.
  dialogs->repeatAnswers = {ID_REPEAT_CURRENT};
  Move(week, BoxOn(week, "standup", 5), 1);
  records = week.Records();
  ASSERT_EQ(records.size(), 3u);
  EXPECT_FALSE(records[2]->IsRepeatingEvt());
  EXPECT_EQ(records[2]->GetStartTime(), makeLocal(2024, 3, 16, 12));
  EXPECT_TRUE(records[1]->IsException(Day(2024, 3, 16)));
  EXPECT_EQ(week.Boxes("standup"), 7);

  // Cancel: nothing changes, the box goes back to where it was.
  dialogs->repeatAnswers = {platform::IDCANCEL};
  CEventItem* box = BoxOn(week, "standup", 6);
  const CRect before = box->m_rect;
  Move(week, box, 2);
  EXPECT_EQ(records[1]->GetStartTime(), makeLocal(2024, 3, 13, 11));
  EXPECT_EQ(records[1]->GetExceptionCount(), 1);
  box = BoxOn(week, "standup", 6);
  ASSERT_NE(box, nullptr);
  EXPECT_EQ(box->m_timeStart, makeLocal(2024, 3, 17, 11));
  EXPECT_EQ(box->m_rect.top, before.top);
  EXPECT_EQ(week.Records().size(), 3u);
}

TEST(RepeatRules, TheFirstOccurrenceMovesTheWholeSeries) {
  ShownWeek week;
  calbook::testkit::DialogScope dialogs;
  auto series = Daily(week, "gym", makeLocal(2024, 3, 12, 7), makeLocal(2024, 3, 12, 8));
  series->AddException(Day(2024, 3, 14));
  week.Reload();
  dialogs->repeatAnswers = {ID_REPEAT_ALL};
  Move(week, BoxOn(week, "gym", 1), 2);
  EXPECT_EQ(series->GetStartTime(), makeLocal(2024, 3, 12, 9));
  EXPECT_EQ(series->GetEndTime(), makeLocal(2024, 3, 12, 10));
  EXPECT_EQ(series->GetExceptionCount(), 0);
  EXPECT_EQ(week.Records().size(), 1u);
  EXPECT_EQ(week.Boxes("gym"), 6);

  // A weekly Monday series dragged to Wednesday becomes a Wednesday series; Monday and
  // Wednesday dragged from Monday to Wednesday stays Monday and Wednesday.
  auto monday = week.Add("mon", makeLocal(2024, 3, 11, 13), makeLocal(2024, 3, 11, 14));
  monday->SetRepWeekly(rectables::CWeekly(kMon, 1, rectables::maxDate(), 1));
  auto both = week.Add("both", makeLocal(2024, 3, 11, 15), makeLocal(2024, 3, 11, 16));
  both->SetRepWeekly(rectables::CWeekly(kMon | kWed, 1, rectables::maxDate(), 1));
  week.Reload();
  dialogs->repeatAnswers = {ID_REPEAT_ALL, ID_REPEAT_ALL};
  Move(week, BoxOn(week, "mon", 0), 0, 2);
  Move(week, BoxOn(week, "both", 0), 0, 2);
  const rectables::CRepeateDayInfo* rule = nullptr;
  ASSERT_EQ(monday->GetRepeateInfo(rule), rectables::RT_OK);
  EXPECT_EQ(static_cast<const rectables::CWeekly*>(rule)->GetWeekDays(), kWed);
  EXPECT_EQ(monday->GetStartTime(), makeLocal(2024, 3, 13, 13));
  ASSERT_EQ(both->GetRepeateInfo(rule), rectables::RT_OK);
  EXPECT_EQ(static_cast<const rectables::CWeekly*>(rule)->GetWeekDays(), kMon | kWed);

  // An untimed occurrence dragged into the hours with "All": the series becomes timed,
  // starting and ending at the drop time.
  auto untimed = week.Add("band", Day(2024, 3, 11), Day(2024, 3, 11), true);
  untimed->SetRepDaily(rectables::CDayName(1, 1, rectables::maxDate(), 1));
  week.Reload();
  CEventItem* box = BoxOn(week, "band", 0);
  const QPoint from = ShownWeek::Centre(box);
  dialogs->repeatAnswers = {ID_REPEAT_ALL};
  Drag(week.grid(), {from, from + QPoint(0, 2), week.At(0, 10, 0)});
  EXPECT_FALSE(untimed->IsUnTimed());
  EXPECT_EQ(untimed->GetStartTime(), makeLocal(2024, 3, 11, 10));
  EXPECT_EQ(untimed->GetEndTime(), makeLocal(2024, 3, 11, 10));
}

TEST(RepeatRules, TimesAtTheEdgesOfTheDay) {
  ShownWeek week;
  calbook::testkit::DialogScope dialogs;
  auto late = week.Add("late", makeLocal(2024, 3, 12, 23), makeLocal(2024, 3, 12, 23, 55));
  auto resized = week.Add("resized", makeLocal(2024, 3, 13, 10), makeLocal(2024, 3, 13, 11));
  week.Reload();
  const int slot = week.grid()->SlotHeight();

  // 23:00-23:55 moved three hours earlier regains its full hour.
  CEventItem* box = week.Box("late");
  CRect moved = box->m_rect;
  moved.top -= 3 * slot;
  moved.bottom -= 3 * slot;
  box->m_rect = moved;
  EXPECT_EQ(box->ApplyTrack(moved, -1), 1);
  EXPECT_EQ(late->GetStartTime(), makeLocal(2024, 3, 12, 20));
  EXPECT_EQ(late->GetEndTime(), makeLocal(2024, 3, 12, 21));

  // A resize whose end falls before the start hour ends at the next full hour.
  box = week.Box("resized");
  CRect shorter = box->m_rect;
  int y = 0;
  box->m_pColumn->YFromTime(8, 0, y);
  shorter.bottom = y;
  EXPECT_EQ(box->ApplyTrack(shorter, -1), 1);
  EXPECT_EQ(resized->GetEndTime(), makeLocal(2024, 3, 13, 11));
  // Past 23:55 it ends at 23:55.
  box = week.Box("resized");
  box->m_rectSaved = box->m_rect;
  CRect longer = box->m_rect;
  longer.bottom += 20 * slot;
  EXPECT_EQ(box->ApplyTrack(longer, -1), 1);
  EXPECT_EQ(resized->GetEndTime(), makeLocal(2024, 3, 13, 23, 55));

  // A resize of a repeating occurrence cancelled at the question changes nothing.
  auto series = Daily(week, "series", makeLocal(2024, 3, 1, 14), makeLocal(2024, 3, 1, 15));
  week.Reload();
  box = BoxOn(week, "series", 3);
  CRect stretched = box->m_rect;
  stretched.bottom += slot;
  dialogs->repeatAnswers = {platform::IDCANCEL};
  EXPECT_EQ(box->ApplyTrack(stretched, -1), CEventItem::kApplyNothing);
  EXPECT_EQ(series->GetEndTime(), makeLocal(2024, 3, 1, 15));
  EXPECT_EQ(box->m_timeEnd, makeLocal(2024, 3, 14, 15));
  EXPECT_EQ(box->m_rect, box->m_rectSaved);
}

TEST(RepeatRules, MonthlyWeekIndexAndRuleSetters) {
  ShownWeek week;
  calbook::testkit::DialogScope dialogs;
  // The fourth Thursday of a month with a fifth: 3 without a question.
  EXPECT_EQ(calbook::GetMonthlyWeekIndex(Day(2024, 2, 22)), 3);
  EXPECT_EQ(dialogs->monthlyAsked, 0);
  // The fourth that is also the last: the Monthly Repeat question.
  dialogs->monthlyAnswers = {1, 0};
  EXPECT_EQ(calbook::GetMonthlyWeekIndex(Day(2024, 3, 28)), 4);
  EXPECT_EQ(calbook::GetMonthlyWeekIndex(Day(2024, 3, 28)), 3);
  EXPECT_EQ(dialogs->monthlyAsked, 2);
  // A fifth: 4.
  EXPECT_EQ(calbook::GetMonthlyWeekIndex(Day(2024, 2, 29)), 4);
  EXPECT_EQ(calbook::GetMonthlyWeekIndex(Day(2024, 3, 5)), 0);

  uint8_t mask = kMon;
  calbook::MoveWeekday(&mask, Day(2024, 3, 11), Day(2024, 3, 13));
  EXPECT_EQ(mask, kWed);
  mask = kMon | kWed;
  calbook::MoveWeekday(&mask, Day(2024, 3, 11), Day(2024, 3, 13));
  EXPECT_EQ(mask, kMon | kWed);

  // A repeat end on the series' own first day: no repeat at all.
  auto record = week.Add("once", makeLocal(2024, 3, 12, 9), makeLocal(2024, 3, 12, 10));
  week.Reload();
  CEventItem* box = week.Box("once");
  box->SetRepeatWeekly(kWed, 1, rectables::maxDate(), 1);
  EXPECT_TRUE(record->IsRepeatingEvt());
  box->SetRepeatDaily(2, 1, makeLocal(2024, 3, 12, 18), 1);
  EXPECT_FALSE(record->IsRepeatingEvt());
  // The end date 0 means no end for the rules other than daily.
  box->SetRepeatMonthlyByDate(12, 1, 0, 1);
  EXPECT_EQ(box->GetRepeatEndDate(), rectables::maxDate());
  box->SetRepeatYearlyByDate(2, 12, 1, Day(2030, 3, 12), 1);
  EXPECT_EQ(box->GetRepeatEndDate(), Day(2030, 3, 12));
}

TEST(RepeatRules, NoteAndAlarmFlows) {
  ShownWeek week;
  calbook::testkit::DialogScope dialogs;
  auto series = Daily(week, "yoga", makeLocal(2024, 3, 1, 18), makeLocal(2024, 3, 1, 19));
  series->SetAlarm(1);
  series->SetAlarmUnit(0);
  series->SetAlarmAdvance(10);
  week.Reload();

  // A note for one occurrence: 6546 before the note dialog; "Current" gives a copy.
  dialogs->repeatAnswers = {ID_REPEAT_CURRENT};
  testsupport::onNextModal([](QWidget* modal) {
    auto* note = dynamic_cast<CNoteEditDlg*>(modal);
    ASSERT_NE(note, nullptr);
    note->Edit()->SetWindowText(QStringLiteral("bring a mat"));
    note->accept();
  });
  week.grid()->SelectEvent(BoxOn(week, "yoga", 2), CEventGrid::kSelect);
  week.grid()->OnEventNote();
  EXPECT_EQ(dialogs->asked, (std::vector<uint32_t>{6546}));
  auto records = week.Records();
  ASSERT_EQ(records.size(), 2u);
  EXPECT_EQ(records[1]->GetNote(), QStringLiteral("bring a mat"));
  EXPECT_TRUE(series->GetNote().isEmpty());
  EXPECT_TRUE(series->IsException(Day(2024, 3, 13)));

  // Cancel at 6546: the note dialog does not open.
  dialogs->repeatAnswers = {platform::IDCANCEL};
  EXPECT_EQ(BoxOn(week, "yoga", 3)->EditNote(nullptr), 4);

  // Only the alarm advance of one occurrence, changed in Edit Event with "Current": a
  // copy with the new advance; the series keeps its own.
  dialogs->editAnswers.push_back(
      [](const calbook::EventDialogRequest& request, calbook::EventDialogResult& r) {
        r = calbook::testkit::ResultFrom(request);
        r.alarmAdvance = 30;
        return true;
      });
  dialogs->repeatAnswers = {ID_REPEAT_CURRENT};
  week.grid()->SelectEvent(BoxOn(week, "yoga", 4), CEventGrid::kSelect);
  week.grid()->EditSelectedEvent();
  records = week.Records();
  ASSERT_EQ(records.size(), 3u);
  EXPECT_EQ(records[2]->GetAlarmAdvance(), 30);
  EXPECT_EQ(records[2]->GetStartTime(), makeLocal(2024, 3, 15, 18));
  EXPECT_EQ(series->GetAlarmAdvance(), 10);
}

TEST(RepeatRules, AlarmForwardSplitAcrossTheClockChangeKeepsTheDayBefore) {
  ShownWeek week;
  calbook::testkit::DialogScope dialogs;
  week.fixture->ShowWeek(2024, 4, 1);
  // Half past midnight: 24 hours before Monday 1 April 00:30 summer time is Saturday.
  auto series = Daily(week, "pills", makeLocal(2024, 3, 25, 0, 30), makeLocal(2024, 3, 25, 0, 45));
  week.Reload();
  dialogs->alarmAnswers.push_back([](CEventItem*, calbook::AlarmDialogResult& r) {
    r.alarm = 1;
    r.unit = 0;
    r.advance = 5;
    return true;
  });
  dialogs->repeatAnswers = {ID_REPEAT_ALL};
  EXPECT_EQ(BoxOn(week, "pills", 0)->ChangeAlarm(), 3);
  EXPECT_EQ(dialogs->asked, (std::vector<uint32_t>{6549}));
  EXPECT_EQ(EndOf(*series), Day(2024, 3, 31));
  EXPECT_FALSE(series->IsAlarm());
  const auto records = week.Records();
  ASSERT_EQ(records.size(), 2u);
  EXPECT_EQ(records[1]->GetStartTime(), makeLocal(2024, 4, 1, 0, 30));
  EXPECT_TRUE(records[1]->IsAlarm());
  EXPECT_EQ(records[1]->GetAlarmAdvance(), 5);
  EXPECT_TRUE(records[1]->IsRepeatingEvt());
}

TEST(RepeatRules, FailuresLeaveNothingHalfDone) {
  ShownWeek week;
  calbook::testkit::DialogScope dialogs;
  testsupport::MessageBoxScript boxes;
  auto series = Daily(week, "walk", makeLocal(2024, 3, 1, 9), makeLocal(2024, 3, 1, 10));
  week.Reload();
  // A forward split whose new box cannot be made leaves no record behind.
  auto previous = calbook::SetItemFactory(
      [](rectables::CCalBkTable*, std::shared_ptr<CCalBkRecord>) -> std::unique_ptr<CEventItem> {
        return nullptr;
      });
  dialogs->repeatAnswers = {ID_REPEAT_ALL};
  CEventItem* box = BoxOn(week, "walk", 2);
  CRect moved = box->m_rect;
  moved.top += 2 * week.grid()->SlotHeight();
  moved.bottom += 2 * week.grid()->SlotHeight();
  EXPECT_EQ(box->ApplyTrack(moved, -1), 2);
  calbook::SetItemFactory(previous);
  EXPECT_EQ(week.table()->GetRecordCount(), 1);
  EXPECT_EQ(EndOf(*series), rectables::maxDate());
  EXPECT_EQ(series->GetStartTime(), makeLocal(2024, 3, 1, 9));

  // Edit Event on a new event without a record: OK with a description makes the record
  // first; OK with neither description nor note deletes the empty event.
  week.Reload();
  Click(week.grid(), week.At(0, 15, 0));
  CEventItem* fresh = week.grid()->SelectedEvent();
  ASSERT_NE(fresh, nullptr);
  ASSERT_EQ(fresh->Record(), nullptr);
  week.grid()->Editor()->SetWindowText(QString());
  dialogs->editAnswers.push_back(
      [](const calbook::EventDialogRequest& request, calbook::EventDialogResult& r) {
        r = calbook::testkit::ResultFrom(request);
        r.description = QStringLiteral("Lunch");
        r.start = makeLocal(2024, 3, 11, 12);
        r.end = makeLocal(2024, 3, 11, 13);
        r.noTime = false;
        return true;
      });
  week.grid()->EditSelectedEvent();
  auto records = week.Records();
  ASSERT_EQ(records.size(), 2u);
  EXPECT_EQ(records[1]->GetDescription(), QStringLiteral("Lunch"));
  EXPECT_EQ(records[1]->GetStartTime(), makeLocal(2024, 3, 11, 12));

  Click(week.grid(), week.At(1, 16, 0));  // ends the selection
  Click(week.grid(), week.At(1, 16, 0));
  ASSERT_NE(week.grid()->SelectedEvent(), nullptr);
  week.grid()->Editor()->SetWindowText(QString());
  dialogs->editAnswers.push_back(
      [](const calbook::EventDialogRequest& request, calbook::EventDialogResult& r) {
        r = calbook::testkit::ResultFrom(request);
        r.description.clear();
        return true;
      });
  const size_t shown = week.grid()->Items().size();
  week.grid()->EditSelectedEvent();
  EXPECT_EQ(week.grid()->Items().size(), shown - 1);
  EXPECT_EQ(week.Records().size(), 2u);
}

namespace {
// A table that takes no more records.
class FullTable : public rectables::CCalBkTable {
 public:
  long AppendBlankRecord(rectables::CBaseRecord&) override { return rectables::RT_ERR_TABLE_FULL; }
};
}  // namespace

TEST(RepeatRules, AnEventTheTableRefusesIsNotShownAsKept) {
  ShownWeek week;
  FullTable full;
  // The item stays without a record and says so.
  CEventItem item(&full, nullptr);
  EXPECT_EQ(item.SetDescription(QStringLiteral("x")), -1);
  EXPECT_EQ(item.Record(), nullptr);
  EXPECT_EQ(full.GetRecordCount(), 0);

  // In the grid: the box goes and the user is told.
  CEventItem* refused = week.grid()->AddEventItem(std::make_unique<CEventItem>(&full, nullptr));
  refused->m_timeStart = makeLocal(2024, 3, 12, 10);
  refused->m_timeEnd = makeLocal(2024, 3, 12, 11);
  week.column(1)->AddEvent(refused);
  week.grid()->SelectEvent(refused, CEventGrid::kSelect | CEventGrid::kRepaint | CEventGrid::kStartEdit);
  ASSERT_TRUE(week.grid()->Editor()->IsActive());
  QTest::keyClicks(week.grid()->Editor(), QStringLiteral("Dentist"));
  testsupport::MessageBoxScript boxes;
  boxes.expect(QStringLiteral("holds the most records it can"));
  QTest::keyClick(week.grid()->Editor(), Qt::Key_Return);
  EXPECT_EQ(week.Box(QStringLiteral("Dentist")), nullptr);
  EXPECT_EQ(week.grid()->SelectedEvent(), nullptr);
  for (const auto& owned : week.grid()->Items()) EXPECT_NE(owned.get(), refused);
}

TEST(RepeatRules, DeletingOneOccurrenceOrTheSeries) {
  ShownWeek week;
  calbook::testkit::DialogScope dialogs;
  week.host.options.SetConfirmOnDelete(0);
  auto series = Daily(week, "run", makeLocal(2024, 3, 1, 6), makeLocal(2024, 3, 1, 7));
  week.Reload();
  dialogs->repeatAnswers = {ID_REPEAT_CURRENT};
  EXPECT_EQ(week.grid()->DeleteEvent(BoxOn(week, "run", 3), true), 1);
  EXPECT_TRUE(series->IsException(Day(2024, 3, 14)));
  EXPECT_EQ(week.Boxes("run"), 6);
  // "All" from a later box marks the record through the box that owns it.
  CEventItem* later = BoxOn(week, "run", 5);
  ASSERT_EQ(later->m_bShared, 1);
  dialogs->repeatAnswers = {ID_REPEAT_ALL};
  week.grid()->DeleteEvent(later, true);
  EXPECT_TRUE(series->IsDeleted());
  EXPECT_EQ(week.Boxes("run"), 0);
}

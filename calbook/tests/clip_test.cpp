// The event clipboard block: its layout, the blocks a reader refuses, and copy, cut and
// paste of whole events through the clipboard with the view's update rules.
#include <gtest/gtest.h>

#include <QClipboard>
#include <QMenu>
#include <QMimeData>

#include "eventclip.h"
#include "eventedit.h"
#include "gridtest.h"
#include "platform/bytes.h"
#include "platform/commands.h"
#include "testsupport/messageboxscript.h"

using namespace gridtest;

namespace {

// Writes eight 32-bit numbers and then the tail as it stands. The two lengths are taken on trust
// from the caller and not measured from the tail, so a case can claim lengths that its texts do
// not have. The last two numbers are fixed at 0 and 1.
QByteArray Block(int32_t descriptionLength, int32_t noteLength, int32_t duration, int32_t start, int32_t unit,
                 int32_t advance, const QByteArray& tail) {
  platform::ByteWriter out;
  for (int32_t v : {descriptionLength, noteLength, duration, start, unit, advance, int32_t{0}, int32_t{1}})
    out.i32(v);
  out.bytes(tail);
  return out.take();
}

// size() leaves out the zero that QByteArray keeps behind its data, so the reader sees exactly the
// bytes of the block and a missing terminator stays missing.
bool Parse(const QByteArray& block, calbook::EventClipRecord& record) {
  return calbook::ParseEventClipRecord(block.constData(), static_cast<size_t>(block.size()), record);
}

// Asks for the state of a command the way a menu does before it is shown. An id for which no
// handler sets a state counts as enabled.
bool Enabled(CCalbookView* view, uint32_t id) {
  platform::CommandUI ui(id);
  view->OnCmdMsg(id, platform::CmdMsg::Update, &ui);
  return ui.enabled().value_or(true);
}

void PutOnClipboard(const QByteArray& block) {
  auto data = std::make_unique<QMimeData>();
  data->setData(calbook::RegisterEventClipFormat(), block);
  // The clipboard takes ownership of the mime data, hence release(): a unique_ptr that kept it
  // would delete it a second time.
  QApplication::clipboard()->setMimeData(data.release());
}

}  // namespace

TEST(Clip, BlocksWrittenAndTheTimesTheyGive) {
  ShownWeek week;
  auto timed =
      week.Add(QStringLiteral("Zahnarzt ü"), makeLocal(2024, 3, 12, 9, 45), makeLocal(2024, 3, 12, 11, 15));
  timed->SetNote(QStringLiteral("Karte"));
  timed->SetAlarm(1);
  timed->SetAlarmUnit(1);
  timed->SetAlarmAdvance(2);
  timed->SetPrivate(1);
  week.Add(QString(), makeLocal(2024, 3, 13), makeLocal(2024, 3, 13), true);
  week.Reload();
  const QByteArray written = calbook::WriteEventClipRecord(*week.Box(QStringLiteral("Zahnarzt ü")));
  // The length fields count UTF-8 bytes, not characters. "Zahnarzt ü" has 10 characters but 11
  // bytes, since ü takes two, so the whole block is 34 + 11 + 5 = 50 bytes.
  const QByteArray description = QStringLiteral("Zahnarzt ü").toUtf8();
  EXPECT_EQ(written.size(), 34 + description.size() + 5);
  platform::ByteReader in(written);
  EXPECT_EQ(in.i32(), description.size());
  EXPECT_EQ(in.i32(), 5);
  // Durations are written as hours * 100 + minutes, like the start. 9:45 to 11:15 is 1 h 30 min
  // and gives 130, not the 90 minutes it lasts.
  EXPECT_EQ(in.i32(), 130) << "1 h 30 min";
  EXPECT_EQ(in.i32(), 945);
  EXPECT_EQ(in.i32(), 1);
  EXPECT_EQ(in.i32(), 2);
  EXPECT_EQ(in.i32(), 1);
  EXPECT_EQ(in.i32(), 1);
  calbook::EventClipRecord record;
  ASSERT_TRUE(Parse(written, record));
  EXPECT_EQ(record.description, QStringLiteral("Zahnarzt ü"));
  EXPECT_EQ(record.note, QStringLiteral("Karte"));

  CEventItem* untimed = nullptr;
  // The untimed event was added without a description, so it is found by its flag and not by its
  // text.
  for (const auto& item : week.grid()->Items())
    if (item->IsUntimed()) untimed = item.get();
  ASSERT_NE(untimed, nullptr);
  const QByteArray empty = calbook::WriteEventClipRecord(*untimed);
  // Eight numbers of four bytes make 32, and each of the two empty texts still brings its closing
  // zero: 34 is the smallest block there is.
  EXPECT_EQ(empty.size(), 34) << "no texts: 34 bytes";
  ASSERT_TRUE(Parse(empty, record));
  EXPECT_EQ(record.duration, 0);
  // An untimed event is marked by a start of -1, because 0 would read as midnight in the hour *
  // 100 + minute form.
  EXPECT_EQ(record.start, -1);

  struct Times {
    int32_t start, duration;
    int startHour, startMinute, endHour, endMinute;
  };
  // Hours and minutes must be added apart. 945 + 130 has 75 minutes, which carry into the next
  // hour and give 11:15; the plain sum 1075 is no time of day. 2300 + 130 would end at 0:30 on the
  // next day and is held at 23:55 instead. A start of -1 gives -1 for both parts, at the start and
  // at the end.
  const Times times[] = {
      {945, 130, 9, 45, 11, 15},  {2200, 130, 22, 0, 23, 30}, {2300, 130, 23, 0, 23, 55},
      {1045, 30, 10, 45, 11, 15}, {-1, 0, -1, -1, -1, -1},
  };
  for (const Times& t : times) {
    calbook::EventClipRecord r;
    r.start = t.start;
    r.duration = t.duration;
    int h = 0, m = 0;
    calbook::GetClipStart(r, h, m);
    EXPECT_EQ(std::make_pair(h, m), std::make_pair(t.startHour, t.startMinute)) << t.start;
    calbook::GetClipEnd(r, h, m);
    EXPECT_EQ(std::make_pair(h, m), std::make_pair(t.endHour, t.endMinute)) << t.start << "+" << t.duration;
  }
}

TEST(Clip, BlocksOfOtherProgramsAreTakenOnlyWhenSound) {
  // The size is passed because a QByteArray made from a bare pointer stops at the first zero. "Ab"
  // and "Note" with a zero behind each are 2 + 1 + 4 + 1 = 8 bytes.
  const QByteArray texts = QByteArray("Ab\0Note\0", 8);
  struct Case {
    const char* name;
    QByteArray block;
    bool read;
    int unit = 0;
    int advance = 0;
  };
  // Two kinds of bad input are told apart: an alarm unit or advance out of range is brought into
  // range and the block is still read, while wrong lengths, missing zeros or impossible times
  // refuse it. In the wrapping case the two lengths add up to 0xFFFFFFFE, which is -2 in 32 bits;
  // with the 34 fixed bytes that makes 32, less than the 40 bytes present, so a 32-bit sum would
  // let the block through.
  const Case cases[] = {
      {"sound", Block(2, 4, 130, 945, 1, 5, texts), true, 1, 5},
      {"larger than it needs", Block(2, 4, 0, -1, 2, 99, texts + QByteArray(10, 'x')), true, 2, 99},
      {"unit out of range reads as minutes", Block(2, 4, 0, -1, 7, 5, texts), true, 0, 5},
      {"negative advance reads as 1", Block(2, 4, 0, -1, 1, -3, texts), true, 1, 1},
      {"advance above 99 reads as 99", Block(2, 4, 0, -1, 1, 150, texts), true, 1, 99},
      {"shorter than 34 bytes", Block(0, 0, 0, -1, 0, 0, {}).left(33), false},
      {"a negative length", Block(-1, 4, 0, -1, 0, 0, texts), false},
      {"lengths past the end", Block(2, 40, 0, -1, 0, 0, texts), false},
      {"lengths that wrap in 32 bits", Block(0x7FFFFFFF, 0x7FFFFFFF, 0, -1, 0, 0, texts), false},
      {"description without its zero", Block(2, 4, 0, -1, 0, 0, QByteArray("AbxNote\0", 8)), false},
      {"note without its zero", Block(2, 4, 0, -1, 0, 0, QByteArray("Ab\0Notex", 8)), false},
      {"start past midnight", Block(2, 4, 30, 2400, 0, 0, texts), false},
      {"start with 60 minutes", Block(2, 4, 30, 960, 0, 0, texts), false},
      {"start below -1", Block(2, 4, 0, -2, 0, 0, texts), false},
      {"a negative duration", Block(2, 4, -5, 900, 0, 0, texts), false},
      {"a duration with 75 minutes", Block(2, 4, 75, 900, 0, 0, texts), false},
  };
  for (const Case& c : cases) {
    calbook::EventClipRecord record;
    // A marker that shows whether the reader wrote to the record: a refused block must leave the
    // caller's record as it was.
    record.description = QStringLiteral("untouched");
    EXPECT_EQ(Parse(c.block, record), c.read) << c.name;
    if (!c.read) {
      EXPECT_EQ(record.description, QStringLiteral("untouched")) << c.name;
      continue;
    }
    EXPECT_EQ(record.description, QStringLiteral("Ab")) << c.name;
    EXPECT_EQ(record.note, QStringLiteral("Note")) << c.name;
    EXPECT_EQ(record.alarmUnit, c.unit) << c.name;
    EXPECT_EQ(record.alarmAdvance, c.advance) << c.name;
  }
  // A null pointer is refused even with a length that would be large enough. The record made in
  // the call lives until the end of the full expression, long enough for the reference to it.
  EXPECT_FALSE(calbook::ParseEventClipRecord(nullptr, 40, *std::make_unique<calbook::EventClipRecord>()));
}

TEST(Clip, CopyCutAndPasteWholeEventsThroughTheClipboard) {
  ShownWeek week;
  CCalbookView* view = week.fixture->view();
  CEventGrid* grid = week.grid();
  // The clipboard is shared by the whole process, so a block left by another test would enable
  // Paste below.
  QApplication::clipboard()->clear();
  auto source =
      week.Add(QStringLiteral("Dentist"), makeLocal(2024, 3, 12, 9, 45), makeLocal(2024, 3, 12, 11, 15));
  source->SetNote(QStringLiteral("card"));
  source->SetAlarm(1);
  source->SetAlarmUnit(2);
  source->SetAlarmAdvance(1);
  week.Reload();
  EXPECT_FALSE(Enabled(view, platform::ID_EDIT_COPY)) << "nothing selected";
  EXPECT_FALSE(Enabled(view, platform::ID_EDIT_PASTE)) << "no block";
  grid->SelectEvent(week.Box(QStringLiteral("Dentist")), CEventGrid::kSelect | CEventGrid::kRepaint);
  EXPECT_TRUE(Enabled(view, platform::ID_EDIT_COPY));
  EXPECT_TRUE(Enabled(view, platform::ID_EDIT_CUT));
  platform::ExecuteCommand(view, platform::ID_EDIT_COPY);
  ASSERT_TRUE(calbook::ClipboardHasEventBlock());
  // Paste goes to the current day at the copied time.
  grid->SelectEvent(nullptr, CEventGrid::kRepaint);
  // Column 3 is Thursday 14 March in the week from Monday the 11th. The source is on the 12th, so
  // the checks below can tell that the date comes from the current column and the time from the
  // block.
  grid->MakeCurrentColumn(week.column(3));
  EXPECT_TRUE(Enabled(view, platform::ID_EDIT_PASTE));
  platform::ExecuteCommand(view, platform::ID_EDIT_PASTE);
  auto records = week.Records();
  ASSERT_EQ(records.size(), 2u);
  const rectables::CCalBkRecord& pasted = *records[1];
  EXPECT_EQ(pasted.GetDescription(), QStringLiteral("Dentist"));
  EXPECT_EQ(pasted.GetNote(), QStringLiteral("card"));
  EXPECT_EQ(pasted.GetStartTime(), makeLocal(2024, 3, 14, 9, 45));
  EXPECT_EQ(pasted.GetEndTime(), makeLocal(2024, 3, 14, 11, 15));
  EXPECT_TRUE(pasted.IsAlarm());
  EXPECT_EQ(pasted.GetAlarmUnit(), 2);
  // Paste leaves the new event selected, in the column it was pasted to.
  ASSERT_NE(grid->SelectedEvent(), nullptr);
  EXPECT_EQ(grid->SelectedEvent()->m_pColumn, week.column(3));

  // Cut: copied, then deleted without asking.
  week.Add(QStringLiteral("All day"), makeLocal(2024, 3, 15), makeLocal(2024, 3, 15), true);
  week.Reload();
  grid->SelectEvent(week.Box(QStringLiteral("All day")), CEventGrid::kSelect | CEventGrid::kRepaint);
  platform::ExecuteCommand(view, platform::ID_EDIT_CUT);
  EXPECT_EQ(week.Boxes(QStringLiteral("All day")), 0);
  EXPECT_EQ(grid->SelectedEvent(), nullptr);
  // An untimed event pastes untimed, on the current day.
  grid->MakeCurrentColumn(week.column(0));
  platform::ExecuteCommand(view, platform::ID_EDIT_PASTE);
  records = week.Records();
  // Taken from the end of the list, so the check does not depend on how many records the cut has
  // left.
  const auto& allDay = *records.back();
  EXPECT_EQ(allDay.GetDescription(), QStringLiteral("All day"));
  EXPECT_TRUE(allDay.IsUnTimed());
  EXPECT_EQ(allDay.GetStartTime(), makeLocal(2024, 3, 11));

  // While the editor is shown its own rules hold.
  grid->SelectEvent(week.Box(QStringLiteral("Dentist")), CEventGrid::kSelect | CEventGrid::kStartEdit);
  ASSERT_TRUE(grid->Editor()->IsActive());
  grid->Editor()->SetWindowText(QStringLiteral("Dentist"));
  // At this point an event is being edited and an event block is still on the clipboard from the
  // cut. Neither enables the commands: with the editor open, Copy needs selected text and Paste
  // needs text.
  EXPECT_FALSE(Enabled(view, platform::ID_EDIT_COPY)) << "an editor without a selection";
  EXPECT_FALSE(Enabled(view, platform::ID_EDIT_PASTE)) << "an editor and no text on the clipboard";
  grid->CancelEdit(true);
}

TEST(Clip, PasteEventAtARightClickedSlotAndBadBlocksMakeNothing) {
  ShownWeek week;
  CEventGrid* grid = week.grid();
  QApplication::clipboard()->clear();
  // Without a block the slot's menu offers Paste Event disabled.
  Click(grid, week.At(2, 14, 0), Qt::RightButton);
  ASSERT_NE(grid->SlotPopup(), nullptr);
  EXPECT_TRUE(grid->SlotPopup()->isVisible());
  EXPECT_FALSE(grid->SlotPopup()->actions().at(1)->isEnabled());
  grid->SlotPopup()->close();

  // Description of 5 bytes, empty note: "Swim!" with its zero and the zero of the note are 7
  // bytes. The \x21 is the exclamation mark. The start of 10:45 differs from the clicked slot, so
  // the test can tell which of the two is used.
  PutOnClipboard(Block(5, 0, 30, 1045, 0, 10, QByteArray("Swim\x21\0\0", 7)));
  // The menu is opened again because the first one was closed with Paste Event disabled; the entry
  // has to follow the new clipboard contents.
  Click(grid, week.At(2, 14, 0), Qt::RightButton);
  ASSERT_TRUE(grid->SlotPopup()->actions().at(1)->isEnabled());
  grid->SlotPopup()->actions().at(1)->trigger();
  grid->SlotPopup()->close();
  auto records = week.Records();
  ASSERT_EQ(records.size(), 1u);
  // At the slot's whole hour, as long as the copied event.
  EXPECT_EQ(records[0]->GetDescription(), QStringLiteral("Swim!"));
  // The slot replaces the block's 10:45, and the duration of 30 still counts: 14:00 to 14:30.
  EXPECT_EQ(records[0]->GetStartTime(), makeLocal(2024, 3, 13, 14, 0));
  EXPECT_EQ(records[0]->GetEndTime(), makeLocal(2024, 3, 13, 14, 30));

  // In the untimed band the event has no time.
  const CRect band = week.column(4)->Rect();
  // Three pixels under the heading, in the middle of column 4, is inside the untimed band. The
  // block on the clipboard still has a time, which the band overrules.
  Click(grid, QPoint((band.left + band.right) / 2, grid->HeadingHeight() + 3), Qt::RightButton);
  grid->SlotPopup()->actions().at(1)->trigger();
  grid->SlotPopup()->close();
  records = week.Records();
  ASSERT_EQ(records.size(), 2u);
  EXPECT_TRUE(records[1]->IsUnTimed());
  EXPECT_EQ(records[1]->GetStartTime(), makeLocal(2024, 3, 15));
  EXPECT_EQ(records[1]->GetEndTime(), makeLocal(2024, 3, 15));

  // A block of the format that is not sound: Paste beeps and makes nothing.
  PutOnClipboard(Block(2, 4, 0, 2500, 0, 0, QByteArray("Ab\0Note\0", 8)));
  // Set up before the command runs, so that the beep is recorded.
  testsupport::MessageBoxScript boxes;
  grid->MakeCurrentColumn(week.column(1));
  platform::ExecuteCommand(week.fixture->view(), platform::ID_EDIT_PASTE);
  EXPECT_EQ(boxes.beeps().size(), 1u);
  // The two events pasted earlier are still the whole table.
  EXPECT_EQ(week.Records().size(), 2u);
}

#include <gtest/gtest.h>
#include <QLineEdit>
#include <QTest>
#include <array>

#include "deskcore/ui/editdate.h"
#include "deskcore/ui/uimessages.h"
#include "rectables/rtypes.h"
#include "testsupport/messageboxscript.h"
#include "testsupport/zoneguard.h"
#include "uitest.h"

using namespace deskcore::ui;
using deskcore_test::RecordingWindow;
using deskcore_test::showActive;
using testsupport::LocaleGuard;
using testsupport::ZoneGuard;

namespace {

class EditDateTest : public ::testing::Test {
 protected:
  void SetUp() override {
    edit = new CEditDate(&parent);
    edit->setGeometry(10, 10, 120, 24);
    other = new QLineEdit(&parent);
    other->setGeometry(10, 50, 120, 24);
    ASSERT_TRUE(showActive(&parent));
  }
  // Types the text into the emptied field and leaves it; the reports it sent.
  std::vector<platform::LPARAM> typeAndLeave(const QString& text) {
    parent.messages.clear();
    edit->setFocus();
    edit->selectAll();
    QTest::keyClick(edit, Qt::Key_Delete);
    QTest::keyClicks(edit, text);
    other->setFocus();
    std::vector<platform::LPARAM> out;
    for (const auto& m : parent.of(WM_EDITDATE_CHANGED)) out.push_back(m.lParam);
    return out;
  }
  using Reports = std::vector<platform::LPARAM>;

  ZoneGuard zone{"America/New_York"};
  LocaleGuard locale{"en_US"};
  RecordingWindow parent;
  CEditDate* edit = nullptr;
  QLineEdit* other = nullptr;
};

}  // namespace

TEST_F(EditDateTest, TypedDatesAreReadCheckedAndWrittenBack) {
  testsupport::MessageBoxScript boxes;  // no box may come while typing
  struct Case {
    const char* typed;
    const char* shown;
    int y, m, d;  // 0: no valid date
    platform::LPARAM reportIfNotValid;
  } cases[] = {
      {"3/5/98", "3/5/98", 1998, 3, 5, 0},
      {"03-05-2005", "3/5/05", 2005, 3, 5, 0},
      {"12/31/2031", "12/31/31", 2031, 12, 31, 0},
      {"1/1/1970", "1/1/70", 1970, 1, 1, 0},
      {"1/1/30", "1/1/30", 2030, 1, 1, 0},  // two digits: the century rule
      {"1/1/75", "1/1/75", 1975, 1, 1, 0},
      {"March 8, 2026", "3/8/26", 2026, 3, 8, 0},  // a spring-forward day here
      {"11/1/2026", "11/1/26", 2026, 11, 1, 0},    // a fall-back day
      {"1/1/2040", "1/1/2040", 0, 0, 0, -1},       // beyond the desktop's dates
      {"1/1/1930", "1/1/1930", 0, 0, 0, -1},       // a full year is taken as typed
      {"12/31/1969", "12/31/1969", 0, 0, 0, -1},
      {"1/1/69", "1/1/69", 0, 0, 0, -1},       // 2069
      {"2/29/2031", "2/29/2031", 0, 0, 0, 0},  // no such day: not read as a date
      {"hello", "hello", 0, 0, 0, 0},          // no date at all
  };
  for (const Case& c : cases) {
    const Reports reports = typeAndLeave(c.typed);
    ASSERT_EQ(reports.size(), 1u) << c.typed;
    EXPECT_EQ(edit->GetWindowText(), c.shown) << c.typed;
    if (c.y) {
      EXPECT_EQ(reports[0], platform::makeLocal(c.y, c.m, c.d)) << c.typed;
      EXPECT_EQ(edit->IsValidDate(), 1);
      EXPECT_EQ((std::array<int, 3>{edit->Year(), edit->Month(), edit->Day()}),
                (std::array<int, 3>{c.y, c.m, c.d}));
    } else {
      EXPECT_EQ(reports[0], c.reportIfNotValid) << c.typed;
      EXPECT_EQ(edit->IsValidDate(), 0);
      EXPECT_EQ(edit->GetDate(), -1);
      platform::TimeValue v = 0;
      EXPECT_EQ(edit->GetDateEntered(v), 0) << c.typed;
    }
  }
  EXPECT_TRUE(boxes.shown().empty());
}

TEST_F(EditDateTest, TheTypedSignalSaysWhatTheFieldHeld) {
  testsupport::MessageBoxScript boxes;
  edit->AllowBlank(1);
  std::vector<std::pair<CEditDate::Entered, platform::TimeValue>> seen;
  QObject::connect(edit, &CEditDate::dateEntered, [&](CEditDate::Entered what, platform::TimeValue value) {
    seen.push_back({what, value});
  });
  using E = CEditDate::Entered;
  const Reports date = typeAndLeave("3/5/98");
  const Reports noDate = typeAndLeave("1/1/2040");
  const Reports unreadable = typeAndLeave("hello");
  const Reports emptied = typeAndLeave("");
  ASSERT_EQ(seen.size(), 4u);
  EXPECT_EQ(seen[0], std::make_pair(E::Date, platform::makeLocal(1998, 3, 5)));
  EXPECT_EQ(seen[1].first, E::NoDate);
  EXPECT_EQ(seen[2].first, E::Unreadable);
  EXPECT_EQ(seen[3].first, E::NoDate);
  // The message on top carries the same in its old form.
  EXPECT_EQ(date, Reports{platform::makeLocal(1998, 3, 5)});
  EXPECT_EQ(noDate, Reports{-1});
  EXPECT_EQ(unreadable, Reports{0});
  EXPECT_EQ(emptied, Reports{-1});
}

TEST_F(EditDateTest, GermanShortForm) {
  LocaleGuard german("de_DE");
  const auto reports = typeAndLeave("5.3.98");
  ASSERT_EQ(reports.size(), 1u);
  EXPECT_EQ(reports[0], platform::makeLocal(1998, 3, 5));
  EXPECT_EQ(edit->GetWindowText(), "05.03.98");
  EXPECT_EQ(edit->GetDay(), "Donnerstag");
}

TEST_F(EditDateTest, DatesSetByTheProgram) {
  testsupport::MessageBoxScript boxes;
  edit->SetDate(platform::makeLocal(2026, 7, 4, 15, 30));
  EXPECT_EQ(edit->GetWindowText(), "7/4/26");
  EXPECT_EQ(edit->GetDay(), "Saturday");
  platform::TimeValue v = 0;
  EXPECT_EQ(edit->GetDateEntered(v), 1);
  EXPECT_EQ(v, platform::makeLocal(2026, 7, 4));
  // An invalid date is refused with a message and the last value comes back.
  boxes.expect("Invalid date entered.");
  parent.messages.clear();
  edit->SetDate(2040, 1, 1);
  EXPECT_EQ(boxes.shown().size(), 1u);
  EXPECT_EQ(edit->GetWindowText(), "7/4/26");
  EXPECT_EQ(edit->Year(), 2026);
  const auto changed = parent.of(WM_EDITDATE_CHANGED);
  ASSERT_EQ(changed.size(), 1u);
  EXPECT_EQ(changed[0].lParam, platform::makeLocal(2026, 7, 4, 15, 30));
  // Zero and negative values change neither the text nor the parts.
  edit->SetDate(platform::TimeValue(0));
  edit->SetDate(platform::TimeValue(-5));
  EXPECT_EQ(edit->GetWindowText(), "7/4/26");
  EXPECT_EQ(edit->Day(), 4);
  // Month or day out of range: ignored.
  edit->SetDate(2027, 13, 1);
  edit->SetDate(2027, 1, 32);
  EXPECT_EQ(edit->GetWindowText(), "7/4/26");
}

TEST_F(EditDateTest, BlankFields) {
  testsupport::MessageBoxScript boxes;
  platform::TimeValue v = 0;
  EXPECT_EQ(edit->IsBlank(), 1);
  EXPECT_EQ(edit->GetDateEntered(v), 0);
  EXPECT_EQ(v, rectables::maxDate());
  edit->AllowBlank(1);
  EXPECT_EQ(edit->GetDateEntered(v), 1);
  EXPECT_EQ(v, rectables::maxDate());
  // A field the user empties holds no date any more.
  typeAndLeave("3/5/98");
  const auto reports = typeAndLeave("");
  ASSERT_EQ(reports.size(), 1u);
  EXPECT_EQ(reports[0], -1);

  // A blank text stands in for an empty field.
  edit->AllowBlank(0);
  edit->SetBlankString("None");
  const auto blank = typeAndLeave("");
  EXPECT_EQ(edit->GetWindowText(), "None");
  EXPECT_EQ(edit->IsBlank(), 1);
  ASSERT_EQ(blank.size(), 1u);
  EXPECT_EQ(blank[0], -1);
  EXPECT_EQ(edit->GetDay(), "");
  // Deleting the text brings the blank text back at once.
  edit->setFocus();
  edit->SetWindowText("3/5/98");
  edit->selectAll();
  QTest::keyClick(edit, Qt::Key_Delete);
  EXPECT_EQ(edit->GetWindowText(), "None");
  EXPECT_TRUE(boxes.shown().empty());
}

TEST_F(EditDateTest, KeysAreOfferedToTheParentFirst) {
  parent.answer = [](uint32_t msg, platform::WPARAM key, platform::LPARAM) -> platform::LRESULT {
    // The parent steps dates with Page Up and Page Down and claims them.
    if ((msg == WM_EDITDATE_KEYDOWN || msg == WM_EDITDATE_KEYUP) && (key == 0x21 || key == 0x22)) return msg;
    return 0;
  };
  edit->setFocus();
  edit->SetWindowText("");
  QTest::keyClick(edit, Qt::Key_PageUp);
  QTest::keyClicks(edit, "1");
  QTest::keyClick(edit, Qt::Key_Return);  // swallowed outside a dialog
  EXPECT_EQ(edit->GetWindowText(), "1");
  const auto down = parent.of(WM_EDITDATE_KEYDOWN);
  ASSERT_EQ(down.size(), 3u);
  EXPECT_EQ(down[0].wParam, 0x21u);
  EXPECT_EQ(down[1].wParam, 0x31u);
  EXPECT_EQ(down[2].wParam, 0x0Du);
  EXPECT_EQ(parent.of(WM_EDITDATE_KEYUP).size(), 3u);
}

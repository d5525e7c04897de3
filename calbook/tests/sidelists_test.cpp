// The address list's texts, order and look-up: names, trimming, comparison and fitting as
// one table each, and the look-up field typing over three rows.
#include <gtest/gtest.h>

#include <QApplication>
#include <QMouseEvent>
#include <QTest>

#include "addresssidelist.h"
#include "calbookstrings.h"
#include "deskcore/ui/noteeditdlg.h"
#include "deskcore/ui/orvoedit.h"
#include "lookupedit.h"
#include "platform/ui/dialog.h"
#include "rectables/address.h"
#include "testkit.h"
#include "testsupport/messageboxscript.h"
#include "testsupport/modal.h"
#include "testsupport/zoneguard.h"

namespace {

// Puts address records into a real table, reads their display texts, order and fitted forms
// through the side list, then types into a look-up field joined to such a list. Add is the common
// way in: it appends a record and sets its name fields, and the list's functions take that record
// or gather the table's rows in FillAddresses. The look-up tests share one fixture that points
// list and field at each other before a test fills the rows, since a key may arrive in either
// window and move the selection in the list.
struct Name {
  const char* last;
  const char* first;
  const char* company;
};

// The blank record is appended before its fields are set, so the setters write to a row that
// already belongs to the table. Fill drops the returned pointer at once and still gets its names
// in the list, so the values live in the table and not in this object.
std::unique_ptr<rectables::CAddressRecord> Add(rectables::CAddressTable& table, const Name& name) {
  auto record = std::make_unique<rectables::CAddressRecord>(&table);
  table.AppendBlankRecord(*record);
  record->SetName(QString::fromUtf8(name.last));
  record->SetFirst(QString::fromUtf8(name.first));
  record->SetCompany(QString::fromUtf8(name.company));
  return record;
}

// With listBy 1 the person's name is shown and the company stands in when both names are empty.
// With 0 the company leads, followed by the last name or, without one, the first name: Smith, Ann
// of Acme gives "Acme, Smith", and with no company it falls back to "Smith, Ann".
struct NameCase {
  int listBy;
  Name name;
  const char* shown;  // null: "-Unnamed-"
};

// The rows with control characters show that a field is trimmed before it is judged empty.
// "\tAnn\rB" loses its leading tab and ends at the carriage return, leaving "Ann"; three fields of
// nothing but blanks count as no name and give the placeholder.
const NameCase kNames[] = {
    {1, {"Smith", "Ann", "Acme"}, "Smith, Ann"},
    {1, {"", "", "Acme"}, "Acme"},
    {1, {"", "Ann", "Acme"}, "Ann"},
    {1, {"", "", ""}, nullptr},
    {1, {" Smith\tJunior", "", ""}, "Smith"},
    {1, {"\r\n Smith", "\tAnn\rB", ""}, "Smith, Ann"},
    {0, {"Smith", "Ann", "Acme"}, "Acme, Smith"},
    {0, {"", "Bo", "Acme"}, "Acme, Bo"},
    {0, {"Smith", "Ann", ""}, "Smith, Ann"},
    {0, {"", "Ann", ""}, "Ann"},
    {0, {"   ", "\t", "\r\n"}, nullptr},
};

TEST(AddressList, DisplayNamesFollowTheListByRule) {
  testsupport::LocaleGuard locale("en_US");
  calbook::testkit::PinModuleFonts();
  rectables::CAddressTable table;
  CAddressSideList list;
  for (const NameCase& c : kNames) {
    // BuildDisplayName takes the order from the list and not from an argument, so it has to be set
    // before the call.
    list.m_nListBy = c.listBy;
    const auto record = Add(table, c.name);
    QString shown;
    list.BuildDisplayName(record.get(), shown);
    const QString expected = c.shown ? QString::fromUtf8(c.shown) : calbook::Text(calbook::IDS_UNNAMED);
    EXPECT_EQ(shown, expected) << c.listBy << " " << c.name.last << "/" << c.name.first << "/"
                               << c.name.company;
  }
}

// Leading spaces, tabs, carriage returns and line feeds are skipped, then the text ends at the
// next tab or carriage return. A line feed further in does not end it, so "Smith\nJr" stays whole
// while "Smith\rJr" becomes "Smith".
TEST(AddressList, TrimFieldKeepsTheFirstLine) {
  const struct {
    const char* in;
    const char* out;
  } cases[] = {{"Smith", "Smith"},
               {"  \r\n\tSmith", "Smith"},
               {"Smith\tJr", "Smith"},
               {"Smith\rJr", "Smith"},
               {"Smith\nJr", "Smith\nJr"},
               {" \t\r\n", ""},
               {"", ""}};
  for (const auto& c : cases)
    EXPECT_EQ(CAddressSideList::TrimField(QString::fromLatin1(c.in)), QString::fromLatin1(c.out)) << c.in;
}

TEST(AddressList, RecordsCompareByTheirShownFieldsInOrder) {
  testsupport::LocaleGuard locale("en_US");
  rectables::CAddressTable table;
  const struct {
    int listBy;
    Name a, b;
    // The exact result, -1, 0 or 1, and not merely its sign. In the last row Adams has no company,
    // so his last name meets the other's company: "Adams" sorts after "Acme" and the result is 1.
    int order;
  } cases[] = {
      {1, {"Adams", "", ""}, {"Baker", "", ""}, -1},
      {1, {"Baker", "Zoe", ""}, {"Baker", "Ann", ""}, 1},
      {1, {"Smith", "", ""}, {"Smith", "Ann", ""}, -1},  // runs out of fields first
      {1, {"Smith", "Ann", ""}, {"Smith", "Ann", ""}, 0},
      {1, {"", "", "Acme"}, {"Baker", "", ""}, -1},   // empty fields are skipped
      {1, {" Baker", "", ""}, {"Baker", "", ""}, 0},  // trimmed before comparing
      {0, {"Adams", "", "Zenith"}, {"Baker", "", "Acme"}, 1},
      {0, {"Adams", "", ""}, {"", "", "Acme"}, 1},
  };
  for (const auto& c : cases) {
    // The record for a is appended before b, yet two equal names must give 0: the place in the
    // table does not break a tie here.
    const auto a = Add(table, c.a), b = Add(table, c.b);
    EXPECT_EQ(CAddressSideList::CompareRecords(*a, *b, c.listBy), c.order) << c.a.last << " vs " << c.b.last;
    // Swapping the records must negate the result, which a sort relies on for a consistent order.
    EXPECT_EQ(CAddressSideList::CompareRecords(*b, *a, c.listBy), -c.order);
  }
}

TEST(AddressList, FitNameShortensTheWiderPart) {
  testsupport::LocaleGuard locale("en_US");
  calbook::testkit::PinModuleFonts();
  rectables::CAddressTable table;
  CAddressSideList list;
  const QFontMetrics metrics(list.font());
  const QString longPart = QStringLiteral("Wolfeschlegelsteinhausenbergerdorff");
  const int width = 160;
  const struct {
    Name name;
    // True when that part must come through whole. Of a short and a long part the long one alone
    // gives way, and with two long parts both are cut.
    bool lastKept;
    bool firstKept;
  } cases[] = {
      {{"Li", "Ann", ""}, true, true},
      {{"Wolfeschlegelsteinhausenbergerdorff", "Ann", ""}, false, true},
      {{"Li", "Wolfeschlegelsteinhausenbergerdorff", ""}, true, false},
      {{"Wolfeschlegelsteinhausenbergerdorff", "Wolfeschlegelsteinhausenbergerdorff", ""}, false, false},
  };
  for (const auto& c : cases) {
    const auto record = Add(table, c.name);
    QString name;
    // The list order is left at its starting value. These records have no company, so both orders
    // give "Last, First", which the checks below depend on. FitName then shortens this text in
    // place.
    list.BuildDisplayName(record.get(), name);
    list.FitName(name, record.get(), metrics, width);
    EXPECT_LE(metrics.horizontalAdvance(name), width + 2) << name.toStdString();
    // The comma belongs to the check: a last name cut to "Wolfe..." no longer has its full text
    // directly before the comma. The blank before the first name in the next check does the same
    // for that part.
    EXPECT_EQ(name.startsWith(QString::fromUtf8(c.name.last) + u','), c.lastKept) << name.toStdString();
    EXPECT_EQ(name.endsWith(u' ' + QString::fromUtf8(c.name.first)), c.firstKept) << name.toStdString();
    EXPECT_EQ(name.contains(QStringLiteral("...")), !(c.lastKept && c.firstKept)) << name.toStdString();
  }
  const auto unnamed = Add(table, {"", "", ""});
  // The text handed in does not match the record on purpose. FitName goes back to the record's
  // fields, finds none and starts from the placeholder, so the W of the long name must be gone. At
  // 30 pixels little of the placeholder may fit, hence the check of one character.
  QString name = longPart;
  list.FitName(name, unnamed.get(), metrics, 30);
  EXPECT_TRUE(name.startsWith(calbook::Text(calbook::IDS_UNNAMED).left(1))) << name.toStdString();
}

// The look-up over a filled list.
class LookUp : public ::testing::Test {
 protected:
  void SetUp() override {
    calbook::testkit::PinModuleFonts();
    list.m_nListBy = 1;
    // Both directions are needed: the field searches the list, and the list passes typed
    // characters to the field and clears it on an arrow key.
    lookup.SetList(&list);
    list.m_pLookup = &lookup;
    list.resize(300, 200);
    lookup.show();
  }
  void Fill(std::initializer_list<const char*> names) {
    for (const char* last : names) Add(table, {last, "", ""});
    list.FillAddresses(&table, 16);
  }
  // Declared first so that the locale is in force while the table, the list and the field are
  // built, and is given back after they are gone.
  testsupport::LocaleGuard locale{"en_US"};
  rectables::CAddressTable table;
  CAddressSideList list;
  CLookupEdit lookup;
};

TEST_F(LookUp, EachCharacterMovesToTheFirstMatchingRow) {
  Fill({"Adams", "Baker", "Bell"});
  ASSERT_EQ(list.GetCount(), 3);
  testsupport::MessageBoxScript boxes;
  int changes = 0;
  QObject::connect(&lookup, &CLookupEdit::lookupRowChanged, [&changes] { ++changes; });
  QTest::keyClicks(&lookup, QStringLiteral("b"));
  EXPECT_EQ(list.GetCurSel(), 1) << "Baker";
  // The capital E stays in the text as typed, but the search ignores case: "bE" passes over Baker
  // and stops at Bell.
  QTest::keyClicks(&lookup, QStringLiteral("E"));
  EXPECT_EQ(list.GetCurSel(), 2) << "Bell, case ignored";
  EXPECT_EQ(changes, 2);
  QTest::keyClicks(&lookup, QStringLiteral("x"));
  EXPECT_EQ(lookup.GetWindowText(), QStringLiteral("bE")) << "a character that matches nothing is refused";
  EXPECT_EQ(list.GetCurSel(), 2);
  EXPECT_EQ(boxes.beeps().size(), 1u);
  // The shorter text is searched afresh, so the selection goes back from Bell to Baker instead of
  // staying on a row that would still match.
  QTest::keyClick(&lookup, Qt::Key_Backspace);
  EXPECT_EQ(list.GetCurSel(), 1) << "b again: the first B row";
  QTest::keyClick(&lookup, Qt::Key_Backspace);
  EXPECT_EQ(lookup.GetWindowText(), QString());
  EXPECT_EQ(list.GetCurSel(), 0) << "an empty field selects row 0";
  // Typing into the list types into the look-up.
  QTest::keyClicks(&list, QStringLiteral("be"));
  EXPECT_EQ(lookup.GetWindowText(), QStringLiteral("be"));
  EXPECT_EQ(list.GetCurSel(), 2);
  // Up in the look-up goes to the list, which clears the look-up first.
  QTest::keyClick(&lookup, Qt::Key_Up);
  EXPECT_EQ(lookup.GetWindowText(), QString());
  // One row above Bell. Clearing the field this way does not leave the selection on row 0, as
  // emptying it with Backspace did.
  EXPECT_EQ(list.GetCurSel(), 1);
}

TEST_F(LookUp, AnEmptyListRefusesEveryCharacter) {
  Fill({});
  testsupport::MessageBoxScript boxes;
  QTest::keyClicks(&lookup, QStringLiteral("a"));
  EXPECT_EQ(lookup.GetWindowText(), QString());
  EXPECT_EQ(boxes.beeps().size(), 1u);
  EXPECT_EQ(list.GetCurSel(), -1);
}

// Rows with the same start lie together, and the topmost must be returned: "cole" fits rows 4 to 6
// and gives 4. The misses cover a prefix before the first row, one past the last, and "bellz",
// which would fall between Bellamy and Cole.
TEST_F(LookUp, FindPrefixTakesTheFirstOfARun) {
  Fill({"Baker", "Bell", "Bell", "Bellamy", "Cole", "Cole", "Cole", "Dunn"});
  const struct {
    const char* prefix;
    int row;
  } cases[] = {{"b", 0},    {"bel", 1}, {"bell", 1}, {"bella", 3}, {"c", 4},
               {"cole", 4}, {"d", 7},   {"a", -1},   {"e", -1},    {"bellz", -1}};
  for (const auto& c : cases) EXPECT_EQ(list.FindPrefix(QString::fromLatin1(c.prefix)), c.row) << c.prefix;
}

TEST_F(LookUp, TheIconStripOpensTheNoteOfItsRow) {
  Fill({"Adams", "Baker"});
  list.show();
  const auto send = [this](QEvent::Type type, QPoint at) {
    QMouseEvent event(type, QPointF(at), list.viewport()->mapToGlobal(QPointF(at)), Qt::LeftButton,
                      type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(list.viewport(), &event);
  };
  const int right = list.viewport()->width();
  const int y = list.GetItemRect(1).top + 3;
  // Neither a row nor the -1 of no row, so a change shows that the signal came.
  int released = -2;
  QObject::connect(&list, &CAddressSideList::rowReleased, [&released](int row) { released = row; });
  // Set up before the mouse events, because the editor is modal and opens while the release is
  // still being handled.
  testsupport::onNextModal([](QWidget* modal) {
    auto* editor = platform::findControl<COrvoEdit>(modal, CNoteEditDlg::kEditId);
    ASSERT_NE(editor, nullptr);
    editor->SetWindowText(QStringLiteral("  Call after five \r\n"));
    static_cast<QDialog*>(modal)->accept();
  });
  send(QEvent::MouseButtonPress, QPoint(right - 5, y));
  // Press and release are 20 pixels apart but both on the icon strip of row 1, which still counts
  // as one click on it.
  send(QEvent::MouseButtonRelease, QPoint(right - 25, y));
  EXPECT_EQ(list.GetCurSel(), 1);
  EXPECT_EQ(list.AddressAt(1)->GetNote(), QStringLiteral("Call after five")) << "trimmed on both ends";
  EXPECT_TRUE(list.AddressAt(1)->IsNote());
  // The remembered row of the press is given up after the release, so a later release cannot refer
  // to it.
  EXPECT_EQ(list.m_nNoteClickRow, -1);
  // A release outside the icons opens nothing (a note editor would fail the test).
  send(QEvent::MouseButtonPress, QPoint(right - 5, y));
  send(QEvent::MouseButtonRelease, QPoint(right / 2, y));
  EXPECT_EQ(list.AddressAt(1)->GetNote(), QStringLiteral("Call after five"));
  EXPECT_NE(released, -2);
}

}  // namespace

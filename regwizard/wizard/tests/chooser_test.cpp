// The access-number chooser: its table, its lists and its edit box; and the identifier.
#include <gtest/gtest.h>

#include <platform/settings.h>
#include <platform/ui/dialog.h>
#include <QComboBox>
#include <QLineEdit>
#include <QTest>

#include <regwizard/data/regfile.h>
#include <regwizard/wizard/countrydialer.h>
#include <regwizard/wizard/identifier.h>

#include "testsupport/messageboxscript.h"
#include "testsupport/zoneguard.h"
#include "wizardrun.h"

namespace regwizard::wizard {
namespace {

using Column = CountryDialer::Column;

// Rows are country, city and number split by tabs. They cover a repeated city, a CR LF line end, a
// line without tabs, texts over the length limits and a row with no number.
const QByteArray kTable =
    "LAND A\tCity 1\t111\n"
    "LAND A\tCity 1\t112\r\n"
    "LAND A\tCity 2\t121\n"
    "LAND B\tCity 1\t211\n"
    "no tabs at all\n"
    "A country name longer than twenty-seven\tA city name longer than twenty-nine\t+1 234 567 890 123 456 "
    "789\n"
    "LAND C\tOnly a city\n";

TEST(CountryDialer, ColumnsFilterAndDropRepeats) {
  CountryDialer table;
  table.parse(kTable);
  // Seven lines give six entries, because the line without tabs is dropped.
  ASSERT_EQ(table.entries().size(), 6u);
  using Texts = std::vector<QByteArray>;
  // LAND A fills three rows but appears once. The long name is cut at 27 characters, which leaves
  // its trailing space.
  EXPECT_EQ(table.column(Column::Country),
            (Texts{"LAND A", "LAND B", "A country name longer than ", "LAND C"}));
  EXPECT_EQ(table.column(Column::City, "LAND A"), (Texts{"City 1", "City 2"})) << "equal neighbours give one";
  // The row for 112 ends in CR LF, so this also shows that the carriage return does not end up in
  // the number.
  EXPECT_EQ(table.column(Column::Number, "LAND A", "City 1"), (Texts{"111", "112"}));
  // "City 1" exists under both countries; the country filter keeps 111 and 112 out.
  EXPECT_EQ(table.column(Column::Number, "LAND B", "City 1"), Texts{"211"});
  const CountryDialer::Entry& cut = table.entries()[4];
  EXPECT_EQ(cut.country.size(), 27);
  EXPECT_EQ(cut.city.size(), 29);
  // The number is cut at 21 characters, spaces included.
  EXPECT_EQ(cut.number, "+1 234 567 890 123 45");
  EXPECT_EQ(table.entries()[5].number, "") << "no third column";
  // The text's last byte is its end: a table not ending in a line feed loses it.
  table.parse("X\tY\t123");
  // Entry 0 is now the new row, so parse() replaces the earlier table instead of adding to it.
  EXPECT_EQ(table.entries().at(0).number, "12");
}

TEST(CountryDialer, EachLanguageHasATableWithTheServiceFirst) {
  for (const char* code : {"EN", "DE", "ES", "FR", "IT"}) {
    CountryDialer table;
    table.load(code);
    ASSERT_GE(table.entries().size(), 3u) << code;
    EXPECT_EQ(table.entries()[0].number, "1-800-555-0147") << code;
    EXPECT_EQ(table.entries()[1].number, "+1-555-555-0148") << code;
    for (const auto& entry : table.entries()) EXPECT_FALSE(entry.number.contains('\r')) << code;
  }
  CountryDialer none;
  // A code without a table leaves the list empty and raises no error.
  none.load("XX");
  EXPECT_TRUE(none.entries().empty());
}

const QByteArray kChooser = R"(
>WIND -WIZ 0 0 480 360 0 Chooser
>PAGE -P01 0 0 480 360 1 Chooser
>COUNTRYDIALER _CAL 10 10 220 180 -1 0
>END
)";

TEST(Chooser, ChoosingCountryAndCityFillsTheListsBelowAndTheNumber) {
  test::WizardRun run(kChooser);
  auto& chooser = run.find<CtryDialerWind>("_CAL");
  QComboBox* countries = chooser.list(CtryDialerWind::kCountryId);
  QComboBox* cities = chooser.list(CtryDialerWind::kCityId);
  QComboBox* numbers = chooser.list(CtryDialerWind::kNumberId);
  auto* edit = qobject_cast<QLineEdit*>(chooser.numberEdit());
  ASSERT_TRUE(countries && cities && numbers && edit);
  EXPECT_EQ(platform::controlId(edit), 4);
  // The first country, city and number are chosen while the page is built, before any key is
  // pressed.
  EXPECT_EQ(countries->currentText(), "Enrolmaster Service");
  EXPECT_EQ(chooser.value(), "1-800-555-0147");
  // A country with two cities: both, and the first city's numbers.
  countries->setFocus();
  while (countries->currentText() != "CANADA") QTest::keyClick(countries, Qt::Key_Down);
  // The loop above steps through the countries by keyboard, so the lists below are refilled by the
  // same path a user takes.
  EXPECT_EQ(cities->count(), 2);
  EXPECT_EQ(cities->itemText(0), "Montreal");
  EXPECT_EQ(chooser.value(), "+1 514 555 0104");
  // A city with two numbers lists both; the edit box shows the first.
  cities->setFocus();
  // One step down from Montreal reaches the city with two numbers, and the edit box takes the
  // first of them.
  QTest::keyClick(cities, Qt::Key_Down);
  EXPECT_EQ(numbers->count(), 2);
  EXPECT_EQ(chooser.value(), "+1 416 555 0105");
  // Choosing a number leaves the edit box as it was; a typed number stays.
  numbers->setFocus();
  QTest::keyClick(numbers, Qt::Key_Down);
  EXPECT_EQ(numbers->currentText(), "+1 416 555 0106");
  EXPECT_EQ(chooser.value(), "+1 416 555 0105");
  // Selecting first makes the typed text replace the shown number instead of joining it.
  edit->selectAll();
  QTest::keyClicks(edit, "0049 30 123");
  // The list goes back from the number ending 0106 to the one ending 0105, yet the typed text
  // stays.
  QTest::keyClick(numbers, Qt::Key_Up);
  EXPECT_EQ(chooser.value(), "0049 30 123");
  // setValue() has no effect on the chooser, so a stored value cannot replace the number in the
  // edit box.
  chooser.setValue("ignored");
  EXPECT_EQ(chooser.value(), "0049 30 123");
  // One field: the lists inside are not collected apart.
  engine::RecordLists lists;
  ASSERT_TRUE(engine::collect(*run.wizard().currentPage(), false, lists, run.context));
  EXPECT_EQ(lists.userFields.get("_CAL"), "0049 30 123");
  EXPECT_FALSE(lists.userFields.find("CtMn").field);
  // Enabling reaches the lists.
  chooser.enableWindow(false);
  // The negated "or" passes only if both controls are disabled.
  EXPECT_FALSE(countries->isEnabled() || edit->isEnabled());
}

TEST(Chooser, WithoutATableTheListsStayEmpty) {
  test::WizardRun run(kChooser, {}, "XX");
  auto& chooser = run.find<CtryDialerWind>("_CAL");
  // Ids 1 to 3 are the three lists; the edit box has id 4.
  for (int id : {1, 2, 3}) EXPECT_EQ(chooser.list(id)->count(), 0);
  EXPECT_EQ(chooser.value(), "");
}

// Pins the time zone and the clock so that identifiers built from the time can be predicted. The
// zone is declared before the clock because members are built in that order and makeLocal works in
// local time. The start is midnight on 2 January 1998, one day or 86400 seconds into the year.
class Identifier : public ::testing::Test {
 protected:
  testsupport::TestEnvironment env;
  testsupport::ZoneGuard zone{"Europe/Berlin"};
  data::ManualClock clock{platform::makeLocal(1998, 1, 2)};
};

TEST_F(Identifier, KindAIsTheSecondsSince1998AndTheSecondsSinceStart) {
  SerialMaker maker(clock);
  maker.setKind('A');
  clock.advance(5000);
  // Nine digits for the start time and four for the seconds since: 86400 gives 000086400, and 5000
  // milliseconds give 0005.
  EXPECT_EQ(maker.identifier(), "0000864000005");
  EXPECT_TRUE(maker.made());
  EXPECT_TRUE(maker.mayGoOn());
  SerialMaker affixed(clock);
  affixed.setKind('x');
  // A letter that is no known kind falls back to A.
  EXPECT_EQ(affixed.kind(), 'A');
  affixed.setAffixes("KX", "Z");
  // This maker was created after the clock had moved on, so it starts at 86405 with 0000 seconds
  // elapsed, and the affixes go around the 13 digits.
  EXPECT_EQ(affixed.identifier(), "KX0000864050000Z");
  SerialMaker random(clock);
  random.setKind('C');
  const QByteArray id = random.identifier();
  // Kind C keeps the nine time digits; the last four are not predictable, so just the length is
  // checked for them.
  EXPECT_TRUE(id.startsWith("000086405")) << id.toStdString();
  EXPECT_EQ(id.size(), 13);
  SerialMaker cut(clock);
  cut.adopt(QByteArray(60, '9'));
  // An adopted identifier of 60 characters is cut to 49.
  EXPECT_EQ(cut.identifier().size(), 49);
}

TEST_F(Identifier, KindRReadsTheSettingsAndKindMAsksTheAuthor) {
  platform::SettingsStore::instance().writeString("Software\\Quillon\\Units", "Unit", "RU-778");
  auto fromSettings = [this](const char* path) {
    auto maker = std::make_unique<SerialMaker>(clock);
    maker->setKind('R');
    maker->setAffixes("<", ">");
    maker->setSettingsPath(path);
    return maker;
  };
  // The last part of the path is the value's name and the rest is its key, matching the
  // writeString call above.
  const auto present = fromSettings("Software\\Quillon\\Units\\Unit");
  EXPECT_EQ(present->identifier(), "<RU-778>");
  EXPECT_TRUE(present->mayGoOn());
  const auto absent = fromSettings("Software\\Quillon\\Units\\Missing");
  // With the setting absent the affixes still come out, so the text is not empty; mayGoOn() is
  // what tells the failure.
  EXPECT_EQ(absent->identifier(), "<>");
  EXPECT_FALSE(absent->mayGoOn());
  SerialMaker none(clock);
  EXPECT_TRUE(none.mayGoOn()) << "no kind: nothing asked";

  testsupport::MessageBoxScript boxes;
  // The same warning is expected twice over the calls below.
  boxes.expect("Must put define in Meta Program").expect("Must put define in Meta Program");
  SerialMaker author(clock);
  author.setKind('m');
  EXPECT_EQ(author.identifier(), "");
  EXPECT_FALSE(author.mayGoOn());
  EXPECT_EQ(boxes.shown().at(0).caption, "Developer Warning");
}

// The kind letter goes into the header "snCR", and SERNUMCREATE names "SRNU" as the field to
// receive the identifier. Several pages follow so that Next has somewhere to go.
QByteArray serialScript(const char* kind) {
  return QByteArray(
             ">WIND -WIZ 0 0 480 360 0 Serial\n>SETHEADER MFGR TRED\n>SETHEADER PROD KXRW\n>SETHEADER "
             "snCR ") +
         kind +
         "\n>SERNUMCREATE SRNU\n"
         ">PAGE -P01 0 0 480 360 1 One\n>PAGE -P02 0 0 480 360 2 Two\n>PAGE -P03 0 0 480 360 3 Three\n>END\n";
}

TEST_F(Identifier, TheWizardMakesOneAtItsFirstPageAndStoresItAtTheFirstNext) {
  test::WizardRun run(serialScript("A"));
  RegWind& wizard = run.wizard();
  // The identifier is first held under "SRNM", in the user fields and the product's fields. The
  // header field "SRNU" stays absent until Next is pressed.
  const QByteArray made = wizard.record().userFields.get("SRNM");
  EXPECT_EQ(made.size(), 13);
  EXPECT_EQ(wizard.productFields()->get("SRNM"), made);
  EXPECT_FALSE(wizard.record().headerFields.find("SRNU").field);
  wizard.command(wizard, engine::command::kNext, 0);
  EXPECT_EQ(wizard.record().headerFields.get("SRNU"), made);
  EXPECT_EQ(wizard.record().userFields.get("SRNU"), made);
  EXPECT_EQ(wizard.currentIndex(), 1);
}

TEST_F(Identifier, TwoLettersMeanNoIdentifierAndAOneLetterStoredOneIsReplaced) {
  {
    test::WizardRun run(serialScript("AA"));
    EXPECT_FALSE(run.wizard().record().userFields.find("SRNM").field);
  }
  test::WizardRun run;
  {
    // Puts a one-character identifier in the data file before the wizard is built below. The inner
    // scope ends this RegFile before the script runs.
    data::RegFile file;
    ASSERT_TRUE(file.open());
    file.productList("TRED", "KXRW").set("SRNM", "7");
    ASSERT_TRUE(file.save());
  }
  run.build(serialScript("A"));
  const QByteArray made = run.wizard().record().userFields.get("SRNM");
  EXPECT_EQ(made.size(), 13);
  run.builder.reset();  // the window saves the data file as it goes
  data::RegFile file;
  ASSERT_TRUE(file.load());
  // Still a single product list: the stored "7" was overwritten in place, not joined by a second
  // entry.
  ASSERT_EQ(file.productLists().size(), 1u);
  EXPECT_EQ(file.productLists()[0]->get("SRNM"), made);
}

}  // namespace
}  // namespace regwizard::wizard

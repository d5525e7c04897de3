// The page builder over small fixture scripts, with the tests' own factory and sink.
#include <gtest/gtest.h>

#include <QList>

#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <stdexcept>

#include "testsupport/messageboxscript.h"
#include "testwidgets.h"

namespace regwizard::engine {
namespace {

using test::TestWindow;
using test::TestWizard;
using test::treeOf;

// The shortest start that gives later statements a wizard and a current page to build in.
// Statements put before it in a script run without either.
const QByteArray kStart =
    ">WIND -WIZ 0 0 480 360 0x10000 Registration\n"
    ">PAGE -P01 0 0 480 300 1 Page one\n";

// Reads a script in its constructor and keeps everything the builder refers to alive for the test.
// The statements have all been carried out by the time a test sees the object.
struct Built {
  explicit Built(const QByteArray& script, const QString& folder = {}, FieldList commandLine = {}) {
    builder = test::makeTestBuilder(context, &log, "FLAGS-R", "DE");
    // Folder and command line have to be set before read(), which uses them while it runs.
    if (!folder.isEmpty()) builder->setProgramFolder(folder);
    builder->setCommandLineFields(std::move(commandLine));
    builder->read(script);
  }
  // Dereferences without a check, so the script must have created a wizard.
  TestWizard& wizard() const { return *test::testWizard(*builder); }
  // Throws with the name when the window is absent, which fails the test with a readable message
  // instead of a null access.
  WzWind& find(const char* name) const {
    WzWind* window = wizard().findByName(name);
    if (!window) throw std::runtime_error(std::string("no window ") + name);
    return *window;
  }
  template <typename T>
  T& as(const char* name) const {
    // A window of another type throws std::bad_cast.
    return dynamic_cast<T&>(find(name));
  }

  // Declared before the builder, as is the log, because members are destroyed in reverse order:
  // the builder goes first, while what it was given still exists.
  WizardContext context;
  test::CommandLog log;
  std::unique_ptr<PageBuilder> builder;
};

// Bytes with NULs inside.
template <std::size_t N>
QByteArray bytes(const char (&text)[N]) {
  // N counts the NUL that ends the literal, so N - 1 drops that one and keeps those inside.
  // Building from the bare pointer would stop at the first NUL.
  return QByteArray(text, N - 1);
}

// The tree is written as names with the children in brackets: "-WIZ(-P01(-C01))" is a wizard with
// one page that holds one control.
struct LoopCase {
  const char* what;
  QByteArray script;
  QByteArray tree;
};

class ReadingLoop : public ::testing::TestWithParam<LoopCase> {};

TEST_P(ReadingLoop, BuildsWhatTheStatementsSay) {
  const LoopCase& c = GetParam();
  Built built(c.script);
  ASSERT_NE(built.builder->wizard(), nullptr) << c.what;
  EXPECT_EQ(treeOf(built.wizard()), c.tree) << c.what;
  // Page 0 is shown exactly once, also by a script that ends early.
  EXPECT_EQ(built.wizard().shown, std::vector<int>{0}) << c.what;
}

// A caption takes the rest of its line, so a > inside it is text, while comments and skipped
// regions are searched for the next >. When a number cannot be read, as in "12a", the statement at
// hand still builds its window: -C02 is there and -C03 is not. ENDGROUP without a group moves the
// container from the page up to the wizard, which makes -C01 a sibling of -P01.
INSTANTIATE_TEST_SUITE_P(
    Statements, ReadingLoop,
    ::testing::Values(
        LoopCase{"a > in a comment starts a statement", kStart + ">CMNT see >CAPTION -C01 0 0 9 9 x\n",
                 "-WIZ(-P01(-C01))"},
        LoopCase{"a > in a caption does not", kStart + ">CAPTION -C01 0 0 9 9 Next >CAPTION -C02 0 0 9 9 y\n",
                 "-WIZ(-P01(-C01))"},
        LoopCase{"a > in a skipped region starts a statement",
                 kStart + ">SKIP\n>CAPTION -C01 0 0 9 9 x\nfree text >ENDSKIP\n>CAPTION -C02 0 0 9 9 y\n",
                 "-WIZ(-P01(-C02))"},
        LoopCase{"SKIP in SKIP ends at the first ENDSKIP",
                 kStart +
                     ">SKIP\n>SKIP\n>CAPTION -C01 0 0 9 9 x\n>ENDSKIP\n>CAPTION -C02 0 0 9 9 y\n>ENDSKIP\n"
                     ">CAPTION -C03 0 0 9 9 z\n",
                 "-WIZ(-P01(-C02,-C03))"},
        LoopCase{"SKIP without ENDSKIP skips to the end", kStart + ">SKIP\n>CAPTION -C01 0 0 9 9 x\n",
                 "-WIZ(-P01)"},
        LoopCase{"a keyword in lower case is ignored",
                 kStart + ">page -P02 0 0 9 9 1 t\n>CAPTION -C01 0 0 9 9 x\n", "-WIZ(-P01(-C01))"},
        LoopCase{"1,200 characters of filler", kStart + QByteArray(1200, 'f') + "\n>CAPTION -C01 0 0 9 9 x\n",
                 "-WIZ(-P01(-C01))"},
        LoopCase{"1,000 characters of filler make the next word a keyword",
                 kStart + ">CMNT " + QByteArray(1000, 'f') + " CAPTION -C01 0 0 9 9 x\n", "-WIZ(-P01(-C01))"},
        LoopCase{"pages and controls before WIND are skipped",
                 ">PAGE -P00 0 0 9 9 1 t\n>CAPTION -C00 0 0 9 9 x\n" + kStart + ">CAPTION -C01 0 0 9 9 x\n",
                 "-WIZ(-P01(-C01))"},
        LoopCase{"unknown words and their arguments are ignored",
                 kStart + ">FROB -C09 1 2 3\n>USELIST a b\n>CAPTION -C01 0 0 9 9 x\n", "-WIZ(-P01(-C01))"},
        LoopCase{"a number that cannot be read ends the script; what was built stays",
                 kStart + ">CAPTION -C01 0 0 9 9 a\n>CAPTION -C02 0 12a 9 9 b\n>CAPTION -C03 0 0 9 9 c\n",
                 "-WIZ(-P01(-C01,-C02))"},
        LoopCase{"a 16-digit number ends the script",
                 kStart + ">DEFAULTFLAG 1234567890123456\n>CAPTION -C01 0 0 9 9 a\n", "-WIZ(-P01)"},
        LoopCase{"arguments missing at the end: the control reads what it can",
                 kStart + ">CAPTION -C01 0 0 9 9 x\n>CAPTION -C02 5", "-WIZ(-P01(-C01,-C02))"},
        LoopCase{"END ends the script", kStart + ">END\n>CAPTION -C01 0 0 9 9 x\n", "-WIZ(-P01)"},
        LoopCase{"ENDGROUP without a group climbs from the page to the wizard",
                 kStart + ">ENDGROUP\n>CAPTION -C01 0 0 9 9 x\n", "-WIZ(-P01,-C01)"},
        LoopCase{"an empty table line fails the reader and ends the script",
                 kStart + ">STRINGTABLE CNST ENGL\n1 one\n\n>CAPTION -C01 0 0 9 9 x\n", "-WIZ(-P01)"},
        LoopCase{"NUL and control bytes are filler or word characters",
                 kStart + bytes("\0\x01\x02>CAPTION -C\0\x01 0 0 9 9 x\x7f\n"),
                 bytes("-WIZ(-P01(-C\0\x01))")}));

TEST(PageBuilder, ASecondWindIsFiller) {
  // Neither a second WIND with other values nor one without arguments may touch the wizard, and
  // the statement between them still has to build its caption.
  Built built(kStart + ">WIND -XXX 1 1 1 1 0 Other\n>CAPTION -C01 0 0 9 9 x\n>WIND\n");
  EXPECT_EQ(built.wizard().name(), "-WIZ");
  EXPECT_EQ(built.wizard().windowTitle(), "Registration");
  // The 0x10000 of the first WIND.
  EXPECT_EQ(built.wizard().flags(), flag::kTopmost);
  EXPECT_EQ(built.wizard().windowRect(), QRect(0, 0, 480, 360));
  EXPECT_EQ(built.wizard().builder, built.builder.get());
  EXPECT_EQ(built.wizard().flagsText, "FLAGS-R");
  EXPECT_EQ(treeOf(built.wizard()), "-WIZ(-P01(-C01))");
}

// Two separate effects are checked. The container climbs one level at each ENDGROUP, so -IN2 lands
// in GRPA and -IN3 on the page. The endGroup() call, however, goes to the group created last, so
// GRPB gets both calls and GRPA none.
TEST(PageBuilder, EndGroupActsOnTheLastGroupCreated) {
  Built built(kStart +
              ">GROUP GRPA 0 0 200 100 -1 0\n>GROUP GRPB 0 0 100 50 -1 0\n>CAPTION -IN1 0 0 9 9 x\n"
              ">ENDGROUP\n>CAPTION -IN2 0 0 9 9 x\n>ENDGROUP\n>CAPTION -IN3 0 0 9 9 x\n");
  EXPECT_EQ(treeOf(built.wizard()), "-WIZ(-P01(GRPA(GRPB(-IN1),-IN2),-IN3))");
  EXPECT_EQ(built.as<test::TestGroup>("GRPA").endGroupCalls, 0);
  EXPECT_EQ(built.as<test::TestGroup>("GRPB").endGroupCalls, 2);
}

// 257 is 0x101: bit 0x1 checks the first button, and bit 0x100 makes the group count as one field
// when the page is collected.
TEST(PageBuilder, AGroupWithFlag1ChecksItsFirstButtonAtEndGroup) {
  Built built(kStart +
              ">GROUP SALU 0 0 200 30 -1 257\n>RADIOBUTTON RMR_ 0 0 50 20 -1 0 2 Mr.\n"
              ">RADIOBUTTON RMS_ +60 +0 +0 +0 -1 0 2 Ms.\n>ENDGROUP\n");
  EXPECT_EQ(built.as<WzControl>("RMR_").state(), 1);
  EXPECT_EQ(built.as<WzControl>("RMS_").state(), 0);
  // Signed numbers are added to the last rectangle: (0, 0, 50, 20) with +60 +0 +0 +0 gives (60, 0,
  // 50, 20).
  EXPECT_EQ(built.find("RMS_").windowRect(), QRect(60, 0, 50, 20));
  // The group answers with the caption of its checked button.
  EXPECT_EQ(built.find("SALU").value(), "Mr.");
}

// Each setting is changed between controls of the same kind, so that one built before and one
// built after can be compared.
TEST(PageBuilder, DefaultFlagsAndFontColourReachOnlyLaterStatements) {
  Built built(
      ">LIST L1\none\n" + kStart +
      ">EDIT ED01 0 0 9 9 _\n>COMBO L1 CB01 0 0 9 9 -1 -1 1 x\n>DEFAULTFLAG 0x200 rest\n"
      ">EDIT ED02 0 0 9 9 _\n>COMBO L1 CB02 0 0 9 9 -1 -1 1 x\n>DEFAULTFLAG 512\n>EDIT ED03 0 0 9 9 _\n"
      ">DEFAULTFLAG 0\n>EDIT ED04 0 0 9 9 _\n"
      ">FONT F1 Arial 10 L\n>CAPTION -C01 0 0 9 9 x\n>SETFONTCOLOR 0 0 255 rest\n>CAPTION -C02 0 0 9 9 x\n"
      ">FONT F2 Arial 10 C\n>CAPTION -C03 0 0 9 9 x\n>GRAPHIC -GRA 1 2 0 LOGO\n"
      ">SETFONTCOLOR 300 -1 7\n>FONT F3 Arial 10 R\n>USEFONT nope\n>CAPTION -C04 0 0 9 9 x\n");
  EXPECT_EQ(built.find("ED01").flags(), 0u);
  EXPECT_EQ(built.find("CB01").flags(), 0x1u);
  EXPECT_EQ(built.find("ED02").flags(), 0x200u);
  // The combo's own flag 0x1 is joined with the default 0x200.
  EXPECT_EQ(built.find("CB02").flags(), 0x201u);
  // 512 is 0x200 in decimal: a new default replaces the old one, and both notations are read.
  EXPECT_EQ(built.find("ED03").flags(), 0x200u);
  EXPECT_EQ(built.find("ED04").flags(), 0u);
  EXPECT_EQ(built.context.fonts.find("F1")->colour(), QColor(Qt::black));
  EXPECT_EQ(built.context.fonts.find("F2")->colour(), QColor(0, 0, 255));
  // Parts outside 0 to 255 are pulled to the nearest end: 300 becomes 255 and -1 becomes 0.
  EXPECT_EQ(built.context.fonts.find("F3")->colour(), QColor(255, 0, 7));
  // Controls take the font current when they are built, with its colour as it was defined.
  EXPECT_EQ(built.find("-C01").textColour(), QColor(Qt::black));
  EXPECT_EQ(built.find("-C02").textColour(), QColor(Qt::black));
  EXPECT_EQ(built.find("-C03").textColour(), QColor(0, 0, 255));
  // Size 10 in the script arrives as 13 pixels, a number the tests use to recognise a script font.
  EXPECT_EQ(built.as<QWidget>("-C03").font().pixelSize(), 13);
  // A graphic shows no text and keeps its own font; an unknown USEFONT means none.
  EXPECT_NE(built.as<QWidget>("-GRA").font().pixelSize(), 13);
  EXPECT_EQ(built.find("-C04").textColour(), QColor(Qt::black));
}

// ED03 is the third edit of the script but the first of its page, so a new page must start the
// count afresh.
TEST(PageBuilder, FirstEditOfAPageStartsATabGroup) {
  Built built(kStart +
              ">EDIT ED01 0 0 9 9 _\n>EDIT ED02 0 0 9 9 _\n>PAGE -P02 0 0 9 9 2 t\n>EDIT ED03 0 0 9 9 _\n");
  EXPECT_TRUE(built.as<test::TestEdit>("ED01").startsTabGroup);
  EXPECT_FALSE(built.as<test::TestEdit>("ED02").startsTabGroup);
  EXPECT_TRUE(built.as<test::TestEdit>("ED03").startsTabGroup);
}

// With an unknown list the popup is not built at all, while the combo is built empty. In both
// cases reading goes on, as -AFT shows.
TEST(PageBuilder, PopupAndComboOverAnUnknownList) {
  Built built(">LIST Known\none\ntwo\n" + kStart +
              ">POPUP Nope -PO1 0 0 9 9 -1 5 0 Pick\n>COMBO Nope CTRY 0 0 9 9 -1 -1 0 x\n"
              ">POPUP Known -PO2 0 0 9 9 -1 5 0 Pick\n>COMBO Known CB02 0 0 9 9 -1 -1 0 x\n"
              ">CAPTION -AFT 0 0 9 9 x\n");
  EXPECT_EQ(treeOf(built.wizard()), "-WIZ(-P01(CTRY,-PO2,CB02,-AFT))");
  EXPECT_EQ(built.as<QComboBox>("CTRY").count(), 0);
  EXPECT_EQ(built.as<QComboBox>("CB02").count(), 2);
  EXPECT_EQ(built.find("CB02").listName(), "Known");
  // A popup starts with the first line of its list as its text.
  EXPECT_EQ(built.find("-PO2").windowText(), "one");
  EXPECT_EQ(built.builder->findList("Known")->count(), 2);
  // List names are compared with regard to case.
  EXPECT_EQ(built.builder->findList("known"), nullptr);
}

// FNAM exists on both pages. The search from the wizard finds the one on the first page, and the
// search on the current page finds the one on the second, so a single statement sets both. The
// blanks after "Req" are not part of the name.
TEST(PageBuilder, SetConstraintReachesTheFirstUnderTheWizardAndTheFirstOnTheCurrentPage) {
  Built built(">CONSTRAINT Req 1 0 0\n" + kStart +
              ">EDIT FNAM 0 0 9 9 _\n>PAGE -P02 0 0 9 9 2 t\n>EDIT LNAM 0 0 9 9 _\n>EDIT FNAM 0 0 9 9 _\n"
              ">SETCONSTRAINT FNAM Req   \n>SETCONSTRAINT LNAM Unknown\n");
  const Constraint* req = built.context.constraints.find("Req");
  ASSERT_NE(req, nullptr);
  // A maximum of 0 in the script stands for the default.
  EXPECT_EQ(req->maximum(), Constraint::kDefaultMaximum);
  const std::vector<WzWind*> pages = built.wizard().childWindows();
  EXPECT_EQ(pages[0]->findByName("FNAM")->constraint(), req);
  EXPECT_EQ(pages[1]->findByName("FNAM")->constraint(), req);
  // An unknown constraint name leaves the window without one.
  EXPECT_EQ(pages[1]->findByName("LNAM")->constraint(), nullptr);
}

// One script with all the settings, since several depend on the page current at that point:
// whatever follows MODEMPAGE and names no page belongs to -MOD, until METHODPAGE starts another.
TEST(PageBuilder, KeywordSettingsReachTheWizard) {
  FieldList commandLine;
  commandLine.set("SRCE", "shop");
  Built built(
      kStart +
          ">SETFIELD _CAL   5551234  \n>SETFIELD EMPT _\n>SETHEADER PROD  KXRW \n>SETHEADER MFGR _\n"
          ">SERNUMCREATE SRNM\n>SETPHONES 555-0100 555-0199\n>MODEMPAGE -MOD 0 0 9 9 3 Modem\n"
          ">SETPHONES 1 2\n>WEBREGSITE http://a\n>WEBREGSITE http://b\n>REMINDID 2700 rest\n"
          ">SETMAIL NY x\n>REGSUCCESSPAGE -BYB\n>FTPREDIRECTLOC  http://x/y z \n>DEFAULTCANCELCMD 811\n"
          ">GETCOMMANDLINEHEADERS\n>RULE NXTC CTRY 3 4\n>RULE second\n"
          ">PUSHBUTTON -NEX 0 0 9 9 1213 2001 8 Next\n>PUSHBUTTON -BAK 0 0 9 9 1212 2000 0 Back\n"
          ">COUNTRYDIALER -CTD 0 0 9 9 -1 0\n>METHODPAGE -MET 0 0 9 9 4 Method\n",
      {}, commandLine);
  TestWizard& wizard = built.wizard();
  EXPECT_EQ(wizard.lists.userFields.get("_CAL"), "5551234");
  // A lone underscore stands for an empty value, and an empty value adds no field.
  EXPECT_EQ(wizard.lists.userFields.find("EMPT").field, nullptr);
  EXPECT_EQ(wizard.lists.headerFields.get("PROD"), "KXRW");
  EXPECT_EQ(wizard.lists.headerFields.find("MFGR").field, nullptr);
  // Comes from the command line, which GETCOMMANDLINEHEADERS copies into the header fields.
  EXPECT_EQ(wizard.lists.headerFields.get("SRCE"), "shop");
  EXPECT_EQ(wizard.settings["SERNUMCREATE"], "SRNM");
  // The second SETPHONES replaces the first. It is read after MODEMPAGE, so the page recorded with
  // it is -MOD.
  EXPECT_EQ(wizard.settings["SETPHONES"], "1 2 -MOD");
  // Both statements reach the wizard, in script order; the recorded texts are simply joined.
  EXPECT_EQ(wizard.settings["WEBREGSITE"], "http://ahttp://b");
  EXPECT_EQ(wizard.settings["REMINDID"], "2700");
  EXPECT_EQ(wizard.settings["SETMAIL"], "NY");
  EXPECT_EQ(wizard.settings["REGSUCCESSPAGE"], "-BYB");
  // This setting takes the whole rest of the line: outer blanks are trimmed, the inner one stays.
  EXPECT_EQ(wizard.settings["FTPREDIRECTLOC"], "http://x/y z");
  EXPECT_EQ(wizard.settings["DEFAULTCANCELCMD"], "811");

  ASSERT_EQ(wizard.pages.size(), 3u);
  EXPECT_EQ(wizard.pages[0].kind, PageKind::Ordinary);
  EXPECT_EQ(wizard.pages[1].kind, PageKind::Modem);
  EXPECT_EQ(wizard.pages[2].kind, PageKind::Method);
  WzWind* modem = wizard.pages[1].page;
  // Rules add up in script order and are kept under the page that was current.
  EXPECT_EQ(wizard.rules[modem], (std::vector<QByteArray>{"NXTC CTRY 3 4", "second"}));
  // Two buttons stand on the page; -NEX, with 8 where -BAK has 0, becomes the default.
  EXPECT_EQ(wizard.defaultButtons[modem], &built.find("-NEX"));
  EXPECT_EQ(built.as<TestWindow>("-CTD").language, "DE");
}

// The start script brings page 1 and the loop pages 2 to 21, which is one too many. The last page
// is refused, and its caption must not land on page 20 instead. Statements that need no page, such
// as SETFIELD, go on working.
TEST(PageBuilder, TheWizardHoldsTwentyPages) {
  QByteArray script = kStart;
  for (int i = 2; i <= 21; ++i)
    script += ">PAGE -P" + QByteArray::number(i).rightJustified(2, '0') + " 0 0 9 9 1 t\n>CAPTION -C" +
              QByteArray::number(i).rightJustified(2, '0') + " 0 0 9 9 x\n";
  script += ">SETFIELD LAST done\n";
  Built built(script);
  EXPECT_EQ(built.wizard().pages.size(), 20u);
  EXPECT_EQ(built.wizard().findByName("-P21"), nullptr);
  EXPECT_EQ(built.wizard().findByName("-C21"), nullptr);
  EXPECT_NE(built.wizard().findByName("-C20"), nullptr);
  EXPECT_EQ(built.wizard().lists.userFields.get("LAST"), "done");
}

// Gives each test a folder of its own for the files to include; it is removed with the fixture.
class Includes : public ::testing::Test {
 protected:
  // The file is closed when the function returns, so its content is complete before a script
  // includes it.
  void write(const QString& name, const QByteArray& text) {
    QFile file(dir.filePath(name));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(text);
  }
  QTemporaryDir dir;
};

// END in an included file ends only that file, so -AF2 is still built. A file that includes itself
// is stopped after eight levels, hence eight times -SLF, and reading then goes on with -AF3. The
// group opened in group.inc stays open after the file ends: -AF4 falls into it, and the ENDGROUP
// of the outer script closes it.
TEST_F(Includes, MissingEndingWithEndAndIncludingItself) {
  write("end.inc", ">CAPTION -IN1 0 0 9 9 x\n>END\n>CAPTION -IN2 0 0 9 9 x\n");
  write("self.inc", ">CAPTION -SLF 0 0 9 9 x\n>INCLUDE self.inc\n");
  write("group.inc", ">GROUP GRPI 0 0 9 9 -1 0\n>EDIT ED01 +1 +1 5 5 _\n");
  Built built(
      kStart +
          ">INCLUDE nothere.inc rest\n>CAPTION -AF1 0 0 9 9 x\n>INCLUDE end.inc\n>CAPTION -AF2 0 0 9 9 x\n"
          ">INCLUDE self.inc\n>CAPTION -AF3 0 0 9 9 x\n"
          ">INCLUDE group.inc\n>CAPTION -AF4 0 0 9 9 x\n>ENDGROUP\n>CAPTION -AF5 0 0 9 9 x\n",
      dir.path());
  // An included text shares the page, container and last rectangle, and shows no page.
  EXPECT_EQ(treeOf(built.wizard()),
            "-WIZ(-P01(-AF1,-IN1,-AF2,-SLF,-SLF,-SLF,-SLF,-SLF,-SLF,-SLF,-SLF,-AF3,GRPI(ED01,-AF4),-AF5))");
  // +1 +1 counts from the group's rectangle at (0, 0), while the unsigned 5 5 is taken as it
  // stands.
  EXPECT_EQ(built.find("ED01").windowRect(), QRect(1, 1, 5, 5));
  EXPECT_EQ(built.wizard().shown, std::vector<int>{0});
}

TEST(PageBuilder, ReloadEmptiesListsAndTablesWhileFontsConstraintsAndTheWindowStay) {
  Built built(">LIST Old\na\n>STRINGTABLE CNST ENGL\n1 old\n>FONT F1 Arial 10 L\n>CONSTRAINT C1 1 0 0\n" +
              kStart);
  TestWizard* wizard = &built.wizard();
  // The pages go before each reload, while the wizard window is kept, so the pointer taken above
  // stays valid.
  wizard->deletePages();
  EXPECT_EQ(built.builder->reload("TS"), 1);
  EXPECT_EQ(built.builder->wizard(), wizard);
  EXPECT_EQ(wizard->windowTitle(), "Registration");
  EXPECT_EQ(built.builder->findList("Old"), nullptr);
  ASSERT_NE(built.builder->findList("New"), nullptr);
  // Entry 1 existed only in the table of the first script, so the fallback given in the call comes
  // back.
  EXPECT_EQ(lookupText(built.context.stringTables, "default", 1, "CNST"), "default");
  EXPECT_EQ(lookupText(built.context.stringTables, "default", 2, "CNST"), " new");
  EXPECT_NE(built.context.constraints.find("C1"), nullptr);
  EXPECT_NE(built.context.constraints.find("C2"), nullptr);
  EXPECT_EQ(treeOf(*wizard), "-WIZ(-Q01(-CAP))");
  // C1 was defined by the first script and is used by the second.
  EXPECT_EQ(built.find("-CAP").constraint(), built.context.constraints.find("C1"));
  EXPECT_EQ(built.as<QWidget>("-CAP").font().pixelSize(), 13);  // USEFONT F1 of the first reading
  EXPECT_EQ(built.builder->languageCode(), "DE");
  // Each reading shows page 0 once, so the list grows by one entry per reload.
  EXPECT_EQ(wizard->shown, (std::vector<int>{0, 0}));

  wizard->deletePages();
  // This reading adds no page, yet it still returns 1 and asks for page 0 to be shown.
  EXPECT_EQ(built.builder->reload("XX"), 1);
  EXPECT_EQ(treeOf(*wizard), "-WIZ");
  EXPECT_EQ(wizard->shown, (std::vector<int>{0, 0, 0}));
}

// The factory fails on the first caption. The page built before it stays and is shown, the box
// appears, and the second caption is not tried.
TEST(PageBuilder, NoMemoryWhileReadingSaysSoAndEndsTheReading) {
  struct Exhausted : test::TestFactory {
    std::unique_ptr<WzWind> makeWindow(Keyword keyword, ScriptReader& reader,
                                       const ControlSetup& setup) override {
      // Only captions fail; wizard and page still come from the ordinary factory.
      if (keyword == Keyword::Caption) throw std::bad_alloc();
      return TestFactory::makeWindow(keyword, reader, setup);
    }
  };
  WizardContext context;
  PageBuilder builder(context);
  // The factory has to be in place before read(), which asks it for every window.
  builder.setFactory(std::make_unique<Exhausted>());
  testsupport::MessageBoxScript boxes;
  boxes.expect("You are out of memory");
  builder.read(kStart + ">CAPTION -C01 0 0 9 9 x\n>CAPTION -C02 0 0 9 9 x\n");
  EXPECT_EQ(treeOf(test::testWizard(builder)->window()), "-WIZ(-P01)");
  EXPECT_EQ(test::testWizard(builder)->shown, std::vector<int>{0});
}

// Nothing can build the wizard here, so the window statements come to nothing. The list before
// them and the constraint after them are still taken in, which shows that reading does not stop.
TEST(PageBuilder, WithoutAFactoryOnlyTheNonWindowStatementsAct) {
  WizardContext context;
  PageBuilder builder(context);
  builder.read(">LIST L\nx\n" + kStart + ">CAPTION -C01 0 0 9 9 x\n>CONSTRAINT C 1 0 0\n");
  EXPECT_EQ(builder.wizard(), nullptr);
  EXPECT_NE(builder.findList("L"), nullptr);
  EXPECT_EQ(context.constraints.count(), 1);
}

// Collect and fill on the widgets the builder made.
class CollectAndFill : public ::testing::Test {
 protected:
  // FNAM holds "P", one character under a minimum of 2, so a checked collect fails until a test
  // fills it. SALU has flags 257 and counts as one field. KEEP and CHKD carry the flags 0x200 and
  // 0x8000, which decide what fill() may overwrite. The last DEFAULTFLAG 0 ends their effect.
  CollectAndFill()
      : built(">CONSTRAINT Name 1 2 35\n" + kStart +
              ">CAPTION -CAP 10 10 100 20 Your name\n"
              ">EDIT FNAM 10 40 100 18 P\n>SETCONSTRAINT FNAM Name\n>EDIT LNAM +0 +24 +0 +0 _\n"
              ">GROUP SALU 10 100 200 30 -1 257\n>RADIOBUTTON RMR_ 0 0 50 20 -1 0 2 Mr.\n"
              ">RADIOBUTTON RMS_ +60 +0 +0 +0 -1 0 2 Ms.\n>ENDGROUP\n"
              ">CHECKBOX OS98 10 140 100 20 -1 0 2 Windows 98\n>DATAHOLDER PROD KXRW\n"
              ">DEFAULTFLAG 0x200\n>EDIT KEEP 10 170 100 18 initial\n"
              ">DEFAULTFLAG 0x8000\n>EDIT CHKD 10 200 100 18 script\n>DEFAULTFLAG 0\n") {}

  // at() throws if the script made no page.
  WzWind& page() { return *built.wizard().pages.at(0).page; }
  QLineEdit& edit(const char* name) { return built.as<QLineEdit>(name); }

  Built built;
};

TEST_F(CollectAndFill, ACheckThatFailsFocusesTheFieldAndStoresNothing) {
  // The window must be on screen, because the test looks at where the focus goes.
  built.wizard().show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&built.wizard()));
  RecordLists& lists = built.wizard().lists;
  {
    testsupport::MessageBoxScript boxes;
    boxes.expect("The selected field must have a length of at least 2");
    EXPECT_FALSE(collect(page(), true, lists, built.context));
  }
  // Nothing may be stored, not even the values of fields that would pass.
  EXPECT_TRUE(lists.userFields.isEmpty());
  EXPECT_TRUE(lists.pageValues.isEmpty());
  EXPECT_EQ(built.wizard().focusWidget(), &edit("FNAM"));
  // The whole text is selected, ready to be typed over.
  EXPECT_EQ(edit("FNAM").selectedText(), "P");

  // Without the check the same page is collected.
  EXPECT_TRUE(collect(page(), false, lists, built.context));
  EXPECT_EQ(lists.userFields.get("FNAM"), "P");
}

TEST_F(CollectAndFill, CollectsEveryNamedValueAndAGroupWithFlag100AsOneField) {
  edit("FNAM").setText("Pat");
  RecordLists& lists = built.wizard().lists;
  // Does not come from the page. It must stay in front of the collected fields and also turn up in
  // the page values, which hold the complete list and not just this page.
  lists.userFields.set("_CAL", "5551234");
  ASSERT_TRUE(collect(page(), true, lists, built.context));
  QList<QByteArray> fields;
  for (const Field& f : lists.userFields) fields << f.tag() + "=" + f.value();
  // Fields follow the order of the windows. -CAP is missing, RMR_ and RMS_ are covered by SALU,
  // and the empty LNAM and the unchecked OS98 are stored with empty values.
  EXPECT_EQ(fields, (QList<QByteArray>{"_CAL=5551234", "FNAM=Pat", "LNAM=", "SALU=Mr.", "OS98=", "PROD=KXRW",
                                       "KEEP=initial", "CHKD=script"}));
  QList<QByteArray> values;
  for (const Field& f : lists.pageValues) values << f.tag() + "=" + f.value();
  EXPECT_EQ(values, fields);
}

// Both switches of fill() and the texts the two flagged edits must show afterwards.
struct FillCase {
  bool firstShowing;
  bool checkPassed;
  const char* keep;     // flag 0x200
  const char* checked;  // flag 0x8000
};

// The fixture already derives from testing::Test, so only the parameter interface is added;
// TestWithParam would bring in a second Test base.
class FillTable : public CollectAndFill, public ::testing::WithParamInterface<FillCase> {};

// The stored list mixes values that must go back with some that must not: a caption, a button
// inside a group and a name no window has.
TEST_P(FillTable, StoredValuesGoBackUnlessTheFlagsKeepTheScriptsValue) {
  const FillCase& c = GetParam();
  FieldList stored;
  stored.set("FNAM", "Kim");
  stored.set("-CAP", "not a field");
  stored.set("SALU", "Ms.");
  stored.set("RMR_", "1");  // inside a group filled as one field: left alone
  stored.set("OS98", "Windows 98");
  stored.set("KEEP", "stored");
  stored.set("CHKD", "stored");
  stored.set("NONE", "nowhere");
  fill(page(), stored, c.firstShowing, c.checkPassed);
  EXPECT_EQ(edit("FNAM").text(), "Kim");
  EXPECT_EQ(built.find("-CAP").windowText(), "Your name");
  EXPECT_EQ(built.find("SALU").value(), "Ms.");
  // The stored text is the box's caption, which checks it; unchecked, it would answer with an
  // empty value.
  EXPECT_EQ(built.find("OS98").value(), "Windows 98");
  EXPECT_EQ(edit("KEEP").text(), c.keep);
  EXPECT_EQ(edit("CHKD").text(), c.checked);
}

// Flag 0x200 keeps the script's text on the first showing, whether or not the check passed. Flag
// 0x8000 does so only while the check has not passed, so the second row gives "initial" but
// "stored". On later showings both edits take the stored value.
INSTANTIATE_TEST_SUITE_P(Flags, FillTable,
                         ::testing::Values(FillCase{true, false, "initial", "script"},
                                           FillCase{true, true, "initial", "stored"},
                                           FillCase{false, false, "stored", "stored"},
                                           FillCase{false, true, "stored", "stored"}));

}  // namespace
}  // namespace regwizard::engine
